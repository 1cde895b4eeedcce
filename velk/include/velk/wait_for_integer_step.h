// A step that waits until an int it watches holds a given value.
#pragma once

#include "velk/step.h"

namespace velk {

class Wait_For_Integer_Step : public Step {
public:
	// The int is not owned and must outlive the step.
	Wait_For_Integer_Step(int *watched, int value, Task *task);

	bool run() override;

private:
	int *watched;
	int value;
};

} // namespace velk
