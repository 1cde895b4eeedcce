// A step that calls a function when a step it monitors signals done, then finishes.
#pragma once

#include "velk/step.h"

namespace velk {

// A plain callback of the engine's steps and the game's dialogs, with the caller's data.
using Callback = void (*)(void *data);

class Generic_Callback_Step : public Step {
public:
	// A null callback only waits. The data is not owned.
	Generic_Callback_Step(Callback callback, void *data, Task *task);

	bool run() override;
	void done_signal(Step *step) override;

private:
	Callback callback;
	void *data;
	bool done = false;
};

} // namespace velk
