// Sound samples from their text description: reading, rendering and Ogg Vorbis encoding.
#include "sample.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace data_compile {

namespace {

// Voices fade in and out over this long, so they start and stop without a click.
constexpr double edge_seconds = 0.004;
// The longest sample length, in seconds, that "length" accepts.
constexpr double max_length = 20;
// Every sample is scaled so its loudest moment reaches this: volumes are relative.
constexpr float peak_level = 0.9f;

std::vector<double> points(Source &source, const Statement &s, double min, double max, const std::string &what)
{
	// At least one value is required, and every value is range-checked against `what`'s limits.
	if (s.size() < 2)
		source.fail(s.line, "expected \"" + s[0] + " <" + what + "> [<" + what + "> ...]\"");
	std::vector<double> values;
	for (size_t i = 1; i < s.size(); i++)
		values.push_back(source.decimal(s, i, min, max, what));
	return values;
}

Sample_Voice::Kind voice_kind(Source &source, const Statement &s)
{
	static const std::pair<const char *, Sample_Voice::Kind> kinds[] = {{"noise", Sample_Voice::NOISE},
		{"sine", Sample_Voice::SINE}, {"square", Sample_Voice::SQUARE}, {"saw", Sample_Voice::SAW},
		{"triangle", Sample_Voice::TRIANGLE}};
	for (const auto &[name, kind] : kinds)
		if (s[1] == name)
			return kind;
	source.fail(s.line, "a voice is noise, sine, square, saw or triangle, not \"" + s[1] + "\"");
}

// The value at u (0 to 1) of points spread evenly from 0 to 1.
double glide(const std::vector<double> &p, double u)
{
	if (p.size() == 1)
		return p[0];
	// With points 100, 200, 400 and u = 0.75: x = 1.5, i = 1, f = 0.5, giving 300. At u = 1, i is
	// held at 1 with f = 1, giving 400, so the last point is reached without reading past the end.
	double x = std::clamp(u, 0.0, 1.0) * double(p.size() - 1);
	size_t i = std::min(size_t(x), p.size() - 2);
	double f = x - double(i);
	return p[i] + (p[i + 1] - p[i]) * f;
}

// A small generator of our own, so noise is the same on every machine and library.
struct Noise {
	uint32_t state;
	// A xorshift state of zero would stay zero forever, so seed 0 is replaced by a fixed nonzero
	// value.
	explicit Noise(uint32_t seed) : state(seed ? seed : 0x9e3779b9u) {}
	double next()
	{
		state ^= state << 13;
		state ^= state >> 17;
		state ^= state << 5;
		// The 32-bit state divided by 2^31, minus 1, gives values in [-1, 1).
		return double(state) / 2147483648.0 - 1.0;
	}
};

// A two-pole state-variable filter that stays stable at every cutoff.
struct Filter {
	double ic1 = 0, ic2 = 0;
	double run(double in, double cutoff, double rate, bool band)
	{
		// The cutoff is clamped to between 20 Hz and 0.45 of the rate. This keeps the tangent
		// finite and below the Nyquist frequency, for any pitch.
		double g = std::tan(std::numbers::pi * std::clamp(cutoff, 20.0, rate * 0.45) / rate);
		// The band mode uses lower damping for a narrower peak. Its output is multiplied by k to
		// keep its level near the low-pass output, v2.
		double k = band ? 0.5 : 1.4;
		double a1 = 1 / (1 + g * (g + k)), a2 = g * a1, a3 = g * a2;
		double v3 = in - ic2;
		double v1 = a1 * ic1 + a2 * v3;
		double v2 = ic2 + a2 * ic1 + a3 * v3;
		ic1 = 2 * v1 - ic1;
		ic2 = 2 * v2 - ic2;
		return band ? v1 * k : v2;
	}
};

double wave(Sample_Voice::Kind kind, double phase)
{
	switch (kind) {
	case Sample_Voice::SINE:
		return std::sin(2 * std::numbers::pi * phase);
	case Sample_Voice::SQUARE:
		// The square and saw are scaled to 0.7 and 0.8 of full range. The sine and triangle reach
		// ±1; the triangle is -1 at phase 0 and +1 at phase 0.5.
		return phase < 0.5 ? 0.7 : -0.7;
	case Sample_Voice::SAW:
		return 0.8 * (2 * phase - 1);
	case Sample_Voice::TRIANGLE:
		return phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase;
	default:
		return 0;
	}
}

void render_voice(const Sample_Voice &voice, int rate, uint32_t seed, std::vector<float> &out)
{
	// Voice times are rounded to sample indices, and the end is clipped to the buffer.
	size_t first = size_t(std::lround(voice.start * rate));
	size_t last = std::min(out.size(), size_t(std::lround(voice.end * rate)));
	if (last <= first)
		return;
	double span = double(last - first);
	// The fade at each end lasts at least one sample. At 44100 Hz it is about 176 samples.
	double edge = std::max(1.0, edge_seconds * rate);
	Noise noise(seed);
	Filter filter;
	double phase = 0;
	for (size_t i = first; i < last; i++) {
		double n = double(i - first);
		// `u` runs from 0 to 1 across the voice, so pitch and volume glide over the voice's own
		// span rather than the whole sample.
		double u = n / span;
		double t = double(i) / rate;
		double pitch = glide(voice.pitch, u);
		double level = glide(voice.volume, u) * std::min({1.0, n / edge, (span - n) / edge});
		double value;
		if (voice.kind == Sample_Voice::NOISE) {
			// For noise, the pitch sets the filter's cutoff rather than a frequency.
			value = filter.run(noise.next(), pitch, rate, voice.band);
		} else {
			// Vibrato follows absolute time, so its phase depends on where the voice starts. A
			// negative frequency is held at 0 Hz, and the phase wraps back into [0, 1).
			double hz = pitch + voice.vibrato_depth * std::sin(2 * std::numbers::pi * voice.vibrato_rate * t);
			phase += std::max(hz, 0.0) / rate;
			phase -= std::floor(phase);
			value = wave(voice.kind, phase);
		}
		// Voices are added into the shared buffer, which mixes them.
		out[i] += float(value * level);
	}
}

// Frees the encoder's state however the encoding ends.
struct Vorbis_Encoder {
	vorbis_info info;
	vorbis_comment comment;
	vorbis_dsp_state dsp;
	vorbis_block block;
	ogg_stream_state stream;
	// These flags record which stages were set up, so the destructor clears only those, in reverse
	// order of setup.
	bool analysing = false, streaming = false;
	Vorbis_Encoder()
	{
		vorbis_info_init(&info);
		vorbis_comment_init(&comment);
	}
	~Vorbis_Encoder()
	{
		if (streaming)
			ogg_stream_clear(&stream);
		if (analysing) {
			vorbis_block_clear(&block);
			vorbis_dsp_clear(&dsp);
		}
		vorbis_comment_clear(&comment);
		vorbis_info_clear(&info);
	}
	Vorbis_Encoder(const Vorbis_Encoder &) = delete;
	Vorbis_Encoder &operator=(const Vorbis_Encoder &) = delete;
};

void append_page(std::string &out, const ogg_page &page)
{
	out.append(reinterpret_cast<const char *>(page.header), size_t(page.header_len));
	out.append(reinterpret_cast<const char *>(page.body), size_t(page.body_len));
}

} // namespace

