// A step that waits until a step it monitors signals done.
#pragma once

#include "velk/step.h"

namespace velk {

class Wait_Step : public Step {
public:
	explicit Wait_Step(Task *task);

	bool run() override;
	void done_signal(Step *step) override;

private:
	bool done = false;
};

} // namespace velk
