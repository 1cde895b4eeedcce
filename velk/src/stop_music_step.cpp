// A step that stops the current music.
#include "velk/stop_music_step.h"

#include "sprock/mml.h"

namespace velk {

Stop_Music_Step::Stop_Music_Step(Task *task) : Step(task) {}

bool Stop_Music_Step::run()
{
	tav::audio::stop_music();
	send_done_signal();
	return false;
}

} // namespace velk
