// The Fiddler's battle: a boss battle of the forest whose end takes the Fiddler off the map.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/boss_encounters.h"
#include "world_fixture.h"

namespace {

using Fiddler_Battle = world_test::World;

TEST_F(Fiddler_Battle, is_a_boss_battle_of_the_forest_with_the_fiddler)
{
	// A Battle_Fiddler built on its own, with no area made, must still report itself as a boss
	// battle whose encounter is the fiddler's.
	Battle_Fiddler battle;
	EXPECT_TRUE(battle.is_boss_battle());
	EXPECT_EQ(battle.get_encounter(), Encounter::fiddler);
}

TEST_F(Fiddler_Battle, deleting_it_removes_the_first_fiddler_of_the_current_area_and_tells_its_script)
{
	// Two fiddlers, at x 3 and x 6, so that the check can tell which one the deletion takes; bran
	// is there to show that other entities stay.
	make_area({"........", "........", "........"}, 1, "fiddler");
	add_entity("bran", {1, 1});
	add_entity("fiddler", {3, 1});
	add_entity("fiddler", {6, 1});
	hooks->log.clear();

	// Only the destructor is under test: the battle is made and deleted at once, and its deletion
	// removes the fiddler at (3, 1) and logs exactly one removal.
	delete new Battle_Fiddler();

	velk::Map_Entity *left = area->find_entity("fiddler");
	ASSERT_NE(left, nullptr);
	EXPECT_EQ(left->get_position(), (tav::util::Point<int>{6, 1})) << "only the first in list order goes";
	EXPECT_NE(area->find_entity("bran"), nullptr);
	EXPECT_EQ(hooks->log, std::vector<std::string>{"remove_entity fiddler"});
}

TEST_F(Fiddler_Battle, deleting_it_with_no_fiddler_or_no_area_game_removes_nothing)
{
	make_area({"....", "...."}, 1, "fiddler");
	add_entity("bran", {1, 1});
	hooks->log.clear();
	delete new Battle_Fiddler();
	EXPECT_NE(area->find_entity("bran"), nullptr);
	EXPECT_TRUE(hooks->log.empty());

	add_entity("fiddler", {2, 1});
	hooks->log.clear();
	velk::Area_Game *kept = g->area_game;
	// With no area game the deletion must leave the fiddler and log nothing; the area game is put
	// back before the checks and the teardown.
	g->area_game = nullptr;
	delete new Battle_Fiddler();
	g->area_game = kept;
	EXPECT_NE(area->find_entity("fiddler"), nullptr);
	EXPECT_TRUE(hooks->log.empty());
}

} // namespace
