// A step that stops the current music.
#include "velk/stop_music_step.h"

#include "sprock/mml.h"

namespace velk {

Stop_Music_Step::Stop_Music_Step(Task *task) : Step(task) {}

void Stop_Music_Step::start()
{
	tav::audio::stop_music();
}

bool Stop_Music_Step::run()
{
	send_done_signal();
	return false;
}

} // namespace velk
