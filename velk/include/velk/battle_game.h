// The battle base: the game in the battle slot while a battle is fought.
#pragma once

#include "velk/game.h"

namespace velk {

class Battle_Game : public Game {
public:
	Battle_Game() = default;
	~Battle_Game() override = default;

	// Starts the transition into the battle; the base rumbles the game pad for a second.
	virtual void start_transition_in();

	// One closing message of the battle has been read; the battle ends when all have.
	void battle_end_signal() { end_signals++; }
	int get_end_signals() const { return end_signals; }

private:
	int end_signals = 0;
};

} // namespace velk
