// The table of what an area's script names on its map: exits, named tiles and zones, the
// characters' places, scripted walk targets and the random encounters.
//
// One table per area, "assets/world/<area>.area", copied by the data build to
// "misc/world/<area>.area". The script base reads it when it builds an area's script (exits
// become the script's scroll and fade zones, the rest is looked up by name), and the data
// build's map checker reads the same file, so every coordinate a script uses is checked
// against the compiled map before the game ever runs. This file depends on nothing of the
// engine: the data build compiles it too.
//
// A line is one entry; '#' starts a comment line. Directions are n, e, s, w.
//
//     exit scroll <x> <y> <w> <h> to <area> <x> <y> <dir>
//         walking off an edge: the zone's top-left tile leads to the tile given, the other
//         tiles of the zone to the same place beside it; dir is the way the party walks
//     exit fade <x> <y> <w> <h> to <area> <x> <y> [<x> <y> ...] facing <dir> [<dir> ...]
//         a door: one arrival tile per party member, leader first (the last one serves any
//         further member), and their facings (the last one likewise)
//     script_exit scroll ... / script_exit fade ...
//         an exit as above that the script opens itself when the story calls for it (the base
//         does not): checked like the others
//     tile <name> <x> <y> [free | solid | any | off | arrival]
//         a named tile: free (the default) must be walkable, solid must be solid, any only on
//         the map, off lies outside the map; arrival: a walkable tile where a script sets the
//         party down (a landing, the top of a ladder), which counts as a way into the area
//     zone <name> <x> <y> <w> <h> [any | free]
//         a named rectangle (a trigger, a solidity switch): on the map; free: every tile walkable
//     entity <name> <x> <y> [<w> <h>]
//         where a character or chest stands: on walkable tiles of the map, with a tile beside it
//         that the party can reach
//     walk <name> <x> <y> from <name> [<name> ...] [off]
//         a scripted walk's goal: reachable from each named tile, zone (its top-left tile) or
//         entity; off: the goal lies outside the map and the path may leave the map
//     battles <encounter class> [...]
//         the random encounters, index 0 first (a bag draws them evenly)
//     has_battles
//         entering from an area without it starts the step count towards a battle afresh
//     calm <x> <y> <w> <h>
//         no random battle while the leader stands in the rectangle
//     calm saving
//         no random battle while the script allows saving
//     battle_ground <column> <row> <w> <h>
//         sheet tiles a random battle may start on (some layer under the leader must show one);
//         without any, every tile will do
//     animated_tiles
//         the script registers the sheet's animated tiles with the map (a map that draws one
//         must say so, or its water and flames stand still)
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "sprock/geometry.h"

namespace world {

// A line of the table that cannot be read.
class Area_Table_Error : public std::runtime_error {
public:
	Area_Table_Error(int line, const std::string &reason) : std::runtime_error(reason), line(line) {}
	int line;
};

// 1 north, 2 east, 3 south, 4 west: the engine's directions.
int direction_from_letter(const std::string &letter);

struct Area_Exit {
	bool scroll = false;
	tav::util::Point<int> position;
	tav::util::Size<int> size;
	std::string area;
	std::vector<tav::util::Point<int>> destinations; // a scroll has one, for the zone's top-left tile
	std::vector<int> directions;                     // a scroll has one
	int line = 0;
};

struct Area_Place {
	enum Kind { tile, zone, entity, walk };
	enum Ground { free, solid, any, off };
	Kind kind = tile;
	std::string name;
	tav::util::Point<int> position;
	tav::util::Size<int> size{1, 1};
	Ground ground = free;
	std::vector<std::string> from; // walk: the places it starts from
	bool arrival = false;          // tile: a script sets the party down here
	int line = 0;
};

struct Area_Table {
	std::vector<Area_Exit> exits;
	std::vector<Area_Exit> script_exits; // opened by the script (Area_Hooks_Ferrowyn::open_script_exit)
	std::vector<Area_Place> places;
	std::vector<std::string> battles;
	bool has_battles = false;
	std::vector<tav::util::Rectangle<int>> calm;
	bool calm_while_saving = false;
	std::vector<tav::util::Rectangle<int>> battle_ground; // sheet tiles
	bool animated_tiles = false;

	// The place of that name, or null.
	const Area_Place *find(const std::string &name) const;
};

// Reads a table; throws Area_Table_Error at the first line that is not right.
Area_Table parse_area_table(const std::string &text);

} // namespace world
