// Engine sound output for tests: a mixer started without a device, and a sink that records what
// the engine plays instead of playing it.
#pragma once

#include <string>
#include <vector>

#include "velk/output.h"

namespace test {

// Starts the platform's mixer without a device (sounds and scores can be made and played, the
// test renders nothing) and installs itself as the engine's sound sink; all undone at the end.
class Sound_Recorder : public velk::Output_Sink {
public:
	struct Played {
		tav::audio::Sound *sound;
		float volume;
		bool loop;
	};

	Sound_Recorder();
	~Sound_Recorder() override;
	Sound_Recorder(const Sound_Recorder &) = delete;
	Sound_Recorder &operator=(const Sound_Recorder &) = delete;

	void play_sound(tav::audio::Sound *sound, float volume, bool loop) override;
	// How often sound was played.
	int count(const tav::audio::Sound *sound) const;

	std::vector<Played> played;
	// Also plays what it records, on the mixer without a device.
	bool pass_through = false;
};

// A one-note score, the smallest text the score reader takes.
inline const char *tiny_score = "A c16\n";

} // namespace test
