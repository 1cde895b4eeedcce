// Loading samples: WAV files written in code, Ogg Vorbis streams encoded in code, and refusals.
#include "audio_fixture.h"

#include <vorbis/vorbisenc.h>

#include "sprock/error.h"

using audio_test::measured_frequency;
using audio_test::s16_data;
using audio_test::sounding_length;
using audio_test::wav_file;
using tav::audio::Sample;

namespace {

// An Ogg Vorbis stream of the given channels (each a list of values), made with the reference encoder.
std::string encode_vorbis(const std::vector<std::vector<float>> &channels, int rate)
{
	// The info must be initialised before the VBR setup, and 0.6 is the encoder's VBR quality. If
	// the encoder refuses this channel count or rate, the info is cleared and an empty string
	// comes back; nothing else exists yet, so nothing else needs clearing.
	vorbis_info info;
	vorbis_info_init(&info);
	if (vorbis_encode_init_vbr(&info, static_cast<long>(channels.size()), rate, 0.6f) != 0) {
		vorbis_info_clear(&info);
		return "";
	}
	vorbis_comment comment;
	vorbis_comment_init(&comment);
	vorbis_dsp_state dsp;
	// The dsp state depends on info, and the block and stream depend on it in turn; they are
	// cleared in the reverse order at the end.
	vorbis_analysis_init(&dsp, &info);
	vorbis_block block;
	vorbis_block_init(&dsp, &block);
	ogg_stream_state stream;
	ogg_stream_init(&stream, 1);

	std::string out;
	ogg_page page;
	// Copies the page currently held in `page` onto out, header then body. The lambda captures by
	// reference, so each call sees the page just produced.
	auto append = [&] {
		out.append(reinterpret_cast<const char *>(page.header), static_cast<size_t>(page.header_len));
		out.append(reinterpret_cast<const char *>(page.body), static_cast<size_t>(page.body_len));
	};
	ogg_packet header, comment_header, code_header;
	// The three Vorbis header packets must lead the stream. Flushing right after them puts them on
	// their own pages, before any audio page.
	vorbis_analysis_headerout(&dsp, &comment, &header, &comment_header, &code_header);
	ogg_stream_packetin(&stream, &header);
	ogg_stream_packetin(&stream, &comment_header);
	ogg_stream_packetin(&stream, &code_header);
	while (ogg_stream_flush(&stream, &page) != 0) {
		append();
	}

	// Callers must pass at least one channel, all of equal length: channels[0] is read unchecked,
	// and each channel is copied whole into a buffer sized for `frames` floats.
	const int frames = static_cast<int>(channels[0].size());
	float **buffer = vorbis_analysis_buffer(&dsp, frames);
	for (size_t c = 0; c < channels.size(); c++) {
		std::copy(channels[c].begin(), channels[c].end(), buffer[c]);
	}
	// Writing 0 frames after the data marks the end of the stream, so the loop below drains every
	// remaining block.
	vorbis_analysis_wrote(&dsp, frames);
	vorbis_analysis_wrote(&dsp, 0);
	// Each finished block is analysed and handed to bitrate management, which may hold packets
	// back. Pages are taken out only when full; pageout returns 0 otherwise.
	while (vorbis_analysis_blockout(&dsp, &block) == 1) {
		vorbis_analysis(&block, nullptr);
		vorbis_bitrate_addblock(&block);
		ogg_packet packet;
		while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
			ogg_stream_packetin(&stream, &packet);
			while (ogg_stream_pageout(&stream, &page) != 0) {
				append();
			}
		}
	}
	// A final flush writes the last partial page that pageout held back.
	while (ogg_stream_flush(&stream, &page) != 0) {
		append();
	}
	ogg_stream_clear(&stream);
	vorbis_block_clear(&block);
	vorbis_dsp_clear(&dsp);
	vorbis_comment_clear(&comment);
	vorbis_info_clear(&info);
	return out;
}

