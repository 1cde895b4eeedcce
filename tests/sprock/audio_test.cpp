// The mixer called without a device: sample copies, delays, pauses, resampling, clipping and the
// conversion to every device format; and the real device under SDL's dummy driver.
#include "audio_fixture.h"

#include <chrono>
#include <thread>

#include "sprock/error.h"

using audio_test::float_wav;
using audio_test::sounding_length;
using tav::audio::Instance_Id;
using tav::audio::Sample;
using tav::audio::Sample_Instance;
namespace audio_internal = tav::audio::internal;

namespace {

// Builds samples from float WAV files written to the temporary directory, so each test knows every
// value the mixer reads.
class Audio_Mix : public audio_test::Offline_Audio {
protected:
	std::unique_ptr<Sample> constant(float value, int frames, int frequency = 44100)
	{
		return values(std::vector<float>(static_cast<size_t>(frames), value), frequency);
	}

	std::unique_ptr<Sample> values(const std::vector<float> &v, int frequency = 44100)
	{
		// files is the same counter that score() uses, so WAV and score names never clash within
		// one test.
		std::string path = file("s" + std::to_string(files++) + ".wav", float_wav(frequency, v));
		return std::make_unique<Sample>(path, true);
	}

	std::vector<float> ramp(int frames)
	{
		std::vector<float> v(static_cast<size_t>(frames));
		for (int i = 0; i < frames; i++) {
			// Value i / 10000 tells which source frame was mixed: frame 10 reads 0.001.
			v[i] = static_cast<float>(i) / 10000.0f;
		}
		return v;
	}
};

TEST_F(Audio_Mix, MusicAndEffectOnOneFrameClipAtOne)
{
	auto music = constant(0.8f, 2000);
	auto effect = constant(0.5f, 1000);
	music->play(1.0f, false, 1);
	effect->play(1.0f, false, 0);
	// Both copies start at frame 0: 0.8 + 0.5 = 1.3 clips to 1.0 while the 1000-frame effect
	// lasts, then only the music's 0.8 remains until frame 2000.
	auto out = render(3000);
	EXPECT_EQ(out[500], 1.0f);
	EXPECT_FLOAT_EQ(out[1500], 0.8f);
	EXPECT_EQ(sounding_length(out), 2000);
}

TEST_F(Audio_Mix, EffectVolumeScalesEffectsButNotMusic)
{
	// Effects are scaled by sfx_volume and by their own volume: 0.4 * 0.5 * 0.5 = 0.1. The music
	// copy is added unscaled, and by frame 150 its 100 frames are over.
	tav::sprock::sfx_volume = 0.5f;
	auto music = constant(0.4f, 100);
	auto effect = constant(0.4f, 200);
	music->play(1.0f, false, 1);
	effect->play(0.5f, false, 100);
	auto out = render(300);
	EXPECT_FLOAT_EQ(out[50], 0.4f + 0.1f);
	EXPECT_FLOAT_EQ(out[150], 0.1f);
}

// bytes are the first bytes the device buffer should hold for a mono frame of value.
struct Format_Case {
	SDL_AudioFormat format;
	float value;
	std::vector<Uint8> bytes;
};

TEST_F(Audio_Mix, ConvertsToEveryDeviceFormat)
{
	// The 16-bit signed cases show scaling by 32767: 0.5 gives 16383, and only values below -1
	// reach -32768.
	const Format_Case cases[] = {
	    {AUDIO_S16LSB, -1.0f, {0x01, 0x80}}, // -32767, not -32768
	    {AUDIO_S16LSB, 0.5f, {0xff, 0x3f}},  // 16383
	    {AUDIO_S16LSB, -2.0f, {0x00, 0x80}}, // clipped to -32768
	    {AUDIO_S16LSB, 2.0f, {0xff, 0x7f}},  // clipped to 32767
	    {AUDIO_S16MSB, 0.5f, {0x3f, 0xff}},  // swapped
	    {AUDIO_U8, 0.5f, {191}},             // 0.5 * 127 + 128
	    {AUDIO_U8, -1.0f, {1}},              // -127 + 128
	    {AUDIO_S8, -0.5f, {static_cast<Uint8>(-63)}},
	    {AUDIO_U16LSB, 0.0f, {0x00, 0x80}}, // 32768
	    {AUDIO_S32LSB, 1.0f, {0xff, 0xff, 0xff, 0x7f}},
	    {AUDIO_F32LSB, 1.5f, {0x00, 0x00, 0x80, 0x3f}}, // clipped to 1.0
	    {AUDIO_F32MSB, -0.5f, {0xbf, 0x00, 0x00, 0x00}},
	};
	for (const auto &c : cases) {
		// start ends the previous mixer before opening the new format, so each case runs alone.
		start(44100, c.format, 1, 256);
		auto sample = constant(c.value, 100);
		sample->play(1.0f, false, 1);
		// Renders more bytes than needed, then compares only the first frame.
		auto out = render_bytes(static_cast<int>(c.bytes.size()) * 4);
		EXPECT_EQ(std::vector<Uint8>(out.begin(), out.begin() + static_cast<long>(c.bytes.size())), c.bytes)
		    << std::hex << c.format << " " << c.value;
	}
}

TEST_F(Audio_Mix, DelayLongerThanABufferStaysSilentAndShrinks)
{
	auto sample = constant(0.25f, 100);
	// Delay 1500 frames against a 1024-frame buffer: 476 frames remain, kept as 476 * 4, the bytes
	// in one mono float frame here.
	Instance_Id id = sample->play_stretched(1.0f, 1500, 0, 0);
	auto first = render(1024);
	EXPECT_EQ(sounding_length(first), 0);
	ASSERT_NE(audio_internal::find_instance(id), nullptr);
	EXPECT_EQ(audio_internal::find_instance(id)->delay, (1500u - 1024u) * 4u);
	auto second = render(1024);
	// The remaining 476 frames of silence come first, then the 100 frames of 0.25 fill 476 to 575.
	EXPECT_EQ(second[475], 0.0f);
	EXPECT_EQ(second[476], 0.25f);
	EXPECT_EQ(second[575], 0.25f);
	EXPECT_EQ(second[576], 0.0f);
}

TEST_F(Audio_Mix, StretchedWithoutLengthPlaysAtNaturalSpeedAfterTheDelay)
{
	auto sample = constant(0.25f, 300);
	// 200 frames of delay followed by 300 frames at natural speed end at frame 500.
	sample->play_stretched(1.0f, 200, 0, 0);
	auto out = render(1000);
	EXPECT_EQ(out[199], 0.0f);
	EXPECT_EQ(out[200], 0.25f);
	EXPECT_EQ(sounding_length(out), 500);
}

TEST_F(Audio_Mix, PausedEffectsKeepTheirPlaceWhileMusicKindPlays)
{
	auto music = constant(0.25f, 5000);
	auto effect = values(ramp(5000));
	// Music is played with 1 as its last argument and the effect with 0; pause_sfx holds only the
	// effect.
	music->play(1.0f, false, 1);
	effect->play(1.0f, false, 0);
	tav::audio::pause_sfx(true);
	auto paused = render(1000);
	EXPECT_EQ(paused[10], 0.25f);
	EXPECT_EQ(paused[999], 0.25f);
	tav::audio::pause_sfx(false);
	// The effect was paused before it ever played, so on resume it starts from its frame 0.
	auto resumed = render(1000);
	// The effect starts from its first value, after the music's first 1000 frames.
	EXPECT_FLOAT_EQ(resumed[0], 0.25f + 0.0f);
	EXPECT_FLOAT_EQ(resumed[10], 0.25f + 10 / 10000.0f);
}

TEST_F(Audio_Mix, HalfRateSampleLastsTwiceAsLongAndIsSmoothed)
{
	auto v = ramp(3000);
	// 3000 frames at 22050 Hz on a 44100 Hz device are played over 6000 device frames.
	auto sample = values(v, 22050);
	sample->play(1.0f, false, 0);
	auto &list = audio_internal::audio_context.playing_samples;
	ASSERT_EQ(list.size(), 1u);
	EXPECT_EQ(list.front()->play_length, 2u * list.front()->length);
	auto out = render(7000);
	EXPECT_EQ(sounding_length(out), 6000);
	// In the first buffer the span starts at the sample's first value, which turns smoothing off.
	EXPECT_FLOAT_EQ(out[101], v[50]);
	// From the next buffer on each value leans on the one before it.
	for (int n : {1024, 1025, 3001, 5999}) {
		// Output frame n reads source frame n / 2; for n = 1025 that gives 0.8 * v[512] + 0.2 *
		// v[511].
		EXPECT_NEAR(out[n], 0.8f * v[n / 2] + 0.2f * v[n / 2 - 1], 1e-6f) << n;
	}
}

TEST_F(Audio_Mix, LoopingCopyStartsOverAndNeverSetsDone)
{
	auto v = ramp(300);
	// Frame 0 is set to 0.5 so that a restart shows up clearly: frame 300 reads 0.5, where a ramp
	// continuing would give 0.03.
	v[0] = 0.5f;
	auto sample = values(v);
	sample->play(1.0f, true);
	auto out = render(2000);
	for (int n : {0, 1, 299, 300, 301, 1799}) {
		// 1799 % 300 = 299, so the sixth pass through the loop is still in step.
		EXPECT_EQ(out[n], v[n % 300]) << n;
	}
	EXPECT_FALSE(sample->is_done());
	EXPECT_TRUE(sample->is_playing());
}

TEST_F(Audio_Mix, DoneOnlyAfterTheCopyHasEnded)
{
	auto sample = constant(0.25f, 1500);
	sample->play(false);
	// 1500 frames outlast the first 1024-frame buffer and end within the second.
	render(1024);
	EXPECT_FALSE(sample->is_done());
	EXPECT_TRUE(sample->is_playing());
	render(1024);
	EXPECT_TRUE(sample->is_done());
	EXPECT_FALSE(sample->is_playing());
	// Playing again clears the done state at once, before any rendering.
	sample->play(false);
	EXPECT_FALSE(sample->is_done());
}

TEST_F(Audio_Mix, TwoCopiesMixAndStopRemovesBoth)
{
	auto sample = constant(0.25f, 5000);
	sample->play(1.0f, false);
	render(100);
	sample->play(1.0f, false);
	auto out = render(100);
	// The second copy overlaps the first's remaining frames: 0.25 + 0.25 = 0.5.
	EXPECT_EQ(out[0], 0.5f);
	EXPECT_TRUE(sample->is_playing());
	sample->stop();
	EXPECT_FALSE(sample->is_playing());
	EXPECT_EQ(sounding_length(render(100)), 0);
}

TEST_F(Audio_Mix, StopInstanceStopsOnlyThatCopyAndIgnoresEndedOnes)
{
	auto sample = constant(0.25f, 200);
	Instance_Id a = sample->play_stretched(1.0f, 0, 0, 0);
	// a is stopped before any rendering; b, with 1000 as its third argument, is the only copy
	// left.
	Instance_Id b = sample->play_stretched(1.0f, 0, 1000, 0);
	Sample::stop_instance(a);
	auto out = render(100);
	EXPECT_EQ(out[0], 0.25f);
	// After 2100 rendered frames b has ended and its record is gone.
	render(2000);
	EXPECT_EQ(audio_internal::find_instance(b), nullptr);
	// Stopping a copy that has ended, or twice, does nothing.
	EXPECT_NO_THROW(Sample::stop_instance(b));
	EXPECT_NO_THROW(Sample::stop_instance(a));
	// Later copies get new ids, so an old id never names them.
	Instance_Id c = sample->play_stretched(1.0f, 0, 0, 0);
	EXPECT_NE(c, a);
	EXPECT_NE(c, b);
	// Stopping b's old id must not reach the new copy c.
	Sample::stop_instance(b);
	EXPECT_NE(audio_internal::find_instance(c), nullptr);
}

TEST_F(Audio_Mix, DestroyingASampleTakesItsCopiesOut)
{
	auto keep = constant(0.25f, 5000);
	auto gone = constant(0.5f, 5000);
	keep->play(true);
	gone->play(true);
	// Destroying the sample removes its looping copy at once, so only keep's copy is mixed.
	gone.reset();
	ASSERT_EQ(audio_internal::audio_context.playing_samples.size(), 1u);
	EXPECT_EQ(render(10)[5], 0.25f);
}

TEST_F(Audio_Mix, ManyShortCopiesReuseFinishedRecords)
{
	auto sample = constant(0.1f, 10);
	for (int i = 0; i < 500; i++) {
		sample->play(false);
		// Each 10-frame copy ends within its 20-frame render; finished records are reused, so
		// finished_samples stays at 64 or fewer over 500 plays.
		render(20);
	}
	EXPECT_TRUE(audio_internal::audio_context.playing_samples.empty());
	EXPECT_LE(audio_internal::audio_context.finished_samples.size(), 64u);
}

TEST_F(Audio_Mix, StereoDeviceGetsEachValueOnBothChannels)
{
	start(44100, AUDIO_F32LSB, 2, 512);
	auto sample = constant(0.25f, 100);
	sample->play(false);
	// Output is interleaved: 100 frames fill values 0 to 199 on both channels, and value 200 is
	// frame 100.
	auto out = render(200);
	EXPECT_EQ(out[0], 0.25f);
	EXPECT_EQ(out[1], 0.25f);
	EXPECT_EQ(out[198], 0.25f);
	EXPECT_EQ(out[199], 0.25f);
	EXPECT_EQ(out[200], 0.0f);
}

TEST_F(Audio_Mix, MillisecondsAndFramesAtTheDeviceFrequency)
{
	EXPECT_EQ(tav::audio::millis_to_samples(1000), 44100);
	// 480 ms * 44.1 frames per ms = 21168; the two-argument form takes the frequency, and a
	// frequency of 0 gives 0.
	EXPECT_EQ(tav::audio::millis_to_samples(480), 21168);
	EXPECT_EQ(tav::audio::samples_to_millis(22050), 500);
	EXPECT_EQ(tav::audio::samples_to_millis(11025, 22050), 500);
	EXPECT_EQ(tav::audio::samples_to_millis(100, 0), 0);
}

struct Read_Case {
	SDL_AudioFormat format;
	std::vector<Uint8> bytes;
	float value;
};

TEST(Audio_Read, ReadsEveryFormatAsFloat)
{
	// 8-bit values are divided by 127 and 16-bit ones by 32767, so the most negative (or, for
	// unsigned, the highest) code lies just beyond 1 in magnitude; unsigned 0 reads as -1.0.
	const Read_Case cases[] = {
	    {AUDIO_U8, {0}, -1.0f},
	    {AUDIO_U8, {255}, 128.0f / 127.0f},
	    {AUDIO_S8, {0x80}, -128.0f / 127.0f},
	    {AUDIO_S16LSB, {0x00, 0x40}, 16384.0f / 32767.0f},
	    {AUDIO_S16MSB, {0x40, 0x00}, 16384.0f / 32767.0f},
	    {AUDIO_U16LSB, {0x00, 0x00}, -1.0f},
	    {AUDIO_S32LSB, {0x00, 0x00, 0x00, 0xc0}, static_cast<float>(-1073741824.0 / 2147483647.0)},
	    {AUDIO_F32LSB, {0x00, 0x00, 0x40, 0x3f}, 0.75f},
	    {AUDIO_F32MSB, {0x3f, 0x40, 0x00, 0x00}, 0.75f},
	};
	for (const auto &c : cases) {
		// The instance is filled in from format_facts, so read_float_sample is tested without
		// loading any file.
		Sample_Instance s;
		auto facts = tav::audio::format_facts(c.format);
		s.data = c.bytes.data();
		s.bits = facts.bits;
		s.bytes_per_sample = facts.bytes_per_sample;
		s.is_float = facts.is_float;
		s.is_signed = facts.is_signed;
		s.big_endian = facts.big_endian;
		s.min_value = facts.min_value;
		s.max_value = facts.max_value;
		EXPECT_FLOAT_EQ(tav::audio::read_float_sample(&s, 0), c.value) << std::hex << c.format;
	}
}

TEST(Audio_Read, UnreadableFormatsAreRefusedAtLoad)
{
	const std::pair<SDL_AudioFormat, const char *> cases[] = {
	    {0x8140, "Only 32 bit floating point samples are supported!"},
	    {0x0020, "Unsigned 32 bit samples not supported!"},
	    {0x8018, "Only 8, 16 and 32 bit samples are supported!"},
	};
	for (const auto &[format, message] : cases) {
		try {
			// Each of these raw codes must throw LoadError, whose message is the given text after
			// "Load error: ".
			tav::audio::check_sample_format(format);
			ADD_FAILURE() << std::hex << format;
		} catch (const tav::util::LoadError &e) {
			EXPECT_EQ(e.error_message, std::string("Load error: ") + message);
		}
	}
	// The formats the loader accepts must pass without throwing.
	for (SDL_AudioFormat ok : {AUDIO_U8, AUDIO_S8, AUDIO_S16LSB, AUDIO_S16MSB, AUDIO_S32LSB, AUDIO_F32LSB}) {
		EXPECT_NO_THROW(tav::audio::check_sample_format(ok));
	}
}

class Audio_Muted : public ::testing::Test {
protected:
	void SetUp() override
	{
		tav::audio::end();
		tav::sprock::set_default_settings();
		tav::audio::static_start();
	}
	void TearDown() override { tav::audio::end(); }
	test_support::Temp_Dir dir;
};

TEST_F(Audio_Muted, EverySoundCallDoesNothing)
{
	ASSERT_TRUE(audio_internal::audio_context.mute);
	// Nothing is read while muted, so even a missing file is no error.
	auto sample = std::make_unique<Sample>(dir / "missing.wav", true);
	sample->play(1.0f, true, 0);
	// A muted play_stretched gives 0, not an instance id.
	EXPECT_EQ(sample->play_stretched(1.0f, 0, 0, 0), 0u);
	EXPECT_FALSE(sample->is_playing());
	EXPECT_EQ(sample->get_length(), 0);
	sample->stop();
	EXPECT_NO_THROW(sample.reset());

	test_support::write_file(dir / "a.mml", "A c4\n");
	tav::audio::MML mml(dir / "a.mml", true);
	mml.play(1.0f, true);
	EXPECT_FALSE(mml.is_playing());
	EXPECT_TRUE(audio_internal::audio_context.playing_samples.empty());
}

// The real device, opened through SDL's dummy driver (set by the test environment).
class Audio_Device : public ::testing::Test {
protected:
	void SetUp() override
	{
		tav::sprock::set_default_settings();
		ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
		tav::audio::static_start();
	}
	void TearDown() override
	{
		tav::audio::end();
		SDL_QuitSubSystem(SDL_INIT_AUDIO);
		tav::sprock::set_default_settings();
	}
	// The strings and pointers are kept in members so that argv stays valid after this returns;
	// start reads sprock::argc and argv.
	bool start_with(std::vector<std::string> args)
	{
		arguments = std::move(args);
		pointers.clear();
		for (auto &a : arguments) {
			pointers.push_back(a.data());
		}
		tav::sprock::argc = static_cast<int>(pointers.size());
		tav::sprock::argv = pointers.data();
		return tav::audio::start();
	}
	std::vector<std::string> arguments;
	std::vector<char *> pointers;
	test_support::Temp_Dir dir;
};

TEST_F(Audio_Device, StartsAndPlaysAScoreToItsEnd)
{
	ASSERT_TRUE(start_with({"game", "+samples", "512"}));
	ASSERT_GT(tav::sprock::samplerate, 0);
	EXPECT_FALSE(audio_internal::audio_context.mute);
	test_support::write_file(dir / "short.mml", "A @TYPE3 c32\n");
	tav::audio::MML mml(dir / "short.mml", true);
	mml.play(1.0f, false);
	// The device thread renders, so the test polls for up to 5 seconds for the score to end.
	auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
	while (!mml.is_done() && std::chrono::steady_clock::now() < deadline) {
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
	}
	EXPECT_TRUE(mml.is_done());
}

TEST_F(Audio_Device, FrequencySwitchAndItsDefault)
{
	ASSERT_TRUE(start_with({"game", "+freq", "22050"}));
	EXPECT_EQ(tav::sprock::samplerate, 22050);
	tav::audio::end();
	// +freq with a missing or non-numeric value falls back to 44100.
	ASSERT_TRUE(start_with({"game", "+freq"}));
	EXPECT_EQ(tav::sprock::samplerate, 44100);
	tav::audio::end();
	ASSERT_TRUE(start_with({"game", "+freq", "zero"}));
	EXPECT_EQ(tav::sprock::samplerate, 44100);
}

TEST_F(Audio_Device, FloatSamplesSwitchAsksForFloats)
{
	ASSERT_TRUE(start_with({"game", "+float-samples"}));
	EXPECT_EQ(audio_internal::audio_context.device_spec.format, AUDIO_F32LSB);
	tav::audio::end();
	ASSERT_TRUE(start_with({"game"}));
	EXPECT_EQ(audio_internal::audio_context.device_spec.format, AUDIO_S16LSB);
}

TEST_F(Audio_Device, MuteSwitchOpensNoDevice)
{
	ASSERT_TRUE(start_with({"game", "+mute"}));
	EXPECT_TRUE(audio_internal::audio_context.mute);
	// A muted start leaves samplerate at 0.
	EXPECT_EQ(tav::sprock::samplerate, 0);
}

TEST_F(Audio_Device, WithoutAnAudioSystemStartFailsAndMutes)
{
	SDL_QuitSubSystem(SDL_INIT_AUDIO);
	EXPECT_FALSE(start_with({"game"}));
	EXPECT_TRUE(audio_internal::audio_context.mute);
	// The subsystem is started again so that TearDown's SDL_QuitSubSystem is matched.
	ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0);
}

} // namespace
