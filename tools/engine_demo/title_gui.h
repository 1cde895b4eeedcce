// The demo's title screen: the name, what the demo is, and the choices.
#pragma once

#include "sprock/gui.h"

namespace demo {

class Demo_Globals;

class Title_GUI : public tav::gui::GUI {
public:
	explicit Title_GUI(Demo_Globals *owner);

	void handle_event(WULX_Event *event) override;
	void draw() override;
	bool is_fullscreen() override { return true; }

private:
	Demo_Globals *owner;
	int choice = 0; // 0 new game, 1 continue, 2 quit
};

} // namespace demo
