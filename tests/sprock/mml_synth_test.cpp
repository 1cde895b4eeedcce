// The synthesizer, measured on rendered buffers: pitch, note lengths, waveforms, volumes, fades, loops.
#include "audio_fixture.h"

using audio_test::measured_frequency;
using audio_test::peak;
using audio_test::sounding_length;
using Internal = tav::audio::MML::Internal;

namespace {

class Mml_Synth : public audio_test::Offline_Audio {};

TEST_F(Mml_Synth, PitchRuleGivesA440AndSharpBEqualsC)
{
	// frequency(semitone, octave): semitone 9 at octave 4 is 440 Hz. Semitones outside 0..11 carry
	// into the next or previous octave.
	EXPECT_EQ(Internal::frequency(9, 4), 440.0f);
	EXPECT_EQ(Internal::frequency(12, 4), Internal::frequency(0, 5));
	EXPECT_EQ(Internal::frequency(-1, 5), Internal::frequency(11, 4));
	EXPECT_NEAR(Internal::frequency(0, 4), 261.626f, 0.01f);
	EXPECT_NEAR(Internal::frequency(9, 5), 880.0f, 0.001f);
}

TEST_F(Mml_Synth, SineA4SoundsAt440HzForHalfASecond)
{
	auto mml = score("A @TYPE3 t120 o4 a4\n");
	mml->play(1.0f, false);
	auto out = render(30000);
	EXPECT_EQ(sounding_length(out), 22050);
	EXPECT_NEAR(measured_frequency(out, 0, 22050, 44100), 440.0, 0.5);
	EXPECT_TRUE(mml->is_done());
	EXPECT_FALSE(mml->is_playing());
}

TEST_F(Mml_Synth, SharpBAtOctaveFourRendersAsCAtOctaveFive)
{
	auto sharp = score("A @TYPE3 o4 b+8\n");
	sharp->play(1.0f, false);
	auto a = render(12000);
	EXPECT_TRUE(sharp->is_done());
	auto c = score("A @TYPE3 o5 c8\n");
	c->play(1.0f, false);
	auto b = render(12000);
	// The buffers are compared sample for sample, so b+ at octave 4 renders exactly as c at octave
	// 5.
	EXPECT_EQ(a, b);
	EXPECT_NEAR(measured_frequency(a, 0, 11000, 44100), Internal::frequency(0, 5), 0.5);
}

struct Score_Length_Case {
	const char *text;
	int frames;
};

class Mml_Synth_Length : public Mml_Synth, public ::testing::WithParamInterface<Score_Length_Case> {};

TEST_P(Mml_Synth_Length, RenderedLengthFollowsTheNoteLengthRule)
{
	auto mml = score(std::string("A @TYPE3 ") + GetParam().text + "\n");
	mml->play(1.0f, false);
	auto out = render(GetParam().frames + 5000);
	EXPECT_EQ(sounding_length(out), GetParam().frames);
}

// "w8" ties 11025 frames onto the note. Two "A" lines join into one track of two quarters.
INSTANTIATE_TEST_SUITE_P(Notes, Mml_Synth_Length,
                         ::testing::Values(Score_Length_Case{"c4", 22050}, Score_Length_Case{"c4.", 33075},
                                           Score_Length_Case{"c4..", 38587}, Score_Length_Case{"c8", 11025},
                                           Score_Length_Case{"l8 c", 11025},
                                           Score_Length_Case{"t60 c4", 44100},
                                           Score_Length_Case{"c4 w8", 33075},
                                           Score_Length_Case{"c4 r4 c4", 66150},
                                           Score_Length_Case{"c4\nA c4", 44100}));

// Scores that hold a one-value envelope, a signed rest or an extreme octave play as written.
struct Played_Case {
	// sounding_frames is the expected sounding length. The pitch is measured from measured_from up
	// to that length.
	const char *name;
	const char *text;
	int sounding_frames;
	int measured_from;
	double hz;
};

class Mml_Synth_Played : public Mml_Synth, public ::testing::WithParamInterface<Played_Case> {};

TEST_P(Mml_Synth_Played, SoundsForItsLengthAtItsPitch)
{
	const Played_Case &c = GetParam();
	auto mml = score(c.text);
	mml->play(1.0f, false);
	auto out = render(50000);
	EXPECT_EQ(sounding_length(out), c.sounding_frames);
	EXPECT_NEAR(measured_frequency(out, c.measured_from, c.sounding_frames, 44100), c.hz, 0.5);
	EXPECT_TRUE(mml->is_done());
}

INSTANTIATE_TEST_SUITE_P(
    Scores, Mml_Synth_Played,
    ::testing::Values(Played_Case{"one_value_pitch_envelope", "@PA0 440\nA @TYPE3 @PA0 c4\n", 22050, 0, 440.0},
                      Played_Case{"pitch_envelope_number_above_255", "@PA1000 330\nA @TYPE3 @PA1000 a4\n", 22050, 0, 330.0},
                      Played_Case{"one_value_offset_envelope", "@PX7 110\nA @TYPE3 @PX7 a4\n", 22050, 0, 550.0},
                      Played_Case{"rest_with_a_sign", "A @TYPE3 r-4 a4\n", 44100, 22050, 440.0},
                      Played_Case{"octave_beyond_int_then_up", "A @TYPE3 o2147483647 < > > > > > > a4\n", 22050, 0, 880.0},
                      Played_Case{"octave_below_int_then_down", "A @TYPE3 o-2147483648 > < a4\n", 22050, 0, 55.0}),
    [](const ::testing::TestParamInfo<Played_Case> &info) { return std::string(info.param.name); });

TEST_F(Mml_Synth, OctaveAtTheEndOfTheIntRangeRaisedOnceStillPlaysItsNote)
{
	// The octave is clamped, so shifting it past the int limit does not stop the note's 22050
	// frames.
	auto mml = score("A o2147483647 < c\n");
	mml->play(1.0f, false);
	auto out = render(30000);
	EXPECT_EQ(sounding_length(out), 22050);
	EXPECT_TRUE(mml->is_done());
}

// A score whose tracks hold no frame to play is silent and ends, looping or not, without
// holding the mixer in its loop.
class Mml_Synth_Frameless : public Mml_Synth, public ::testing::WithParamInterface<const char *> {};

TEST_P(Mml_Synth_Frameless, IsSilentAndEnds)
{
	for (bool loop : {false, true}) {
		auto mml = score(GetParam());
		mml->play(1.0f, loop);
		auto out = render(4096);
		EXPECT_EQ(sounding_length(out), 0) << loop;
		EXPECT_TRUE(mml->is_done()) << loop;
		EXPECT_FALSE(mml->is_playing()) << loop;
	}
}

// At t255, c99999 lasts 44100 * 60 * 4 / (255 * 99999), about 0.41 frame, so it truncates to 0.
// "C" alone makes three empty tracks.
INSTANTIATE_TEST_SUITE_P(Scores, Mml_Synth_Frameless,
                         ::testing::Values("A v100\n", "A @TYPE3 o4\nB v10 l8\n", "A t255 c99999 c99999\n",
                                           "C\n"));

TEST_F(Mml_Synth, PulseAtDefaultDutyIsHighForJustOverHalfOfEachCycle)
{
	auto mml = score("A o4 a1\n");
	mml->play(1.0f, false);
	auto out = render(44100);
	int high = 0;
	int low = 0;
	for (int i = 1000; i < 11000; i++) {
		(out[i] > 0.0f ? high : low)++;
	}
	EXPECT_GT(high, low);
	// Default duty is 128/255, about 50.2% of each cycle high.
	EXPECT_NEAR(high / 10000.0, 128.0 / 255.0, 0.01);
}

TEST_F(Mml_Synth, VolumeStepsScaleTheAmplitude)
{
	auto mml = score("A @TYPE3 v255 c4 v128 c4\n");
	mml->play(1.0f, false);
	auto out = render(44100);
	EXPECT_NEAR(peak(out, 1000, 20000), 1.0f, 0.01f);
	EXPECT_NEAR(peak(out, 23000, 43000), 128.0f / 255.0f, 0.01f);
}

TEST_F(Mml_Synth, FourTracksShareTheMasterVolume)
{
	// Four tracks each get a quarter of the master volume, even those that only rest.
	auto mml = score("A @TYPE3 c4\nB r4\nC r4\nD r4\n");
	mml->play(1.0f, false);
	auto out = render(22050);
	EXPECT_NEAR(peak(out, 1000, 20000), 0.25f, 0.005f);
	EXPECT_FLOAT_EQ(mml->get_internal()->tracks[2]->get_volume_share(), 0.25f);
}

TEST_F(Mml_Synth, MixVolumeScalesAfterTheTrackIsClipped)
{
	// The offset envelope lifts the volume to 2; the track clips at 1 before "m128" halves it.
	auto mml = score("@V00 255 255\nA @TYPE3 m128 @V00 c4 @V00\n");
	mml->play(1.0f, false);
	auto out = render(22050);
	EXPECT_NEAR(peak(out, 8000, 20000), 128.0f / 255.0f, 0.01f);
}

TEST_F(Mml_Synth, SumOfScoresIsClippedAtTheDevice)
{
	// Each score alone peaks at 1.0, so the sum of the two must be clipped.
	auto a = score("A @TYPE3 c4\n");
	auto b = score("A @TYPE3 c4\n");
	a->play(1.0f, false);
	b->play(1.0f, false);
	auto out = render(22050);
	EXPECT_FLOAT_EQ(peak(out, 0, 22050), 1.0f);
}

TEST_F(Mml_Synth, LowNoteShorterThanItsFadeFadesFromTheStart)
{
	// 33 Hz: two cycles last well over 512 frames, so the fade is capped at 512 frames and a
	// note of 344 frames fades from its first frame.
	auto mml = score("A @TYPE2 o1 c256\n");
	mml->play(1.0f, false);
	auto out = render(2000);
	int length = sounding_length(out);
	ASSERT_EQ(length, 344);
	// Sawtooth phase starts at a quarter cycle; the fade gain (344 - i) / 512 shapes it.
	for (int i : {0, 100, 300}) {
		float f = Internal::frequency(0, 1);
		float p = std::fmod((i * f + 44100 * 0.25f) / 44100, 1.0f);
		EXPECT_NEAR(out[i], (2 * p - 1) * (344.0f - i) / 512.0f, 1e-4f) << i;
	}
}

TEST_F(Mml_Synth, FadeNeverLastsMoreThan512Frames)
{
	// o0 c1 lasts 88200 frames. Only the last 512 of them fade, so three frames before the end the
	// level is at most 3/512.
	auto mml = score("A @TYPE3 o0 c1\n");
	mml->play(1.0f, false);
	auto out = render(44100 * 2 + 100);
	int length = sounding_length(out);
	ASSERT_EQ(length, 88200);
	// Before the last 512 frames the sine still reaches its full height.
	EXPECT_GT(peak(out, length - 3000, length - 600), 0.6f);
	EXPECT_LE(std::fabs(out[length - 3]), 3.0f / 512.0f);
}

TEST_F(Mml_Synth, ScoreLoopsAllTracksTogether)
{
	// A lasts 44100 frames and B lasts 22050, so B rests 22050 frames and both tracks restart
	// together at 44100.
	auto mml = score("A @TYPE3 c4 c4\nB @TYPE3 o6 c4\n");
	mml->play(1.0f, true);
	auto out = render(44100 * 2);
	// B sounds in the first quarter and rests in the second; then both start again together.
	auto *b = mml->get_internal()->tracks[1].get();
	EXPECT_EQ(b->get_parsed().loop_rest, 22050);
	EXPECT_GT(measured_frequency(out, 100, 22000, 44100), Internal::frequency(0, 4) * 1.5);
	EXPECT_NEAR(measured_frequency(out, 22100, 44000, 44100), Internal::frequency(0, 4), 1.0);
	for (int i = 0; i < 44100; i++) {
		ASSERT_EQ(out[i], out[44100 + i]) << i;
	}
	EXPECT_TRUE(mml->is_playing());
	EXPECT_FALSE(mml->is_done());
}

TEST_F(Mml_Synth, NonLoopingScoreEndsEachTrackAndThenProducesNothing)
{
	auto mml = score("A @TYPE3 c8\nB @TYPE3 c4\n");
	mml->play(1.0f, false);
	auto out = render(22050 + 4000);
	EXPECT_TRUE(mml->get_internal()->tracks[0]->is_done());
	EXPECT_TRUE(mml->get_internal()->tracks[1]->is_done());
	EXPECT_TRUE(mml->is_done());
	EXPECT_EQ(sounding_length(out), 22050);
	// Once every score is done, mix reports 0.
	EXPECT_EQ(tav::audio::MML::mix(render(10).data(), 10, false), 0);
}

TEST_F(Mml_Synth, UnknownWaveformIsSilentWhileTimeAdvances)
{
	// Numbers far outside the waveforms too: a score file can hold any of them.
	for (const char *type : {"7", "10", "-1", "99999"}) {
		SCOPED_TRACE(type);
		// The first note, of an unknown type, is silent for 22050 frames. The @TYPE3 note after it
		// sounds at full height, which shows the clock went on.
		auto mml = score(std::string("A @TYPE") + type + " c4 @TYPE3 c4\n");
		mml->play(1.0f, false);
		auto out = render(30000);
		EXPECT_EQ(peak(out, 0, 22050), 0.0f);
		EXPECT_GT(peak(out, 22050, 30000), 0.9f);
		mml->stop();
	}
}

TEST_F(Mml_Synth, EveryWaveformStaysWithinRange)
{
	// Types 0 to 5 are each checked for sound within [-1, 1] over c, e and g.
	for (int type = 0; type <= 5; type++) {
		auto mml = score("A @TYPE" + std::to_string(type) + " c4 e4 g4\n");
		mml->play(1.0f, false);
		auto out = render(66150);
		float p = peak(out, 0, 66150);
		EXPECT_GT(p, 0.1f) << type;
		EXPECT_LE(p, 1.0f) << type;
	}
}

TEST_F(Mml_Synth, PitchEnvelopeGlidesBetweenItsValues)
{
	// From the note's own 440 Hz to 880 Hz over the whole note.
	auto mml = score("@PA0 0 880\nA @TYPE3 @PA0 a1\n");
	mml->play(1.0f, false);
	auto out = render(88200);
	double early = measured_frequency(out, 0, 4410, 44100);
	double late = measured_frequency(out, 79380, 88000, 44100);
	EXPECT_LT(early, 500.0);
	EXPECT_GT(late, 750.0);
}

TEST_F(Mml_Synth, OffsetBelowZeroHertzStopsTheScoreAndMixingGoesOn)
{
	// 261.6 Hz minus 2000 Hz goes below 0. The bad score stops itself without throwing, while the
	// other score keeps playing.
	auto bad = score("@P00 0 -2000\nA @TYPE3 @P00 c4\n");
	auto good = score("A @TYPE3 c2\n");
	bad->play(1.0f, true);
	good->play(1.0f, false);
	std::vector<float> out;
	ASSERT_NO_THROW(out = render(22050));
	EXPECT_TRUE(bad->is_done());
	EXPECT_FALSE(bad->is_playing());
	EXPECT_TRUE(good->is_playing());
	EXPECT_GT(peak(out, 15000, 22050), 0.9f);
}

TEST_F(Mml_Synth, SelectedSampleSilencesTheSynthesizerAndStartsTheSample)
{
	std::vector<float> values(1000, 0.5f);
	file("half.wav", audio_test::float_wav(44100, values));
	auto mml = score("@S0 {" + (dir / "half.wav") + "}\nA @TYPE3 @S0 c8 @S0 c8\n");
	// The second @S0 switches the sample off, so only the first note starts it.
	ASSERT_EQ(mml->get_internal()->tracks[0]->get_wav_starts().size(), 1u);
	mml->play(1.0f, false);
	auto out = render(22050);
	// The sample's 1000 frames, then silence until the synthesised second note.
	EXPECT_NEAR(out[10], 0.5f, 1e-6f);
	EXPECT_NEAR(out[999], 0.5f, 1e-6f);
	EXPECT_EQ(peak(out, 1000, 11025), 0.0f);
	EXPECT_GT(peak(out, 11025, 22050), 0.9f);
}

TEST_F(Mml_Synth, StretchedSampleLastsTheNote)
{
	std::vector<float> values(1000, 0.5f);
	file("half.wav", audio_test::float_wav(44100, values));
	// With "s1" the 1000-frame sample stretches over c8's 11025 frames, and r8 is silent.
	auto mml = score("@S0 {" + (dir / "half.wav") + "}\nA s1 @S0 c8 r8\n");
	mml->play(1.0f, false);
	auto out = render(22050);
	EXPECT_EQ(sounding_length(out), 11025);
}

TEST_F(Mml_Synth, StereoDeviceGetsTheVoiceOnBothChannels)
{
	// This restarts the device with two channels. Frames are interleaved left and right.
	start(44100, AUDIO_F32LSB, 2, 512);
	auto mml = score("A @TYPE3 a4\n");
	mml->play(1.0f, false);
	auto out = render(22050);
	std::vector<float> left;
	for (size_t i = 0; i < out.size(); i += 2) {
		ASSERT_EQ(out[i], out[i + 1]);
		left.push_back(out[i]);
	}
	EXPECT_NEAR(measured_frequency(left, 0, 22050, 44100), 440.0, 0.5);
}

TEST_F(Mml_Synth, DeviceRateChangesNoteLengthsButNotPitch)
{
	// At 22050 Hz a quarter note at t120 is 11025 frames, and its pitch is still 440 Hz.
	start(22050, AUDIO_F32LSB, 1, 1024);
	auto mml = score("A @TYPE3 a4\n");
	mml->play(1.0f, false);
	auto out = render(15000);
	EXPECT_EQ(sounding_length(out), 11025);
	EXPECT_NEAR(measured_frequency(out, 0, 11025, 22050), 440.0, 0.5);
}

} // namespace
