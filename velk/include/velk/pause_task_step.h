// A step that pauses or resumes another Task when it starts.
#pragma once

#include "velk/step.h"

namespace velk {

class Pause_Task_Step : public Step {
public:
	// target is not owned; it must still exist when this step starts.
	Pause_Task_Step(Task *target, bool paused, Task *task);

	void start() override;
	bool run() override;

private:
	Task *target;
	bool paused;
};

} // namespace velk
