// The audio device, the mixer of playing samples and scores, and the common face of every sound.
#pragma once

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

namespace tav::audio {

class Sample;

// What the engine and the game play: an MML score or a decoded sample.
class Sound {
public:
	virtual void play(float volume, bool loop) = 0;
	virtual void play(bool loop) = 0;
	virtual bool is_done() = 0;
	virtual void stop() = 0;
	virtual ~Sound() = default;
};

// Names one playing copy of a sample for as long as the program runs; 0 names none. The record
// behind it is freed once the copy has ended, so holders keep the id, never the record.
using Instance_Id = std::uint64_t;

// What an audio format word says about its samples.
struct Format_Facts {
	int bits = 0;
	int bytes_per_sample = 0;
	bool is_float = false;
	bool is_signed = false;
	bool big_endian = false;
	float min_value = 0.0f;
	float max_value = 0.0f;
};

Format_Facts format_facts(SDL_AudioFormat format);

// One playing copy of a sample. Offsets, lengths and delays count bytes of the sample's format.
struct Sample_Instance {
	const SDL_AudioSpec *spec = nullptr;
	const Uint8 *data = nullptr;
	Uint32 length = 0;
	Uint32 play_length = 0;
	Uint32 offset = 0;
	Uint32 delay = 0;
	bool loop = false;
	float volume = 1.0f;
	Sample *sample = nullptr;
	int bits = 0;
	int bytes_per_sample = 0;
	bool is_float = false;
	bool is_signed = false;
	bool big_endian = false;
	float min_value = 0.0f;
	float max_value = 0.0f;
	int kind = 0; // 0 sound effect, 1 music; any other plays through a pause, scaled like an effect
	float master_volume = 1.0f;
	Instance_Id id = 0;
};

namespace internal {

using Instance_List = std::list<std::unique_ptr<Sample_Instance>>;

struct Audio_Context {
	bool mute = true;
	// Recursive: score operations hold it while they start and stop their samples.
	std::recursive_mutex mutex;
	SDL_AudioSpec device_spec{};
	// Mixed in order by the callback.
	Instance_List playing_samples;
	// Records of copies that have ended or were stopped. They are moved here, never freed on the
	// audio thread, and reused for new copies; the main thread frees what exceeds a small reserve.
	Instance_List finished_samples;
};

extern Audio_Context audio_context;

// The device's callback. Tests and offline renderers call it directly after start_without_device.
void audio_callback(void *userdata, Uint8 *stream, int byte_length);

// Sets the mixer up for the given format as if a device had been opened with it: no device, no
// audio thread, nothing is heard. Returns false (and stays muted) for a format the mixer cannot write.
bool start_without_device(const SDL_AudioSpec &spec);

// Under the audio mutex: appends a copy to the mixer's list and returns its new id.
Instance_Id add_instance(const Sample_Instance &instance);
// Under the audio mutex: the listed copy with that id, or null once it has ended or was stopped.
Sample_Instance *find_instance(Instance_Id id);
// Under the audio mutex: takes the copy out of the list; false when it is not listed.
bool remove_instance(Instance_Id id);
// Under the audio mutex: takes every listed copy for which the test is true out of the list.
template <typename Test> void remove_instances(Test test);
// Moves a listed record to the finished list (the mutex is held). Returns the next position.
Instance_List::iterator retire_instance(Instance_List::iterator position);
// Frees finished records beyond the reserve; does nothing on the audio thread.
void trim_finished_instances();

bool sfx_are_paused();

} // namespace internal

void static_start();
bool start();
void end();

int millis_to_samples(int ms);
// frequency -1 means the device's frequency.
int samples_to_millis(int samples, int frequency = -1);

void pause_sfx(bool paused);

// The index-th value of the copy's data as a float in about -1 to 1. Formats are checked when a
// sample loads, so an unknown format here reads as silence.
float read_float_sample(const Sample_Instance *instance, int index);

// Throws tav::util::LoadError naming what the mixer cannot read in a sample of this format.
void check_sample_format(SDL_AudioFormat format);

template <typename Test> void internal::remove_instances(Test test)
{
	std::lock_guard lock(audio_context.mutex);
	for (auto it = audio_context.playing_samples.begin(); it != audio_context.playing_samples.end();) {
		if (test(static_cast<const Sample_Instance &>(**it))) {
			it = retire_instance(it);
		} else {
			++it;
		}
	}
	trim_finished_instances();
}

} // namespace tav::audio
