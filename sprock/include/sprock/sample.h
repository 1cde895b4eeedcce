// Samples: WAV and Ogg Vorbis sounds decoded whole into memory and played as copies by the mixer.
#pragma once

#include <SDL.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "sprock/audio.h"

namespace tav::audio {

class Sample : public Sound {
public:
	// Loads "audio/samples/" + name from the data, or the file name itself when is_real_path.
	// A name containing ".ogg" is decoded as Ogg Vorbis, any other as WAV. While audio is muted
	// nothing is loaded and every operation does nothing.
	explicit Sample(std::string name, bool is_real_path = false);
	~Sample() override;
	Sample(const Sample &) = delete;
	Sample &operator=(const Sample &) = delete;

	void play(float volume, bool loop) override;
	void play(bool loop) override;
	bool is_done() override;
	void stop() override;

	// kind 0: a sound effect (held while effects are paused, scaled by the effect volume);
	// 1: music (neither); any other: plays through the pause, scaled by the effect volume.
	void play(float volume, bool loop, int kind);
	// Plays once after delay frames, stretched or squeezed over output_length frames (0: the
	// natural length). Returns the copy's id, 0 when nothing plays.
	Instance_Id play_stretched(float volume, unsigned delay, unsigned output_length, int kind);

	static void stop_instance(Instance_Id id);
	void stop_all();
	bool is_playing();
	void set_done(bool done);

	// Frames of the decoded sound.
	int get_length();
	int get_frequency();
	// The decoded format; null while muted.
	const SDL_AudioSpec *get_spec() const { return spec.get(); }

private:
	Sample_Instance make_instance(float volume, bool loop, int kind) const;

	std::unique_ptr<SDL_AudioSpec> spec;
	std::vector<Uint8> data;
	Uint32 length = 0;
	std::atomic<bool> done{false};
};

// Decodes a whole Ogg Vorbis stream into signed 16-bit little-endian values and describes them in
// spec. Throws tav::util::Error when the stream is not Vorbis, tav::util::LoadError when it is damaged.
std::vector<Uint8> decode_vorbis(SDL_RWops *stream, SDL_AudioSpec *spec);

namespace internal {
// Shortens every RIFF chunk length (the RIFF one included; also in a file whose RIFF header is
// missing and that begins with "WAVE") that runs past the end of the file
// to what the file holds, so a WAV reader never sizes a buffer from a damaged length word.
void clamp_wav_chunks(std::vector<Uint8> &bytes);
} // namespace internal

} // namespace tav::audio
