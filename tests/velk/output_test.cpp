// The engine's sound output and its test sink.
#include <gtest/gtest.h>

#include "sprock/audio.h"
#include "sprock/sprock.h"
#include "velk/output.h"

namespace {

// A Sound that plays nothing and counts calls to either play overload, so the test can tell
// whether velk::play_sound went to the Sound itself rather than to a sink.
class Silent_Sound : public tav::audio::Sound {
public:
	void play(float, bool) override { plays++; }
	void play(bool) override { plays++; }
	bool is_done() override { return true; }
	void stop() override {}
	int plays = 0;
};

// An output sink that records each sound, volume and loop flag it is given, in call order, instead
// of playing them.
struct Recorder : velk::Output_Sink {
	struct Played {
		tav::audio::Sound *sound;
		float volume;
		bool loop;
	};
	void play_sound(tav::audio::Sound *sound, float volume, bool loop) override { played.push_back({sound, volume, loop}); }
	std::vector<Played> played;
};

} // namespace

TEST(Output, sounds_reach_the_installed_sink_and_null_sounds_nothing)
{
	Recorder recorder;
	Silent_Sound sound;
	// The effects volume is set first because the one-argument play_sound call is expected to
	// reach the sink with this value, 0.25.
	tav::sprock::sfx_volume = 0.25f;
	velk::set_output_sink(&recorder);
	// A null sound reaches no sink, so three calls leave only two recorded entries.
	velk::play_sound(nullptr);
	velk::play_sound(&sound);
	velk::play_sound(&sound, 0.5f, true);
	// The sink is removed before the checks so that no later play_sound call goes to this
	// stack-local recorder.
	velk::set_output_sink(nullptr);
	ASSERT_EQ(recorder.played.size(), 2u);
	EXPECT_FLOAT_EQ(recorder.played[0].volume, 0.25f); // the effects volume
	EXPECT_FALSE(recorder.played[0].loop);
	EXPECT_FLOAT_EQ(recorder.played[1].volume, 0.5f);
	EXPECT_TRUE(recorder.played[1].loop);
	// While the sink was installed, the Sound's own play was never called.
	EXPECT_EQ(sound.plays, 0);

	// With the sink reset to null, play_sound falls back to calling the Sound itself, so plays
	// becomes 1.
	velk::play_sound(&sound); // the platform again
	EXPECT_EQ(sound.plays, 1);
}
