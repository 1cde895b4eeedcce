// The area-script factory over every area of the world and over names that come close: each of
// the 53 names gets a script of the game's base (with its region's music), a new one each time;
// any other name gets none, and the log says which.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game_window.h"
#include "sprock/util.h"
#include "temp_dir.h"
#include "velk/area.h"
#include "world/area_factory.h"
#include "world/area_hooks.h"

namespace {

struct Named_Area {
	const char *name;
	const char *music;
};

// Every area of the world in the order the factory tries them, with its region's music.
const Named_Area world_areas[] = {
    {"start", "forest"},
    {"fiddler", "forest"},
    {"forest_save", "forest"},
    {"forest1", "forest"},
    {"forest2", "forest"},
    {"riverside", "village"},
    {"riverside_inn", "village"},
    {"riverside_inn_upper", "village"},
    {"riverside_item_shop", "village"},
    {"riverside_equipment_shop", "village"},
    {"lumberjacks_dads", "village"},
    {"coros", "village"},
    {"moryts", "village"},
    {"captains1", "village"},
    {"captains2", "village"},
    {"womans", "village"},
    {"palace1", "palace"},
    {"palaceb1", "palace"},
    {"palaceb2", "palace"},
    {"palace2", "palace"},
    {"hh", "hh"},
    {"hh1", "hh"},
    {"hh2", "hh"},
    {"hh3", "hh"},
    {"hh_stairs", "hh"},
    {"hh_basement", "hh"},
    {"hh_secret", "hh"},
    {"hh_save", "hh"},
    {"beach_w", "boatin"},
    {"below_deck", "boatin"},
    {"captains_quarters", "boatin"},
    {"at_sea", "boatin"},
    {"boatin", "boatin"},
    {"beach_e", "boatin"},
    {"desert1", "desert"},
    {"desert2", "desert"},
    {"desert3", "desert"},
    {"desert4", "desert"},
    {"desert5", "desert"},
    {"desert6", "desert"},
    {"desert7", "desert"},
    {"desert8", "desert"},
    {"castle_front", "castle"},
    {"castle_entrance", "castle"},
    {"castle_to_ramparts", "castle"},
    {"castle_back", "castle"},
    {"castle_scroll_dealer", "castle"},
    {"castle_shop", "castle"},
    {"castle_quarters", "castle"},
    {"castle_quarters_below", "castle"},
    {"castle_throne", "castle"},
    {"mountains1", "mountains"},
    {"mountains2", "mountains"},
};

class Area_Factory_GL : public game_test::Game_Window {
protected:
	Area_Factory_GL()
	    : Game_Window(
	          {"ferrowyn", "+logging", "-custom-cursor", "+windowed", "+width", "288", "+height", "162"})
	{
	}

	std::string log_text() const
	{
		return test_support::read_file(tav::util::get_appdata_dir() + "/log.txt").value_or("");
	}
};

TEST_F(Area_Factory_GL, EveryAreaOfTheWorldGetsItsScriptInOrder)
{
	ASSERT_EQ(area_scripts().size(), std::size(world_areas));
	for (size_t i = 0; i < std::size(world_areas); i++) {
		const Named_Area &expected = world_areas[i];
		SCOPED_TRACE(expected.name);
		EXPECT_EQ(std::string(area_scripts()[i].name), expected.name);
		EXPECT_EQ(area_music(expected.name), std::string("music/") + expected.music + ".mml");
		velk::Area area(expected.name);
		std::unique_ptr<Area_Hooks_Ferrowyn> first(make_area_hooks(expected.name, &area));
		std::unique_ptr<Area_Hooks_Ferrowyn> second(make_area_hooks(expected.name, &area));
		ASSERT_NE(first, nullptr);
		ASSERT_NE(second, nullptr);
		EXPECT_NE(first.get(), second.get()) << "each creation of the area gets a script of its own";
		EXPECT_EQ(first->get_area(), &area);
	}
}

TEST_F(Area_Factory_GL, NamesThatOnlyComeCloseGetNoScriptAndALogLine)
{
	const char *near_misses[] = {
	    "Start",  "start ", " start", "--start--", "START",       "desert9", "Desert1",
	    "desert", "forest", "hh_",    "mountains", "mountains12", "castle",  "riverside_inn_upper2",
	    ""};
	for (const char *name : near_misses) {
		SCOPED_TRACE(std::string("'") + name + "'");
		velk::Area area(name);
		std::unique_ptr<Area_Hooks_Ferrowyn> hooks(make_area_hooks(name, &area));
		EXPECT_EQ(hooks, nullptr);
		EXPECT_EQ(area_music(name), "");
		EXPECT_NE(log_text().find(std::string("No area hooks for '") + name + "'\n"), std::string::npos);
	}
}

} // namespace
