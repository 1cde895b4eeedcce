// A step that pauses or resumes the leader's key presses when it starts.
#include "velk/pause_presses_step.h"

#include "velk/general.h"

namespace velk {

Pause_Presses_Step::Pause_Presses_Step(bool pause, bool repeat_pressed, Task *task)
	: Step(task), pause(pause), repeat_pressed(repeat_pressed)
{
}

void Pause_Presses_Step::start()
{
	pause_presses(pause, repeat_pressed);
}

bool Pause_Presses_Step::run()
{
	send_done_signal();
	return false;
}

} // namespace velk
