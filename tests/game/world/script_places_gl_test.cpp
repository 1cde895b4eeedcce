// The places the area scripts ask their tables for: the party is taken into every area of the world
// through a door, as the game moves it, and no script asks for a name that world/script_places.cpp
// does not declare (the data build checks only the declared names against the tables).
#include <gtest/gtest.h>

#include <SDL.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "area_beats.h"
#include "area_play.h"
#include "beat_loop.h"
#include "harness_map.h"
#include "world/area_factory.h"
#include "world/area_table.h"

namespace {

using game_test::Beat;
using tav::util::Point;

// Where the party may be set down in an area: the first door into it from another area's table,
// else a tile where a script sets it down, else the first named tile of its own table.
struct Entrance {
	Point<int> tile{0, 0};
	velk::Direction facing = velk::DIRECTION_SOUTH;
};

// The tile where a script sets the party down in the area (the first such), else its first named tile.
Entrance own_entrance(const world::Area_Table &table)
{
	const world::Area_Place *first = nullptr;
	for (const world::Area_Place &place : table.places) {
		if (place.kind != world::Area_Place::tile)
			continue;
		if (place.arrival)
			return {place.position};
		if (first == nullptr)
			first = &place;
	}
	return first ? Entrance{first->position} : Entrance{};
}

std::map<std::string, Entrance> entrances()
{
	std::map<std::string, Entrance> found;
	for (const Area_Script &script : area_scripts())
		for (const world::Area_Exit &exit : game_test::area_table(script.name).exits)
			if (!found.count(exit.area))
				found[exit.area] = {exit.destinations.front(), static_cast<velk::Direction>(exit.directions.front())};
	for (const Area_Script &script : area_scripts())
		if (!found.count(script.name))
			found[script.name] = own_entrance(game_test::area_table(script.name));
	return found;
}

// Ready once the party plays in the area: boxes shown on the way are confirmed, battles won.
Beat settled_in(const std::string &area, std::set<std::string> &reached)
{
	return {[area] {
		        if (!game_test::dialogues().empty()) {
			        if (game_test::ticks_run() % 8 == 0)
				        test::push_key(SDLK_RETURN);
			        return false;
		        }
		        if (game_test::win_battle())
			        return false;
		        return game_test::in_area(area) && game_test::area_plays();
	        },
		[area, &reached] { reached.insert(area); }};
}

class Script_Places_GL : public game_test::Play_Window {};

// A test of the areas fails when a script asks for a place it does not declare (Play_Window): this one
// starts the script of every area of the world, which asks for the places it sets its characters,
// chests and healing spots on.
TEST_F(Script_Places_GL, EveryAreasScriptAsksOnlyForPlacesItDeclares)
{
	ASSERT_EQ(area_scripts().size(), 53u);
	const std::map<std::string, Entrance> way_in = entrances();
	std::set<std::string> reached;
	std::vector<Beat> beats = {game_test::start_new_game(), game_test::close_boxes(), game_test::opening_over()};
	for (const Area_Script &script : area_scripts()) {
		const Entrance &entrance = way_in.at(script.name);
		beats.push_back(game_test::fade_to(script.name, entrance.tile, entrance.tile, entrance.facing));
		beats.push_back(settled_in(script.name, reached));
	}
	const size_t expected = beats.size();
	EXPECT_EQ(game_test::run_beats(beats, 60000), expected) << "the walk through the world stopped early";
	EXPECT_EQ(reached.size(), area_scripts().size());
}

} // namespace
