// The notices that teach the battle: each is shown once in a game, the first time its moment comes,
// and its milestone remembers that it was.
#pragma once

struct Tutorial {
	int milestone;
	int text; // translation id
};

// Shows the notice unless its milestone is complete, and completes the milestone; nothing outside a game.
void show_tutorial(const Tutorial &tutorial);
