// The MML synthesizer: one track interprets its commands note by note and synthesises its voice.
#include <algorithm>
#include <cmath>

#include "sprock/error.h"
#include "sprock/mml.h"
#include "sprock/mt19937ar.h"
#include "sprock/sample.h"
#include "sprock/sprock.h"

namespace tav::audio {

using Internal = MML::Internal;
using Track = Internal::Track;
using Keyframe = Internal::Keyframe;

namespace {

// Highest octave index plus one for the pitch table; octave 11, which the octave commands can
// reach, falls outside it and is computed by pitch_rule each time.
constexpr int octaves = 11;
constexpr int noise_values = 8192;
// Longest fade in frames; fade_gain also waits until fewer than this many frames of a segment
// remain before it measures a fade.
constexpr float fade_limit = 512.0f;
constexpr double semitone_ratio = 1.0594630943592953;
constexpr float pi = 3.14159265358979f;

// Zero until start_synthesis fills it, which is how frequency tells whether the table is ready.
float note_pitches[octaves][12];
// Noise source: each entry lies in 0 to 8191, so scaling by 1/4096 and subtracting 1 maps it into
// -1 up to just under 1.
int randomness[noise_values];
// Noise steps per output frame, counted at 44100 Hz; a 22050 Hz device gives 2.0, so the noise
// changes at the same real-time rate on any device.
float noise_skip = 1.0f;
// Shared by every noise track of every score.
float noise_i = 0.0f;
// Starts at 1 so that the first NOISE2 frame draws a new value at once.
float noise2_i = 1.0f;

// Equal temperament with octave 4, semitone 9 as 440 Hz: the exponent is 12*4 + 9 - 57 = 0. One
// semitone lower, (8, 4), gives 440 / 1.0595, about 415.3 Hz.
float pitch_rule(int semitone, int octave)
{
	return static_cast<float>(440.0 * std::pow(semitone_ratio, 12.0 * octave + semitone - 57.0));
}

// The same as fmod(x, 1) for every finite x, and cheaper.
inline float fraction(float x)
{
	return x - std::trunc(x);
}

// A NaN sample becomes silence rather than passing through min and max, whose result for NaN
// depends on argument order.
inline float clip(float x, float lo, float hi)
{
	if (std::isnan(x)) {
		return 0.0f;
	}
	return std::min(std::max(x, lo), hi);
}

// Warps the distance x already covered in a segment of the given length, so the result also runs
// from 0 to length. Type 2 eases in: x = 5 of 10 gives 2.5. Types 1 and 3 ease out. Type 4 eases
// out when rising and in when falling. Any other type is linear.
float curve(int type, float x, float rest, float length, float from, float to)
{
	const float r = x / length;
	switch (type) {
	case 1:
		return length * std::sin(static_cast<float>(r * M_PI / 2.0));
	case 2:
		return r * r * length;
	case 3: {
		float q = rest / length;
		return length - length * q * q;
	}
	case 4:
		if (from <= to) {
			return length * std::sin(static_cast<float>(r * M_PI / 2.0));
		}
		return length * (1.0f - std::sin(static_cast<float>(r * M_PI / 2.0 + M_PI / 2.0)));
	default:
		return x;
	}
}

int device_channels()
{
	// Any layout other than stereo is written as mono.
	int channels = internal::audio_context.device_spec.channels;
	return channels == 2 ? 2 : 1;
}

} // namespace

float Internal::frequency(int semitone, int octave)
{
	// Semitones outside 0 to 11, such as -1 from "c-", miss the table. pitch_rule(-1, 4) then
	// gives the B of octave 3.
	if (semitone >= 0 && semitone < 12 && octave >= 0 && octave < octaves &&
	    note_pitches[octave][9] != 0.0f) {
		return note_pitches[octave][semitone];
	}
	return pitch_rule(semitone, octave);
}

void Track::start_synthesis(int device_frequency)
{
	// Must run before any track plays: frequency falls back to the slower formula until then, and
	// the noise waves read randomness.
	for (int o = 0; o < octaves; o++) {
		for (int s = 0; s < 12; s++) {
			note_pitches[o][s] = pitch_rule(s, o);
		}
	}
	// A fixed noise table, the same on every run; then the clock reseeds the generator.
	util::srand(0);
	for (int &value : randomness) {
		value = util::rand(0, noise_values - 1);
	}
	util::srand(static_cast<uint32_t>(::time(nullptr)));
	noise_i = 0.0f;
	noise2_i = 1.0f;
	noise_skip = device_frequency > 0 ? 44100.0f / static_cast<float>(device_frequency) : 1.0f;
}

// reset already reads the first note, so the track's commands up to that note are applied at
// construction.
Track::Track(Parsed parsed, Internal &score) : parsed(std::move(parsed)), score(score)
{
	pause_with_sfx_on = true;
	playing = false;
	reset(0);
}

Track::~Track()
{
	stop_wavs();
}

void Track::reset(unsigned delay)
{
	// A nonzero delay is a loop restart partway through a buffer, so samples already sounding are
	// left to finish.
	if (delay == 0) {
		stop_wavs();
	}
	if (playing) {
		// Restarts each sample from the beginning of the score, delayed to the frame where the new
		// pass begins.
		start_wavs(delay, 0);
	}
	time = 0;
	restart_phase = true;
	volume_curve = pitch_curve = duty_curve = 0;
	octave = 4;
	default_length = 4;
	tempo = 120;
	note_index = 0;
	volume_position = volume_offset_position = duty_position = 0;
	text_position = 0;
	mix_volume = 1.0f;
	selected_sample = -1;
	pitch_memory = Restart_Memory{};
	offset_memory = Restart_Memory{};
	noise_hold = noise2_hold = 0.0f;
	fade_length = 0.0f;
	fade_active = false;
	last_position = 0.0f;

	// Reads from text position 0 and applies every command up to the first note or rest.
	current_note = next_note();
	note_length = notelength(current_note);
	note_position = 0;
	done = false;
	loop_rest_phase = false;
}

void Track::play(bool loop)
{
	// A running track restarts from its beginning; a paused one resumes at its current time.
	if (playing) {
		stop();
	}
	done = false;
	this->loop = loop;
	playing = true;
	stop_wavs();
	// Samples whose start lies before the current time are skipped, not started partway through.
	start_wavs(0, static_cast<unsigned>(time));
}

void Track::pause()
{
	playing = false;
	stop_wavs();
}

void Track::stop()
{
	playing = false;
	reset(0);
}

void Track::finish()
{
	playing = false;
	reset(0);
	done = true;
}

void Track::halt()
{
	playing = false;
	stop_wavs();
	done = true;
}

void Track::set_master_volume(float share, float master)
{
	volume_share = share;
	master_volume = master;
	set_sample_volumes(master);
}

void Track::start_wavs(unsigned delay, unsigned from)
{
	for (auto &start : parsed.wav_starts) {
		auto found = score.samples.find(start.sample);
		// A start that is already behind "from", or that names a missing or empty sample, is
		// skipped.
		if (start.start < static_cast<int>(from) || found == score.samples.end() || !found->second) {
			continue;
		}
		Sample &sample = *found->second;
		// The delay is counted from "from": a start at frame 1000, resumed at frame 400, waits 600
		// frames.
		start.instance =
		    sample.play_stretched(start.volume, delay + static_cast<unsigned>(start.start) - from,
		                          static_cast<unsigned>(start.length), pause_with_sfx_on ? 0 : 1);
		if (Sample_Instance *instance = internal::find_instance(start.instance)) {
			instance->master_volume = master_volume;
		}
	}
}

void Track::stop_wavs()
{
	for (auto &start : parsed.wav_starts) {
		if (start.instance != 0) {
			Sample::stop_instance(start.instance);
			start.instance = 0;
		}
	}
}

void Track::set_sample_volumes(float volume)
{
	for (auto &start : parsed.wav_starts) {
		if (start.instance == 0) {
			continue;
		}
		if (Sample_Instance *instance = internal::find_instance(start.instance)) {
			instance->master_volume = volume;
		} else {
			start.instance = 0; // it has played to its end
		}
	}
}

// Applies commands until it reaches a note (a to g) or a rest (r), and returns that token. An
// empty token means the text is used up. Tokens that match no branch, such as the 'w' ties already
// counted by notelength, are passed over.
std::string Track::next_note()
{
	const char *text = parsed.text.c_str();
	for (;;) {
		std::string t = Internal::token(text, &text_position);
		if (t.empty()) {
			return t;
		}
		const char c = t[0];
		auto number = [&](size_t index) { return Internal::number(t, index); };
		if ((c >= 'a' && c <= 'g') || c == 'r') {
			return t;
		} else if (c == '<') {
			// Clamped to 11, one above the table's range; frequency handles octave 11 with the
			// formula.
			octave = std::clamp(octave + 1, 0, 11);
		} else if (c == '>') {
			octave = std::clamp(octave - 1, 0, 11);
		} else if (c == 'o') {
			octave = Internal::octave_number(t);
		} else if (c == 'l') {
			default_length = number(1);
		} else if (c == 't') {
			tempo = number(1);
		} else if (c == 'm') {
			mix_volume = static_cast<float>(number(1)) / 255.0f;
		} else if (t.rfind("@TYPE", 0) == 0) {
			type = number(5);
		} else if (t.rfind("@CV", 0) == 0) {
			volume_curve = number(3);
		} else if (t.rfind("@CP", 0) == 0) {
			pitch_curve = number(3);
		} else if (t.rfind("@CD", 0) == 0) {
			duty_curve = number(3);
		} else if (t.rfind("@RT", 0) == 0) {
			restart_phase = number(3) != 0;
		} else if (t.rfind("@S", 0) == 0) {
			int n = number(2);
			// Naming the selected sample again clears the selection; while one is selected,
			// generate outputs silence.
			selected_sample = selected_sample == n ? -1 : n;
		}
	}
}

int Track::notelength(const std::string &note)
{
	if (note.empty()) {
		return 0;
	}
	// Looks ahead with a copy of the position, so text_position stays on the note. Each following
	// 'w' tie token adds its length to the note's length.
	long long length = Internal::onenotelength(note, default_length, tempo, note[0]);
	const char *text = parsed.text.c_str();
	int position = text_position;
	for (std::string t = Internal::token(text, &position); !t.empty() && t[0] == 'w';
	     t = Internal::token(text, &position)) {
		length += Internal::onenotelength(t, default_length, tempo, note[0]);
	}
	// The sum is kept in 64 bits and clamped, so many long ties cannot overflow.
	return static_cast<int>(std::min<long long>(length, INT_MAX));
}

int Track::update(float *buffer, int frames)
{
	if (done) {
		return 0;
	}
	set_sample_volumes(master_volume);
	const int channels = device_channels();
	int produced = 0;
	while (produced < frames) {
		// Negative when a note is shorter than its position, so it is clamped to 0. A zero-length
		// note yields no frames and the loop moves straight to the next note.
		int chunk = std::max(0, std::min(note_length - note_position, frames - produced));
		if (chunk > 0) {
			// Each frame holds "channels" floats, so the write offset is in frames times channels.
			generate(buffer + static_cast<size_t>(produced) * channels, chunk);
			produced += chunk;
		}
		if (note_position < note_length) {
			continue;
		}
		std::string next = next_note();
		if (!next.empty()) {
			note_index++;
			current_note = next;
			note_length = notelength(current_note);
		} else if (loop_rest_phase) {
			if (time == 0) {
				// A whole pass without a frame would repeat for ever inside this buffer: the
				// score has nothing to play, so it ends as a score played once would.
				finish();
				return produced;
			}
			reset(static_cast<unsigned>(produced));
		} else if (!loop) {
			finish();
			return produced;
		} else {
			// A looping score first plays a rest of parsed.loop_rest frames, then restarts from
			// the top.
			note_length = parsed.loop_rest;
			current_note.assign(1, 'r');
			loop_rest_phase = true;
		}
		note_position = 0;
	}
	return produced;
}

int Track::envelope_row(const std::vector<int> &per_note) const
{
	if (note_index < 0 || static_cast<size_t>(note_index) >= per_note.size()) {
		return -1;
	}
	return per_note[static_cast<size_t>(note_index)];
}

// Spreads the row's n values evenly over the note, n-1 segments of h frames each, and interpolates
// between them. The first segment starts from start_value instead of v[0]. With n = 3 and a
// 1000-frame note, h = 500; at frame 750, k = 1, and the value is halfway between v[1] and v[2].
Track::Envelope_Point Track::real_get_frequency(int row, const Envelopes &table, float start_value,
                                                float no_envelope_value, Restart_Memory &memory)
{
	const float position = static_cast<float>(note_position);
	const float length = static_cast<float>(note_length);
	auto found = row < 0 ? table.end() : table.find(row);
	if (found == table.end() || found->second.empty() || note_length <= 0) {
		return {no_envelope_value, position, length};
	}
	const std::vector<float> &v = found->second;
	if (v.size() == 1) {
		return {v[0], position, length}; // no second value to move to: the envelope holds its value
	}
	const int n = static_cast<int>(v.size());
	const float h = length / static_cast<float>(n - 1);
	// Clamped to n-2 so that position == length still falls in the last segment and v[k+1] stays
	// in range.
	const int k = std::clamp(static_cast<int>(static_cast<float>(n - 1) * position / length), 0, n - 2);
	const float a = k == 0 ? start_value : v[k];
	const float g = v[k + 1];
	float m = position - static_cast<float>(k) * h;
	const float d = h - m;
	if (pitch_curve > 0 && a != g) {
		m = curve(pitch_curve, m, d, h, a, g);
	}
	const float value = (a * d + g * m) / h;
	// With restart_phase set, the returned position and length cover the run of equal values the
	// note is in, so phase and fade restart when the value changes. Memory keeps the run between
	// frames.
	if (!restart_phase) {
		return {value, position, length};
	}
	if (a == memory.last_value) {
		return {value, position - memory.run_start, static_cast<float>(memory.run_count) * h};
	}
	memory.last_value = a;
	memory.run_start = static_cast<float>(k) * h;
	memory.run_count = 1;
	for (int j = k + 1; j < n && v[j] == a; j++) {
		memory.run_count++;
	}
	return {value, m, static_cast<float>(memory.run_count) * h};
}

// The keyframes must be in ascending time: list_position only moves forward, and only reset sets
// it back to 0. Between two keyframes the value is interpolated by curve_type. For example, value
// 0 at time 0, value 1 at time 100, and time 25 give 0.25 when linear.
float Track::real_get_volume(int &list_position, const std::vector<Keyframe> &list, int curve_type)
{
	const int n = static_cast<int>(list.size());
	if (n == 0) {
		return 0.0f;
	}
	while (list_position < n && list[list_position].time <= time) {
		list_position++;
	}
	if (list_position >= n) {
		return list[n - 1].value; // past the last keyframe the last value holds
	}
	if (list_position == 0) {
		return list[0].value;
	}
	const Keyframe &p = list[list_position - 1];
	const Keyframe &q = list[list_position];
	if (p.value == q.value) {
		return p.value; // a level stretch, as the interpolation would give
	}
	const float x = static_cast<float>(time - p.time);
	const float l = static_cast<float>(q.time - p.time);
	// Two keyframes at the same time would divide by zero; the later value is taken instead.
	if (l <= 0.0f) {
		return q.value;
	}
	float curved = x;
	if (curve_type > 0 && p.value != q.value) {
		curved = curve(curve_type, x, l - x, l, p.value, q.value);
	}
	return (p.value * (l - x) + q.value * curved) / l;
}

float Track::get_volume()
{
	return real_get_volume(volume_position, parsed.volumes, volume_curve) +
	       real_get_volume(volume_offset_position, parsed.volume_offsets, volume_curve);
}

float Track::get_dutycycle()
{
	return real_get_volume(duty_position, parsed.dutycycles, duty_curve);
}

// p is the phase within one cycle, from 0 to under 1. The triangle rises from -1 at p = 0 to 1 at
// p = 0.5, and the sawtooth rises from -1 to 1.
float Track::wave(float p, float f)
{
	switch (type) {
	case PULSE:
		// The duty cycle is read on every frame, so a pulse's width follows the duty keyframes.
		return get_dutycycle() > p ? 1.0f : -1.0f;
	case SAWTOOTH:
		return 2.0f * p - 1.0f;
	case SINE:
		return std::sin(2.0f * pi * p);
	case TRIANGLE:
		return (1.0f - std::fabs(p - 0.5f)) * 4.0f - 3.0f;
	case NOISE: {
		// Number of 44100 Hz steps between new noise values; a higher pitch draws values more
		// often.
		const float u = 44100.0f / f;
		if (!std::isfinite(u)) {
			return noise_hold; // no pitch: hold, and leave the shared rhythm alone
		}
		// Each note starts by drawing a fresh value.
		float a = note_position == 0 ? u : noise_i;
		float w;
		if (a >= u) {
			w = static_cast<float>(randomness[note_position % noise_values]) * (1.0f / 4096.0f) - 1.0f;
			noise_hold = w;
			a -= u;
		} else {
			w = noise_hold;
			a += noise_skip;
		}
		noise_i = a;
		return w;
	}
	case NOISE2: {
		const float a = noise2_i;
		float w;
		if (a >= 1.0f) {
			const int index = note_position % noise_values;
			// The value changes only if a second table entry is below f. The higher the pitch, the
			// more often it changes, up to every step at 8192 Hz or more.
			if (static_cast<float>(randomness[noise_values - 1 - index]) < f) {
				w = static_cast<float>(randomness[index]) * (1.0f / 4096.0f) - 1.0f;
				noise2_hold = w;
			} else {
				w = noise2_hold;
			}
			noise2_i = a - 1.0f;
		} else {
			w = noise2_hold;
			noise2_i = a + noise_skip;
		}
		return w;
	}
	default:
		return 0.0f;
	}
}

// Fades the end of each segment out over a few cycles so that it ends without a click.
float Track::fade_gain(float pos, float len, float f)
{
	const float samplerate = static_cast<float>(sprock::samplerate);
	// pos and len come from generate and may be a run of equal envelope values instead of the
	// whole note.
	const float rem = len - pos;
	float gain = 1.0f;
	if (!fade_active) {
		if (rem >= fade_limit) {
			last_position = pos; // no fade is longer than this: it cannot begin yet
			return gain;
		}
		const float c = fraction(pos * f / samplerate);
		// The fade lasts through the rest of the current cycle plus two more. At 441 Hz and a
		// 44100 rate, a cycle is 100 frames, and c = 0.3 gives 230 frames. The fade starts only
		// once fewer frames remain than that.
		fade_length = std::min(samplerate * (c + 2.0f) / f, fade_limit);
		if (fade_length > rem) {
			fade_active = true;
			gain = rem / fade_length;
		}
	} else if (pos < last_position) {
		// The position went back, so the fade ends and gain is 1 for this frame.
		fade_active = false; // a new segment began
	} else {
		gain = rem / fade_length;
	}
	last_position = pos;
	return gain;
}

void Track::generate(float *buffer, int count)
{
	// Rests, the end of the text and a selected sample all advance time without sound, which keeps
	// envelopes and keyframes in step.
	if (current_note.empty() || current_note[0] == 'r' || selected_sample >= 0) {
		time += count;
		note_position += count;
		return;
	}
	int semitone = 0;
	if (current_note[0] >= 'a' && current_note[0] <= 'g') {
		static const int semitones[7] = {9, 11, 0, 2, 4, 5, 7};
		semitone = semitones[current_note[0] - 'a'];
	}
	if (current_note.size() > 1 && (current_note[1] == '+' || current_note[1] == '-')) {
		semitone += current_note[1] == '+' ? 1 : -1;
	}
	const float f0 = Internal::frequency(semitone, octave);
	const float samplerate = static_cast<float>(sprock::samplerate);
	const int channels = device_channels();
	const int pitch_row = envelope_row(parsed.pitch_envelope_per_note);
	const int offset_row = envelope_row(parsed.pitch_offset_per_note);
	const auto &offsets = score.pitch_offset_envelopes;
	auto offset = offset_row < 0 ? offsets.end() : offsets.find(offset_row);
	const float offset_start = offset != offsets.end() && !offset->second.empty() ? offset->second[0] : 0.0f;

	// With no pitch or offset envelope for this note, the per-frame lookups are skipped and the
	// note's own position and length drive the phase.
	const bool steady = pitch_row < 0 && offset_row < 0;
	for (int i = 0; i < count; i++) {
		float f = f0;
		float pos = static_cast<float>(note_position);
		float len = static_cast<float>(note_length);
		if (!steady) {
			const Envelope_Point F =
			    real_get_frequency(pitch_row, score.pitch_envelopes, f0, f0, pitch_memory);
			const Envelope_Point O =
			    real_get_frequency(offset_row, offsets, offset_start, 0.0f, offset_memory);
			f = F.value + O.value;
			// The pitch envelope's run position is used if it differs from the note position;
			// otherwise the offset envelope's position is used.
			pos = F.position == pos ? O.position : F.position;
			len = F.length == len ? O.length : F.length;
		}
		if (f < 0.0f) {
			throw util::Error("Frequency < 0 in MML! (probably not desired)");
		}
		float p;
		if (type == SAWTOOTH || type == TRIANGLE) {
			// The added quarter cycle shifts sawtooth and triangle so that their phase is offset
			// from the other waves.
			p = fraction((pos * f + samplerate * 0.25f) / samplerate);
		} else {
			p = fraction(pos * f / samplerate);
		}
		const float w = wave(p, f);
		const float gain = fade_gain(pos, len, f);
		const float value = clip(get_volume() * gain * volume_share * w, -1.0f, 1.0f) * mix_volume;
		float *frame = buffer + static_cast<size_t>(i) * channels;
		// Samples are added, not stored, so every track sounding in this buffer is mixed; stereo
		// gets the same value on both sides.
		frame[0] += value;
		if (channels == 2) {
			frame[1] += value;
		}
		note_position++;
		time++;
	}
}

} // namespace tav::audio
