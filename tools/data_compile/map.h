// Tile maps written as text: a layout of tiles per layer through a legend of tile names,
// a solidity layout, and (in the engine demo's maps) named marks (start tiles, exits,
// characters, chests) that must be walkable and reachable. Compiled into the tile-map file by
// the engine's own Tilemap.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "source.h"
#include "tiles.h"

namespace data_compile {

// A named tile or rectangle of tiles that the engine demo uses.
struct Map_Mark {
	std::string name;
	int x = 0, y = 0, width = 1, height = 1;
	bool entity = false; // something solid stands there (a character, a chest)
	int line = 0;
};

// An exit from a zone of this map (a mark) into another map.
//     scroll <zone> to <map> <mark>
// walks off an edge: the zone lies along one edge and the mark, as large, along the
// opposite edge of the other map (anywhere along it); the zone's top-left tile leads to the
// mark's, and each tile of the zone to the tile as far along the mark.
//     fade <zone> to <map> <mark> [<mark> ...] facing <n|e|s|w>
// is a door: the party fades to the marks (one per party member, the last one repeated for
// any further member), facing that way.
struct Map_Exit {
	bool scroll = false;
	std::string zone;
	std::string map;
	std::vector<std::string> targets;
	char facing = 0; // n, e, s or w; for a scroll exit, the way out over the edge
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
//     scroll ... / fade ...  (see Map_Exit)
// Every mark lies on free tiles reachable from the first mark, walking around entities;
// an entity mark needs a reachable free tile beside it.
struct Map_Source {
	int width = 0;
	int height = 0;
	int layers = 0;
	std::vector<std::vector<std::string>> layer_tiles; // per layer, per cell: tile name or ""
	std::vector<int> layer_lines;                      // per layer, the line of its first row
	std::vector<bool> solid;
	std::vector<Map_Mark> marks;
	std::vector<Map_Exit> exits;

	const Map_Mark *find_mark(const std::string &name) const;
	// The tile's name at the cell of the layer, "" where it is empty.
	const std::string &tile_at(int layer, int x, int y) const;
	// The error at the line of the cell's row of the layer: "layer <n>, tile <x>,<y>: <reason>".
	Source_Error cell_error(const Source &source, int layer, int x, int y, const std::string &reason) const;
};

Map_Source read_map(Source &source, const Tile_Sheet &sheet);
// The tile-map file's bytes.
std::string compile_map(const Map_Source &map, const Tile_Sheet &sheet);
// Checks the marks (walkable, reachable) on the compiled map; throws a Source_Error.
void check_marks(const Source &source, const Map_Source &map, const std::string &bytes);

// The file the engine demo reads its places from, "misc/maps/<name>.marks", with every exit
// resolved against the maps it leads to (by map name, without extension). Only maps without an
// area table have marks: the game's area scripts read their places from world/<area>.area. Lines:
//     mark <name> <x> <y> <width> <height>
//     scroll <x> <y> <width> <height> <map> <to x> <to y> <n|e|s|w>
//     fade <x> <y> <width> <height> <map> <n|e|s|w> <to x> <to y> [<to x> <to y> ...]
// Throws a Source_Error (at `path` and the exit's line) when an exit leads to a map or mark
// that does not exist, or a scroll exit's zones do not face each other across the edge.
std::string link_map(const std::string &path, const Map_Source &map, const std::map<std::string, Map_Source> &maps);

} // namespace data_compile
