// A step that waits until a step it monitors signals done.
#include "velk/wait_step.h"

namespace velk {

Wait_Step::Wait_Step(Task *task) : Step(task) {}

bool Wait_Step::run()
{
	if (!done) {
		return true;
	}
	send_done_signal();
	return false;
}

void Wait_Step::done_signal(Step *)
{
	done = true;
}

} // namespace velk
