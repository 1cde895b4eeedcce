// A step that plays a sound: one it loads by name (and waits for), or one it is given.
#pragma once

#include <memory>
#include <string>

#include "velk/step.h"

namespace tav::audio {
class Sound;
}

namespace velk {

class Play_Sound_Step : public Step {
public:
	// Loads the named sound when started (an MML score for a name containing ".mml", else a
	// sample), owns it and lasts until it has played.
	Play_Sound_Step(std::string name, float volume, Task *task);
	// A sound the step does not own, played at volume times the effects volume; with wait the
	// step lasts until it has played, else it ends at once; with loop the sound repeats. A
	// looping sound not waited for plays on after the step. The order is sound, wait, loop,
	// volume, task: wait comes before loop.
	Play_Sound_Step(tav::audio::Sound *sound, bool wait, bool loop, float volume, Task *task);
	~Play_Sound_Step() override;

	void start() override;
	bool run() override;

	// The loader of sounds by name: MML for ".mml" names, else a sample. Throws tav::util::Error.
	static std::unique_ptr<tav::audio::Sound> load_sound(const std::string &name);

private:
	std::string name;
	tav::audio::Sound *sound = nullptr;
	bool owns = false;
	bool wait = true;
	bool loop = false;
	float volume = 1.0f;
};

} // namespace velk
