// The vampire abilities' effects in a battle on the real engine, data and main loop: a cast goes through the
// spell table as the ability's stage starts it, each target's callback comes when its effect has ended, and
// the figure, the icicle and the dragon are read back from the frames the loop shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "../party_window.h"
#include "battle/effects/fire_effect.h"
#include "battle/effects/vbolt_effect.h"
#include "battle/effects/vfire_effect.h"
#include "battle/effects/vice_effect.h"
#include "battle/spells.h"
#include "sprock/model.h"
#include "sprock/sample.h"
#include "velk/output.h"
#include "velk/system.h"
#include "velk/task.h"

using namespace party_window;

namespace {

// The sounds the engine plays, written down instead of played.
class Played_Sounds : public velk::Output_Sink {
public:
	Played_Sounds() { velk::set_output_sink(this); }
	~Played_Sounds() override { velk::set_output_sink(nullptr); }
	void play_sound(tav::audio::Sound *sound, float volume, bool) override
	{
		played.push_back({sound, volume});
	}
	int count(const tav::audio::Sound *sound) const
	{
		return static_cast<int>(
		    std::count_if(played.begin(), played.end(), [sound](const auto &p) { return p.first == sound; }));
	}
	std::vector<std::pair<tav::audio::Sound *, float>> played;
};

using Frame = std::vector<unsigned char>;

class Vampire_Effects_GL : public Party_Member_GL {
protected:
	void SetUp() override
	{
		Party_Member_GL::SetUp();
		if (HasFatalFailure() || IsSkipped())
			return;
		vBolt_Step::static_start();
		vIce_Step::static_start();
		vFire_Step::static_start();
		sounds = std::make_unique<Played_Sounds>();
		services.before_present = [this] { capture(); };
	}

	void TearDown() override
	{
		services.before_present = nullptr;
		sounds.reset();
		Party_Member_GL::TearDown();
	}

	// Two goos on the left; Wren on the right.
	void start_goo_battle(int goos = 2)
	{
		std::vector<Enemy_Spec> specs;
		for (int i = 0; i < goos; i++)
			specs.push_back({"Goo" + std::to_string(i), 20, 16 + 22 * i});
		start_battle(specs);
		run_for(5);
	}

	std::vector<velk::Battle_Entity *> goos() const { return battle->get_enemies(); }

	// The ability's effect on the targets, as its stage starts it; the cast's time is kept.
	void cast(const std::string &name, const std::vector<velk::Battle_Entity *> &targets)
	{
		ASSERT_NE(spell_interface(), nullptr);
		cast_time = velk::Globals::get_ticks();
		finished.clear();
		spell_interface()->start_effect(name, targets, effect_done, this);
	}

	static void effect_done(void *data)
	{
		auto *test = static_cast<Vampire_Effects_GL *>(data);
		test->finished.push_back(velk::Globals::get_ticks() - test->cast_time);
	}

	// Keeps the frame shown once the cast is `ms` old.
	void capture()
	{
		if (capture_at < 0 || velk::Globals::get_ticks() - cast_time < capture_at)
			return;
		capture_at = -1;
		captured =
		    test_support::read_target(0, 0, tav::sprock::real_screen_size.w, tav::sprock::real_screen_size.h);
	}

	// Iterations until every target's callback has come.
	bool run_cast(size_t targets, int limit = 4000)
	{
		return run_until([&] { return finished.size() >= targets; }, limit);
	}

	// Pixels of two frames that differ by more than a little in some channel.
	static int differing(const Frame &a, const Frame &b)
	{
		if (a.size() != b.size() || a.empty())
			return -1;
		int n = 0;
		for (size_t i = 0; i + 3 < a.size(); i += 4)
			for (size_t c = 0; c < 3; c++)
				if (std::abs(a[i + c] - b[i + c]) > 24) {
					n++;
					break;
				}
		return n;
	}

	// Writes a frame as raw RGBA for a look at it, when FERROWYN_DUMP_FRAMES names a folder.
	static void dump(const Frame &frame, const std::string &name)
	{
		const char *folder = std::getenv("FERROWYN_DUMP_FRAMES");
		if (!folder)
			return;
		std::ofstream out(std::string(folder) + "/" + name + ".rgba", std::ios::binary);
		out.write(reinterpret_cast<const char *>(frame.data()), static_cast<std::streamsize>(frame.size()));
	}

	// Runs a cast of name on the targets and keeps the frame at `at` ms; the callbacks' times.
	Frame cast_and_capture(const std::string &name, const std::vector<velk::Battle_Entity *> &targets, int at)
	{
		captured.clear();
		capture_at = at;
		cast(name, targets);
		EXPECT_TRUE(run_cast(targets.size())) << name << " never ended";
		return captured;
	}

	// Every fire effect running in the battle now.
	std::vector<Fire_Step *> fires() const
	{
		std::vector<Fire_Step *> found;
		for (velk::System *system : battle->get_systems())
			for (velk::Task *task : system->get_tasks())
				for (velk::Step *step : task->get_steps())
					if (auto *fire = dynamic_cast<Fire_Step *>(step))
						found.push_back(fire);
		return found;
	}

