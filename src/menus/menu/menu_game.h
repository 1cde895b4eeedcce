// The game that holds the in-game menu while it is open: it starts on the first member's Stats
// page and ends, letting the area go on, when the last page has closed.
#pragma once

#include "velk/game.h"

class Menu_Game : public velk::Game {
public:
	// Hides on-screen button 4 when the settings may not open now.
	Menu_Game();
	// Pages still on the stack are told to close.
	~Menu_Game() override;

	bool start() override;
	// False once no screen is left: the area game's pause ends.
	bool run() override;
	void draw() override { velk::Game::draw(); }
	void draw_fore() override { velk::Game::draw_fore(); }
};
