// The map checker: an area's table against small compiled maps. A good table passes; each
// broken entry fails the build at its line with the area, the coordinate and the reason; a door
// sets the party down on the exit leading back unless the arrival is set apart, and the way back
// from there leads into the door it came through.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "area_check.h"
#include "source.h"
#include "sprock/tilemap.h"

namespace {

using data_compile::Area_Tables;
using data_compile::check_area_table;
using data_compile::Compiled_Maps;

// A compiled map of one character per tile: '#' solid, anything else walkable; a '~' draws the
// sheet's tile (1, 0) on layer 1, every other tile draws (0, 0).
std::string compiled(const std::vector<std::string> &rows)
{
	tav::gfx::Tilemap map({(int)rows[0].size(), (int)rows.size()}, 2);
	for (int y = 0; y < (int)rows.size(); y++)
		for (int x = 0; x < (int)rows[y].size(); x++) {
			const bool solid = rows[y][x] == '#';
			map.set_tile(0, {x, y}, {0, 0}, solid);
			if (rows[y][x] == '~')
				map.set_tile(1, {x, y}, {1, 0}, solid);
		}
	std::vector<unsigned char> bytes = map.to_bytes();
	return std::string(bytes.begin(), bytes.end());
}

// The glade has a walled pocket at (2,2); the meadow beside it a rock at (0,3).
const std::vector<std::string> glade_rows = {
    ".......", ".##.###", ".#.#...", "..#....", ".......",
};
const std::vector<std::string> meadow_rows = {
    "....",
    "....",
    "....",
    "#...",
};

const std::string good_glade = "exit scroll 0 0 1 3 to meadow 3 0 w\n" // line 1
                               "exit fade 6 4 1 1 to meadow 1 1 2 1 facing s\n"
                               "tile spot 0 4\n"
                               "tile wall 1 1 solid\n"
                               "tile above 3 -1 off\n" // line 5
                               "zone path 0 3 2 2 free\n"
                               "zone room 1 1 3 3\n"
                               "entity chest 6 2\n"
                               "walk go 6 3 from spot\n"
                               "walk leave 3 -1 from spot off\n" // line 10
                               "walk open 6 3 from chest\n";
const int good_lines = 11;

class Area_Check : public ::testing::Test {
protected:
	void SetUp() override
	{
		maps["glade"] = compiled(glade_rows);
		maps["meadow"] = compiled(meadow_rows);
		// The doors lead into each other: each sets the party down in the other's doorway.
		tables["meadow"] = world::parse_area_table("exit fade 1 1 2 1 to glade 6 4 facing n\n");
	}

	void check(const std::string &glade_table, const std::vector<data_compile::Animated_Tile> &animated = {},
	           const std::vector<std::string> &asked = {}, const std::vector<data_compile::Arrival_Apart> &apart = {})
	{
		tables["glade"] = world::parse_area_table(glade_table);
		check_area_table("world/glade.area", "glade", tables, maps, animated, asked, apart);
	}

	// The reason of the refusal, or "accepted".
	std::string refusal(const std::string &glade_table, const std::vector<data_compile::Animated_Tile> &animated = {},
	                    const std::vector<std::string> &asked = {},
	                    const std::vector<data_compile::Arrival_Apart> &apart = {})
	{
		try {
			check(glade_table, animated, asked, apart);
		} catch (const data_compile::Source_Error &e) {
			EXPECT_EQ(e.file, "world/glade.area");
			return e.reason;
		}
		return "accepted";
	}

	// The line and reason of the refusal ("line: reason"), or "accepted".
	std::string outcome(const std::string &glade_table, const std::vector<data_compile::Arrival_Apart> &apart)
	{
		try {
			check(glade_table, {}, {}, apart);
		} catch (const data_compile::Source_Error &e) {
			return std::to_string(e.line) + ": " + e.reason;
		}
		return "accepted";
	}

