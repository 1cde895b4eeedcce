// A step that pauses or resumes another Task when it starts.
#include "velk/pause_task_step.h"

#include "velk/task.h"

namespace velk {

Pause_Task_Step::Pause_Task_Step(Task *target, bool paused, Task *task) : Step(task), target(target), paused(paused) {}

void Pause_Task_Step::start()
{
	target->set_paused(paused);
}

bool Pause_Task_Step::run()
{
	send_done_signal();
	return false;
}

} // namespace velk
