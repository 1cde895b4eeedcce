// A step that shows a screen and waits until the screen says it is done.
#include "velk/generic_gui_step.h"

#include "sprock/gui.h"
#include "sprock/sprock.h"

namespace velk {

Generic_GUI_Step::Generic_GUI_Step(tav::gui::GUI *gui, bool resize, Task *task) : Step(task), gui(gui), resize(resize) {}

Generic_GUI_Step::~Generic_GUI_Step()
{
	if (!pushed) {
		delete gui;
	}
}

void Generic_GUI_Step::start()
{
	if (resize) {
		gui->resize(tav::sprock::screen_size);
	}
	tav::sprock::guis.push_back(gui);
	pushed = true;
}

bool Generic_GUI_Step::run()
{
	if (!done) {
		return true;
	}
	send_done_signal();
	return false;
}

void Generic_GUI_Step::set_done(bool value)
{
	done = value;
}

} // namespace velk
