// The script base without a window: the table's exits become the area's edges and doors, a place
// asked for without being declared is logged as the tests find it, a watched pointer forgets a
// removed entity, and the shared callbacks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data_folder.h"
#include "log_lines.h"
#include "sprock/sprock.h"
#include "velk/map_entity.h"
#include "world/area_hooks.h"

namespace {

using tav::util::Point;
using tav::util::Size;

TEST(Area_Hooks_Ferrowyn, TheTablesExitsBecomeTheAreasEdgesAndDoors)
{
	Area_Hooks_Ferrowyn hooks(nullptr);
	hooks.set_table(world::parse_area_table("exit scroll 7 0 3 1 to fiddler 8 19 n\n"
	                                        "exit fade 38 29 3 1 to riverside 22 0 23 0 facing s w\n"
	                                        "exit scroll 29 11 1 20 to forest2 0 6 e\n"));
	std::vector<velk::Area_Hooks::Scroll_Zone> &edges = hooks.get_scroll_zone_list();
	ASSERT_EQ(edges.size(), 2u);
	EXPECT_EQ(edges[0].position, (Point<int>{7, 0}));
	EXPECT_EQ(edges[0].size, (Size<int>{3, 1}));
	EXPECT_EQ(edges[0].area, "fiddler");
	EXPECT_EQ(edges[0].destination, (Point<int>{8, 19}));
	EXPECT_EQ(edges[0].direction, velk::DIRECTION_NORTH);
	EXPECT_EQ(edges[1].position, (Point<int>{29, 11}));
	EXPECT_EQ(edges[1].size, (Size<int>{1, 20}));
	EXPECT_EQ(edges[1].direction, velk::DIRECTION_EAST);
	std::vector<velk::Area_Hooks::Fade_Zone> &doors = hooks.get_fade_zone_list();
	ASSERT_EQ(doors.size(), 1u);
	EXPECT_EQ(doors[0].position, (Point<int>{38, 29}));
	EXPECT_EQ(doors[0].size, (Size<int>{3, 1}));
	EXPECT_EQ(doors[0].area, "riverside");
	EXPECT_EQ(doors[0].destinations, (std::vector<Point<int>>{{22, 0}, {23, 0}}));
	EXPECT_EQ(doors[0].directions,
	          (std::vector<velk::Direction>{velk::DIRECTION_SOUTH, velk::DIRECTION_WEST}));
}

// The tests of the areas and the playthrough fail on this line in the game's log: they find it by its
// words, which must be the line's own.
TEST(Area_Hooks_Ferrowyn, APlaceAskedForWithoutBeingDeclaredIsLoggedInTheWordsTheTestsLookFor)
{
	test_support::Data_Folder data;
	data.write("misc/world/start.area", "tile bran 2 9\n");
	const int kept_level = tav::sprock::error_level;
	tav::sprock::error_level = 1; // errors echoed to standard output, as the log file gets them
	testing::internal::CaptureStdout();
	place_in("start", "nowhere_declared");
	const std::string echoed = testing::internal::GetCapturedStdout();
	tav::sprock::error_level = kept_level;
	const std::vector<std::string> lines = test_support::log_lines_holding(echoed, test_support::undeclared_place_words);
	ASSERT_EQ(lines.size(), 1u);
	EXPECT_NE(lines[0].find("nowhere_declared"), std::string::npos) << lines[0];
}

TEST(Area_Hooks_Ferrowyn, NamedPlacesAreLookedUpInTheTable)
{
	Area_Hooks_Ferrowyn hooks(nullptr);
	hooks.set_table(world::parse_area_table("tile bran 2 9\nzone warning 0 11 12 5\n"));
	EXPECT_EQ(hooks.place("bran"), (Point<int>{2, 9}));
	EXPECT_EQ(hooks.place("warning"), (Point<int>{0, 11}));
	EXPECT_EQ(hooks.place_size("warning"), (Size<int>{12, 5}));
	struct Case {
		Point<int> tile;
		bool inside;
	};
	const Case cases[] = {
	    {{0, 11}, true}, {{11, 15}, true}, {{12, 11}, false}, {{0, 10}, false}, {{5, 16}, false}};
	for (const Case &c : cases)
		EXPECT_EQ(hooks.in_place("warning", c.tile), c.inside) << c.tile.x << "," << c.tile.y;
	EXPECT_FALSE(hooks.in_place("nowhere", {0, 11}));
}

// A script that keeps a pointer to an entity loses it when the area removes that entity, and
// only then (a scene must never reach an entity that is gone).
TEST(Area_Hooks_Ferrowyn, AWatchedPointerForgetsItsEntityWhenTheAreaRemovesIt)
{
	Area_Hooks_Ferrowyn hooks(nullptr);
	velk::Map_Entity bran("bran"), fiddler("fiddler");
	velk::Map_Entity *held_bran = &bran;
	velk::Map_Entity *held_fiddler = &fiddler;
	hooks.watch(&held_bran);
	hooks.watch(&held_fiddler);
	hooks.watch(&held_bran); // twice is once
	hooks.remove_entity(&fiddler);
	EXPECT_EQ(held_fiddler, nullptr);
	EXPECT_EQ(held_bran, &bran);
	hooks.remove_entity(&bran);
	EXPECT_EQ(held_bran, nullptr);
}

TEST(Area_Hooks_Ferrowyn, ResetAnimTurnsTheEntityAndFreesItsRecord)
{
	velk::Map_Entity entity("bran");
	entity.set_direction(velk::DIRECTION_NORTH, false, false);
	reset_anim(new Reset_Anim_Data{false, velk::DIRECTION_WEST, &entity});
	EXPECT_EQ(entity.get_direction(), velk::DIRECTION_WEST);
	reset_anim(nullptr); // nothing to do
}

} // namespace

