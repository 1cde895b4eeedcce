// A step that stores a value into an int and finishes.
#include "velk/set_integer_step.h"

namespace velk {

Set_Integer_Step::Set_Integer_Step(int *target, int value, Task *task) : Step(task), target(target), value(value) {}

bool Set_Integer_Step::run()
{
	*target = value;
	send_done_signal();
	return false;
}

} // namespace velk
