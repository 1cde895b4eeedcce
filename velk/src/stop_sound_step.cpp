// A step that stops a sound it does not own.
#include "velk/stop_sound_step.h"

#include "sprock/audio.h"

namespace velk {

Stop_Sound_Step::Stop_Sound_Step(tav::audio::Sound *sound, Task *task) : Step(task), sound(sound) {}

bool Stop_Sound_Step::run()
{
	if (sound) {
		sound->stop();
	}
	send_done_signal();
	return false;
}

} // namespace velk
