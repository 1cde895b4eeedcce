// The map checker: every area's table (assets/world/<area>.area, read by the area scripts)
// against the compiled maps, so that a map that would break its script fails the build with
// the area, the coordinate and the reason.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "arrivals_apart.h"
#include "world/area_table.h"

namespace data_compile {

// The tables by area name, and the compiled tile-map files by map name.
using Area_Tables = std::map<std::string, world::Area_Table>;
using Compiled_Maps = std::map<std::string, std::string>;

// A tile of the sheet the maps draw from that animates: its name and its column and row.
struct Animated_Tile {
	std::string name;
	tav::util::Point<int> sheet;
};

// Checks the table of `area` (read from `path`): its map exists; every named tile, zone and
// entity lies on the map, and on walkable or solid tiles as the table says; every walk goal is
// reachable from where the walk starts (around the table's entities); every entity has a
// reachable tile beside it (reached from the tiles where other areas' exits arrive); every exit
// lies on the map, has a walkable tile, and lands the party on walkable tiles of an existing map;
// a map that draws one of the animated tiles has a table saying animated_tiles; every name the
// area's script asks for (`asked`) is in the table; every door into an area with an exit leading
// back sets the party down on that exit (in the doorway it came through) unless `apart` sets the
// arrival apart, and every arrival `apart` sets apart for this area is such a door's; the way back
// from every arrival of a door (the exit it lies on, or the nearest one for an arrival set apart)
// leads into that same door, not into another doorway of this area.
// Throws a Source_Error at the line of the first entry that fails.
void check_area_table(const std::string &path, const std::string &area, const Area_Tables &tables,
                      const Compiled_Maps &maps, const std::vector<Animated_Tile> &animated = {},
                      const std::vector<std::string> &asked = {}, const std::vector<Arrival_Apart> &apart = {});

} // namespace data_compile
