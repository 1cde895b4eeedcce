// The sound, animation and floating-number steps: what they play, and how long they last.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../sprock/audio_fixture.h"
#include "data_folder.h"
#include "fake_clock.h"
#include "probe_step.h"
#include "sound_recorder.h"
#include "sprock/audio.h"
#include "sprock/mml.h"
#include "sprock/sample.h"
#include "sprock/sprite.h"
#include "sprock/sprock.h"
#include "velk/game.h"
#include "velk/play_animation_step.h"
#include "velk/play_music_step.h"
#include "velk/play_sound_step.h"
#include "velk/special_number_step.h"
#include "velk/stop_music_step.h"
#include "velk/stop_sound_step.h"
#include "velk/task.h"

using test::add_script;
using test::Call_Log;
using test::Probe_Step;

namespace {

// A sound that is done when the test says so.
class Switch_Sound : public tav::audio::Sound {
public:
	// Playing does nothing; is_done reports the flag the test sets, and stop only counts calls.
	void play(float, bool) override {}
	void play(bool) override {}
	bool is_done() override { return done; }
	void stop() override { stops++; }
	bool done = false;
	int stops = 0;
};

// Runs the game until the watcher has heard done, at most limit ticks; the tick it heard it on,
// or -1.
int ticks_until_done(velk::Game &game, const Call_Log &log, int limit = 100)
{
	// Ticks count from 1, so 1 means the step finished on the first run.
	for (int tick = 1; tick <= limit; tick++) {
		game.run();
		if (!log.empty()) {
			return tick;
		}
	}
	return -1;
}

// A game with one step, watched by a probe that logs its done signal.
struct One_Step {
	velk::Game game;
	Call_Log log;
	// Logs "watcher done" when the watched step signals it is done.
	Probe_Step watcher{nullptr, "watcher", log};

	template<typename Make> void add(Make make)
	{
		// The script builds the step through make, adds the watcher as its monitor, and returns it
		// as the only step.
		add_script(&game, [&](velk::Task *t) {
			velk::Step *step = make(t);
			step->add_monitor(&watcher);
			return std::vector<velk::Step *>{step};
		});
	}
};

class Effect_Steps_Sound : public ::testing::Test {
protected:
	void SetUp() override
	{
		// At 0.5, every recorded volume below is the step's volume times 0.5.
		tav::sprock::sfx_volume = 0.5f;
		data.write("audio/mml/sfx/thump.mml", test::tiny_score);
		data.write("audio/mml/music/calm.mml", test::tiny_score);
		data.write("audio/samples/sfx/click.wav", audio_test::float_wav(44100, {0.0f, 0.5f, 0.0f}));
	}
	// Put back to 1.0 so later tests are not scaled.
	void TearDown() override { tav::sprock::sfx_volume = 1.0f; }

	test_support::Data_Folder data;
	test::Sound_Recorder recorder;
};

} // namespace

TEST_F(Effect_Steps_Sound, a_sound_by_name_is_a_score_for_mml_names_and_a_sample_otherwise)
{
	struct Case {
		const char *name;
		bool is_score;
	};
	// A name ending in .mml loads as an MML score, and the .wav name as a sample.
	for (const Case &c : {Case{"sfx/thump.mml", true}, Case{"sfx/click.wav", false}}) {
		recorder.played.clear();
		One_Step s;
		s.add([&](velk::Task *t) { return new velk::Play_Sound_Step(c.name, 0.8f, t); });
		s.game.run();
		ASSERT_EQ(recorder.played.size(), 1u) << c.name;
		tav::audio::Sound *sound = recorder.played[0].sound;
		EXPECT_EQ(dynamic_cast<tav::audio::MML *>(sound) != nullptr, c.is_score) << c.name;
		EXPECT_EQ(dynamic_cast<tav::audio::Sample *>(sound) != nullptr, !c.is_score) << c.name;
		// The recorder sees the step volume times the global effects volume: 0.8 x 0.5.
		EXPECT_FLOAT_EQ(recorder.played[0].volume, 0.8f * 0.5f) << c.name;
		EXPECT_FALSE(recorder.played[0].loop);
	}
}

