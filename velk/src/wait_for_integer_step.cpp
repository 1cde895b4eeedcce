// A step that waits until an int it watches holds a given value.
#include "velk/wait_for_integer_step.h"

namespace velk {

Wait_For_Integer_Step::Wait_For_Integer_Step(int *watched, int value, Task *task)
	: Step(task), watched(watched), value(value)
{
}

bool Wait_For_Integer_Step::run()
{
	if (*watched != value) {
		return true;
	}
	send_done_signal();
	return false;
}

} // namespace velk
