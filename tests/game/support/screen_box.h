// A box of the game's virtual screen read back from the frame about to be shown, one colour a
// virtual pixel, for window tests that check what a player sees where.
#pragma once

#include <SDL.h>

#include <vector>

#include "gl_window.h"
#include "sprock/geometry.h"

namespace game_test {

// The colours of a box of the virtual screen: each read at the middle of the window pixels that
// show its virtual pixel; rows from the top.
struct Screen_Box {
	tav::util::Rectangle<int> box;
	std::vector<test_support::RGBA> pixels;

	// A virtual-screen point inside the box.
	test_support::RGBA at(int x, int y) const;
};
Screen_Box read_screen_box(tav::util::Rectangle<int> box);

// A colour is that palette colour as a pulse shows it: brightened by a factor from 1 to 1.25
// (what the pulse of a focused widget or a chosen target adds at most).
bool pulsed_shade_of(test_support::RGBA colour, SDL_Color of);

} // namespace game_test