Sample_Source read_sample(Source &source)
{
	Sample_Source sample;
	bool have_rate = false, have_length = false;
	Sample_Voice *voice = nullptr;
	while (!source.at_end()) {
		Statement s = source.next("a statement");
		const std::string &word = s[0];
		if (word == "rate") {
			source.expect_words(s, 2, 2, "rate <frames per second>");
			sample.rate = source.integer(s, 1, 8000, 48000, "the rate");
			have_rate = true;
		} else if (word == "length") {
			source.expect_words(s, 2, 2, "length <seconds>");
			sample.length = source.decimal(s, 1, 0.05, max_length, "the length");
			have_length = true;
		} else if (word == "seed") {
			source.expect_words(s, 2, 2, "seed <number>");
			// Same seed and source give the same noise on every run.
			sample.seed = uint32_t(source.integer(s, 1, 0, 1 << 30, "the seed"));
		} else if (word == "voice") {
			source.expect_words(s, 4, 4, "voice <noise|sine|square|saw|triangle> <from seconds> <to seconds>");
			// The length must come first, because it bounds each voice's start and end.
			if (!have_length)
				source.fail(s.line, "give the length before the voices");
			Sample_Voice v;
			v.kind = voice_kind(source, s);
			v.start = source.decimal(s, 2, 0, sample.length, "the start");
			v.end = source.decimal(s, 3, 0, sample.length, "the end");
			if (v.end <= v.start)
				source.fail(s.line, "a voice ends after it starts");
			v.line = s.line;
			sample.voices.push_back(v);
			// The pointer is taken again after every push_back, because the push may move the
			// vector's elements. The pitch, volume, band and vibrato statements that follow apply
			// to this latest voice.
			voice = &sample.voices.back();
		} else if (word == "pitch" || word == "volume" || word == "band" || word == "vibrato") {
			if (voice == nullptr)
				source.fail(s.line, "\"" + word + "\" belongs to a voice: start one with \"voice\"");
			if (word == "pitch") {
				voice->pitch = points(source, s, 1, 20000, "Hz");
			} else if (word == "volume") {
				voice->volume = points(source, s, 0, 1, "volume");
			} else if (word == "band") {
				source.expect_words(s, 1, 1, "band");
				if (voice->kind != Sample_Voice::NOISE)
					source.fail(s.line, "only noise is filtered to a band");
				voice->band = true;
			} else {
				source.expect_words(s, 3, 3, "vibrato <Hz> <per second>");
				if (voice->kind == Sample_Voice::NOISE)
					source.fail(s.line, "noise has no vibrato");
				voice->vibrato_depth = source.decimal(s, 1, 0, 2000, "the vibrato's depth");
				voice->vibrato_rate = source.decimal(s, 2, 0, 100, "the vibrato's rate");
			}
		} else {
			source.fail(s.line, "unknown statement \"" + word + "\"");
		}
	}
	if (!have_rate || !have_length)
		source.fail(0, "a sample needs its rate and its length");
	if (sample.voices.empty())
		source.fail(0, "a sample needs at least one voice");
	return sample;
}