TEST_F(Effect_Steps_Sound, a_sound_by_name_lasts_until_it_has_played_and_a_missing_one_finishes_at_once)
{
	// Played for real: with no device the score advances only as the test renders it.
	recorder.pass_through = true;
	One_Step s;
	s.add([&](velk::Task *t) { return new velk::Play_Sound_Step("sfx/thump.mml", 1.0f, t); });
	// Nothing has rendered the score yet, so five ticks pass without done.
	EXPECT_EQ(ticks_until_done(s.game, s.log, 5), -1);
	ASSERT_EQ(recorder.played.size(), 1u);
	// 44100 float samples pushed through the audio callback play the tiny score to its end.
	std::vector<float> second(44100);
	tav::audio::internal::audio_callback(nullptr, reinterpret_cast<Uint8 *>(second.data()),
		static_cast<int>(second.size() * sizeof(float)));
	ASSERT_TRUE(recorder.played[0].sound->is_done());
	// Once the score reports done, the very next run finishes the step.
	EXPECT_EQ(ticks_until_done(s.game, s.log), 1);
	EXPECT_EQ(s.log, Call_Log{"watcher done ?"});

	// Missing files and an empty name finish on the first run instead of waiting.
	for (const char *name : {"sfx/none.mml", "sfx/none.wav", ""}) {
		One_Step missing;
		missing.add([&](velk::Task *t) { return new velk::Play_Sound_Step(name, 1.0f, t); });
		EXPECT_EQ(ticks_until_done(missing.game, missing.log), 1) << name;
	}
}

TEST_F(Effect_Steps_Sound, a_given_sound_is_waited_for_only_when_asked_and_never_deleted)
{
	struct Case {
		bool wait;
		bool loop;
		int done_tick; // with the sound done from tick 3 on
	};
	// Only a waiting step, with the sound done from tick 3, ends on tick 3; without wait the step
	// ends on tick 1, looping or not.
	for (const Case &c : {Case{true, false, 3}, Case{false, false, 1}, Case{false, true, 1}, Case{true, true, 3}}) {
		recorder.played.clear();
		auto sound = std::make_unique<Switch_Sound>();
		One_Step s;
		s.add([&](velk::Task *t) { return new velk::Play_Sound_Step(sound.get(), c.wait, c.loop, 0.6f, t); });
		int done_tick = -1;
		for (int tick = 1; tick <= 5 && done_tick < 0; tick++) {
			// The sound reports done from tick 3 on.
			sound->done = tick >= 3;
			s.game.run();
			if (!s.log.empty()) {
				done_tick = tick;
			}
		}
		EXPECT_EQ(done_tick, c.done_tick) << c.wait << c.loop;
		ASSERT_EQ(recorder.played.size(), 1u);
		EXPECT_EQ(recorder.played[0].sound, sound.get());
		EXPECT_FLOAT_EQ(recorder.played[0].volume, 0.6f * 0.5f);
		EXPECT_EQ(recorder.played[0].loop, c.loop);
		EXPECT_EQ(sound->stops, 0); // a looping sound plays on after the step
	}
}

TEST_F(Effect_Steps_Sound, stop_sound_and_the_music_steps_act_once_and_finish)
{
	// Stop_Sound_Step calls stop exactly once and finishes on the first run.
	Switch_Sound sound;
	One_Step stop;
	stop.add([&](velk::Task *t) { return new velk::Stop_Sound_Step(&sound, t); });
	EXPECT_EQ(ticks_until_done(stop.game, stop.log), 1);
	EXPECT_EQ(sound.stops, 1);

	One_Step music;
	// The score becomes the global music and starts playing; the step finishes on the first run.
	music.add([&](velk::Task *t) { return new velk::Play_Music_Step("music/calm.mml", t); });
	EXPECT_EQ(ticks_until_done(music.game, music.log), 1);
	ASSERT_NE(tav::sprock::music, nullptr);
	EXPECT_EQ(tav::sprock::music->get_name(), "music/calm.mml");
	EXPECT_TRUE(tav::sprock::music->is_playing());

	One_Step silence;
	silence.add([&](velk::Task *t) { return new velk::Stop_Music_Step(t); });
	EXPECT_EQ(ticks_until_done(silence.game, silence.log), 1);
	ASSERT_NE(tav::sprock::music, nullptr); // stopped, still the current music
	EXPECT_FALSE(tav::sprock::music->is_playing());

	// A score that cannot be read leaves the music as it was.
	One_Step missing;
	missing.add([&](velk::Task *t) { return new velk::Play_Music_Step("music/none.mml", t); });
	EXPECT_EQ(ticks_until_done(missing.game, missing.log), 1);
	EXPECT_EQ(tav::sprock::music->get_name(), "music/calm.mml");
}

// ---- animations ----

namespace {

class Effect_Steps_Animation : public ::testing::Test {
protected:
	void SetUp() override
	{
		tav::sprock::set_default_settings();
		tav::sprock::logic_rate = 100; // 10 ms a tick
		tav::gfx::Sprite::static_start();
	}
	void TearDown() override { tav::sprock::set_default_settings(); }

	// "swing" of three 20 ms frames (6 ticks), "stand" of one.
	std::unique_ptr<tav::gfx::Sprite> sprite() const
	{
		return std::make_unique<tav::gfx::Sprite>("animation_step_test",
			std::vector<tav::gfx::Sprite::Animation_Timing>{{"stand", {10}}, {"swing", {20, 20, 20}}},
			tav::util::Size<int>{2, 2});
	}