std::vector<float> sine(double frequency, int rate, int frames, float amplitude)
{
	std::vector<float> v(static_cast<size_t>(frames));
	for (int i = 0; i < frames; i++) {
		v[i] = amplitude * static_cast<float>(std::sin(2.0 * M_PI * frequency * i / rate));
	}
	return v;
}

// Reuses Offline_Audio unchanged; the tests rely on its file(), dir and render() helpers.
class Sample_Load : public audio_test::Offline_Audio {};

TEST_F(Sample_Load, SixteenBitWavKeepsItsFormat)
{
	// Four mono 16-bit values give four frames. Loading keeps the file's 22050 Hz rate and its
	// signed 16-bit little-endian format.
	std::string path = file("tone.wav", wav_file(1, 1, 22050, 16, s16_data({0, 16384, -16384, 32767})));
	Sample sample(path, true);
	EXPECT_EQ(sample.get_length(), 4);
	EXPECT_EQ(sample.get_frequency(), 22050);
	ASSERT_NE(sample.get_spec(), nullptr);
	EXPECT_EQ(sample.get_spec()->format, AUDIO_S16LSB);
	EXPECT_EQ(sample.get_spec()->channels, 1);
}

TEST_F(Sample_Load, EightBitWavPlaysAroundTheMiddle)
{
	// The expected outputs fit (byte − 127) / 127: 128 gives 1/127, 255 gives 128/127, which clips
	// to 1, and 0 gives −127/127 = −1.
	std::string data{static_cast<char>(128), static_cast<char>(255), static_cast<char>(0)};
	Sample sample(file("u8.wav", wav_file(1, 1, 44100, 8, data)), true);
	sample.play(1.0f, false, 1);
	auto out = render(4);
	EXPECT_FLOAT_EQ(out[0], 1.0f / 127.0f);
	EXPECT_FLOAT_EQ(out[1], 1.0f); // 128 / 127, clipped
	EXPECT_FLOAT_EQ(out[2], -1.0f);
}

TEST_F(Sample_Load, StereoWavIsMixedDownToMono)
{
	// 100 frames with left 8000 and right 16000. The mono mix is expected at 12000/32767 of full
	// scale, the average of the two.
	std::vector<int16_t> frames;
	for (int i = 0; i < 100; i++) {
		frames.push_back(8000);  // left
		frames.push_back(16000); // right
	}
	Sample sample(file("stereo.wav", wav_file(1, 2, 44100, 16, s16_data(frames))), true);
	EXPECT_EQ(sample.get_length(), 100);
	EXPECT_EQ(sample.get_spec()->channels, 1);
	sample.play(1.0f, false, 1);
	auto out = render(200);
	// Played at its own speed and pitch, not as 200 alternating frames.
	EXPECT_EQ(sounding_length(out), 100);
	EXPECT_NEAR(out[50], 12000.0f / 32767.0f, 0.01f);
}

TEST_F(Sample_Load, WavWithSampleRateZeroIsRefused)
{
	std::string path = file("zero.wav", wav_file(1, 1, 0, 16, s16_data({1, 2, 3})));
	EXPECT_THROW(Sample(path, true), tav::util::LoadError);
}

TEST_F(Sample_Load, DamagedWavIsALoadError)
{
	// Three damaged inputs: plain text; a header cut to 20 bytes, right after the fmt chunk's
	// length word and before its contents; and an empty file. Each must fail inside SDL_LoadWAV_RW
	// with the same message.
	const std::string cases[] = {"not a wav file at all", wav_file(1, 1, 44100, 16, "").substr(0, 20), ""};
	for (const auto &bytes : cases) {
		std::string path = file("bad.wav", bytes);
		try {
			Sample sample(path, true);
			// ADD_FAILURE rather than FAIL, so the loop goes on to the remaining cases.
			ADD_FAILURE() << "loaded " << bytes.size() << " bytes";
		} catch (const tav::util::LoadError &e) {
			EXPECT_EQ(e.error_message, "Load error: SDL_LoadWAV_RW failed");
		}
	}
}

