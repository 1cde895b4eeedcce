// Samples: loading WAV (through SDL) and Ogg Vorbis (through libvorbisfile), and playing copies.
#include "sprock/sample.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "sprock/error.h"
#include "sprock/util.h"

namespace tav::audio {

using internal::audio_context;

namespace {

// A decoded sample above this many bytes is refused: the header's length is outside input.
constexpr Sint64 max_decoded_bytes = Sint64(256) * 1024 * 1024;
// Holes are skipped, but a stream that is nothing but holes must not keep the loader busy.
constexpr int max_vorbis_holes = 1024;

// Adapts SDL streams to libvorbisfile's callbacks; the result is a count of items read, 0 at the
// end or on a read error.
size_t sdl_vorbis_read(void *buffer, size_t size, size_t count, void *source)
{
	return SDL_RWread(static_cast<SDL_RWops *>(source), buffer, size, count);
}

// libvorbisfile wants 0 on success and -1 on failure; the offset and whence pass through
// unchanged.
int sdl_vorbis_seek(void *source, ogg_int64_t offset, int whence)
{
	return SDL_RWseek(static_cast<SDL_RWops *>(source), offset, whence) < 0 ? -1 : 0;
}

long sdl_vorbis_tell(void *source)
{
	return static_cast<long>(SDL_RWtell(static_cast<SDL_RWops *>(source)));
}

// ov_clear runs only once open is set, which decode_vorbis does only after ov_open_callbacks
// succeeded.
struct Vorbis_File {
	OggVorbis_File file;
	bool open = false;
	~Vorbis_File()
	{
		if (open) {
			ov_clear(&file);
		}
	}
};

// Closes a sample's source stream the way it was opened.
struct Source_Stream {
	SDL_RWops *file = nullptr;
	bool is_real_path = false;
	// Runs on every exit of the Sample constructor, thrown errors included, so the source stream
	// is always closed by the same family of calls that opened it.
	~Source_Stream()
	{
		if (file == nullptr) {
			return;
		}
		if (is_real_path) {
			SDL_RWclose(file);
		} else {
			util::close_file(file);
		}
	}
};

// The mixer reads one value per frame, so several channels are mixed down to one at load.
void mix_down_to_mono(std::vector<Uint8> &data, SDL_AudioSpec &spec)
{
	if (spec.channels <= 1) {
		return;
	}
	// For example, stereo 16-bit makes 4-byte frames, and a 10-byte buffer is cut to 8, so the
	// conversion sees only whole frames.
	const size_t frame_bytes = static_cast<size_t>(spec.channels) * (SDL_AUDIO_BITSIZE(spec.format) / 8);
	data.resize(data.size() / frame_bytes * frame_bytes);
	SDL_AudioCVT cvt;
	// Format and rate stay the same; only the channel count changes.
	if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, spec.format, 1, spec.freq) < 0) {
		throw util::LoadError(util::string_printf("cannot mix %d channels down to one", spec.channels));
	}
	if (cvt.needed) {
		// SDL_ConvertAudio works in place and may need len_mult times the input, so the buffer is
		// never smaller than the input.
		std::vector<Uint8> converted(data.size() * static_cast<size_t>(std::max(cvt.len_mult, 1)));
		std::copy(data.begin(), data.end(), converted.begin());
		cvt.buf = converted.data();
		cvt.len = static_cast<int>(data.size());
		if (SDL_ConvertAudio(&cvt) < 0) {
			throw util::LoadError(util::string_printf("cannot mix %d channels down to one", spec.channels));
		}
		// len_cvt is the converted length; going from stereo to mono halves it.
		converted.resize(static_cast<size_t>(cvt.len_cvt));
		data = std::move(converted);
	}
	// Also set when no conversion was needed, so the spec always says mono afterwards.
	spec.channels = 1;
}

Uint32 clamp_to_u32(double value)
{
	return static_cast<Uint32>(
	    std::clamp(value, 0.0, static_cast<double>(std::numeric_limits<Uint32>::max())));
}