	// Logic ticks of sprites and the game, until done; the tick it came, or -1.
	int ticks_until_done(velk::Game &game, const Call_Log &log, int limit = 20)
	{
		// Sprites update before the game runs in each tick, at 10 ms a tick.
		for (int tick = 1; tick <= limit; tick++) {
			tav::gfx::Sprite::update_all();
			game.run();
			if (!log.empty()) {
				return tick;
			}
		}
		return -1;
	}
};

} // namespace

TEST_F(Effect_Steps_Animation, the_step_lasts_until_its_animation_ends_from_the_start)
{
	auto s = sprite();
	s->set_animation("swing");
	for (int i = 0; i < 4; i++) {
		tav::gfx::Sprite::update_all(); // part-way through: the step must start it over
	}
	One_Step step;
	step.add([&](velk::Task *t) { return new velk::Play_Animation_Step(s.get(), "swing", t); });
	step.game.run(); // started
	EXPECT_EQ(s->get_animation(), "swing");
	// Starting the step restarts the swing from elapsed 0, though it was already part-way through.
	EXPECT_EQ(s->get_elapsed(), 0u);
	// Three 20 ms frames at 10 ms a tick: 6 ticks.
	EXPECT_EQ(ticks_until_done(step.game, step.log), 6);
}

TEST_F(Effect_Steps_Animation, set_done_ends_the_step_and_a_deleted_step_is_never_called_back)
{
	auto s = sprite();
	One_Step step;
	velk::Play_Animation_Step *playing = nullptr;
	step.add([&](velk::Task *t) { return playing = new velk::Play_Animation_Step(s.get(), "swing", t); });
	step.game.run();
	// set_done signals the monitors at once, before any further run.
	playing->set_done(true);
	EXPECT_EQ(step.log, Call_Log{"watcher done ?"});
	step.game.run(); // the step goes

	// A step deleted while its animation runs (its game ended) leaves no callback behind.
	{
		// The game and its step are destroyed at the end of this block while the swing still runs.
		One_Step gone;
		gone.add([&](velk::Task *t) { return new velk::Play_Animation_Step(s.get(), "swing", t); });
		gone.game.run();
	}
	for (int i = 0; i < 10; i++) {
		tav::gfx::Sprite::update_all(); // under ASan a call into the freed step would show here
	}
	EXPECT_EQ(s->get_animation(), "swing");
}

// ---- floating numbers ----

TEST(Effect_Steps_Number, the_number_floats_for_one_second)
{
	// A fake clock at 5000 lets the one-second limit be stepped exactly.
	test::Fake_Clock clock(5000);
	One_Step s;
	s.add([&](velk::Task *t) {
		return new velk::Special_Number_Step({255, 0, 0, 255}, {0, 0, 0, 255}, "12", {40, 30},
			velk::Special_Number_Step::MOVEMENT_RISE, t, false);
	});
	s.game.run(); // starts at 5000
	clock.set(5999);
	s.game.run();
	EXPECT_TRUE(s.log.empty());
	// Done only at 6000, a full 1000 ms after the start.
	clock.set(6000);
	s.game.run();
	EXPECT_EQ(s.log, Call_Log{"watcher done ?"});
}

TEST(Effect_Steps_Number, rising_text_climbs_3_pixels_in_its_second_and_jitter_stays_within_a_pixel)
{
	using Offset = tav::util::Point<float>;
	struct Case {
		int movement;
		velk::Ticks elapsed;
		int jitter_x, jitter_y;
		Offset offset;
	};
	// Rise moves up linearly, 3 px over 1000 ms (500 ms gives -1.5), and stays at -3 afterwards.
	// Jitter turns the given values into pixels divided by 1000 (250 gives 0.25), and the unknown
	// movement 7 gives no offset.
	const Case cases[] = {
		{velk::Special_Number_Step::MOVEMENT_RISE, 0, 0, 0, {0.0f, 0.0f}},
		{velk::Special_Number_Step::MOVEMENT_RISE, 500, 0, 0, {0.0f, -1.5f}},
		{velk::Special_Number_Step::MOVEMENT_RISE, 1000, 0, 0, {0.0f, -3.0f}},
		{velk::Special_Number_Step::MOVEMENT_RISE, 4000, 0, 0, {0.0f, -3.0f}},
		{velk::Special_Number_Step::MOVEMENT_JITTER, 300, 250, 1000, {0.25f, 1.0f}},
		{velk::Special_Number_Step::MOVEMENT_JITTER, 300, 0, 0, {0.0f, 0.0f}},
		{7, 500, 250, 250, {0.0f, 0.0f}},
	};
	for (const Case &c : cases) {
		Offset o = velk::Special_Number_Step::movement_offset(c.movement, c.elapsed, c.jitter_x, c.jitter_y);
		EXPECT_FLOAT_EQ(o.x, c.offset.x) << c.movement << " at " << c.elapsed;
		EXPECT_FLOAT_EQ(o.y, c.offset.y) << c.movement << " at " << c.elapsed;
	}
}
