// Sound samples described as text: what the reader accepts and rejects, what the voices
// sound like, and Ogg Vorbis files the engine's own decoder reads back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "rejection.h"
#include "sample.h"
#include "sprock/sample.h"
#include "temp_dir.h"
#include "tree.h"

namespace data_compile {
namespace {

namespace fs = std::filesystem;

// Wraps the text in a Source named "s.sample" and hands it to read_sample, so whatever read_sample
// throws reaches the caller unchanged; the rejection cases rely on that.
Sample_Source parse_sample(const std::string &text)
{
	Source source("s.sample", text);
	return read_sample(source);
}

// Upward zero crossings from frame `from` to frame `to`: a tone's frequency times the time.
int rising_crossings(const std::vector<float> &v, size_t from, size_t to)
{
	// Counts a crossing only when the previous frame is negative and this one is zero or above, so
	// a wave resting on zero is not counted twice.
	int n = 0;
	// The loop starts at frame 1 at the earliest because it reads v[i - 1], and `to` is clipped to
	// the vector's end. For example, 500 Hz held for half a second gives 250.
	for (size_t i = std::max<size_t>(from, 1); i < std::min(to, v.size()); i++)
		if (v[i - 1] < 0 && v[i] >= 0)
			n++;
	return n;
}

// Largest absolute value in [from, to), with `to` clipped to the vector's end. An empty or silent
// range gives exactly 0, which the silence checks compare against.
float peak(const std::vector<float> &v, size_t from, size_t to)
{
	float p = 0;
	for (size_t i = from; i < std::min(to, v.size()); i++)
		p = std::max(p, std::fabs(v[i]));
	return p;
}

// The engine's decoder on an encoded stream, as floats.
std::vector<float> decode(const std::string &ogg, SDL_AudioSpec &spec)
{
	// The stream reads the string's own bytes, so `ogg` must outlive it; it is closed as soon as
	// decode_vorbis has filled `spec`.
	SDL_RWops *stream = SDL_RWFromConstMem(ogg.data(), (int)ogg.size());
	std::vector<Uint8> bytes = tav::audio::decode_vorbis(stream, &spec);
	SDL_RWclose(stream);
	// The decoded bytes are read as little-endian signed 16-bit values and divided by 32768 into
	// [-1, 1). For example, 0x00 0x80 gives -32768, which is -1.0. An odd trailing byte is
	// dropped.
	std::vector<float> values(bytes.size() / 2);
	for (size_t i = 0; i < values.size(); i++)
		values[i] = float(int16_t(uint16_t(bytes[2 * i] | (bytes[2 * i + 1] << 8)))) / 32768.0f;
	return values;
}

// Statements before the first voice set the sample's own fields. Each statement after a voice
// applies to the latest voice: band, pitch and volume go to the noise voice, and vibrato goes to
// the saw. The first vibrato number becomes the depth.
TEST(Sample_Source, ReadsVoicesWithTheirPoints)
{
	Sample_Source s = parse_sample("# wind\nrate 8000\nlength 2\nseed 7\n"
	                               "voice noise 0 1.5\nband\npitch 200 800\nvolume 0 1 0\n"
	                               "voice saw 0.5 2\nvibrato 10 4\n");
	EXPECT_EQ(s.rate, 8000);
	EXPECT_EQ(s.length, 2.0);
	EXPECT_EQ(s.seed, 7u);
	ASSERT_EQ(s.voices.size(), 2u);
	EXPECT_EQ(s.voices[0].kind, Sample_Voice::NOISE);
	EXPECT_TRUE(s.voices[0].band);
	EXPECT_EQ(s.voices[0].end, 1.5);
	EXPECT_EQ(s.voices[0].pitch, (std::vector<double>{200, 800}));
	EXPECT_EQ(s.voices[0].volume, (std::vector<double>{0, 1, 0}));
	EXPECT_EQ(s.voices[1].kind, Sample_Voice::SAW);
	EXPECT_EQ(s.voices[1].start, 0.5);
	EXPECT_EQ(s.voices[1].vibrato_depth, 10.0);
	EXPECT_EQ(s.voices[1].pitch, (std::vector<double>{440})); // the default tone
}

class Sample_Rejection : public ::testing::TestWithParam<Rejection> {};

TEST_P(Sample_Rejection, NamesTheLineAndTheReason)
{
	expect_rejection(GetParam(), [](const char *text) { parse_sample(text); });
}

INSTANTIATE_TEST_SUITE_P(All, Sample_Rejection, ::testing::Values(
	Rejection{"rate 8000\nlength 1\nvoice hum 0 1\n", 3, "noise, sine, square, saw or triangle"},
	Rejection{"rate 100\nlength 1\nvoice sine 0 1\n", 1, "between 8000 and 48000"},
	Rejection{"rate 8000\nlength 60\n", 2, "between 0.05 and 20"},
	Rejection{"rate 8000\nlength 1\nvoice sine 0 2\n", 3, "the end must lie between"},
	Rejection{"rate 8000\nlength 1\nvoice sine 0.5 0.5\n", 3, "ends after it starts"},
	Rejection{"rate 8000\nvoice sine 0 1\n", 2, "length before the voices"},
	Rejection{"rate 8000\nlength 1\npitch 300\n", 3, "belongs to a voice"},
	Rejection{"rate 8000\nlength 1\nvoice sine 0 1\nvolume 1.5\n", 4, "between 0 and 1"},
	Rejection{"rate 8000\nlength 1\nvoice sine 0 1\npitch\n", 4, "expected \"pitch <Hz>"},
	Rejection{"rate 8000\nlength 1\nvoice sine 0 1\npitch 4x0\n", 4, "must be a number"},
	Rejection{"rate 8000\nlength 1\nvoice sine 0 1\nband\n", 4, "only noise"},
	Rejection{"rate 8000\nlength 1\nvoice noise 0 1\nvibrato 3 3\n", 4, "no vibrato"},
	Rejection{"rate 8000\nlength 1\nvoice sine 0 1\nloud\n", 4, "unknown statement"},
	Rejection{"rate 8000\nlength 1\n", 0, "at least one voice"},
	Rejection{"length 1\nvoice sine 0 1\n", 0, "its rate and its length"}));

// Frames 2000 to 6000 are 0.25 s × 8000 to 0.75 s × 8000. Half a second at 500 Hz gives 250 rising
// crossings, and the tolerance of 2 absorbs the edges of the voice.
TEST(Sample_Render, ToneHasItsPitchAndSilenceOutsideItsVoice)
{
	// A 500 Hz tone from 0.25 s to 0.75 s of one second at 8000 frames per second.
	for (const char *kind : {"sine", "square", "saw", "triangle"}) {
		std::vector<float> v = render_sample(
		    parse_sample(std::string("rate 8000\nlength 1\nvoice ") + kind + " 0.25 0.75\npitch 500\n"));
		ASSERT_EQ(v.size(), 8000u) << kind;
		EXPECT_EQ(peak(v, 0, 2000), 0.0f) << kind;
		EXPECT_EQ(peak(v, 6000, 8000), 0.0f) << kind;
		EXPECT_NEAR(peak(v, 2000, 6000), 0.9f, 0.001f) << kind; // scaled to the common peak
		EXPECT_NEAR(rising_crossings(v, 2000, 6000), 250, 2) << kind;
	}
}

TEST(Sample_Render, PitchAndVolumeGlideThroughTheirPoints)
{
	// From 200 Hz to 600 Hz over one second: 400 Hz on average, 300 in the first half.
	std::vector<float> v =
	    render_sample(parse_sample("rate 16000\nlength 1\nvoice sine 0 1\npitch 200 600\nvolume 0 1\n"));
	EXPECT_NEAR(rising_crossings(v, 0, 16000), 400, 3);
	// The first half glides from 200 to 400 Hz. That averages 300 Hz, and over half a second gives
	// 150 crossings.
	EXPECT_NEAR(rising_crossings(v, 0, 8000), 150, 3);
	// The volume rises from nothing: the last quarter is about three times the first.
	float first = peak(v, 0, 4000), last = peak(v, 12000, 16000);
	// A linear volume from 0 to 1 reaches at most a quarter of its top in the first quarter, while
	// the last quarter reaches the full common peak.
	EXPECT_LT(first, 0.25f);
	EXPECT_NEAR(last, 0.9f, 0.01f);
}

TEST(Sample_Render, LowNoiseIsDullerThanHighNoiseAndRepeatsWithItsSeed)
{
	const std::string base = "rate 22050\nlength 0.5\nvoice noise 0 0.5\n";
	std::vector<float> low = render_sample(parse_sample(base + "pitch 200\n"));
	std::vector<float> high = render_sample(parse_sample(base + "pitch 8000\n"));
	// Pitch on a noise voice sets how bright it is. At 200 Hz the noise must cross zero fewer than
	// a quarter as often as at 8000 Hz.
	EXPECT_LT(rising_crossings(low, 0, low.size()), rising_crossings(high, 0, high.size()) / 4);
	// The seed may come before the rate. Equal seeds must give identical frames, and different
	// seeds different ones.
	EXPECT_EQ(render_sample(parse_sample("seed 5\n" + base)), render_sample(parse_sample("seed 5\n" + base)));
	EXPECT_NE(render_sample(parse_sample("seed 5\n" + base)), render_sample(parse_sample("seed 6\n" + base)));
}

TEST(Sample_Ogg, TheEnginesDecoderReadsBackTheSound)
{
	Sample_Source s = parse_sample("rate 22050\nlength 1.5\nseed 3\nvoice sine 0 1.5\npitch 441\n");
	std::string ogg = compile_sample(s);
	// An Ogg stream starts with the capture pattern "OggS".
	ASSERT_EQ(ogg.compare(0, 4, "OggS"), 0);
	EXPECT_EQ(compile_sample(s), ogg); // the same source, the same bytes
	SDL_AudioSpec spec{};
	std::vector<float> v = decode(ogg, spec);
	EXPECT_EQ(spec.freq, 22050);
	EXPECT_EQ(spec.channels, 1);
	// 1.5 s at 22050 frames per second is 33075 mono frames, so the decoder returns exactly the
	// rendered length.
	EXPECT_EQ(v.size(), 33075u);
	EXPECT_NEAR(peak(v, 0, v.size()), 0.9f, 0.05f);
	// The first 22050 frames are one second, so a 441 Hz tone crosses about 441 times.
	EXPECT_NEAR(rising_crossings(v, 0, 22050), 441, 3);
}

TEST(Sample_Ogg, TheTreeBuildsSamplesUnderAudioSamplesOnly)
{
	test_support::Temp_Dir assets;
	auto put = [&](const std::string &name, const std::string &bytes) {
		fs::create_directories(fs::path(assets / name).parent_path());
		test_support::write_file(assets / name, bytes);
	};
	// A tree needs a palette and an English text to compile at all, so 256 identical colours and
	// one text are written beside the samples.
	std::string palette = "GIMP Palette\n";
	for (int i = 0; i < 256; i++)
		palette += "1 2 3\n";
	put("gfx/palettes/palette.gpl", palette);
	put("text/English.utf8", "0:Wren\n");
	// Only this source builds, and its output name swaps .sample for .ogg.
	put("audio/samples/hum.sample", "rate 8000\nlength 0.2\nvoice sine 0 0.2\n");
	put("audio/samples/bad.sample", "rate 8000\nlength 0.2\nvoice hum 0 0.2\n");
	// A sample outside audio/samples counts as an error, as does the unknown voice kind in
	// bad.sample: two errors in all.
	put("audio/mml/stray.sample", "rate 8000\nlength 0.2\nvoice sine 0 0.2\n");
	Tree_Result result = compile_tree(assets.path());
	ASSERT_EQ(result.outputs.count("audio/samples/hum.ogg"), 1u);
	EXPECT_EQ(result.outputs.count("audio/samples/hum.sample"), 0u);
	EXPECT_EQ(result.outputs.at("audio/samples/hum.ogg").compare(0, 4, "OggS"), 0);
	ASSERT_EQ(result.errors.size(), 2u);
	std::vector<std::string> bad;
	for (const Source_Error &e : result.errors)
		bad.push_back(fs::path(e.file).filename().string());
	// The order of the errors is not asserted, so the file names are sorted before they are
	// compared.
	std::sort(bad.begin(), bad.end());
	EXPECT_EQ(bad, (std::vector<std::string>{"bad.sample", "stray.sample"}));
}

} // namespace
} // namespace data_compile
