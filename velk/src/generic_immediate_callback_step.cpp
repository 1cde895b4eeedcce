// A step that calls a function when it starts and finishes at its first run.
#include "velk/generic_immediate_callback_step.h"

namespace velk {

Generic_Immediate_Callback_Step::Generic_Immediate_Callback_Step(Callback callback, void *data, Task *task)
	: Step(task), callback(callback), data(data)
{
}

void Generic_Immediate_Callback_Step::start()
{
	if (callback) {
		callback(data);
	}
}

bool Generic_Immediate_Callback_Step::run()
{
	send_done_signal();
	return false;
}

} // namespace velk
