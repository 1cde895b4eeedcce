// An arrow read back from the game's frames: a box of the virtual screen read once with the arrow
// drawn and once without it, the pixels that differ are its ink, and the ink's outline tells where
// it stands and which way it points.
#pragma once

#include <string>

#include "screen_box.h"
#include "sprock/geometry.h"

namespace game_test {

// The pixels that differ between two readings of one box: where they lie on the virtual screen
// (0 wide and high when none differ) and which way their outline points: "left", "right", "up" or
// "down" for an arrow mirror-symmetric across its shaft whose tip (the narrower end) lies that way,
// "none" without ink, "unclear" for any other shape.
struct Arrow_Ink {
	tav::util::Rectangle<int> bounds;
	std::string pointing;
};
Arrow_Ink arrow_ink(const Screen_Box &with, const Screen_Box &without);

} // namespace game_test