namespace {

TEST(Area_Hooks_Ferrowyn, ANewTableReplacesTheOldTablesExitsAndKeepsTheScriptsOwn)
{
	Area_Hooks_Ferrowyn hooks(nullptr);
	hooks.set_table(world::parse_area_table("exit scroll 0 5 1 3 to west 9 5 w\n"
	                                        "exit fade 4 4 1 1 to house 1 1 facing n\n"));
	hooks.get_scroll_zone_list().push_back({{9, 0}, {1, 1}, "own", {0, 0}, velk::DIRECTION_EAST});
	hooks.set_table(world::parse_area_table("exit scroll 0 0 3 1 to north 0 9 n\n"
	                                        "exit scroll 0 9 3 1 to south 0 0 s\n"));
	std::vector<std::string> edges;
	for (const velk::Area_Hooks::Scroll_Zone &z : hooks.get_scroll_zone_list())
		edges.push_back(z.area);
	EXPECT_EQ(edges, (std::vector<std::string>{"north", "south", "own"}));
	EXPECT_TRUE(hooks.get_fade_zone_list().empty());
}

TEST(Area_Hooks_Ferrowyn, AScriptExitTakesThePlaceOfTheDoorOverItsZoneWhenTheScriptOpensIt)
{
	Area_Hooks_Ferrowyn hooks(nullptr);
	hooks.set_table(world::parse_area_table("exit fade 7 14 2 1 to palace1 9 3 10 3 facing s s\n"
	                                        "exit fade 1 1 1 1 to cellar 2 2 facing n\n"
	                                        "script_exit fade 7 14 2 1 to hh 9 4 10 4 facing s s\n"));
	auto doors = [&] {
		std::vector<std::string> out;
		for (const velk::Area_Hooks::Fade_Zone &z : hooks.get_fade_zone_list())
			out.push_back(z.area);
		return out;
	};
	// Until the script opens it, the door leads where the table says.
	EXPECT_EQ(doors(), (std::vector<std::string>{"palace1", "cellar"}));
	EXPECT_FALSE(hooks.open_script_exit("nowhere"));
	EXPECT_EQ(doors(), (std::vector<std::string>{"palace1", "cellar"}));
	EXPECT_TRUE(hooks.open_script_exit("hh"));
	EXPECT_EQ(doors(), (std::vector<std::string>{"cellar", "hh"}));
	const velk::Area_Hooks::Fade_Zone &door = hooks.get_fade_zone_list().back();
	EXPECT_EQ(door.position, (Point<int>{7, 14}));
	EXPECT_EQ(door.destinations, (std::vector<Point<int>>{{9, 4}, {10, 4}}));
	// A new table replaces only its own doors: the opened one stays.
	hooks.set_table(world::parse_area_table("exit fade 3 3 1 1 to yard 0 0 facing n\n"));
	EXPECT_EQ(doors(), (std::vector<std::string>{"yard", "hh"}));
}

} // namespace
