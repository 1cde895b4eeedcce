// Encounter battles made by class name: their enemies, where they stand, the order they act in,
// the rewards and what the party finds after winning.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/encounters.h"
#include "battle/encounters_battle.h"
#include "enemy_fixture.h"
#include "sprock/mt19937ar.h"

namespace {

using Encounter_Fight = enemy_test::Enemy_Battle_Test;

// One expected enemy: the name get_name() must return and the position get_position() must report
// once the battle has started.
struct Placed_Enemy {
	std::string name;
	tav::util::Point<int> at;
};

// For each encounter class, a fresh two-member party is built and the battle is made by name and
// started. get_all_entities() must then list the two players first and the enemies after them in
// acting order, each at its laid-out position and pointing back to this battle. The battle must
// also carry the table's gold and experience and must not be a boss battle.
TEST_F(Encounter_Fight, enemies_join_in_acting_order_where_the_layout_puts_them)
{
	const struct {
		const char *class_name;
		std::vector<Placed_Enemy> enemies; // in list order
		int gold;
		int experience;
	} cases[] = {
		{"Battle_2Goos", {{"Goo", {36, 18}}, {"Goo", {12, 12}}}, 22, 16},
		{"Battle_Mushroom", {{"Mushroom", {12, 18}}}, 35, 30},
		// The tentacle's picture is 34 pixels wide; the last created acts first.
		{"Battle_3Tentacle", {{"Tentacle", {49, 3}}, {"Tentacle", {26, 3}}, {"Tentacle", {3, 6}}}, 180, 180},
		{"Battle_Wave", {{"Wave", {0, -16}}}, 175, 200},
		// Bloated 28 x 29, Treant 38 x 44, Sludge 30 x 24, Werewolf 32 x 44.
		{"Battle_3Bloated", {{"Bloated", {60, 16}}, {"Bloated", {39, 47}}, {"Bloated", {18, 16}}}, 24, 24},
		{"Battle_2Treant", {{"Treant", {56, 10}}, {"Treant", {12, 4}}}, 40, 40},
		{"Battle_3Sludge", {{"Sludge", {76, 6}}, {"Sludge", {44, 26}}, {"Sludge", {12, 12}}}, 60, 75},
		{"Battle_2Werewolf", {{"Werewolf", {56, 12}}, {"Werewolf", {12, 12}}}, 60, 80},
		// Knightly 32 x 42.
		{"Battle_2Knightly", {{"Knightly", {56, 12}}, {"Knightly", {12, 12}}}, 80, 90},
		// Cyclone 26 x 34, Rocky 30 x 30.
		{"Battle_3Cyclone", {{"Cyclone", {62, 6}}, {"Cyclone", {34, 9}}, {"Cyclone", {6, 12}}}, 375, 270},
		{"Battle_3Rocky", {{"Rocky", {72, 15}}, {"Rocky", {39, 21}}, {"Rocky", {6, 27}}}, 375, 525},
		// Bones 26 x 32.
		{"Battle_2Bones", {{"Bones", {50, 18}}, {"Bones", {12, 24}}}, 190, 210},
		// Shadow 24 x 36.
		{"Battle_3Shadow", {{"Shadow", {72, 27}}, {"Shadow", {42, 24}}, {"Shadow", {12, 30}}}, 750, 750},
		// Ghastly, Reaper and Wraith 32 x 40, Shocker 30 x 34, Flare 26 x 36, Sandworm 32 x 42.
		{"Battle_2Ghastly", {{"Ghastly", {56, 18}}, {"Ghastly", {12, 12}}}, 50, 60},
		{"Battle_1Ghastly2Sludge", {{"Sludge", {78, 6}}, {"Sludge", {46, 26}}, {"Ghastly", {12, 12}}}, 65, 80},
		{"Battle_3Shocker", {{"Shocker", {54, 18}}, {"Shocker", {27, 6}}, {"Shocker", {-1, 18}}}, 255, 225},
		{"Battle_1Shocker2Tentacle", {{"Tentacle", {54, 3}}, {"Tentacle", {27, 3}}, {"Shocker", {0, 6}}}, 205, 195},
		{"Battle_1Sandworm2Flare", {{"Flare", {82, 8}}, {"Flare", {45, 39}}, {"Sandworm", {6, 12}}}, 280, 340},
		{"Battle_1Bones2Flare", {{"Bones", {88, 12}}, {"Flare", {51, 18}}, {"Flare", {12, 12}}}, 275, 345},
		{"Battle_1Reaper2Rocky", {{"Rocky", {78, 8}}, {"Rocky", {45, 33}}, {"Reaper", {6, 12}}}, 400, 550},
		{"Battle_2Wraith", {{"Wraith", {26, 12}}, {"Wraith", {6, 12}}}, 440, 450},
		{"Battle_2Wraith_Caves", {{"Wraith", {26, 12}}, {"Wraith", {6, 12}}}, 440, 450},
		{"Battle_1Reaper1Wraith", {{"Wraith", {26, 10}}, {"Reaper", {6, 12}}}, 370, 425},
		{"Battle_1Reaper1Wraith_Caves", {{"Wraith", {26, 10}}, {"Reaper", {6, 12}}}, 370, 425},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.class_name);
		// Clearing the roster on each pass keeps members from earlier cases out of the party, so
		// the entity count stays 2 plus the enemies.
		g().instance->players.clear();
		add_member("Wren", 100);
		add_member("Brann", 100);
		velk::Battle_Game *made = make_encounter(c.class_name);
		ASSERT_NE(made, nullptr);
		g().battle_game = made;
		// Set before start() so that the first-strike outcome is the same on every run.
		seed_first_strike(false);
		ASSERT_TRUE(made->start());
		std::vector<velk::Battle_Entity *> all = made->get_all_entities();
		ASSERT_EQ(all.size(), 2 + c.enemies.size());
		EXPECT_EQ(all[0]->get_type(), velk::Battle_Entity::PLAYER);
		EXPECT_EQ(all[1]->get_type(), velk::Battle_Entity::PLAYER);
		for (size_t i = 0; i < c.enemies.size(); i++) {
			// dynamic_cast turns a player or any other entity in an enemy slot into a failed
			// assertion instead of a bad access.
			auto *enemy = dynamic_cast<velk::Battle_Enemy *>(all[2 + i]);
			ASSERT_NE(enemy, nullptr);
			EXPECT_EQ(enemy->get_name(), c.enemies[i].name);
			EXPECT_EQ(enemy->get_position(), c.enemies[i].at) << "enemy " << i;
			EXPECT_EQ(enemy->get_battle(), made);
		}
		EXPECT_EQ(made->get_gold(), c.gold);
		EXPECT_EQ(made->get_experience(), c.experience);
		EXPECT_FALSE(made->is_boss_battle());
		// Ends the battle before the next case reuses the fixture's game state.
		end_battle();
	}
}

