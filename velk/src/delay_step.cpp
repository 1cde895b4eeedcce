// A step that waits a time on the game clock.
#include "velk/delay_step.h"

#include "velk/globals.h"

namespace velk {

Delay_Step::Delay_Step(int milliseconds, Task *task) : Step(task), milliseconds(milliseconds) {}

void Delay_Step::start()
{
	start_time = Globals::get_ticks();
}

bool Delay_Step::run()
{
	if (Globals::get_ticks() - start_time < milliseconds) {
		return true;
	}
	send_done_signal();
	return false;
}

} // namespace velk
