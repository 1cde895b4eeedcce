// A step that calls a function when a step it monitors signals done, then finishes.
#include "velk/generic_callback_step.h"

namespace velk {

Generic_Callback_Step::Generic_Callback_Step(Callback callback, void *data, Task *task)
	: Step(task), callback(callback), data(data)
{
}

bool Generic_Callback_Step::run()
{
	if (!done) {
		return true;
	}
	send_done_signal();
	return false;
}

void Generic_Callback_Step::done_signal(Step *)
{
	if (callback) {
		callback(data);
	}
	done = true;
}

} // namespace velk
