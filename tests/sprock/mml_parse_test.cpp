// The score parser: tokens, note lengths, track texts, keyframe lists, envelopes and refusals.
#include "audio_fixture.h"

#include <gmock/gmock.h>

#include "sprock/error.h"

using Internal = tav::audio::MML::Internal;
using Keyframe = Internal::Keyframe;

namespace {

// Offline_Audio supplies the score(), file() and dir helpers used below; this fixture adds only a
// way into a track's parsed data.
class Mml_Parse : public audio_test::Offline_Audio {
protected:
	const Internal::Track::Parsed &track(tav::audio::MML &mml, size_t index)
	{
		// tracks.at() throws std::out_of_range for an index the score never created, so a wrong
		// index fails the test with an exception. The returned reference lives inside the MML and
		// is valid only while that object lives.
		return mml.get_internal()->tracks.at(index)->get_parsed();
	}
};

// Internal::token reads one token from the text at *position and moves position past it. The loop
// stops at the first empty token, so an empty result marks the end of the text.
std::vector<std::string> tokens(const std::string &text)
{
	std::vector<std::string> result;
	int position = 0;
	for (std::string t = Internal::token(text.c_str(), &position); !t.empty();
	     t = Internal::token(text.c_str(), &position)) {
		result.push_back(t);
	}
	return result;
}

TEST(Mml_Token, SplitsCommandsLikeTheScoreLanguage)
{
	using V = std::vector<std::string>;
	// A length digit and its dots stay with their note. A comma stands alone. Blanks and the
	// newline only separate tokens. Each upper-case letter is its own token.
	EXPECT_EQ(tokens("c4.d8"), (V{"c4.", "d8"}));
	EXPECT_EQ(tokens("@TYPE2 c"), (V{"@TYPE2", "c"}));
	EXPECT_EQ(tokens("a,b"), (V{"a", ",", "b"}));
	EXPECT_EQ(tokens("  c+8  r-  @VAS0 l16\n"), (V{"c+8", "r-", "@VAS0", "l16"}));
	EXPECT_EQ(tokens("cDE"), (V{"c", "D", "E"}));
	EXPECT_EQ(tokens(""), V{});
}

// frames is the expected result of Internal::onenotelength for this token, default length, tempo
// and note letter.
struct Note_Length_Case {
	const char *token;
	int default_length;
	int tempo;
	char note;
	int frames;
};

TEST_F(Mml_Parse, NoteLengthRuleAtTheDeviceFrequency)
{
	// At 44100 Hz and tempo 120 a quarter note lasts 0.5 s, which is 22050 frames. A note of
	// length n at tempo t lasts 44100 * 60 / t * 4 / n frames: "c3" gives 29400, "c-16" gives
	// 5512.5 truncated to 5512, and "c4.." gives 22050 + 11025 + 5512.5 = 38587. "c0" falls back
	// to the default length 2, which gives 44100. Tempo 0 yields 0 frames.
	const Note_Length_Case cases[] = {
	    {"c4", 4, 120, 'c', 22050},  {"c4.", 4, 120, 'c', 33075}, {"c4..", 4, 120, 'c', 38587},
	    {"c", 8, 120, 'c', 11025},   {"c0", 2, 120, 'c', 44100},  {"c+4", 4, 120, 'c', 22050},
	    {"c-16", 4, 120, 'c', 5512}, {"r2", 4, 120, 'r', 44100},  {"w8", 4, 120, 'c', 11025},
	    {"c4", 4, 60, 'c', 44100},   {"c3", 4, 120, 'c', 29400},  {"c4", 4, 0, 'c', 0},
	};
	for (const auto &c : cases) {
		EXPECT_EQ(Internal::onenotelength(c.token, c.default_length, c.tempo, c.note), c.frames) << c.token;
	}
}

TEST_F(Mml_Parse, TrackLinesAppendWithoutSeparator)
{
	// Lines with the same track letter are joined with nothing between them, and trailing blanks
	// are dropped. The track ends at 3 * 22050 frames. Each of the three notes gets -1 in the
	// pitch envelope list, meaning it has no envelope.
	auto mml = score("A c4 d4\nA e4  \n");
	EXPECT_EQ(track(*mml, 0).text, "c4 d4e4");
	EXPECT_EQ(track(*mml, 0).end_time, 3 * 22050);
	EXPECT_EQ(track(*mml, 0).pitch_envelope_per_note, (std::vector<int>{-1, -1, -1}));
}

TEST_F(Mml_Parse, SkippedLettersGetEmptyTracks)
{
	// Letter C makes three tracks, so B exists with no text. loop_rest is the rest that brings a
	// track up to the longest track's end, here C's 44100 frames: A (22050) rests 22050, B rests
	// 44100, and C rests 0.
	auto mml = score("A c4\nC c2\n");
	ASSERT_EQ(mml->get_internal()->tracks.size(), 3u);
	EXPECT_EQ(track(*mml, 1).text, "");
	EXPECT_EQ(track(*mml, 1).loop_rest, 44100);
	EXPECT_EQ(track(*mml, 0).loop_rest, 22050);
	EXPECT_EQ(track(*mml, 2).loop_rest, 0);
}

TEST_F(Mml_Parse, LinesThatAreNotTracksOrDefinitionsAreIgnored)
{
	auto mml = score("# a comment\n\nlower case text\nA c4\n   \n");
	ASSERT_EQ(mml->get_internal()->tracks.size(), 1u);
	EXPECT_EQ(track(*mml, 0).text, "c4");
}

TEST_F(Mml_Parse, OverlongLineGoesOnAsTheNextLine)
{
	// The padding fills the first 999 characters; "d4" is then read as a line of its own, which
	// starts with a lower-case letter and is ignored.
	auto mml = score("A c4" + std::string(995, ' ') + "d4\n");
	// Only "c4" was counted: 22050 frames.
	EXPECT_EQ(track(*mml, 0).end_time, 22050);
}

TEST_F(Mml_Parse, VolumeStepsGiveKeyframesWithoutDuplicates)
{
	// Volumes are v/255. Each change adds two keyframes at the same time: the old value ends and
	// the new one starts. A closing keyframe sits at the track's end. Because v255 equals the
	// starting 1.0, it adds no keyframe at time 0. With no commands for them, offsets stay at 0
	// and duty stays at 128/255.
	auto mml = score("A v255 c4 v128 c4\n");
	const float half = 128.0f / 255.0f;
	EXPECT_EQ(track(*mml, 0).volumes,
	          (std::vector<Keyframe>{{0, 1.0f}, {22050, 1.0f}, {22050, half}, {44100, half}}));
	EXPECT_EQ(track(*mml, 0).volume_offsets, (std::vector<Keyframe>{{0, 0.0f}, {44100, 0.0f}}));
	EXPECT_EQ(track(*mml, 0).dutycycles,
	          (std::vector<Keyframe>{{0, 128.0f / 255.0f}, {44100, 128.0f / 255.0f}}));
}

TEST_F(Mml_Parse, DutyStepsGiveKeyframes)
{
	auto mml = score("A c4 y64 c4\n");
	const float d = 128.0f / 255.0f;
	EXPECT_EQ(track(*mml, 0).dutycycles,
	          (std::vector<Keyframe>{{0, d}, {22050, d}, {22050, 64.0f / 255.0f}, {44100, 64.0f / 255.0f}}));
}

TEST_F(Mml_Parse, PitchNoteEnvelopeHoldsNoteFrequencies)
{
	// Slot 0 holds 0. Slots 1 to 3 hold the frequencies of c, e and g at octave 4.
	auto mml = score("@PN0 c4 e4 g4\n");
	const auto &table = mml->get_internal()->pitch_envelopes.at(0);
	ASSERT_EQ(table.size(), 4u);
	EXPECT_EQ(table[0], 0.0f);
	EXPECT_NEAR(table[1], 261.63f, 0.01f);
	EXPECT_NEAR(table[2], 329.63f, 0.01f);
	EXPECT_NEAR(table[3], 392.00f, 0.01f);
}

TEST_F(Mml_Parse, DefinitionsAreStoredByNumber)
{
	// Volume and duty values are divided by 255, so -51 becomes -0.2. Pitch values stay in Hz.
	// Definitions sit in maps keyed by their number, so 2000000000 takes only one entry.
	// Redefining @D7 keeps the later values.
	auto mml = score("@VAS2 10 20\n@D1 255\n@PA0 100 200 300\n@VX3 -51 51\n@PA2000000000 440\n@D7 1\n@D7 2\n");
	auto *internal = mml->get_internal();
	EXPECT_EQ(internal->volume_envelopes.at(2).mode, 'S');
	EXPECT_EQ(internal->volume_envelopes.at(2).values, (std::vector<float>{10.0f / 255, 20.0f / 255}));
	EXPECT_EQ(internal->duty_envelopes.at(1), (std::vector<float>{1.0f}));
	EXPECT_EQ(internal->duty_envelopes.at(7), (std::vector<float>{2.0f / 255}));
	EXPECT_EQ(internal->pitch_envelopes.at(0), (std::vector<float>{100, 200, 300}));
	EXPECT_EQ(internal->pitch_envelopes.at(2000000000), (std::vector<float>{440}));
	EXPECT_EQ(internal->volume_offset_envelopes.at(3), (std::vector<float>{-0.2f, 0.2f}));
	EXPECT_EQ(internal->volume_envelopes.count(0), 0u);
}

TEST_F(Mml_Parse, SustainedVolumeEnvelopeShapesEachNote)
{
	// A second @VAS0 switches the envelope off again, after both notes took it. Given n values,
	// the first n - 1 land at k / (n + 1) of the note and the last lands on the note's end. Here n
	// = 4, so they fall at q/5, 2q/5, 3q/5 and q.
	auto mml = score("@VAS0 0 255 128 0\nA @VAS0 c4 c4 @VAS0\n");
	const int q = 22050;
	const float step = q / 5.0f;
	const float mid = 128.0f / 255.0f;
	// Each note: its start at the current volume, the envelope spread over it, back to the volume.
	std::vector<Keyframe> expected{{0, 1.0f},
	                               {static_cast<int>(step), 0.0f},
	                               {static_cast<int>(2 * step), 1.0f},
	                               {static_cast<int>(3 * step), mid},
	                               {q, 0.0f},
	                               {q, 1.0f},
	                               {q + static_cast<int>(step), 0.0f},
	                               {q + static_cast<int>(2 * step), 1.0f},
	                               {q + static_cast<int>(3 * step), mid},
	                               {2 * q, 0.0f},
	                               {2 * q, 1.0f}};
	EXPECT_EQ(track(*mml, 0).volumes, expected);
}

TEST_F(Mml_Parse, VolumeOffsetEnvelopeSpreadsOverItsSpan)
{
	// Two values in a 22050-frame note: -1 at 22050 / 3 = 7350, and 0 at the note's end. The
	// second @VX0 switches the envelope off, so the second note adds only the closing keyframe.
	auto mml = score("@VX0 -255 0\nA @VX0 c4 @VX0 c4\n");
	EXPECT_EQ(track(*mml, 0).volume_offsets,
	          (std::vector<Keyframe>{{0, 0.0f}, {7350, -1.0f}, {22050, 0.0f}, {44100, 0.0f}}));
}

TEST_F(Mml_Parse, EnvelopeReferencesArePerNote)
{
	// Notes in order: c4 has nothing; c4 has PA0; r4 has PA0 and PX1, since rests take entries
	// too; c4 has PX1, because the repeated @PA0 switched PA0 off; c4 has neither; c4 has neither,
	// because @PA7 is undefined.
	auto mml = score("@PA0 100 200\n@PX1 0 10\nA c4 @PA0 c4 @PX1 r4 @PA0 c4 @PX1 c4 @PA7 c4\n");
	EXPECT_EQ(track(*mml, 0).pitch_envelope_per_note, (std::vector<int>{-1, 0, 0, -1, -1, -1}));
	EXPECT_EQ(track(*mml, 0).pitch_offset_per_note, (std::vector<int>{-1, -1, 1, 1, -1, -1}));
}

TEST_F(Mml_Parse, SampleStartsAllGoToTheFirstTrack)
{
	file("one.wav", audio_test::float_wav(44100, std::vector<float>(10, 0.1f)));
	// The sample is written on track B but its starts land in track 0's list. Without "s1" the
	// length is 0. After "s1" it is the note's 11025 frames, at the volume in force (v128). The
	// second @S1 switches the sample off for e4.
	auto mml = score("@S1 { " + (dir / "one.wav") + " }\nA c4\nB @S1 c4 s1 v128 d8 @S1 e4\n");
	ASSERT_EQ(mml->get_internal()->samples.size(), 1u);
	EXPECT_NE(mml->get_internal()->samples.at(1), nullptr);
	const auto &starts = track(*mml, 0).wav_starts;
	ASSERT_EQ(starts.size(), 2u);
	EXPECT_EQ(starts[0].sample, 1);
	EXPECT_EQ(starts[0].start, 0);
	EXPECT_EQ(starts[0].length, 0);
	EXPECT_EQ(starts[0].volume, 1.0f);
	EXPECT_EQ(starts[1].start, 22050);
	EXPECT_EQ(starts[1].length, 11025);
	EXPECT_EQ(starts[1].volume, 128.0f / 255.0f);
	EXPECT_TRUE(track(*mml, 1).wav_starts.empty());
}

TEST_F(Mml_Parse, SampleLineWithoutBracesLoadsNothing)
{
	// A line without a closed brace pair loads no sample and does not fail the score.
	auto mml = score("@S0 nothing here\n@S1 {unclosed\nA c4\n");
	EXPECT_TRUE(mml->get_internal()->samples.empty());
}

TEST_F(Mml_Parse, MissingSampleFileFailsTheScore)
{
	// A named sample file that cannot be read makes the whole score throw.
	EXPECT_THROW(score("@S0 {" + (dir / "missing.wav") + "}\nA c4\n"), tav::util::Error);
}

TEST_F(Mml_Parse, MissingScoreIsALoadError)
{
	try {
		tav::audio::MML mml(dir / "missing.mml", true);
		FAIL() << "loaded a missing score";
	} catch (const tav::util::LoadError &e) {
		// The whole message is compared, so it carries no path.
		EXPECT_EQ(e.error_message, "Load error: Error loading MML");
	}
}

// name becomes the test's name, and error is the start of the expected message.
struct Refusal {
	const char *name;
	const char *score;
	const char *error;
};

class Mml_Parse_Refusal : public Mml_Parse, public ::testing::WithParamInterface<Refusal> {};

TEST_P(Mml_Parse_Refusal, MalformedScoreIsALoadErrorThatSaysWhy)
{
	try {
		score(GetParam().score);
		FAIL() << "loaded " << GetParam().score;
	} catch (const tav::util::LoadError &e) {
		// The messages that name the score end with its path.
		EXPECT_THAT(e.error_message, ::testing::StartsWith(std::string("Load error: ") + GetParam().error));
	}
}

INSTANTIATE_TEST_SUITE_P(
    Scores, Mml_Parse_Refusal,
    ::testing::Values(
        Refusal{"negative_envelope_number", "@VAS-1 1\nA c4\n", "MML definition number below 0: @VAS-1"},
        Refusal{"negative_sample_number", "@S-3 {x.wav}\nA c4\n", "MML definition number below 0: @S-3"},
        Refusal{"volume_envelope_without_values", "@VAS0\nA c4\n", "Volume envelope with no data: @VAS0 in "},
        Refusal{"offset_envelope_without_values", "@VX0 x\nA c4\n", "Volume envelope with no data: @VX0 in "},
        Refusal{"tempo_zero", "A t0 c4\n", "MML tempo must be above 0: t0 in "},
        Refusal{"negative_tempo", "A t-5 c4\n", "MML tempo must be above 0: t-5 in "},
        Refusal{"default_length_zero", "A l0 c4\n", "MML default length must be above 0: l0 in "},
        Refusal{"track_too_long", "A t1 c1 c1 c1 c1 c1 c1 c1 c1 c1 c1 c1 c1 c1 c1 c1 c1 c1 c1 c1 c1 "
                                  "c1 c1 c1 c1 c1 c1 c1 c1 c1 c1 c1 c1 c1 c1 c1 c1 c1 c1 c1 c1 c1 "
                                  "c1 c1 c1 c1 c1 c1 c1 c1 c1 c1 c1 c1 c1 c1 c1 c1 c1 c1 c1 c1 c1 "
                                  "c1 c1 c1 c1 c1 c1 c1 c1 c1 c1 c1 c1 c1 c1 c1 c1 c1 c1 c1 c1 c1 "
                                  "c1 c1 c1 c1 c1 c1 c1 c1 c1 c1 c1 c1 c1 c1 c1 c1 c1 c1 c1 c1 c1 "
                                  "c1 c1 c1 c1 c1 c1 c1 c1 c1 c1 c1 c1 c1 c1 c1 c1 c1 c1 c1 c1\n",
                "MML track too long: "}),
    [](const ::testing::TestParamInfo<Refusal> &info) { return std::string(info.param.name); });

TEST_F(Mml_Parse, OneValueEnvelopesAndLargeNumbersLoad)
{
	file("one.wav", audio_test::float_wav(44100, std::vector<float>(10, 0.1f)));
	// Large definition numbers, and envelopes with one or two values, all load and work.
	auto mml = score("@PA0 440\n@PX300 -20\n@VAS2000000000 0 255\n@S300 {" + (dir / "one.wav") +
	                 "}\nA @PA0 c4 @PA0 @PX300 d4 @VAS2000000000 e4 @VAS2000000000 @S300 f4\n");
	const auto &parsed = track(*mml, 0);
	// c4 has PA0. The repeated @PA0 then turns it off, while PX300 stays on for the following
	// three notes.
	EXPECT_EQ(parsed.pitch_envelope_per_note, (std::vector<int>{0, -1, -1, -1}));
	EXPECT_EQ(parsed.pitch_offset_per_note, (std::vector<int>{-1, 300, 300, 300}));
	// e4 starts at 44100 at volume 1. Its envelope sets 0 at 44100 + 22050 / 3 = 51450 and 1 at
	// the note's end, 66150. That equals the restored volume, so no extra keyframe follows.
	EXPECT_EQ(parsed.volumes, (std::vector<Keyframe>{{0, 1.0f}, {44100, 1.0f}, {51450, 0.0f}, {66150, 1.0f}, {88200, 1.0f}}));
	ASSERT_EQ(parsed.wav_starts.size(), 1u);
	EXPECT_EQ(parsed.wav_starts[0].sample, 300);
	EXPECT_EQ(parsed.wav_starts[0].start, 66150);
	EXPECT_NE(mml->get_internal()->samples.at(300), nullptr);
}

TEST_F(Mml_Parse, EnvelopesWithoutValuesAreNotDefined)
{
	// Definitions with no values never enter the maps, so references to them change nothing and
	// duty keeps its default.
	auto mml = score("@PA0\n@PX1\n@D2\nA @PA0 @PX1 c4 @D2 c4 @D2\n");
	const float d = 128.0f / 255.0f;
	EXPECT_EQ(track(*mml, 0).pitch_envelope_per_note, (std::vector<int>{-1, -1}));
	EXPECT_EQ(track(*mml, 0).pitch_offset_per_note, (std::vector<int>{-1, -1}));
	EXPECT_EQ(track(*mml, 0).dutycycles, (std::vector<Keyframe>{{0, d}, {44100, d}}));
}

TEST_F(Mml_Parse, SignAfterARestIsNotALength)
{
	// Only a note's "+" or "-" is skipped; after "r" or a tie of a rest there are no digits.
	auto mml = score("A l8 r-4 c4 r w-16 c w-16\n");
	// l8 sets the default length to 11025. "r-4" reads as the default 11025 and c4 as 22050. Then
	// r, the rest's tie "w-16" and c each take 11025, and the note's tie "w-16" takes 5512. The
	// total is 71662.
	EXPECT_EQ(track(*mml, 0).end_time, 71662);
	EXPECT_EQ(Internal::onenotelength("r-4", 8, 120, 'r'), 11025);
	EXPECT_EQ(Internal::onenotelength("c-4", 8, 120, 'c'), 22050);
}

TEST_F(Mml_Parse, NumbersOfAnySizeStayWithinAnInt)
{
	// number() saturates at the int range and gives 0 when there are no digits.
	EXPECT_EQ(Internal::number("o2147483647", 1), 2147483647);
	EXPECT_EQ(Internal::number("o99999999999999999999", 1), 2147483647);
	EXPECT_EQ(Internal::number("o-99999999999", 1), -2147483647 - 1);
	EXPECT_EQ(Internal::number("o", 1), 0);
	// octave_number clamps to -20..20.
	EXPECT_EQ(Internal::octave_number("o2147483647"), 20);
	EXPECT_EQ(Internal::octave_number("o-2147483648"), -20);
	EXPECT_EQ(Internal::octave_number("o13"), 13);
	EXPECT_EQ(Internal::octave_number("o-2"), -2);
	// A huge length or tempo makes the note shorter than one frame, so it has 0 frames.
	EXPECT_EQ(Internal::onenotelength("c99999999999999999999", 4, 120, 'c'), 0);
	EXPECT_EQ(Internal::onenotelength("c1", 4, 2147483647, 'c'), 0);
}

TEST_F(Mml_Parse, ScoreWithoutTracksLoadsAndStaysSilent)
{
	// A score made only of definitions has no tracks. Playing it, even looping, leaves it done at
	// once.
	auto mml = score("@VAS0 1 2 3\n");
	EXPECT_TRUE(mml->get_internal()->tracks.empty());
	mml->play(1.0f, true);
	EXPECT_TRUE(mml->is_done());
	EXPECT_FALSE(mml->is_playing());
	EXPECT_EQ(mml->get_master_volume(), 1.0f);
}

TEST_F(Mml_Parse, UndefinedEnvelopesAndUnknownCommandsAreIgnored)
{
	// Unknown definitions, undefined envelope references and unknown letters are skipped. Only the
	// two c4 notes add time: 2 * 22050 frames.
	auto mml = score("@XYZ 1 2 3\nA @VAS5 c4 @VAS5 n4 p q , @PA3 c4 @V9 @V9 @D4 @D4\n");
	EXPECT_EQ(track(*mml, 0).end_time, 44100);
	EXPECT_EQ(track(*mml, 0).volumes, (std::vector<Keyframe>{{0, 1.0f}, {44100, 1.0f}}));
	EXPECT_EQ(track(*mml, 0).pitch_envelope_per_note, (std::vector<int>{-1, -1}));
}

} // namespace
