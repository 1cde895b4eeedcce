// A step that pauses or resumes the leader's key presses when it starts (cutscenes).
#pragma once

#include "velk/step.h"

namespace velk {

class Pause_Presses_Step : public Step {
public:
	// Resuming with repeat_pressed feeds the directions still held.
	Pause_Presses_Step(bool pause, bool repeat_pressed, Task *task);

	void start() override;
	bool run() override;

private:
	bool pause;
	bool repeat_pressed;
};

} // namespace velk
