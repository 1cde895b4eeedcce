// The Game that runs the current area: its map, entities and scripts, area changes and the
// pauses for the menu and shops.
#pragma once

#include "velk/game.h"

namespace velk {

class Area_Game : public Game {
public:
	Area_Game() = default;
	~Area_Game() override = default;
};

} // namespace velk