	Compiled_Maps maps;
	Area_Tables tables;
};

TEST_F(Area_Check, AGoodTablePasses)
{
	EXPECT_NO_THROW(check(good_glade));
	EXPECT_NO_THROW(check_area_table("world/meadow.area", "meadow", tables, maps));
}

TEST_F(Area_Check, EachBrokenEntryFailsAtItsLineNamingTheAreaAndTheTile)
{
	struct Case {
		const char *entry;
		const char *reason; // a part of the message
	};
	const Case cases[] = {
	    {"tile t 7 0", "t (7,0) of glade: (7,0) lies off the map"},
	    {"tile t 0 -1", "(0,-1) lies off the map"},
	    {"tile t 1 2", "t (1,2) of glade: (1,2) is solid, and must be walkable"},
	    {"tile t 0 0 solid", "(0,0) is walkable, and must be solid"},
	    {"tile t 0 0 off", "said to lie off the map"},
	    {"zone z 5 3 3 1", "z (5,3) of glade: (7,3) lies off the map"},
	    {"zone z 0 0 2 2 free", "(1,1) is solid, and must be walkable"},
	    {"entity e 2 1", "e (2,1) of glade: (2,1) is solid"},
	    {"entity e 2 2", "the party can reach no tile beside e (2,2) of glade"},
	    {"walk w 2 2 from spot", "the walk w to (2,2) in glade finds no path from spot (0,4)"},
	    {"walk w 1 1 from spot", "the walk w to (1,1) in glade: the goal is solid"},
	    {"walk w 0 0 from spot off", "said to leave the map"},
	    {"walk w 3 -1 from spot", "the goal lies off the map"},
	    // The chest stands in the way of a walk that does not start from it.
	    {"walk w 6 2 from spot", "finds no path"},
	    {"exit fade 7 0 1 1 to meadow 0 0 facing n",
	     "the door (7,0) of glade to meadow: (7,0) lies off the map"},
	    {"exit fade 1 1 1 1 to meadow 0 0 facing n", "no tile of it is walkable"},
	    {"exit fade 0 4 1 1 to nowhere 0 0 facing n", "there is no map named nowhere"},
	    {"exit fade 0 4 1 1 to meadow 0 0 4 1 facing n", "lands on (4,1), off the map of meadow"},
	    {"exit fade 0 4 1 1 to meadow 0 3 facing n", "lands on (0,3), a solid tile of meadow"},
	    {"exit scroll 6 2 1 3 to meadow 0 1 e",
	     "the edge (6,2) of glade to meadow lands on (0,3), a solid tile of meadow"},
	    // The exits a script opens itself are held to the same rules.
	    {"script_exit fade 0 4 1 1 to meadow 0 3 facing n", "the door (0,4) of glade to meadow lands on (0,3), a solid tile"},
	    {"script_exit fade 0 4 1 1 to nowhere 0 0 facing n", "there is no map named nowhere"},
	    {"script_exit fade 1 1 1 1 to meadow 0 0 facing n", "no tile of it is walkable"},
	    {"tile t 1 2 arrival", "t (1,2) of glade: (1,2) is solid, and must be walkable"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.entry);
		try {
			check(good_glade + c.entry + "\n");
			ADD_FAILURE() << "accepted";
		} catch (const data_compile::Source_Error &e) {
			EXPECT_EQ(e.file, "world/glade.area");
			EXPECT_EQ(e.line, good_lines + 1);
			EXPECT_NE(e.reason.find(c.reason), std::string::npos) << e.reason;
		}
	}
}

TEST_F(Area_Check, AScrollFromPartlySolidEdgeChecksOnlyItsWalkableTiles)
{
	// The pocket's row: (0,2) walkable, (1,2) solid; only (0,2) leads anywhere, onto (3,2).
	EXPECT_NO_THROW(check("exit scroll 0 2 2 1 to meadow 2 2 w\n"));
}

TEST_F(Area_Check, AnAreaWithoutAMapFails)
{
	tables["cave"] = world::parse_area_table("tile t 0 0\n");
	try {
		check_area_table("world/cave.area", "cave", tables, maps);
		ADD_FAILURE() << "accepted";
	} catch (const data_compile::Source_Error &e) {
		EXPECT_NE(e.reason.find("the area cave has no map misc/maps/cave.tilemap"), std::string::npos)
		    << e.reason;
	}
}

TEST_F(Area_Check, AMapThatDrawsAnAnimatedTileMustHaveItsTableSayAnimatedTiles)
{
	const std::vector<data_compile::Animated_Tile> water = {{"water", {1, 0}}};
	maps["glade"] = compiled({".......", ".##.###", ".#.#...", "..#.~..", "......."});
	EXPECT_EQ(refusal(good_glade, water), "the map of glade draws the animated tile water at (4,3) (layer 1), which "
	                                      "stands still unless the table says animated_tiles");
	EXPECT_EQ(refusal(good_glade + "animated_tiles\n", water), "accepted");
	// A map that draws only still tiles needs nothing.
	maps["glade"] = compiled(glade_rows);
	EXPECT_EQ(refusal(good_glade, water), "accepted");
}

TEST_F(Area_Check, APlaceTheScriptAsksForMustBeInTheTable)
{
	EXPECT_EQ(refusal(good_glade, {}, {"spot", "chest", "go", "room"}), "accepted");
	// The chest's entry renamed in the table while the script still asks for "chest".
	std::string renamed = good_glade;
	renamed.replace(renamed.find("entity chest 6 2"), 16, "entity coffer 6 2");
	renamed.replace(renamed.find("from chest"), 10, "from coffer");
	EXPECT_EQ(refusal(renamed, {}, {"spot", "chest"}), "the script of glade asks for the place chest, which the table "
	                                                   "of glade lacks");
}

TEST_F(Area_Check, ADoorSetsThePartyDownOnTheExitLeadingBackUnlessTheTableSetsTheArrivalApart)
{
	// The glade's door (6,4) leads to the meadow's door (1,1) 2x1, which leads back to the glade's door.
	const std::string door = "exit fade 6 4 1 1 to meadow 1 1 2 1 facing s\n";
	const std::string moved = "exit fade 6 4 1 1 to meadow 1 2 2 1 facing s\n"; // the leader a row lower
	const std::string off_the_way_back = "the door (6,4) of glade to meadow sets the party down at (1,2), off the "
	                                     "way back: the door (1,1) 2x1 of meadow to glade";
	const data_compile::Arrival_Apart leader_apart = {"glade", "meadow", {1, 2}, "a step inside"};
	struct Case {
		const char *what;
		std::string meadow;
		std::string glade;
		std::vector<data_compile::Arrival_Apart> apart;
		std::string outcome; // "line: reason" or "accepted"
	};
	const std::string meadow_door = "exit fade 1 1 2 1 to glade 6 4 facing n\n";
	const Case cases[] = {
	    {"both arrivals in the doorway back", meadow_door, door, {}, "accepted"},
	    {"the leader a row below the doorway back", meadow_door, moved, {}, "1: " + off_the_way_back},
	    {"the follower beside the doorway back", meadow_door, "exit fade 6 4 1 1 to meadow 1 1 3 1 facing s\n", {},
	     "1: the door (6,4) of glade to meadow sets the party down at (3,1), off the way back: the door (1,1) 2x1 of "
	     "meadow to glade"},
	    {"a diagonal step off a doorway of two", "exit fade 1 1 1 1 to glade 6 4 facing n\n"
	                                            "exit fade 3 3 1 1 to glade 6 4 facing n\n",
	     "exit fade 6 4 1 1 to meadow 2 2 facing s\n", {},
	     "1: the door (6,4) of glade to meadow sets the party down at (2,2), off the way back: the door (1,1) 1x1 of "
	     "meadow to glade"},
	    {"the moved leader set apart", meadow_door, moved, {leader_apart}, "accepted"},
	    {"set apart for another area's doors", meadow_door, moved, {{"heath", "meadow", {1, 2}, "elsewhere"}},
	     "1: " + off_the_way_back},
	    {"set apart on another tile", meadow_door, moved, {{"glade", "meadow", {2, 2}, "elsewhere"}},
	     "1: " + off_the_way_back},
	    {"set apart for the doors into another area", meadow_door, moved, {{"glade", "heath", {1, 2}, "elsewhere"}},
	     "1: " + off_the_way_back},
	    {"set apart where no door needs it", meadow_door, door, {leader_apart},
	     "0: the arrival (1,2) of the doors of glade to meadow is set apart from the way back, but no such door "
	     "sets the party down there off it"},
	    {"no exit leads back", "tile t 0 0\n", moved, {}, "accepted"},
	    {"the way back is an edge", "exit scroll 0 0 1 3 to glade 6 2 w\n", "exit fade 6 4 1 1 to meadow 0 2 facing w\n",
	     {}, "accepted"},
	    // An edge's landing follows its walk: only doors are held to the way back.
	    {"an edge landing off the way back", meadow_door, door + "exit scroll 0 0 1 3 to meadow 3 0 w\n", {},
	     "accepted"},
	    {"a door the script opens", meadow_door, door + "script_exit fade 0 4 1 1 to meadow 3 3 facing n\n", {},
	     "2: the door (0,4) of glade to meadow sets the party down at (3,3), off the way back: the door (1,1) 2x1 of "
	     "meadow to glade"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		tables["meadow"] = world::parse_area_table(c.meadow);
		EXPECT_EQ(outcome(c.glade, c.apart), c.outcome);
	}
}

TEST_F(Area_Check, TheWayBackFromADoorsArrivalLeadsIntoThatDoor)
{
	// The meadow's doors (1,1) and (3,2) lead back to the glade's doors (6,4) and (0,4) in that order.
	const std::string two_doors = "exit fade 1 1 1 1 to glade 6 4 facing n\nexit fade 3 2 1 1 to glade 0 4 facing n\n";
	// The meadow's west edge leads back along the glade's east edge, (0,0) to (6,0) and (0,2) to (6,2).
	const std::string edge = "exit scroll 0 0 1 3 to glade 6 0 w\n";
	const std::string leaves_by_another = ": the party would leave by another doorway than it came in by";
	struct Case {
		const char *what;
		std::string meadow;
		std::string glade;
		std::vector<data_compile::Arrival_Apart> apart;
		std::string outcome; // "line: reason" or "accepted"
	};
	const Case cases[] = {
	    {"each door into the doorway back to it", two_doors,
	     "exit fade 6 4 1 1 to meadow 1 1 facing s\nexit fade 0 4 1 1 to meadow 3 2 facing s\n", {}, "accepted"},
	    {"the two doors' arrivals crossed", two_doors,
	     "exit fade 6 4 1 1 to meadow 3 2 facing s\nexit fade 0 4 1 1 to meadow 1 1 facing s\n", {},
	     "1: the door (6,4) of glade to meadow sets the party down at (3,2), and the way back from there, the door "
	     "(3,2) 1x1 of meadow, leads to (0,4) by the door (0,4) 1x1 of glade" + leaves_by_another},
	    // An arrival set apart walks back by the nearest way back.
	    {"set apart a step inside the doorway back to it", two_doors,
	     "exit fade 6 4 1 1 to meadow 1 2 facing s\nexit fade 0 4 1 1 to meadow 3 2 facing s\n",
	     {{"glade", "meadow", {1, 2}, "a step inside"}}, "accepted"},
	    {"set apart a step inside the other doorway", two_doors,
	     "exit fade 6 4 1 1 to meadow 3 3 facing s\nexit fade 0 4 1 1 to meadow 1 1 facing s\n",
	     {{"glade", "meadow", {3, 3}, "a step inside"}},
	     "1: the door (6,4) of glade to meadow sets the party down at (3,3), and the way back from there, the door "
	     "(3,2) 1x1 of meadow, leads to (0,4) by the door (0,4) 1x1 of glade" + leaves_by_another},
	    // Back over an edge the party lands as far along it as it stood.
	    {"two doors onto an edge back, each where the edge leads to it", edge,
	     "exit fade 6 0 1 1 to meadow 0 0 facing w\nexit fade 6 2 1 1 to meadow 0 2 facing w\n", {}, "accepted"},
	    {"two doors onto an edge back, crossed", edge,
	     "exit fade 6 0 1 1 to meadow 0 2 facing w\nexit fade 6 2 1 1 to meadow 0 0 facing w\n", {},
	     "1: the door (6,0) of glade to meadow sets the party down at (0,2), and the way back from there, the edge "
	     "(0,0) 1x3 of meadow, leads to (6,2) by the door (6,2) 1x1 of glade" + leaves_by_another},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		tables["meadow"] = world::parse_area_table(c.meadow);
		EXPECT_EQ(outcome(c.glade, c.apart), c.outcome);
	}
}

TEST_F(Area_Check, ArrivalTilesAndScriptExitsAreWaysIntoTheArea)
{
	// The meadow's wall cuts off its east side; the chest there can be reached only by a way in
	// on that side.
	maps["meadow"] = compiled({"..#.", "..#.", "..#.", "..#."});
	const std::string meadow = "exit fade 0 0 1 1 to glade 0 4 facing n\nentity chest 3 2\n";
	auto check_meadow = [&](const std::string &text) -> std::string {
		tables["meadow"] = world::parse_area_table(text);
		try {
			check_area_table("world/meadow.area", "meadow", tables, maps);
		} catch (const data_compile::Source_Error &e) {
			return e.reason;
		}
		return "accepted";
	};
	tables["glade"] = world::parse_area_table("exit fade 0 4 1 1 to meadow 1 1 facing s\n");
	EXPECT_EQ(check_meadow(meadow), "the party can reach no tile beside chest (3,2) of meadow from where it arrives");
	EXPECT_EQ(check_meadow(meadow + "tile landing 3 0 arrival\n"), "accepted");
	tables["glade"] = world::parse_area_table("exit fade 0 4 1 1 to meadow 1 1 facing s\n"
	                                          "script_exit fade 0 4 1 1 to meadow 3 3 facing s\n");
	EXPECT_EQ(check_meadow(meadow), "accepted");
}

} // namespace