	std::unique_ptr<Played_Sounds> sounds;
	velk::Ticks cast_time = 0;
	std::vector<velk::Ticks> finished;
	velk::Ticks capture_at = -1;
	Frame captured;
};

// ---- vBolt ----

TEST_F(Vampire_Effects_GL, vbolt_on_two_goos_shows_the_storm_god_and_ends_after_six_seconds)
{
	start_goo_battle();
	tav::util::srand(5);
	const Frame with_god = cast_and_capture("vBolt", goos(), 4000);
	ASSERT_EQ(finished.size(), 2u);
	for (velk::Ticks t : finished) {
		// Started on the battle's next tick, ended on the first tick 6000 ms after that.
		EXPECT_GE(t, 6000);
		EXPECT_LE(t, 6000 + 3 * tick_ms);
	}
	EXPECT_EQ(vBolt_Step::get_live_count(), 0);
	EXPECT_EQ(Bolt_Step::get_count(), 0);
	// The thunder once, at the sample's own volume, and the bolt's sound once for both targets.
	EXPECT_EQ(sounds->count(game->sample_vbolt.get()), 1);
	for (const auto &[sound, volume] : sounds->played) {
		if (sound == game->sample_vbolt.get()) {
			EXPECT_FLOAT_EQ(volume, 5.0f);
		}
	}
	EXPECT_EQ(sounds->count(game->spell_sounds.at("Bolt").get()), 1);

	// The same cast without the figure's model: the clouds alone.
	std::unique_ptr<tav::gfx::Model> zeus = std::move(game->zeus_model);
	tav::util::srand(5);
	const Frame without_god = cast_and_capture("vBolt", goos(), 4000);
	game->zeus_model = std::move(zeus);
	dump(with_god, "vbolt_with");
	dump(without_god, "vbolt_without");
	// Without the model the bolt never comes, yet the cast still ends on time.
	ASSERT_EQ(finished.size(), 2u);
	EXPECT_LE(finished[1], 6000 + 3 * tick_ms);
	EXPECT_EQ(sounds->count(game->sample_vbolt.get()), 1);
	EXPECT_GT(differing(with_god, without_god), 400) << "no figure drawn";
}

// ---- vIce ----

TEST_F(Vampire_Effects_GL, vice_on_two_goos_makes_one_snowfall_and_two_icicles)
{
	start_goo_battle();
	tav::util::srand(7);
	const Frame with_icicle = cast_and_capture("vIce", goos(), 3000);
	ASSERT_EQ(finished.size(), 2u);
	for (velk::Ticks t : finished) {
		EXPECT_GE(t, 5000);
		EXPECT_LE(t, 5000 + 3 * tick_ms);
	}
	EXPECT_EQ(sounds->count(game->spell_sounds.at("Ice").get()), 1);
	EXPECT_EQ(sounds->count(game->sample_vice.get()), 1);
	EXPECT_EQ(vIce_Step::get_count(), 0);

	std::unique_ptr<tav::gfx::Model> icicle = std::move(game->icicle_model);
	tav::util::srand(7);
	const Frame without_icicle = cast_and_capture("vIce", goos(), 3000);
	game->icicle_model = std::move(icicle);
	dump(with_icicle, "vice_with");
	dump(without_icicle, "vice_without");
	EXPECT_EQ(sounds->count(game->sample_vice.get()), 1) << "no icicle, nothing breaks";
	EXPECT_GT(differing(with_icicle, without_icicle), 100) << "no icicle drawn";
}

// ---- vFire ----

TEST_F(Vampire_Effects_GL, vfire_on_two_goos_sends_three_fireballs_at_the_first_and_earns_one_achievement)
{
	start_goo_battle();
	const int achieved = vFire_Step::get_achievements_reported();
	// Each fireball as it was last seen; a fire is new when it was not there the tick before.
	std::vector<std::pair<Fire_Step *, tav::util::Point<float>>> fireballs;
	std::vector<Fire_Step *> before;
	auto watch_fires = [&] {
		std::vector<Fire_Step *> now = fires();
		for (Fire_Step *fire : now) {
			if (std::find(before.begin(), before.end(), fire) == before.end())
				fireballs.push_back({fire, fire->get_current_pos()});
			for (auto &[seen, last] : fireballs)
				if (seen == fire)
					last = fire->get_current_pos();
		}
		before = now;
	};
	captured.clear();
	capture_at = 17 * 300;
	cast("vFire", goos());
	ASSERT_TRUE(run_until(
	    [&] {
		    watch_fires();
		    return finished.size() >= 2;
	    },
	    6000));
	const Frame with_dragon = captured;
	ASSERT_EQ(fireballs.size(), 3u);
	EXPECT_EQ(vFire_Step::get_achievements_reported(), achieved + 1);
	// All at the first goo (at 20, 16), each to its own spot; the second goo (at 20, 38) is spared.
	const tav::util::Point<float> landed[3] = {{34, 48}, {42, 63}, {49, 53}};
	for (int i = 0; i < 3; i++) {
		SCOPED_TRACE(i);
		EXPECT_NEAR(fireballs[i].second.x, landed[i].x, 1.0f);
		EXPECT_NEAR(fireballs[i].second.y, landed[i].y, 1.0f);
	}

	std::unique_ptr<tav::gfx::Model> dragon = std::move(game->dragon_model);
	captured.clear();
	capture_at = 17 * 300;
	cast("vFire", goos());
	ASSERT_TRUE(run_cast(2, 6000));
	game->dragon_model = std::move(dragon);
	dump(with_dragon, "vfire_with");
	dump(captured, "vfire_without");
	EXPECT_EQ(vFire_Step::get_achievements_reported(), achieved + 2);
	EXPECT_GT(differing(with_dragon, captured), 400) << "no dragon drawn";
}

} // namespace