// The whole stream, refused above max_decoded_bytes.
std::vector<Uint8> read_stream(SDL_RWops *stream, const std::string &name)
{
	std::vector<Uint8> bytes;
	Uint8 piece[32768];
	size_t got;
	while ((got = SDL_RWread(stream, piece, 1, sizeof piece)) > 0) {
		// The check comes before the insert, so the vector never grows past the limit.
		if (static_cast<Sint64>(bytes.size() + got) > max_decoded_bytes) {
			throw util::LoadError("sample file too large: " + name);
		}
		bytes.insert(bytes.end(), piece, piece + got);
	}
	return bytes;
}

// Little-endian; the caller keeps at + 3 inside the vector.
Uint32 get_u32(const std::vector<Uint8> &bytes, size_t at)
{
	return Uint32(bytes[at]) | Uint32(bytes[at + 1]) << 8 | Uint32(bytes[at + 2]) << 16 | Uint32(bytes[at + 3]) << 24;
}

void put_u32(std::vector<Uint8> &bytes, size_t at, Uint32 value)
{
	for (int i = 0; i < 4; i++) {
		bytes[at + i] = static_cast<Uint8>(value >> (8 * i));
	}
}

} // namespace

namespace internal {

// Clamps the RIFF size to the bytes after its 8-byte header, then walks the chunks (4-byte id,
// 4-byte length), cutting each length to what follows its header. For a 100-byte file whose chunk
// at 12 claims 1000 bytes, room is 80, so the length becomes 80 and the walk ends at 100. An odd
// length adds a pad byte: length 5 moves on 14 bytes.
void clamp_wav_chunks(std::vector<Uint8> &bytes)
{
	size_t at = 0;
	if (bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0) {
		put_u32(bytes, 4, std::min<Uint32>(get_u32(bytes, 4), static_cast<Uint32>(bytes.size() - 8)));
		at = 12;
	} else if (bytes.size() >= 4 && std::memcmp(bytes.data(), "WAVE", 4) == 0) {
		at = 4; // SDL also reads a file whose RIFF header is missing: its chunks follow "WAVE"
	} else {
		return;
	}
	while (at + 8 <= bytes.size()) {
		const size_t room = bytes.size() - at - 8;
		Uint32 length = get_u32(bytes, at + 4);
		if (length > room) {
			length = static_cast<Uint32>(room);
			put_u32(bytes, at + 4, length);
		}
		at += 8 + size_t(length) + (length & 1);
	}
}

} // namespace internal

std::vector<Uint8> decode_vorbis(SDL_RWops *stream, SDL_AudioSpec *spec)
{
	Vorbis_File vorbis;
	ov_callbacks callbacks{sdl_vorbis_read, sdl_vorbis_seek, nullptr, sdl_vorbis_tell};
	// With a null close callback, libvorbisfile leaves the stream open; Source_Stream closes it.
	if (ov_open_callbacks(stream, &vorbis.file, nullptr, 0, callbacks) < 0) {
		throw util::Error("Input does not appear to be an Ogg bitstream.\n");
	}
	vorbis.open = true;

	vorbis_info *info = ov_info(&vorbis.file, -1);
	ogg_int64_t frames = ov_pcm_total(&vorbis.file, -1);
	if (info == nullptr || info->channels < 1 || info->rate <= 0) {
		throw util::LoadError("Ogg Vorbis stream without channels or sample rate");
	}
	if (frames < 0) {
		throw util::LoadError("Ogg Vorbis stream of unknown length");
	}
	// The division keeps the test from overflowing: with 2 channels at 2 bytes each, at most
	// 67,108,864 frames fit in 256 MiB.
	if (frames > max_decoded_bytes / 2 / info->channels) {
		throw util::LoadError("Ogg Vorbis stream too long to decode into memory");
	}
	const size_t size = static_cast<size_t>(frames) * static_cast<size_t>(info->channels) * 2;

	std::vector<Uint8> pcm(size);
	size_t filled = 0;
	int holes = 0;
	while (filled < size) {
		int wanted = static_cast<int>(std::min<size_t>(4096, size - filled));
		int bitstream = 0;
		long got =
		    ov_read(&vorbis.file, reinterpret_cast<char *>(pcm.data() + filled), wanted, 0, 2, 1, &bitstream);
		if (got == 0) {
			break;
		}
		// After max_vorbis_holes holes, OV_HOLE falls through to the negative-result test and ends
		// the decoding.
		if (got == OV_HOLE && ++holes <= max_vorbis_holes) {
			continue;
		}
		if (got < 0) {
			break; // a broken link does not heal: keep what was decoded
		}
		filled += static_cast<size_t>(got);
	}
	// A stream shorter than its header claims is kept at the length actually decoded.
	pcm.resize(filled);

	*spec = SDL_AudioSpec{};
	spec->freq = static_cast<int>(info->rate);
	spec->format = AUDIO_S16LSB;
	// The count is capped at 255 so it fits the Uint8 field.
	spec->channels = static_cast<Uint8>(std::min(info->channels, 255));
	spec->samples = 4096;
	spec->size = static_cast<Uint32>(filled);
	return pcm;
}

