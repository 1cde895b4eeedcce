// Reading an area's table: a whole table with every kind of entry, and the lines it refuses
// with the line they stand on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "world/area_table.h"

namespace {

using tav::util::Point;
using tav::util::Rectangle;
using tav::util::Size;
using world::Area_Place;
using world::parse_area_table;

// Reads one table that holds every kind of entry and checks each field it yields, including the
// source line that each exit keeps for later messages.
TEST(Area_Table, EveryKindOfEntryIsRead)
{
	const std::string text = "# a glade\n"
	                         "\n"
	                         "exit scroll 7 0 3 1 to fiddler 8 19 n\n"
	                         "exit fade 38 29 3 1 to riverside 22 0 23 0 facing s s\n"
	                         "tile bran 2 9\n"
	                         "tile gate 3 3 solid\n"
	                         "tile sky 8 -1 off\n"
	                         "zone warning 0 11 12 5\n"
	                         "zone ledge 2 14 5 1 free\n"
	                         "entity fiddler 10 7 2 2\n"
	                         "entity chest 15 3\n"
	                         "walk leave 8 -1 from bran off\n"
	                         "walk meet 10 9 from bran chest\n"
	                         "battles Battle_3Bloated Battle_Mushroom Battle_2Goos\n"
	                         "has_battles\n"
	                         "calm 12 22 3 1\n"
	                         "calm saving\n"
	                         "battle_ground 13 32 6 6\n"
	                         "script_exit fade 38 29 3 1 to hh 9 3 10 3 facing s s\n"
	                         "tile landing 5 5 arrival\n"
	                         "animated_tiles\n";
	world::Area_Table t = parse_area_table(text);
	ASSERT_EQ(t.exits.size(), 2u);
	EXPECT_TRUE(t.exits[0].scroll);
	EXPECT_EQ(t.exits[0].position, (Point<int>{7, 0}));
	EXPECT_EQ(t.exits[0].size, (Size<int>{3, 1}));
	EXPECT_EQ(t.exits[0].area, "fiddler");
	EXPECT_EQ(t.exits[0].destinations, (std::vector<Point<int>>{{8, 19}}));
	// Facings come back as whole numbers: here n reads as 1 and s as 3, with one facing for each
	// destination.
	EXPECT_EQ(t.exits[0].directions, (std::vector<int>{1}));
	EXPECT_EQ(t.exits[0].line, 3);
	EXPECT_FALSE(t.exits[1].scroll);
	EXPECT_EQ(t.exits[1].destinations, (std::vector<Point<int>>{{22, 0}, {23, 0}}));
	EXPECT_EQ(t.exits[1].directions, (std::vector<int>{3, 3}));

	// A tile, entity or walk written without a size reads as 1 by 1. A missing ground word reads
	// as free for tiles, entities and walks, but as any for zones.
	struct Expected {
		const char *name;
		Area_Place::Kind kind;
		Point<int> position;
		Size<int> size;
		Area_Place::Ground ground;
	};
	// The trailing word sets the ground: solid, off or free. On the landing tile, arrival sets its
	// own flag and leaves the ground as free, so the two are kept apart.
	const Expected places[] = {
	    {"bran", Area_Place::tile, {2, 9}, {1, 1}, Area_Place::free},
	    {"gate", Area_Place::tile, {3, 3}, {1, 1}, Area_Place::solid},
	    {"sky", Area_Place::tile, {8, -1}, {1, 1}, Area_Place::off},
	    {"warning", Area_Place::zone, {0, 11}, {12, 5}, Area_Place::any},
	    {"ledge", Area_Place::zone, {2, 14}, {5, 1}, Area_Place::free},
	    {"fiddler", Area_Place::entity, {10, 7}, {2, 2}, Area_Place::free},
	    {"chest", Area_Place::entity, {15, 3}, {1, 1}, Area_Place::free},
	    {"leave", Area_Place::walk, {8, -1}, {1, 1}, Area_Place::off},
	    {"meet", Area_Place::walk, {10, 9}, {1, 1}, Area_Place::free},
	    {"landing", Area_Place::tile, {5, 5}, {1, 1}, Area_Place::free},
	};
	// The count shows that nothing else became a place. Each place is then looked up by name, so
	// the order of the places list is not tested.
	ASSERT_EQ(t.places.size(), std::size(places));
	for (const Expected &e : places) {
		SCOPED_TRACE(e.name);
		const Area_Place *p = t.find(e.name);
		ASSERT_NE(p, nullptr);
		EXPECT_EQ(p->kind, e.kind);
		EXPECT_EQ(p->position, e.position);
		EXPECT_EQ(p->size, e.size);
		EXPECT_EQ(p->ground, e.ground);
	}
	// A walk's from names keep the order they were written in. On the leave walk, off is read as
	// the ground and not as a name.
	EXPECT_EQ(t.find("meet")->from, (std::vector<std::string>{"bran", "chest"}));
	// An unknown name gives a null pointer rather than an error.
	EXPECT_EQ(t.find("nobody"), nullptr);
	EXPECT_EQ(t.battles, (std::vector<std::string>{"Battle_3Bloated", "Battle_Mushroom", "Battle_2Goos"}));
	EXPECT_TRUE(t.has_battles);
	// A calm line with four numbers adds a rectangle, while calm saving only sets the flag.
	EXPECT_EQ(t.calm, (std::vector<Rectangle<int>>{{12, 22, 3, 1}}));
	EXPECT_TRUE(t.calm_while_saving);
	EXPECT_EQ(t.battle_ground, (std::vector<Rectangle<int>>{{13, 32, 6, 6}}));
	// The script's own exit is kept apart from the exits the base opens.
	ASSERT_EQ(t.script_exits.size(), 1u);
	EXPECT_EQ(t.script_exits[0].area, "hh");
	EXPECT_EQ(t.script_exits[0].position, (Point<int>{38, 29}));
	EXPECT_EQ(t.script_exits[0].destinations, (std::vector<Point<int>>{{9, 3}, {10, 3}}));
	EXPECT_EQ(t.script_exits[0].line, 19);
	EXPECT_TRUE(t.find("landing")->arrival);
	EXPECT_FALSE(t.find("bran")->arrival);
	EXPECT_TRUE(t.animated_tiles);
}

// A table with only comments and blank lines leaves every list empty and every flag false.
TEST(Area_Table, AnEmptyTableHasNothing)
{
	world::Area_Table t = parse_area_table("# nothing here\n\n");
	EXPECT_TRUE(t.exits.empty());
	EXPECT_TRUE(t.places.empty());
	EXPECT_TRUE(t.battles.empty());
	EXPECT_FALSE(t.has_battles);
	EXPECT_FALSE(t.calm_while_saving);
	EXPECT_TRUE(t.script_exits.empty());
	EXPECT_FALSE(t.animated_tiles);
}

// Every case must be refused with an Area_Table_Error that names the line of the offending entry
// and whose message contains the reason fragment.
TEST(Area_Table, BadLinesAreRefusedWithTheirLine)
{
	struct Case {
		std::string text;
		int line;
		const char *reason; // a part of the message
	};
	// Errors found after the first line carry their own line number. A name given twice is refused
	// on its second use, and the message points back to the first. A walk naming an undeclared
	// place fails on the walk line. A number too large to fit is refused like a word, and a
	// carriage return is refused outright.
	const Case cases[] = {
	    {"exit jump 1 1 1 1 to a 1 1 n\n", 1, "exit scroll"},
	    {"exit scroll 1 1 1 1 into a 1 1 n\n", 1, "expected"},
	    {"exit scroll 1 1 0 1 to a 1 1 n\n", 1, "width"},
	    {"exit scroll 1 1 1 1 to a 1 1 up\n", 1, "direction"},
	    {"exit scroll 1 1 1 1 to a 1 1\n", 1, "expected"},
	    {"exit fade 1 1 1 1 to a 2 2 3 3\n", 1, "expected"},
	    {"exit fade 1 1 1 1 to a 2 2 facing\n", 1, "facing"},
	    {"exit fade 1 1 1 1 to a 2 2 facing n s\n", 1, "more facings"},
	    {"exit fade 1 1 1 1 to a b 2 facing n\n", 1, "arrival"},
	    {"exit fade 1 1 1 1 to a/b 2 2 facing n\n", 1, "no area name"},
	    {"# fine\ntile a 1\n", 2, "tile <name>"},
	    {"tile a x 1\n", 1, "x and y"},
	    {"tile a 1 1 wet\n", 1, "ground"},
	    {"tile a 1 1 free extra\n", 1, "tile <name>"},
	    {"zone z 1 1 2\n", 1, "zone <name>"},
	    {"zone z 1 1 2 2 solid\n", 1, "does not go with"},
	    {"entity e 1 1 2\n", 1, "entity <name>"},
	    {"walk w 1 1 to a\n", 1, "walk <name>"},
	    {"walk w 1 1 from off\n", 1, "at least one"},
	    {"tile a 1 1\nwalk w 2 2 from b\n", 2, "not named"},
	    {"tile a 1 1\n\ntile a 2 2\n", 3, "already given on line 1"},
	    {"tile bad-name 1 1\n", 1, "no name"},
	    {"battles\n", 1, "battles <encounter"},
	    {"battles A\nbattles B\n", 2, "already listed"},
	    {"has_battles now\n", 1, "stands alone"},
	    {"animated_tiles yes\n", 1, "stands alone"},
	    {"script_exit fade 1 1 1 1 to a 2 2\n", 1, "expected"},
	    {"tile a 1 1 arrival solid\n", 1, "tile <name>"},
	    {"calm 1 1 1\n", 1, "calm <x>"},
	    {"battle_ground -1 2 1 1\n", 1, "negative"},
	    {"door 1 1\n", 1, "expected \"exit\""},
	    {"tile a 1 1\r\n", 1, "carriage return"},
	    {"tile a 99999999999 1\n", 1, "x and y"},
	};
	// SCOPED_TRACE tags each failure with its input text. If the parse returns normally, the case
	// fails.
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		try {
			parse_area_table(c.text);
			ADD_FAILURE() << "accepted";
		} catch (const world::Area_Table_Error &e) {
			EXPECT_EQ(e.line, c.line);
			EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
		}
	}
}

} // namespace
