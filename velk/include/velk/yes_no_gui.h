// The engine's yes/no question screen, the base of the game's: the quit question and the
// boss-retry question are answered with one of these (see Globals::add_yes_no_gui).
#pragma once

#include "sprock/gui.h"

namespace velk {

class Yes_No_GUI : public tav::gui::GUI {
public:
	~Yes_No_GUI() override = default;
};

} // namespace velk
