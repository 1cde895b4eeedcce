// A step that shows a screen when it starts and finishes once the screen says it is done.
#pragma once

#include "velk/step.h"

namespace tav::gui { class GUI; }

namespace velk {

class Generic_GUI_Step : public Step {
public:
	// The screen belongs to the step until the step pushes it, then to the screen stack.
	Generic_GUI_Step(tav::gui::GUI *gui, bool resize, Task *task);
	// A screen never pushed is deleted with the step.
	~Generic_GUI_Step() override;

	// Resizes the screen to the virtual screen when asked, then pushes it.
	void start() override;
	bool run() override;

	// The screen calls this when it has finished. It should reach the step through a handle
	// (Step::handle_of), which reads null if the step's script ended first.
	void set_done(bool done);

private:
	tav::gui::GUI *gui;
	bool resize;
	bool pushed = false;
	bool done = false;
};

} // namespace velk
