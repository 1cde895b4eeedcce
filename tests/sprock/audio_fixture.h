// Test helpers for the audio modules: a mixer without a device, rendering, WAV files written in
// code, scores in temporary files, and measurements taken from rendered buffers.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "sprock/audio.h"
#include "sprock/mml.h"
#include "sprock/sample.h"
#include "sprock/sprock.h"
#include "temp_dir.h"

namespace audio_test {

// A mixer set up for a device format with no device: the test renders by calling the callback.
class Offline_Audio : public ::testing::Test {
protected:
	void SetUp() override { start(44100, AUDIO_F32LSB, 1, 1024); }
	void TearDown() override
	{
		tav::audio::end();
		tav::audio::pause_sfx(false);
		tav::sprock::set_default_settings();
	}

	void start(int frequency, SDL_AudioFormat format, int channels, int samples)
	{
		tav::audio::end();
		tav::sprock::set_default_settings();
		tav::audio::static_start();
		SDL_AudioSpec spec{};
		spec.freq = frequency;
		spec.format = format;
		spec.channels = static_cast<Uint8>(channels);
		spec.samples = static_cast<Uint16>(samples);
		spec.silence = SDL_AUDIO_ISSIGNED(format) || SDL_AUDIO_ISFLOAT(format) ? 0 : 0x80;
		ASSERT_TRUE(tav::audio::internal::start_without_device(spec));
	}

	// Frames from a float device, one value per frame and channel.
	std::vector<float> render(int frames)
	{
		const int channels = tav::audio::internal::audio_context.device_spec.channels;
		std::vector<float> out(static_cast<size_t>(frames) * channels);
		tav::audio::internal::audio_callback(nullptr, reinterpret_cast<Uint8 *>(out.data()),
		                                     static_cast<int>(out.size() * sizeof(float)));
		return out;
	}

	// Raw bytes of the device format.
	std::vector<Uint8> render_bytes(int bytes)
	{
		std::vector<Uint8> out(static_cast<size_t>(bytes));
		tav::audio::internal::audio_callback(nullptr, out.data(), bytes);
		return out;
	}

	// A score written to a file and loaded from it.
	std::unique_ptr<tav::audio::MML> score(const std::string &text)
	{
		std::string path = dir / ("score" + std::to_string(files++) + ".mml");
		test_support::write_file(path, text);
		return std::make_unique<tav::audio::MML>(path, true);
	}

	std::string file(const std::string &name, const std::string &bytes)
	{
		std::string path = dir / name;
		test_support::write_file(path, bytes);
		return path;
	}

	test_support::Temp_Dir dir;
	int files = 0;
};

inline void put16(std::string &s, uint16_t v)
{
	s.push_back(static_cast<char>(v & 0xff));
	s.push_back(static_cast<char>(v >> 8));
}

inline void put32(std::string &s, uint32_t v)
{
	put16(s, static_cast<uint16_t>(v & 0xffff));
	put16(s, static_cast<uint16_t>(v >> 16));
}

// A RIFF WAV file around raw data; format_tag 1 is integer PCM, 3 is IEEE float.
inline std::string wav_file(int format_tag, int channels, int frequency, int bits, const std::string &data)
{
	std::string s = "RIFF";
	put32(s, static_cast<uint32_t>(36 + data.size()));
	s += "WAVEfmt ";
	put32(s, 16);
	put16(s, static_cast<uint16_t>(format_tag));
	put16(s, static_cast<uint16_t>(channels));
	put32(s, static_cast<uint32_t>(frequency));
	put32(s, static_cast<uint32_t>(frequency * channels * bits / 8));
	put16(s, static_cast<uint16_t>(channels * bits / 8));
	put16(s, static_cast<uint16_t>(bits));
	s += "data";
	put32(s, static_cast<uint32_t>(data.size()));
	return s + data;
}

inline std::string s16_data(const std::vector<int16_t> &values)
{
	std::string s;
	for (int16_t v : values) {
		put16(s, static_cast<uint16_t>(v));
	}
	return s;
}

inline std::string f32_data(const std::vector<float> &values)
{
	std::string s(values.size() * 4, '\0');
	std::memcpy(s.data(), values.data(), s.size());
	return s;
}

// A mono float WAV holding the given values.
inline std::string float_wav(int frequency, const std::vector<float> &values)
{
	return wav_file(3, 1, frequency, 32, f32_data(values));
}

// Frequency in Hz from the upward zero crossings of a stretch of a periodic signal.
inline double measured_frequency(const std::vector<float> &v, int from, int to, int rate)
{
	double first = -1.0;
	double last = -1.0;
	int crossings = 0;
	for (int i = std::max(from, 1); i < to; i++) {
		if (v[i - 1] < 0.0f && v[i] >= 0.0f) {
			double t = (i - 1) + v[i - 1] / (v[i - 1] - v[i]);
			if (first < 0.0) {
				first = t;
			}
			last = t;
			crossings++;
		}
	}
	if (crossings < 2) {
		return 0.0;
	}
	return (crossings - 1) * static_cast<double>(rate) / (last - first);
}

// One past the last frame that is not silent; 0 for silence.
inline int sounding_length(const std::vector<float> &v)
{
	for (int i = static_cast<int>(v.size()); i > 0; i--) {
		if (v[i - 1] != 0.0f) {
			return i;
		}
	}
	return 0;
}

inline float peak(const std::vector<float> &v, int from, int to)
{
	float p = 0.0f;
	for (int i = from; i < to; i++) {
		p = std::max(p, std::fabs(v[i]));
	}
	return p;
}

} // namespace audio_test
