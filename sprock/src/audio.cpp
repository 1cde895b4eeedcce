// The audio device and the mixer: scores into the music buffer, sample copies into the effects
// buffer, both summed, clipped and written in the device's format on SDL's audio thread.
#include "sprock/audio.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "sprock/error.h"
#include "sprock/mml.h"
#include "sprock/sample.h"
#include "sprock/sprock.h"
#include "sprock/util.h"

namespace tav::audio {

namespace internal {
// Shared by callers and SDL's audio thread. The callback, mixer setup and teardown, and the
// instance lists are all handled under its mutex.
Audio_Context audio_context;
}

using internal::audio_context;

namespace {

// Finished records kept for reuse, so that a score starting samples on the audio thread rarely allocates.
constexpr size_t finished_reserve = 64;

// Bytes of one device value. 0 means no mixer is set up, and audio_callback then writes silence.
int format_bytes = 0;
SDL_AudioFormat format = 0;
bool format_should_be_swapped = false;
bool format_is_signed = false;
bool format_is_float = false;
int format_bits = 0;
float min_sample = 0.0f;
float max_sample = 0.0f;
// The same limits exactly: 2^31 - 1 has no float.
double min_exact = 0.0;
double max_exact = 0.0;
// Each holds spec.samples * channels floats, nominally in [-1, 1]. Music and effects are summed
// only in convert, and the callback mixes in chunks of at most this many frames.
std::vector<float> music_buf;
std::vector<float> sfx_buf;
// Written by pause_sfx without the audio mutex and read on the audio thread, hence atomic.
std::atomic<bool> sfx_paused{false};
SDL_AudioDeviceID audio_device = 0;
Instance_Id last_instance_id = 0;
// Set only for the duration of audio_callback by Callback_Scope. It lets trim_finished_instances
// return at once on the audio thread, so finished records are never freed inside the callback.
thread_local bool in_audio_callback = false;

// Clamps x into [lo, hi]; a NaN becomes the value nearest to 0, never undefined behaviour on conversion.
inline double clip(double x, double lo, double hi)
{
	if (std::isnan(x)) {
		x = 0.0;
	}
	return std::min(std::max(x, lo), hi);
}

// The message naming why the mixer cannot write or read this format, or null when it can.
const char *unsupported_format_reason(SDL_AudioFormat format)
{
	// For example, AUDIO_S16LSB has 16 bits and is signed, so it returns null. Any float format
	// other than 32 bits is refused first.
	int bits = SDL_AUDIO_BITSIZE(format);
	if (SDL_AUDIO_ISFLOAT(format)) {
		return bits == 32 ? nullptr : "Only 32 bit floating point samples are supported!";
	}
	if (bits == 32 && !SDL_AUDIO_ISSIGNED(format)) {
		return "Unsigned 32 bit samples not supported!";
	}
	if (bits != 8 && bits != 16 && bits != 32) {
		return "Only 8, 16 and 32 bit samples are supported!";
	}
	return nullptr;
}

// A valued switch; a value that is absent, unreadable or out of range keeps the default.
int valued_switch(const char *name, int default_value, int max_value)
{
	// For example, "+samples 0" or "+samples 70000" both keep 4096, because only values in 1 to
	// max_value are accepted.
	int value = util::int_arg(default_value, sprock::argc, sprock::argv, name);
	return value > 0 && value <= max_value ? value : default_value;
}

// Derives the format facts, makes both mix buffers and publishes the frequency. False for a
// format the conversion cannot write, so that nothing can fail later on the audio thread.
bool set_up_mixer(const SDL_AudioSpec &spec)
{
	// Only mono and stereo are accepted because mix_instance writes one or two channels. A zero
	// buffer size would leave nothing to mix into.
	if (spec.freq <= 0 || spec.channels < 1 || spec.channels > 2 || spec.samples == 0 ||
	    unsupported_format_reason(spec.format) != nullptr) {
		return false;
	}
	std::lock_guard lock(audio_context.mutex);
	audio_context.device_spec = spec;
	Format_Facts facts = format_facts(spec.format);
	format = spec.format;
	format_bits = facts.bits;
	format_bytes = facts.bytes_per_sample;
	format_is_float = facts.is_float;
	format_is_signed = facts.is_signed;
	format_should_be_swapped = facts.big_endian;
	min_sample = facts.min_value;
	max_sample = facts.max_value;
	// The exact integer limits. For 16 bits these are -32768 and 32767; for float they are ±1.
	min_exact = facts.is_float ? -1.0 : -std::ldexp(1.0, facts.bits - 1);
	max_exact = facts.is_float ? 1.0 : std::ldexp(1.0, facts.bits - 1) - 1.0;
	// For example, 4096 samples in mono gives 4096 floats in each buffer.
	size_t values = static_cast<size_t>(spec.samples) * spec.channels;
	music_buf.assign(values, 0.0f);
	sfx_buf.assign(values, 0.0f);
	sprock::samplerate = spec.freq;
	audio_context.mute = false;
	return true;
}

// Zeroing format_bytes makes any later callback write silence until set_up_mixer runs again.
void clear_mixer()
{
	std::lock_guard lock(audio_context.mutex);
	audio_context.playing_samples.clear();
	audio_context.finished_samples.clear();
	music_buf.clear();
	music_buf.shrink_to_fit();
	sfx_buf.clear();
	sfx_buf.shrink_to_fit();
	format_bytes = 0;
	audio_context.device_spec = SDL_AudioSpec{};
	audio_context.mute = true;
}

// Adds one copy into the effects buffer for this buffer of frames, g device bytes of one channel.
// Returns true when a copy that does not loop has played to its end.
bool mix_instance(Sample_Instance &s, int frames, int g, float sfx_volume)
{
	const int channels = audio_context.device_spec.channels;
	// h converts between device bytes and this sample's bytes, and delay, offset and play_length
	// are counted in sample bytes. For example, with a 16-bit device and an 8-bit sample, h is 2.
	// With 4096 frames, g is 8192 and buffer_units is 4096. A delay of 1000 then gives m = 2000,
	// so the copy starts at frame 1000.
	const float h = static_cast<float>(format_bytes) / static_cast<float>(s.bytes_per_sample);
	const float buffer_units = static_cast<float>(g) / h;
	int m = 0;
	if (static_cast<float>(s.delay) < buffer_units) {
		m = static_cast<int>(static_cast<float>(s.delay) * h);
		s.delay = 0;
	} else {
		// The whole buffer lies inside the delay.
		s.delay -= static_cast<Uint32>(buffer_units);
		return false;
	}

	const int source_values = static_cast<int>(s.length / static_cast<Uint32>(s.bytes_per_sample));
	// An empty sample or a zero play length ends a non-looping copy at once. A looping one stays
	// in the list and adds nothing.
	if (source_values <= 0 || s.play_length == 0) {
		return !s.loop;
	}
	// Copies of kind 1 ignore sprock::sfx_volume; every other kind is scaled by it.
	const float gain = s.volume * s.master_volume * (s.kind == 1 ? 1.0f : sfx_volume);
	while (m < g) {
		// u is how many sample bytes remain before play_length, limited to what still fits in this
		// buffer.
		Uint32 u = s.play_length - s.offset;
		Uint32 room = static_cast<Uint32>(static_cast<float>(g - m) / h);
		if (u > room) {
			u = room;
		}
		if (u == 0) {
			break; // not even one value fits: nothing more to add in this buffer
		}
		const bool stretched = s.play_length != s.length;
		// When play_length differs from length, positions are mapped back onto the source by
		// dividing by stretch. For example, length 1000, play_length 2000 and 1-byte values give
		// stretch 2, so position 600 reads source value 300. Stretched playback blends in 20% of
		// the previous value.
		const double stretch = stretched ? static_cast<double>(s.play_length) / s.length : 1.0;
		bool smoothing = stretched;
		const int first_frame = m / format_bytes;
		int n = 0;
		for (Uint32 step = 0; step < u; step += static_cast<Uint32>(s.bytes_per_sample), n++) {
			int frame = first_frame + n;
			// Guards against float rounding in h carrying the write past the last frame of the
			// chunk.
			if (frame >= frames) {
				break;
			}
			int i = static_cast<int>((static_cast<double>(s.offset) + step) / stretch / s.bytes_per_sample);
			i = std::clamp(i, 0, source_values - 1);
			float v = read_float_sample(&s, i) * gain;
			if (smoothing && i > 0) {
				v = 0.8f * v + 0.2f * (read_float_sample(&s, i - 1) * gain);
			} else if (i == 0) {
				// Index 0 has no earlier value. Once it is reached, smoothing stays off for the
				// rest of this pass.
				smoothing = false;
			}
			// A mono source is written to both channels of a stereo device.
			if (channels == 2) {
				sfx_buf[frame * 2] += v;
				sfx_buf[frame * 2 + 1] += v;
			} else {
				sfx_buf[frame] += v;
			}
		}
		s.offset += u;
		if (s.offset >= s.play_length) {
			if (!s.loop) {
				return true;
			}
			// A looping copy wraps to its start and keeps filling the same buffer on the next pass
			// of the while loop.
			s.offset = 0;
		}
		// Advances m by the consumed sample bytes converted back to device bytes.
		m = static_cast<int>(static_cast<float>(u) * h + static_cast<float>(m));
	}
	return false;
}

// While effects are paused, copies of kind 0 are skipped and keep their offset and delay. Finished
// copies mark their Sample done and move to the finished list. retire_instance returns the
// following iterator, so the loop continues from there.
void mix_samples(int frames, bool paused)
{
	const int g = frames * format_bytes;
	const float sfx_volume = sprock::sfx_volume;
	auto &list = audio_context.playing_samples;
	for (auto it = list.begin(); it != list.end();) {
		Sample_Instance &s = **it;
		if (paused && s.kind == 0) {
			++it;
			continue;
		}
		if (mix_instance(s, frames, g, sfx_volume)) {
			if (s.sample != nullptr) {
				s.sample->set_done(true);
			}
			it = internal::retire_instance(it);
		} else {
			++it;
		}
	}
}

// Big-endian device formats get their bytes swapped first. memcpy writes without needing out to be
// aligned. 8-bit values are written directly by convert and never come here.
template <typename T> void store(Uint8 *out, size_t index, T value)
{
	if (format_should_be_swapped) {
		if constexpr (sizeof(T) == 2) {
			Uint16 raw;
			std::memcpy(&raw, &value, 2);
			raw = SDL_Swap16(raw);
			std::memcpy(&value, &raw, 2);
		} else if constexpr (sizeof(T) == 4) {
			Uint32 raw;
			std::memcpy(&raw, &value, 4);
			raw = SDL_Swap32(raw);
			std::memcpy(&value, &raw, 4);
		}
	}
	std::memcpy(out + index * sizeof(T), &value, sizeof(T));
}

// Sums both buffers and writes values in the device's format.
void convert(Uint8 *out, size_t values)
{
	// Fast paths for the two formats start() asks for. Other formats, when SDL substitutes them,
	// take the generic loop.
	if (format == AUDIO_F32LSB) {
		for (size_t i = 0; i < values; i++) {
			store(out, i, static_cast<float>(clip(music_buf[i] + sfx_buf[i], -1.0, 1.0)));
		}
		return;
	}
	if (format == AUDIO_S16LSB) {
		for (size_t i = 0; i < values; i++) {
			// The cast truncates toward zero. For example, a sum of 0.5 gives 16383.5, which is
			// stored as 16383.
			double v = clip(static_cast<double>(music_buf[i] + sfx_buf[i]) * max_exact, min_exact, max_exact);
			store(out, i, static_cast<Sint16>(v));
		}
		return;
	}
	for (size_t i = 0; i < values; i++) {
		double v = static_cast<double>(music_buf[i] + sfx_buf[i]) * max_exact;
		if (format_is_signed) {
			v = clip(v, min_exact, max_exact);
		} else {
			// Unsigned formats are shifted up by -min_exact. For 8 bits, a sum of 0 gives 128 and
			// a sum of 1.0 gives 127 + 128 = 255, within [0, 255].
			v = clip(v - min_exact, 0.0, max_exact - min_exact);
		}
		// Only big-endian 32-bit float reaches this branch, since the little-endian float format
		// returned above. max_exact is 1 for float, so the scaling leaves the value unchanged.
		if (format_is_float) {
			store(out, i, static_cast<float>(v));
		} else if (format_bits == 8) {
			out[i] = format_is_signed ? static_cast<Uint8>(static_cast<Sint8>(v)) : static_cast<Uint8>(v);
		} else if (format_bits == 16) {
			if (format_is_signed) {
				store(out, i, static_cast<Sint16>(v));
			} else {
				store(out, i, static_cast<Uint16>(v));
			}
		} else {
			store(out, i, static_cast<Sint32>(v));
		}
	}
}

// Only frames * channels values are cleared and mixed, so a short final chunk leaves the rest of
// the buffers unused. Music is mixed first, then sample copies, then both are converted together.
void mix_chunk(Uint8 *out, int frames)
{
	const size_t values = static_cast<size_t>(frames) * audio_context.device_spec.channels;
	std::fill_n(music_buf.begin(), values, 0.0f);
	std::fill_n(sfx_buf.begin(), values, 0.0f);
	const bool paused = sfx_paused;
	MML::mix(music_buf.data(), frames, paused);
	mix_samples(frames, paused);
	convert(out, values);
}

// Clears the flag on every exit from audio_callback, including the early returns.
struct Callback_Scope {
	Callback_Scope() { in_audio_callback = true; }
	~Callback_Scope() { in_audio_callback = false; }
};

} // namespace

// For example, 8 bits gives 1 byte, with half = 128, min -128 and max 127. A format reporting 0
// bits keeps the defaults of Format_Facts.
Format_Facts format_facts(SDL_AudioFormat format)
{
	Format_Facts facts;
	facts.bits = SDL_AUDIO_BITSIZE(format);
	facts.bytes_per_sample = facts.bits / 8;
	facts.is_float = SDL_AUDIO_ISFLOAT(format);
	facts.is_signed = SDL_AUDIO_ISSIGNED(format);
	facts.big_endian = SDL_AUDIO_ISBIGENDIAN(format);
	if (facts.is_float) {
		facts.min_value = -1.0f;
		facts.max_value = 1.0f;
	} else if (facts.bits > 0) {
		double half = std::ldexp(1.0, facts.bits - 1);
		facts.min_value = static_cast<float>(-half);
		facts.max_value = static_cast<float>(half - 1.0);
	}
	return facts;
}

void check_sample_format(SDL_AudioFormat format)
{
	if (const char *reason = unsupported_format_reason(format)) {
		throw util::LoadError(reason);
	}
}

float read_float_sample(const Sample_Instance *s, int index)
{
	const Uint8 *p = s->data + static_cast<size_t>(index) * s->bytes_per_sample;
	switch (s->bytes_per_sample) {
	case 1:
		if (s->is_signed) {
			return static_cast<Sint8>(*p) / s->max_value;
		}
		// Unsigned data is centred by subtracting max_value. With a max_value of 127, byte 0 reads
		// as -1 and byte 255 reads as about 1.008.
		return (static_cast<float>(*p) - s->max_value) / s->max_value;
	case 2: {
		Uint16 raw;
		std::memcpy(&raw, p, 2);
		raw = s->big_endian ? SDL_SwapBE16(raw) : SDL_SwapLE16(raw);
		if (s->is_signed) {
			return static_cast<Sint16>(raw) / s->max_value;
		}
		return (static_cast<float>(raw) - s->max_value) / s->max_value;
	}
	case 4: {
		Uint32 raw;
		std::memcpy(&raw, p, 4);
		raw = s->big_endian ? SDL_SwapBE32(raw) : SDL_SwapLE32(raw);
		if (s->is_float) {
			float value;
			std::memcpy(&value, &raw, 4);
			return value;
		}
		if (s->is_signed) {
			return static_cast<float>(static_cast<double>(static_cast<Sint32>(raw)) / s->max_value);
		}
		return 0.0f;
	}
	default:
		return 0.0f;
	}
}

namespace internal {

// Holds the audio mutex for the whole fill and splits the request into chunks no larger than the
// mix buffers. For example, 16384 bytes of 16-bit mono is 8192 frames; with a capacity of 4096
// that makes two chunks of 4096.
void audio_callback(void *, Uint8 *stream, int byte_length)
{
	std::lock_guard lock(audio_context.mutex);
	Callback_Scope scope;
	const int channels = audio_context.device_spec.channels;
	if (format_bytes == 0 || channels == 0 || music_buf.empty()) {
		std::memset(stream, audio_context.device_spec.silence, static_cast<size_t>(byte_length));
		return;
	}
	const int frame_bytes = format_bytes * channels;
	const int capacity = static_cast<int>(music_buf.size()) / channels;
	int frames = byte_length / frame_bytes;
	try {
		for (int done = 0; done < frames;) {
			int chunk = std::min(capacity, frames - done);
			mix_chunk(stream + static_cast<size_t>(done) * frame_bytes, chunk);
			done += chunk;
		}
	} catch (...) {
		// Nothing may leave the audio thread: scores report their own failures, this is a last guard.
		std::memset(stream, audio_context.device_spec.silence, static_cast<size_t>(byte_length));
		return;
	}
	// Bytes that do not make up a whole frame get silence.
	int tail = byte_length - frames * frame_bytes;
	if (tail > 0) {
		std::memset(stream + frames * frame_bytes, audio_context.device_spec.silence,
		            static_cast<size_t>(tail));
	}
}

// Prepares the mixer and scores for the given spec without opening a device. It fails on the same
// specs set_up_mixer rejects.
bool start_without_device(const SDL_AudioSpec &spec)
{
	if (!set_up_mixer(spec)) {
		return false;
	}
	MML::static_start();
	return true;
}

// A finished record is reused by splicing it back and overwriting it, otherwise one is allocated.
// Ids count up from 1, and 0 never names a live copy.
Instance_Id add_instance(const Sample_Instance &instance)
{
	std::lock_guard lock(audio_context.mutex);
	auto &playing = audio_context.playing_samples;
	auto &finished = audio_context.finished_samples;
	if (!finished.empty()) {
		playing.splice(playing.end(), finished, finished.begin());
		*playing.back() = instance;
	} else {
		playing.push_back(std::make_unique<Sample_Instance>(instance));
	}
	playing.back()->id = ++last_instance_id;
	trim_finished_instances();
	return playing.back()->id;
}

Sample_Instance *find_instance(Instance_Id id)
{
	if (id == 0) {
		return nullptr;
	}
	std::lock_guard lock(audio_context.mutex);
	for (auto &instance : audio_context.playing_samples) {
		if (instance->id == id) {
			return instance.get();
		}
	}
	return nullptr;
}

bool remove_instance(Instance_Id id)
{
	if (id == 0) {
		return false;
	}
	bool found = false;
	remove_instances([&](const Sample_Instance &s) {
		if (s.id == id) {
			found = true;
			return true;
		}
		return false;
	});
	return found;
}

// The id is set to 0 so that find_instance and remove_instance no longer match this copy. Splicing
// moves the list node itself, so nothing is allocated or freed here.
Instance_List::iterator retire_instance(Instance_List::iterator position)
{
	auto next = std::next(position);
	(*position)->id = 0;
	audio_context.finished_samples.splice(audio_context.finished_samples.end(), audio_context.playing_samples,
	                                      position);
	return next;
}

void trim_finished_instances()
{
	if (in_audio_callback) {
		return;
	}
	std::lock_guard lock(audio_context.mutex);
	// Keeps at most finished_reserve records for reuse and frees the rest.
	while (audio_context.finished_samples.size() > finished_reserve) {
		audio_context.finished_samples.pop_back();
	}
}

bool sfx_are_paused()
{
	return sfx_paused;
}

} // namespace internal

void static_start()
{
	std::lock_guard lock(audio_context.mutex);
	audio_context.playing_samples.clear();
	audio_context.finished_samples.clear();
	sfx_paused = false;
}

// The "mute" switch skips opening a device but still starts the scores. Otherwise mono is
// requested, and SDL may change the frequency and the format; a result set_up_mixer cannot handle
// closes the device again.
bool start()
{
	sprock::music = nullptr;
	audio_context.mute = util::bool_arg(false, sprock::argc, sprock::argv, "mute");
	if (audio_context.mute) {
		MML::static_start();
		return true;
	}

	SDL_AudioSpec desired{};
	desired.freq = valued_switch("+freq", 44100, 1000000);
	desired.samples = static_cast<Uint16>(valued_switch("+samples", 4096, 65535));
	desired.format =
	    util::bool_arg(false, sprock::argc, sprock::argv, "float-samples") ? AUDIO_F32LSB : AUDIO_S16LSB;
	desired.channels = 1;
	desired.callback = internal::audio_callback;

	SDL_AudioSpec obtained{};
	audio_device = SDL_OpenAudioDevice(nullptr, 0, &desired, &obtained,
	                                   SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_FORMAT_CHANGE);
	if (audio_device == 0) {
		util::infomsg("audio::start failed: %s", SDL_GetError());
		audio_context.mute = true;
		return false;
	}
	if (!set_up_mixer(obtained)) {
		const char *reason = unsupported_format_reason(obtained.format);
		SDL_CloseAudioDevice(audio_device);
		audio_device = 0;
		util::infomsg("audio::start failed: %s", reason != nullptr ? reason : "unusable device format");
		clear_mixer();
		return false;
	}
	util::infomsg("Audio format=0x%x, frequency=%d Hz, buffer size=%d samples.\n", obtained.format,
	              obtained.freq, obtained.samples);
	MML::static_start();
	// Unpaused last, so the callback first runs with the mixer and the scores ready.
	SDL_PauseAudioDevice(audio_device, 0);
	return true;
}

void end()
{
	delete sprock::music;
	sprock::music = nullptr;
	if (audio_device != 0) {
		// Not under the audio mutex: closing waits for a running callback, which needs the mutex.
		SDL_CloseAudioDevice(audio_device);
		audio_device = 0;
	}
	clear_mixer();
	MML::static_stop();
}

// For example, 250 ms at 44100 Hz gives 11025. With no device, freq is 0 and the result is 0.
int millis_to_samples(int ms)
{
	return static_cast<int>(static_cast<float>(audio_context.device_spec.freq) *
	                        (static_cast<float>(ms) / 1000.0f));
}

// -1 stands for the device frequency. For example, 22050 samples at 44100 Hz gives 500 ms.
int samples_to_millis(int samples, int frequency)
{
	if (frequency == -1) {
		frequency = audio_context.device_spec.freq;
	}
	if (frequency <= 0) {
		return 0;
	}
	return static_cast<int>(static_cast<float>(samples) / static_cast<float>(frequency) * 1000.0f);
}

void pause_sfx(bool paused)
{
	sfx_paused = paused;
}

} // namespace tav::audio
