// The names the game's screens are known by outside the game: a driver reads the one on top from
// the state dump (driven/driven_mode.h) and its scripts wait for them. They are fixed here, apart
// from the class names, so that renaming a class changes nothing a driver sees; every class of
// screen the game puts on the screen stack has one.
#pragma once

#include <string_view>

namespace tav::gui {
class GUI;
}

// The name of the screen's class (a subclass does not take its base's), or "" for a class the
// game does not name.
std::string_view screen_name(const tav::gui::GUI &screen);