std::vector<float> render_sample(const Sample_Source &sample)
{
	// The buffer holds length × rate samples, so 0.5 s at 22050 Hz gives 11025.
	std::vector<float> out(size_t(std::lround(sample.length * sample.rate)), 0.0f);
	for (size_t i = 0; i < sample.voices.size(); i++)
		render_voice(sample.voices[i], sample.rate, sample.seed + uint32_t(i) * 7919u, out);
	float peak = 0;
	for (float v : out)
		peak = std::max(peak, std::fabs(v));
	// The loudest sample is scaled to peak_level. A completely silent render is left as zeros
	// rather than divided by zero.
	if (peak > 0)
		for (float &v : out)
			v *= peak_level / peak;
	return out;
}

std::string encode_ogg_vorbis(const std::vector<float> &values, int rate, int serial)
{
	Vorbis_Encoder e;
	// The stream is mono, encoded at variable bitrate with quality 0.4.
	if (vorbis_encode_init_vbr(&e.info, 1, rate, 0.4f) != 0)
		throw std::runtime_error("the Vorbis encoder refuses a rate of " + std::to_string(rate));
	vorbis_comment_add_tag(&e.comment, "ENCODER", "data_compile");
	if (vorbis_analysis_init(&e.dsp, &e.info) != 0)
		throw std::runtime_error("the Vorbis encoder cannot start");
	vorbis_block_init(&e.dsp, &e.block);
	e.analysing = true;
	ogg_stream_init(&e.stream, serial);
	e.streaming = true;

	std::string out;
	ogg_packet header, comments, codebooks;
	vorbis_analysis_headerout(&e.dsp, &e.comment, &header, &comments, &codebooks);
	ogg_stream_packetin(&e.stream, &header);
	ogg_stream_packetin(&e.stream, &comments);
	ogg_stream_packetin(&e.stream, &codebooks);
	ogg_page page;
	// The three header packets are flushed onto their own pages before any audio, as Vorbis
	// streams require.
	while (ogg_stream_flush(&e.stream, &page) != 0)
		append_page(out, page);

	const size_t chunk = 1024;
	size_t done = 0;
	bool ended = false;
	while (!ended) {
		// Samples are fed 1024 at a time. When none are left, the next pass marks the end of the
		// stream, so an empty input ends on the first pass.
		size_t n = std::min(chunk, values.size() - done);
		if (n > 0) {
			float **buffer = vorbis_analysis_buffer(&e.dsp, int(n));
			std::copy(values.begin() + long(done), values.begin() + long(done + n), buffer[0]);
			vorbis_analysis_wrote(&e.dsp, int(n));
			done += n;
		} else {
			vorbis_analysis_wrote(&e.dsp, 0); // the end of the stream
			ended = true;
		}
		// After every write, all finished blocks are drained into packets and full pages,
		// including the blocks released by the end marker.
		while (vorbis_analysis_blockout(&e.dsp, &e.block) == 1) {
			vorbis_analysis(&e.block, nullptr);
			vorbis_bitrate_addblock(&e.block);
			ogg_packet packet;
			while (vorbis_bitrate_flushpacket(&e.dsp, &packet) == 1) {
				ogg_stream_packetin(&e.stream, &packet);
				while (ogg_stream_pageout(&e.stream, &page) != 0)
					append_page(out, page);
			}
		}
	}
	// The final flush writes out the last, partly filled page.
	while (ogg_stream_flush(&e.stream, &page) != 0)
		append_page(out, page);
	return out;
}

std::string compile_sample(const Sample_Source &sample)
{
	// The stream's serial number only has to be fixed, so the same source gives the same bytes.
	return encode_ogg_vorbis(render_sample(sample), sample.rate, int(sample.seed & 0x7fffffff) + 1);
}

} // namespace data_compile
