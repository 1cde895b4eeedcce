// Samples and scores started, stopped and thrown away on the main thread while the audio thread
// of the real device (SDL's dummy driver) mixes them: the mixer's list is shared by both.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "audio_fixture.h"
#include "sprock/audio.h"
#include "sprock/mml.h"
#include "sprock/sample.h"
#include "sprock/sprock.h"
#include "temp_dir.h"

namespace {

using std::chrono_literals::operator""ms;
using std::chrono_literals::operator""s;
using std::chrono_literals::operator""us;

class Mixer_Stress : public ::testing::Test {
protected:
	void SetUp() override
	{
		tav::sprock::set_default_settings();
		ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
		tav::audio::static_start();
		// The smallest buffer the device takes: the audio thread wakes up as often as it can.
		args = {"game", "+samples", "64"};
		for (std::string &a : args) {
			pointers.push_back(a.data());
		}
		tav::sprock::argc = static_cast<int>(pointers.size());
		tav::sprock::argv = pointers.data();
		ASSERT_TRUE(tav::audio::start());
		ASSERT_FALSE(tav::audio::internal::audio_context.mute);
		std::vector<float> ramp(300);
		for (size_t i = 0; i < ramp.size(); i++) {
			ramp[i] = static_cast<float>(i % 50) / 100.0f;
		}
		test_support::write_file(dir / "blip.wav", audio_test::float_wav(44100, ramp));
		test_support::write_file(dir / "tune.mml", "A @TYPE3 t240 c32 e32 g32\nB @TYPE1 t240 r32 g32\n");
	}
	void TearDown() override
	{
		tav::audio::end();
		SDL_QuitSubSystem(SDL_INIT_AUDIO);
		tav::sprock::set_default_settings();
	}

	std::vector<std::string> args;
	std::vector<char *> pointers;
	test_support::Temp_Dir dir;
};

TEST_F(Mixer_Stress, playing_and_stopping_while_the_audio_thread_mixes_loses_nothing)
{
	auto blip = std::make_unique<tav::audio::Sample>(dir / "blip.wav", true);
	auto tune = std::make_unique<tav::audio::MML>(dir / "tune.mml", true);
	const auto end = std::chrono::steady_clock::now() + 1500ms;
	for (int round = 0; std::chrono::steady_clock::now() < end; round++) {
		blip->play(1.0f, false);
		blip->play(0.5f, round % 7 == 0);
		tav::audio::Instance_Id id = blip->play_stretched(0.7f, 10, 600, 0);
		tune->play(1.0f, round % 2 == 0);
		if (round % 3 == 0) {
			tav::audio::Sample::stop_instance(id);
		}
		if (round % 5 == 0) {
			blip->stop();
			tune->stop();
		}
		if (round % 11 == 0) {
			// Thrown away while copies of it may be mixing.
			blip = std::make_unique<tav::audio::Sample>(dir / "blip.wav", true);
			tune = std::make_unique<tav::audio::MML>(dir / "tune.mml", true);
		}
		if (round % 4 == 0) {
			std::this_thread::sleep_for(100us);
		}
	}
	blip->stop_all();
	tune->stop();

	// The audio thread still mixes: a copy started now plays to its end.
	blip->play(1.0f, false);
	const auto deadline = std::chrono::steady_clock::now() + 5s;
	while (!blip->is_done() && std::chrono::steady_clock::now() < deadline) {
		std::this_thread::sleep_for(2ms);
	}
	EXPECT_TRUE(blip->is_done());
	blip.reset();
	tune.reset();
	std::lock_guard lock(tav::audio::internal::audio_context.mutex);
	EXPECT_TRUE(tav::audio::internal::audio_context.playing_samples.empty());
}

} // namespace
