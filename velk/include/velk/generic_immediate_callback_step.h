// A step that calls a function when it starts and finishes at its first run.
#pragma once

#include "velk/generic_callback_step.h"

namespace velk {

class Generic_Immediate_Callback_Step : public Step {
public:
	// The data is not owned.
	Generic_Immediate_Callback_Step(Callback callback, void *data, Task *task);

	void start() override;
	bool run() override;

private:
	Callback callback;
	void *data;
};

} // namespace velk
