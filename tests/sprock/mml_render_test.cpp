// The offline renderer tool: a score rendered to a WAV file reads back with the right length and pitch.
#include "audio_fixture.h"

#include <sys/stat.h>

#include <cstdlib>

#include "skip.h"
#include "build_paths.h"

namespace {

class Mml_Render_Tool : public audio_test::Offline_Audio {
protected:
	// The renderer binary is expected under the build tree's tools folder.
	std::string tool = std::string(test_support::binary_dir()) + "/tools/mml_render";

	int run(const std::string &arguments)
	{
		// The output is discarded through a POSIX shell. The result is the shell's status, which
		// is nonzero when the tool fails.
		return std::system((tool + " " + arguments + " > /dev/null 2>&1").c_str());
	}
};

TEST_F(Mml_Render_Tool, RendersA440ToAWavThatLoadsBack)
{
	struct stat info;
	if (stat(tool.c_str(), &info) != 0) {
		SKIP_OR_FAIL("mml_render is not built");
	}
	std::string score_path = file("a440.mml", "A @TYPE3 t120 o4 a4\n");
	std::string out = dir / "a.wav";
	// A quarter note at t120 is 0.5 s, which is 11025 frames at 22050 Hz. Played on the 44100 Hz
	// device it spans 22050 frames and still measures 440 Hz.
	ASSERT_EQ(run("--rate 22050 " + score_path + " " + out), 0);
	tav::audio::Sample sample(out, true);
	EXPECT_EQ(sample.get_frequency(), 22050);
	EXPECT_EQ(sample.get_length(), 11025);
	sample.play(1.0f, false, 1);
	auto rendered = render(22050 + 100);
	EXPECT_EQ(audio_test::sounding_length(rendered), 22050);
	EXPECT_NEAR(audio_test::measured_frequency(rendered, 1000, 21000, 44100), 440.0, 1.0);
}

TEST_F(Mml_Render_Tool, BadScoreOrArgumentsFail)
{
	struct stat info;
	if (stat(tool.c_str(), &info) != 0) {
		SKIP_OR_FAIL("mml_render is not built");
	}
	std::string bad = file("bad.mml", "A t0 c4\n");
	// The tool fails on a score with tempo 0, on a missing score, on no arguments, and on a rate
	// of 0.
	EXPECT_NE(run(bad + " " + (dir / "bad.wav")), 0);
	EXPECT_NE(run(dir / "missing.mml" + " " + (dir / "x.wav")), 0);
	EXPECT_NE(run(""), 0);
	EXPECT_NE(run("--rate 0 " + bad + " " + (dir / "x.wav")), 0);
}

} // namespace