// A length word from a damaged file must not size an allocation: a data chunk that claims
// almost 4 GB in a file of a few dozen bytes loads what the file holds.
TEST_F(Sample_Load, WavChunkLongerThanTheFileLoadsWhatIsThere)
{
	// In the 44-byte header, the data chunk's length word is bytes 40–43, little endian. After the
	// next two lines all four bytes are 0xff, far more than the 8 bytes of samples that follow.
	std::string bytes = wav_file(1, 1, 22050, 16, s16_data({100, 200, 300, 400}));
	bytes[40] = bytes[41] = bytes[42] = static_cast<char>(0xff); // data length 0xffffff08
	bytes[43] = static_cast<char>(0xff);
	Sample sample(file("long.wav", bytes), true);
	// Only the four frames actually present are loaded.
	EXPECT_EQ(sample.get_length(), 4);
}

TEST(Wav_Chunks, LengthsAreClampedToTheFile)
{
	// Reads a little-endian 32-bit word, the byte order of RIFF lengths.
	auto u32 = [](const std::vector<Uint8> &b, size_t at) {
		return Uint32(b[at]) | Uint32(b[at + 1]) << 8 | Uint32(b[at + 2]) << 16 | Uint32(b[at + 3]) << 24;
	};
	const std::string good = wav_file(1, 1, 8000, 8, "abcde"); // 49 bytes, data chunk at 36
	struct Case {
		const char *what;
		size_t at;          // where a length word is damaged (0: nothing damaged)
		Uint32 riff, fmt, data; // the three lengths after clamping
	} cases[] = {
	    {"a sound file stays as it is", 0, 41, 16, 5},
	    {"a RIFF length beyond the file", 4, 41, 16, 5},
	    {"a data length beyond the file", 40, 41, 16, 5},
	    {"a fmt length beyond the file swallows the rest", 16, 41, 29, 0},
	};
	// The RIFF length is the file size minus its 8-byte header: 49 − 8 = 41. A data length is cut
	// to the 5 bytes left after its header. A damaged fmt length at byte 16 is clamped to what
	// follows its header at byte 20, 49 − 20 = 29 bytes, so the data chunk is absorbed and no data
	// length is checked.
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		std::vector<Uint8> bytes(good.begin(), good.end());
		if (c.at) {
			// 0xf0 in all four bytes gives a length of 0xf0f0f0f0, far beyond 49 bytes.
			bytes[c.at] = bytes[c.at + 1] = bytes[c.at + 2] = bytes[c.at + 3] = 0xf0;
		}
		tav::audio::internal::clamp_wav_chunks(bytes);
		// Clamping rewrites length words in place and keeps the buffer size.
		EXPECT_EQ(bytes.size(), good.size());
		EXPECT_EQ(u32(bytes, 4), c.riff);
		EXPECT_EQ(u32(bytes, 16), c.fmt);
		if (c.data) {
			EXPECT_EQ(u32(bytes, 40), c.data);
		}
	}
	// Without its RIFF header the chunks follow "WAVE" at once, and SDL reads them all the same.
	std::vector<Uint8> headerless(good.begin() + 8, good.end());
	// Every offset shifts down by 8: the fmt length is now at 8, and the data length, damaged
	// here, is at 32.
	headerless[32] = headerless[33] = headerless[34] = headerless[35] = 0xf0;
	tav::audio::internal::clamp_wav_chunks(headerless);
	EXPECT_EQ(u32(headerless, 8), 16u);
	EXPECT_EQ(u32(headerless, 32), 5u);
	// With RIFX in place of RIFF, the bytes are left untouched, even with a huge length word.
	std::vector<Uint8> not_riff = {'R', 'I', 'F', 'X', 0xff, 0xff, 0xff, 0xff, 'W', 'A', 'V', 'E'};
	auto before = not_riff;
	tav::audio::internal::clamp_wav_chunks(not_riff);
	EXPECT_EQ(not_riff, before);
}

TEST_F(Sample_Load, OggAnywhereInTheNameMeansVorbis)
{
	// The WAV bytes are handed to the Vorbis decoder because the name contains .ogg, and that
	// decoder's message is passed on as the error.
	std::string path = file("sound.ogg.wav", wav_file(1, 1, 44100, 16, s16_data({1, 2, 3})));
	try {
		Sample sample(path, true);
		FAIL() << "a WAV named .ogg loaded";
	} catch (const tav::util::Error &e) {
		EXPECT_EQ(e.error_message, "Input does not appear to be an Ogg bitstream.\n");
	}
}