// With a 108-pixel-high screen each Goo keeps its x and drops by the same 13 pixels: {36, 18}
// becomes {36, 31} and {12, 12} becomes {12, 25}. Only one member joins, so the entities are one
// player and two enemies.
TEST_F(Encounter_Fight, a_taller_screen_moves_the_whole_group_down)
{
	tav::sprock::screen_size = {144, 108};
	g().instance->players.clear();
	add_member("Wren", 100);
	velk::Battle_Game *made = make_encounter("Battle_2Goos");
	g().battle_game = made;
	seed_first_strike(false);
	made->start();
	std::vector<velk::Battle_Entity *> all = made->get_all_entities();
	ASSERT_EQ(all.size(), 3u);
	EXPECT_EQ(static_cast<velk::Battle_Enemy *>(all[1])->get_position(), (tav::util::Point<int>{36, 31}));
	EXPECT_EQ(static_cast<velk::Battle_Enemy *>(all[2])->get_position(), (tav::util::Point<int>{12, 25}));
}

// The Mushroom leaves one Cure for each poisoned member without a random draw, else a Potion
// one time in five; the item table makes the object.
TEST_F(Encounter_Fight, mushroom_leaves_cures_for_the_poisoned)
{
	// Poisoned members decide the find on their own, and draw -1 marks those cases. type, id and
	// quantity are the expected Object fields, with all zero meaning nothing was found.
	const struct {
		int poisoned;
		int draw; // rand(0, 4) when nobody is poisoned
		int type, id, quantity;
	} cases[] = {{2, -1, 1, 2, 2}, {1, -1, 1, 2, 1}, {0, 0, 1, 1, 1}, {0, 3, 0, 0, 0}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.poisoned);
		g().instance->players.clear();
		add_member("Wren", 100);
		add_member("Brann", 100);
		velk::Battle_Game *made = make_encounter("Battle_Mushroom");
		g().battle_game = made;
		seed_first_strike(false);
		made->start();
		for (int i = 0; i < c.poisoned; i++) {
			// A status of 1 marks the member as poisoned for the Mushroom's rule.
			made->get_players()[static_cast<size_t>(i)]->get_stats()->status = 1;
		}
		// Searches seeds upward from 1 for the first whose rand(0, 4) gives the wanted draw; cases
		// without a draw keep seed 1.
		uint32_t seed = 1;
		if (c.draw >= 0) {
			while (true) {
				tav::util::srand(seed);
				if (tav::util::rand(0, 4) == c.draw) {
					break;
				}
				seed++;
			}
		}
		// Reseeding puts the found draw first in line for get_found_object().
		tav::util::srand(seed);
		velk::Object found = made->get_found_object();
		EXPECT_EQ(found.type, c.type);
		EXPECT_EQ(found.id, c.id);
		EXPECT_EQ(found.quantity, c.quantity);
		// No draw when the poisoned decide it.
		uint32_t next = tav::util::rand();
		tav::util::srand(seed);
		if (c.draw >= 0) {
			tav::util::rand();
		}
		EXPECT_EQ(next, tav::util::rand());
		end_battle();
	}
}

} // namespace