Sample::Sample(std::string name, bool is_real_path)
{
	// When muted, spec stays empty, and every method that uses spec checks it first.
	if (audio_context.mute) {
		return;
	}
	Source_Stream source;
	source.is_real_path = is_real_path;
	if (is_real_path) {
		source.file = SDL_RWFromFile(name.c_str(), "r");
		if (source.file == nullptr) {
			throw util::FileNotFoundError(name);
		}
	} else {
		source.file = util::open_file("audio/samples/" + name);
	}

	auto loaded = std::make_unique<SDL_AudioSpec>();
	// The decoder is chosen by ".ogg" anywhere in the name, not only at its end.
	if (name.find(".ogg") != std::string::npos) {
		data = decode_vorbis(source.file, loaded.get());
	} else {
		*loaded = audio_context.device_spec;
		// SDL sizes its buffers from the chunk lengths the file declares; a few damaged bytes
		// could ask for gigabytes. Read from memory, with no chunk longer than the file.
		std::vector<Uint8> file = read_stream(source.file, name);
		internal::clamp_wav_chunks(file);
		// An empty file leaves memory null and throws the same LoadError; with freesrc set to 1,
		// SDL_LoadWAV_RW closes the memory stream whether it fails or not.
		SDL_RWops *memory = file.empty() ? nullptr : SDL_RWFromConstMem(file.data(), static_cast<int>(file.size()));
		Uint8 *buffer = nullptr;
		Uint32 bytes = 0;
		if (memory == nullptr || SDL_LoadWAV_RW(memory, 1, loaded.get(), &buffer, &bytes) == nullptr) {
			throw util::LoadError("SDL_LoadWAV_RW failed");
		}
		// The decoded data is copied into data so SDL's buffer can be freed at once.
		data.assign(buffer, buffer + bytes);
		SDL_FreeWAV(buffer);
	}

	if (loaded->freq <= 0) {
		throw util::LoadError("sample rate 0 in " + name);
	}
	if (loaded->channels < 1) {
		throw util::LoadError("no channels in " + name);
	}
	check_sample_format(loaded->format);
	mix_down_to_mono(data, *loaded);
	// length counts bytes of the mono data, after the mixdown.
	length = static_cast<Uint32>(data.size());
	loaded->size = length;
	spec = std::move(loaded);
}

Sample::~Sample()
{
	if (spec) {
		// Removes every instance that points at this sample, so none keeps reading data after it
		// is destroyed.
		internal::remove_instances([this](const Sample_Instance &s) { return s.sample == this; });
	}
}

