// A step that waits a time on the game clock (which stands still during the mini-pause).
#pragma once

#include "velk/clock.h"
#include "velk/step.h"

namespace velk {

class Delay_Step : public Step {
public:
	Delay_Step(int milliseconds, Task *task);

	void start() override;
	bool run() override;

private:
	int milliseconds;
	Ticks start_time = 0;
};

} // namespace velk
