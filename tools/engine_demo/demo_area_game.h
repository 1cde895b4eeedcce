// The demo's area game: draws the current area, and starts a new game on the meadow.
#pragma once

#include "velk/area_game.h"

namespace demo {

class Demo_Area_Game : public velk::Area_Game {
public:
	void draw() override;
	// F5 saves the game to the slot file while the party may walk.
	void handle_event(WULX_Event *event) override;
	// A new game begins on the demo's meadow.
	std::string get_first_area_name() const override;
	velk::Area_Hooks *get_area_hooks(const std::string &name, velk::Area *area) override;
	// A party member with its own sprite.
	velk::Map_Entity *create_player(const std::string &name) override;
};

// A new game: Wren and Brann on the meadow's start marks, the meadow's script running.
// Needs the globals; throws tav::util::Error when the meadow cannot be read.
Demo_Area_Game *start_meadow_game();

} // namespace demo
