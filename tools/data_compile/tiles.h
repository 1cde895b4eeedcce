// Tile sheets written as text: named 12-pixel tiles placed in a grid, and the animated
// tiles that cycle through other tiles of the sheet.
#pragma once

#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "pixels.h"
#include "source.h"

namespace data_compile {

// The game's tile size in pixels.
constexpr int tile_size = 12;

struct Tile_Place {
	int column = 0;
	int row = 0;
	int line = 0; // where the tile is drawn in its source
};

// A tile's pixels, rows from the top, clear_pixel where nothing is drawn.
using Tile_Pixels = std::array<int, tile_size * tile_size>;

// A tile whose picture cycles: the tile itself, then each of the frames, `delay` ms each.
struct Tile_Animation {
	std::string tile;
	int delay = 0;
	std::vector<std::string> frames;
};

// The source:
//     sheet <columns> <rows>
//     legend ... end
//     tile <name> at <column> <row>
//     <12 rows of 12 characters>
//     animate <name> delay <ms> frames <name> <name> ...
//     own_ground <name> <reason ...>
//     open_ground <name> [<name> ...]
// own_ground names a thing that is meant to cover the ground beneath it with its own (a bridge's
// deck, a counter running wall to wall), with the reason; the maps' ground check leaves it alone.
// open_ground names the tiles of open ground drawn to run on into the tiles beside them (grass,
// paths, banks and water, sand, scree): side by side on a map's ground layer they must continue
// each other.
struct Tile_Sheet {
	int columns = 0;
	int rows = 0;
	std::map<std::string, Tile_Place> tiles;
	std::vector<Tile_Animation> animations;
	std::map<std::string, std::string> own_ground; // tile name: why it covers the ground beneath
	std::set<std::string> open_ground;
	Picture picture; // the whole sheet, clear where no tile is placed
	// By tile name, the pictures the tile shows in turn: its own, then each frame of its animation.
	std::map<std::string, std::vector<Tile_Pixels>> pictures;
};

Tile_Sheet read_tile_sheet(Source &source);

// The sheet's animated tiles as the area scripts register them with their maps, one line
// each: "animate <column> <row> <width> <height> <delay ms> <column> <row> ..." (the tile,
// a block of 1 x 1 tiles, then the top-left of each further frame). Empty without any.
std::string animations_file(const Tile_Sheet &sheet);

} // namespace data_compile
