// The area-script factory over every area of the world and over names that come close: each of
// the 53 names gets its own script class (with its region's music), a new one each time;
// any other name gets none, and the log says which.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "game_window.h"
#include "velk/area.h"
#include "world/area_factory.h"
#include "world/area_hooks.h"
#include "world/regions/beaches.h"
#include "world/regions/castle.h"
#include "world/regions/dark_house.h"
#include "world/regions/desert.h"
#include "world/regions/forest.h"
#include "world/regions/mountains.h"
#include "world/regions/opening.h"
#include "world/regions/palace.h"
#include "world/regions/village.h"
#include "world/regions/voyage.h"

namespace {

// One expected entry: the name the factory must know, the music file's base name (forest stands
// for music/forest.mml) and the exact class of the script it must make.
struct Named_Area {
	const char *name;
	const char *music;
	const std::type_info &script;
};

// Every area of the world in the order the factory tries them, with its region's music and the
// class of its script.
const Named_Area world_areas[] = {
    {"start", "forest", typeid(Area_Hooks_Start)},
    {"fiddler", "forest", typeid(Area_Hooks_Fiddler)},
    {"forest_save", "forest", typeid(Area_Hooks_Forest_Save)},
    {"forest1", "forest", typeid(Area_Hooks_Forest1)},
    {"forest2", "forest", typeid(Area_Hooks_Forest2)},
    {"riverside", "village", typeid(Area_Hooks_Riverside)},
    {"riverside_inn", "village", typeid(Area_Hooks_Riverside_Inn)},
    {"riverside_inn_upper", "village", typeid(Area_Hooks_Riverside_Inn_Upper)},
    {"riverside_item_shop", "village", typeid(Area_Hooks_Riverside_Item_Shop)},
    {"riverside_equipment_shop", "village", typeid(Area_Hooks_Riverside_Equipment_Shop)},
    {"lumberjacks_dads", "village", typeid(Area_Hooks_Lumberjacks_Dads)},
    {"coros", "village", typeid(Area_Hooks_Coros)},
    {"moryts", "village", typeid(Area_Hooks_Moryts)},
    {"captains1", "village", typeid(Area_Hooks_Captains1)},
    {"captains2", "village", typeid(Area_Hooks_Captains2)},
    {"womans", "village", typeid(Area_Hooks_Womans)},
    {"palace1", "palace", typeid(Area_Hooks_Palace1)},
    {"palaceb1", "palace", typeid(Area_Hooks_PalaceB1)},
    {"palaceb2", "palace", typeid(Area_Hooks_PalaceB2)},
    {"palace2", "palace", typeid(Area_Hooks_Palace2)},
    {"hh", "hh", typeid(Area_Hooks_HH)},
    {"hh1", "hh", typeid(Area_Hooks_HH1)},
    {"hh2", "hh", typeid(Area_Hooks_HH2)},
    {"hh3", "hh", typeid(Area_Hooks_HH3)},
    {"hh_stairs", "hh", typeid(Area_Hooks_HH_Stairs)},
    {"hh_basement", "hh", typeid(Area_Hooks_HH_Basement)},
    {"hh_secret", "hh", typeid(Area_Hooks_HH_Secret)},
    {"hh_save", "hh", typeid(Area_Hooks_HH_Save)},
    {"beach_w", "boatin", typeid(Area_Hooks_Beach_W)},
    {"below_deck", "boatin", typeid(Area_Hooks_Below_Deck)},
    {"captains_quarters", "boatin", typeid(Area_Hooks_Captains_Quarters)},
    {"at_sea", "boatin", typeid(Area_Hooks_At_Sea)},
    {"boatin", "boatin", typeid(Area_Hooks_Boatin)},
    {"beach_e", "boatin", typeid(Area_Hooks_Beach_E)},
    {"desert1", "desert", typeid(Area_Hooks_Desert1)},
    {"desert2", "desert", typeid(Area_Hooks_Desert2)},
    {"desert3", "desert", typeid(Area_Hooks_Desert3)},
    {"desert4", "desert", typeid(Area_Hooks_Desert4)},
    {"desert5", "desert", typeid(Area_Hooks_Desert5)},
    {"desert6", "desert", typeid(Area_Hooks_Desert6)},
    {"desert7", "desert", typeid(Area_Hooks_Desert7)},
    {"desert8", "desert", typeid(Area_Hooks_Desert8)},
    {"castle_front", "castle", typeid(Area_Hooks_Castle_Front)},
    {"castle_entrance", "castle", typeid(Area_Hooks_Castle_Entrance)},
    {"castle_to_ramparts", "castle", typeid(Area_Hooks_Castle_To_Ramparts)},
    {"castle_back", "castle", typeid(Area_Hooks_Castle_Back)},
    {"castle_scroll_dealer", "castle", typeid(Area_Hooks_Castle_Scroll_Dealer)},
    {"castle_shop", "castle", typeid(Area_Hooks_Castle_Shop)},
    {"castle_quarters", "castle", typeid(Area_Hooks_Castle_Quarters)},
    {"castle_quarters_below", "castle", typeid(Area_Hooks_Castle_Quarters_Below)},
    {"castle_throne", "castle", typeid(Area_Hooks_Castle_Throne)},
    {"mountains1", "mountains", typeid(Area_Hooks_Mountains1)},
    {"mountains2", "mountains", typeid(Area_Hooks_Mountains2)},
};

// The engine is started for these tests, and +logging makes the game write log.txt, which log_text
// reads back; without it the near-miss test would find no log line.
class Area_Factory_GL : public game_test::Game_Window {
protected:
	Area_Factory_GL()
	    : Game_Window(
	          {"ferrowyn", "+logging", "-custom-cursor", "+windowed", "+width", "288", "+height", "162"})
	{
	}
};

TEST_F(Area_Factory_GL, EveryAreaOfTheWorldGetsItsScriptInOrder)
{
	// The lengths must match first, so that the indexed reads below stay in range and an area
	// added to or dropped from the factory fails here.
	ASSERT_EQ(area_scripts().size(), std::size(world_areas));
	for (size_t i = 0; i < std::size(world_areas); i++) {
		const Named_Area &expected = world_areas[i];
		SCOPED_TRACE(expected.name);
		// Comparing by index pins the order as well as the names: the factory's i-th script must
		// be the table's i-th area.
		EXPECT_EQ(std::string(area_scripts()[i].name), expected.name);
		EXPECT_EQ(area_music(expected.name), std::string("music/") + expected.music + ".mml");
		// A bare area of that name is enough for the script to be bound to; each script must
		// report this same area from get_area.
		velk::Area area(expected.name);
		std::unique_ptr<Area_Hooks_Ferrowyn> first(make_area_hooks(expected.name, &area));
		// Two calls with one name and one area must give two distinct objects; both unique_ptrs
		// own and free theirs.
		std::unique_ptr<Area_Hooks_Ferrowyn> second(make_area_hooks(expected.name, &area));
		ASSERT_NE(first, nullptr);
		ASSERT_NE(second, nullptr);
		EXPECT_NE(first.get(), second.get()) << "each creation of the area gets a script of its own";
		EXPECT_EQ(first->get_area(), &area);
		// typeid is taken of the object, not of the pointer, so the class the factory made is
		// compared with the expected class.
		const Area_Hooks_Ferrowyn &script = *first;
		EXPECT_EQ(std::type_index(typeid(script)), std::type_index(expected.script));
	}
}

TEST_F(Area_Factory_GL, NamesThatOnlyComeCloseGetNoScriptAndALogLine)
{
	// Names that differ from real ones by case, by spaces or dashes around them, by a missing or
	// extra digit, by a trailing underscore or suffix, region names that are no area, and the
	// empty string: only the exact names get a script.
	const char *near_misses[] = {
	    "Start",  "start ", " start", "--start--", "START",       "desert9", "Desert1",
	    "desert", "forest", "hh_",    "mountains", "mountains12", "castle",  "riverside_inn_upper2",
	    ""};
	for (const char *name : near_misses) {
		SCOPED_TRACE(std::string("'") + name + "'");
		velk::Area area(name);
		std::unique_ptr<Area_Hooks_Ferrowyn> hooks(make_area_hooks(name, &area));
		EXPECT_EQ(hooks, nullptr);
		// An unknown name has no music either: area_music gives the empty string.
		EXPECT_EQ(area_music(name), "");
		// log_text reads the whole file at each call, so the lines for the names before are still
		// in it; the closing quote and newline keep the line for 'desert9' from counting as the
		// one for 'desert'.
		EXPECT_NE(game_test::log_text().find(std::string("No area hooks for '") + name + "'\n"), std::string::npos);
	}
}

} // namespace
