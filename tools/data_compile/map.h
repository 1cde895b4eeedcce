// Tile maps written as text: a layout of tiles per layer through a legend of tile names,
// a solidity layout, and named marks (start tiles, exits, characters, chests) that must
// be walkable and reachable. Compiled into the tile-map file by the engine's own Tilemap.
#pragma once

#include <string>
#include <vector>

#include "source.h"
#include "tiles.h"

namespace data_compile {

// A named tile or rectangle of tiles that a script uses.
struct Map_Mark {
	std::string name;
	int x = 0, y = 0, width = 1, height = 1;
	bool entity = false; // something solid stands there (a character, a chest)
	int line = 0;
};

// The source (tiles come from the sheet maps draw from, gfx/images/tiles/tiles0):
//     size <width> <height>
//     layers <count>
//     legend
//     <char> <tile name | empty>
//     end
//     layer <n>            (one for each layer, in order)
//     <height rows of width characters>
//     solid
//     <height rows: '#' solid, '.' free>
//     mark <name> <x> <y> [<width> <height>] [entity]
// Every mark lies on free tiles reachable from the first mark, walking around entities;
// an entity mark needs a reachable free tile beside it.
struct Map_Source {
	int width = 0;
	int height = 0;
	int layers = 0;
	std::vector<std::vector<std::string>> layer_tiles; // per layer, per cell: tile name or ""
	std::vector<bool> solid;
	std::vector<Map_Mark> marks;
};

Map_Source read_map(Source &source, const Tile_Sheet &sheet);
// The tile-map file's bytes.
std::string compile_map(const Map_Source &map, const Tile_Sheet &sheet);
// Checks the marks (walkable, reachable) on the compiled map; throws a Source_Error.
void check_marks(const Source &source, const Map_Source &map, const std::string &bytes);

} // namespace data_compile
