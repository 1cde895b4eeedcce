// A step that stores a value into an int and finishes.
#pragma once

#include "velk/step.h"

namespace velk {

class Set_Integer_Step : public Step {
public:
	// The int is not owned and must outlive the step.
	Set_Integer_Step(int *target, int value, Task *task);

	bool run() override;

private:
	int *target;
	int value;
};

} // namespace velk
