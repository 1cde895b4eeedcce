// A step that plays a sound, loading it by name when asked to.
#include "velk/play_sound_step.h"

#include "sprock/audio.h"
#include "sprock/error.h"
#include "sprock/mml.h"
#include "sprock/sample.h"
#include "sprock/sprock.h"
#include "sprock/util.h"
#include "velk/output.h"

namespace velk {

// Loads the named sound when it starts and deletes it with the step. It always waits for the end
// and never loops.
Play_Sound_Step::Play_Sound_Step(std::string name, float volume, Task *task) :
	Step(task), name(std::move(name)), owns(true), wait(true), loop(false), volume(volume)
{
}

// Plays a sound the caller owns. The sound must stay alive while run checks it.
Play_Sound_Step::Play_Sound_Step(tav::audio::Sound *sound, bool wait, bool loop, float volume, Task *task) :
	Step(task), sound(sound), owns(false), wait(wait), loop(loop), volume(volume)
{
}

Play_Sound_Step::~Play_Sound_Step()
{
	if (owns) {
		delete sound;
	}
}

std::unique_ptr<tav::audio::Sound> Play_Sound_Step::load_sound(const std::string &name)
{
	// Any name containing ".mml" is read as MML, and every other name as a sample.
	if (name.find(".mml") != std::string::npos) {
		return std::make_unique<tav::audio::MML>(name);
	}
	return std::make_unique<tav::audio::Sample>(name);
}

void Play_Sound_Step::start()
{
	// A load failure is reported and leaves sound null, so nothing plays and run finishes at once.
	if (!sound && !name.empty()) {
		try {
			sound = load_sound(name).release();
		} catch (const tav::util::Error &e) {
			tav::util::errormsg("Sound %s: %s\n", name.c_str(), e.error_message.c_str());
		}
	}
	// The step's volume is scaled by the effects volume here, then goes to the three-argument
	// play_sound, which does not scale it again.
	play_sound(sound, volume * tav::sprock::sfx_volume, loop);
}

bool Play_Sound_Step::run()
{
	if (wait && sound && !sound->is_done()) {
		return true;
	}
	send_done_signal();
	return false;
}

} // namespace velk
