// The engine's calls on the platform's screen stack.
#include "sprock/gui.h"
#include "sprock/sprock.h"
#include "velk/general.h"

namespace velk::internal {

void exit_all_screens()
{
	// A copy: a screen may leave the stack while it starts closing.
	std::vector<tav::gui::GUI *> screens = tav::sprock::guis;
	for (tav::gui::GUI *gui : screens) {
		gui->exit();
	}
}

} // namespace velk::internal