TEST_F(Sample_Load, MissingFileIsReported)
{
	EXPECT_THROW(Sample(dir / "missing.wav", true), tav::util::FileNotFoundError);
	EXPECT_THROW(Sample(dir / "missing.ogg", true), tav::util::FileNotFoundError);
}

TEST_F(Sample_Load, VorbisDecodesToSixteenBitAtItsOwnRate)
{
	// 8820 frames is 0.2 s at 44100 Hz. Exactly that many frames must come back, two bytes each as
	// mono 16-bit, which makes 17640 bytes.
	const int frames = 8820;
	std::string bytes = encode_vorbis({sine(1000.0, 44100, frames, 0.5f)}, 44100);
	ASSERT_FALSE(bytes.empty());
	Sample sample(file("tone.ogg", bytes), true);
	EXPECT_EQ(sample.get_length(), frames);
	EXPECT_EQ(sample.get_frequency(), 44100);
	EXPECT_EQ(sample.get_spec()->format, AUDIO_S16LSB);
	EXPECT_EQ(sample.get_spec()->size, static_cast<Uint32>(frames * 2));
	sample.play(1.0f, false, 1);
	// Pitch and peak are compared with the 1000 Hz and 0.5 amplitude written in, with loose
	// tolerances because Vorbis is lossy.
	auto out = render(frames + 1000);
	EXPECT_NEAR(measured_frequency(out, 1000, 8000, 44100), 1000.0, 1.0);
	EXPECT_NEAR(audio_test::peak(out, 1000, 8000), 0.5f, 0.05f);
}

TEST_F(Sample_Load, StereoVorbisIsMixedDownToMono)
{
	// 4410 frames at 22050 Hz is 0.2 s. Both channels hold the same sine, so the mono mix keeps
	// the 500 Hz pitch.
	const int frames = 4410;
	std::string bytes =
	    encode_vorbis({sine(500.0, 22050, frames, 0.4f), sine(500.0, 22050, frames, 0.4f)}, 22050);
	Sample sample(file("stereo.ogg", bytes), true);
	EXPECT_EQ(sample.get_length(), frames);
	EXPECT_EQ(sample.get_spec()->channels, 1);
	sample.play(1.0f, false, 1);
	// Rendered at 44100 Hz, the sample lasts 8820 frames, hence 2·frames plus slack.
	auto out = render(2 * frames + 100);
	// Half the device's rate: twice as many frames, same pitch.
	EXPECT_EQ(sounding_length(out), 2 * frames);
	EXPECT_NEAR(measured_frequency(out, 1000, 8000, 44100), 500.0, 1.0);
}

TEST_F(Sample_Load, CutVorbisStreamLoadsWhatItHoldsOrFailsCleanly)
{
	// One second of tone is cut to half its bytes, to 200 bytes and to 58 bytes. Each cut must
	// either load at most 44100 frames and play, or throw an Error with a non-empty message.
	std::string bytes = encode_vorbis({sine(440.0, 44100, 44100, 0.5f)}, 44100);
	for (size_t keep : {bytes.size() / 2, size_t(200), size_t(58)}) {
		std::string path = file("cut.ogg", bytes.substr(0, keep));
		try {
			Sample sample(path, true);
			EXPECT_LE(sample.get_length(), 44100);
			sample.play(1.0f, false, 1);
			render(2000);
		} catch (const tav::util::Error &e) {
			EXPECT_FALSE(e.error_message.empty());
		}
	}
}

TEST_F(Sample_Load, GarbageAfterAnOggNameIsNotVorbis)
{
	// 5000 bytes of 'x' under an .ogg name must throw rather than load.
	std::string path = file("noise.ogg", std::string(5000, 'x'));
	EXPECT_THROW(Sample(path, true), tav::util::Error);
}

} // namespace