Sample_Instance Sample::make_instance(float volume, bool loop, int kind) const
{
	Format_Facts facts = format_facts(spec->format);
	Sample_Instance s;
	s.spec = spec.get();
	s.data = data.data();
	s.length = length;
	// play_length scales by the device rate over the sample rate: 1000 bytes at 22050 Hz on a
	// 44100 Hz device play as 2000.
	float ratio = static_cast<float>(audio_context.device_spec.freq) / static_cast<float>(spec->freq);
	s.play_length = clamp_to_u32(static_cast<float>(length) * ratio);
	s.offset = 0;
	s.delay = 0;
	s.loop = loop;
	s.volume = volume;
	s.sample = const_cast<Sample *>(this);
	s.bits = facts.bits;
	s.bytes_per_sample = facts.bytes_per_sample;
	s.is_float = facts.is_float;
	s.is_signed = facts.is_signed;
	s.big_endian = facts.big_endian;
	s.min_value = facts.min_value;
	s.max_value = facts.max_value;
	s.kind = kind;
	s.master_volume = 1.0f;
	return s;
}

void Sample::play(float volume, bool loop, int kind)
{
	if (audio_context.mute || !spec) {
		return;
	}
	done = false;
	Sample_Instance s = make_instance(volume, loop, kind);
	// A sample shorter than one value makes no sound, so no instance is added.
	if (s.play_length < static_cast<Uint32>(s.bytes_per_sample) ||
	    length < static_cast<Uint32>(s.bytes_per_sample)) {
		return; // shorter than one value: nothing to hear
	}
	internal::add_instance(s);
}

void Sample::play(float volume, bool loop)
{
	play(volume, loop, 0);
}

void Sample::play(bool loop)
{
	play(1.0f, loop);
}

Instance_Id Sample::play_stretched(float volume, unsigned delay, unsigned output_length, int kind)
{
	if (audio_context.mute || !spec) {
		return 0;
	}
	done = false;
	Sample_Instance s = make_instance(volume, false, kind);
	// delay and output_length count values, turned into bytes here: a delay of 100 with 2-byte
	// values is 200 bytes. An output_length of 0 keeps the rate-scaled length.
	s.delay = clamp_to_u32(static_cast<double>(delay) * s.bytes_per_sample);
	if (output_length != 0) {
		s.play_length = clamp_to_u32(static_cast<double>(output_length) * s.bytes_per_sample);
	}
	if (s.play_length < static_cast<Uint32>(s.bytes_per_sample) ||
	    length < static_cast<Uint32>(s.bytes_per_sample)) {
		// 0 is returned whenever nothing was added: when muted, when nothing was loaded, or when
		// the sample is too short.
		return 0;
	}
	return internal::add_instance(s);
}

void Sample::stop_instance(Instance_Id id)
{
	internal::remove_instance(id);
}

void Sample::stop_all()
{
	if (spec) {
		internal::remove_instances([this](const Sample_Instance &s) { return s.sample == this; });
	}
	done = false;
}

void Sample::stop()
{
	stop_all();
}

bool Sample::is_playing()
{
	if (!spec) {
		return false;
	}
	// playing_samples is walked only while audio_context.mutex is held.
	std::lock_guard lock(audio_context.mutex);
	for (const auto &s : audio_context.playing_samples) {
		if (s->sample == this) {
			return true;
		}
	}
	return false;
}

bool Sample::is_done()
{
	return done;
}

void Sample::set_done(bool value)
{
	done = value;
}

int Sample::get_length()
{
	if (!spec || spec->channels == 0) {
		return 0;
	}
	int bytes_per_sample = SDL_AUDIO_BITSIZE(spec->format) / 8;
	if (bytes_per_sample == 0) {
		return 0;
	}
	// Returns frames: 8000 bytes of 16-bit mono give 4000. After loading, channels is always 1.
	return static_cast<int>(length / spec->channels / static_cast<Uint32>(bytes_per_sample));
}

int Sample::get_frequency()
{
	return spec ? spec->freq : 0;
}

} // namespace tav::audio
