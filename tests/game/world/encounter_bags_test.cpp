// Random encounters drawn from an area's bag, as properties over many seeded draws: between two
// refills every encounter comes once or twice; a refill never puts the remembered encounter at
// both of its first two places; calm places, a script's refusal and battle ground leave the bag
// untouched.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "sprock/mt19937ar.h"
#include "sprock/tilemap.h"
#include "world/area_hooks.h"
#include "world/encounter_bags.h"
#include "world_fixture.h"

namespace {

using tav::util::Point;

// A script whose refusal and saving the test sets.
class Bag_Script : public Area_Hooks_Ferrowyn {
public:
	explicit Bag_Script(velk::Area *area) : Area_Hooks_Ferrowyn(area) {}
	bool battles_allowed_now() override { return allowed; }
	bool can_save() override { return saving; }
	bool allowed = true;
	bool saving = false;
};

class Encounter_Bags : public world_test::World {
protected:
	// An open field (made once a test) with the leader on the tile, and a new script of the area
	// made from the table.
	Bag_Script &start(const std::string &table, Point<int> leader_tile = {1, 1}, int layers = 1)
	{
		if (area == nullptr) {
			make_area(std::vector<std::string>(30, std::string(30, '.')), layers);
			add_party({leader_tile});
		}
		leader()->set_position(leader_tile);
		script = std::make_unique<Bag_Script>(area);
		script->set_table(world::parse_area_table(table));
		return *script;
	}

	std::unique_ptr<Bag_Script> script;
};

const char *const three = "battles Battle_3Bloated Battle_Mushroom Battle_2Goos\n";
const char *const four = "battles Battle_3Cyclone Battle_2Bones Battle_1Bones2Flare Battle_1Sandworm2Flare\n";

TEST_F(Encounter_Bags,
       BetweenRefillsEveryEncounterComesOnceOrTwiceAndTheRememberedOneNeverFillsBothFirstPlaces)
{
	for (const char *table : {three, four}) {
		const int n = table == three ? 3 : 4;
		SCOPED_TRACE(n);
		for (unsigned seed : {1u, 7u, 2024u}) {
			tav::util::srand(seed);
			Bag_Script &bag_script = start(table);
			std::vector<int> &bag = bag_script.get_rand_battle_bag();
			std::vector<int> refill_counts(n, 0);
			std::map<int, int> drawn_since_refill;
			int refills = 0;
			int checked_front_cases = 0;
			for (int draw = 0; draw < 10000; draw++) {
				const bool refilling = bag.empty();
				const int remembered = bag_script.get_last_rand_battle_type();
				const int index = draw_encounter_index(bag_script);
				ASSERT_GE(index, 0);
				ASSERT_LT(index, n);
				if (refilling) {
					if (draw > 0) {
						for (int i = 0; i < n; i++) {
							EXPECT_GE(drawn_since_refill[i], 1) << "encounter " << i << " missing from a bag";
							EXPECT_LE(drawn_since_refill[i], 2) << "encounter " << i << " thrice in a bag";
						}
					}
					drawn_since_refill.clear();
					refills++;
					// The whole new bag: what is left, and the one just drawn from its end.
					std::vector<int> full = bag;
					full.push_back(index);
					if (remembered >= 0 && full.size() >= 2 && full[0] == remembered) {
						EXPECT_NE(full[1], remembered) << "the remembered encounter at both first places";
						checked_front_cases++;
					}
				}
				drawn_since_refill[index]++;
			}
			EXPECT_GT(refills, 10000 / (2 * n));
			EXPECT_GT(checked_front_cases, 0) << "the seed never put the remembered encounter first";
		}
	}
}

TEST_F(Encounter_Bags, CalmPlacesAndTheScriptsRefusalLeaveTheBagAsItWas)
{
	struct Case {
		const char *name;
		std::string table;
		Point<int> leader;
		bool allowed;
		bool saving;
		bool battle;
	};
	const std::string calm = std::string(three) + "calm 12 22 3 1\n";
	const std::string calm_saving = std::string(three) + "calm saving\n";
	const Case cases[] = {
	    {"calm row, west end", calm, {12, 22}, true, false, false},
	    {"calm row, middle", calm, {13, 22}, true, false, false},
	    {"calm row, east end", calm, {14, 22}, true, false, false},
	    {"beside the calm row", calm, {11, 22}, true, false, true},
	    {"past the calm row", calm, {15, 22}, true, false, true},
	    {"above the calm row", calm, {13, 21}, true, false, true},
	    {"the script refuses", three, {1, 1}, false, false, false},
	    {"saving allowed, calm while saving", calm_saving, {1, 1}, true, true, false},
	    {"saving not allowed", calm_saving, {1, 1}, true, false, true},
	    {"saving allowed, no such rule", three, {1, 1}, true, true, true},
	    {"no encounters", "has_battles\n", {1, 1}, true, false, false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Bag_Script &s = start(c.table, c.leader);
		s.allowed = c.allowed;
		s.saving = c.saving;
		for (std::vector<int> before : {std::vector<int>{}, std::vector<int>{2, 0, 1, 0}}) {
			s.get_rand_battle_bag() = before;
			const int index = draw_encounter_index(s);
			if (c.battle) {
				EXPECT_GE(index, 0);
				if (!before.empty()) {
					EXPECT_EQ(index, 0) << "drawn from the end";
					EXPECT_EQ(s.get_rand_battle_bag().size(), before.size() - 1);
				}
			} else {
				EXPECT_EQ(index, -1);
				EXPECT_EQ(s.get_rand_battle_bag(), before);
			}
		}
	}
}

TEST_F(Encounter_Bags, ABattleStartsOnlyOnBattleGroundOnSomeLayerUnderTheLeader)
{
	struct Case {
		Point<int> layer0;
		Point<int> layer1;
		bool battle;
	};
	const Case cases[] = {
	    {{0, 0}, {13, 32}, true}, // top-left of the first block, on the upper layer
	    {{18, 37}, {0, 0}, true}, // bottom-right of the first block, on the ground
	    {{19, 35}, {0, 0}, true}, // the strip's ends
	    {{22, 35}, {0, 0}, true},  {{23, 35}, {0, 0}, false}, // just past the strip
	    {{19, 34}, {0, 0}, false},                            // above the strip
	    {{12, 32}, {0, 0}, false},                            // just before the block
	    {{13, 38}, {0, 0}, false},                            // just below it
	    {{0, 0}, {0, 0}, false},
	};
	const std::string table = std::string(four) + "battle_ground 13 32 6 6\nbattle_ground 19 35 4 1\n";
	for (const Case &c : cases) {
		SCOPED_TRACE(std::to_string(c.layer0.x) + "," + std::to_string(c.layer0.y) + " / " +
		             std::to_string(c.layer1.x) + "," + std::to_string(c.layer1.y));
		Bag_Script &s = start(table, {5, 5}, 2);
		tav::gfx::Tilemap *map = area->get_tilemap();
		ASSERT_TRUE(map->set_tile(0, {5, 5}, c.layer0, false));
		ASSERT_TRUE(map->set_tile(1, {5, 5}, c.layer1, false));
		EXPECT_EQ(draw_encounter_index(s) >= 0, c.battle);
		if (!c.battle) {
			EXPECT_TRUE(s.get_rand_battle_bag().empty());
		}
	}
}

TEST_F(Encounter_Bags, EveryNewScriptStartsWithAnEmptyBag)
{
	Bag_Script &first = start(three);
	ASSERT_GE(draw_encounter_index(first), 0);
	EXPECT_FALSE(first.get_rand_battle_bag().empty());
	Bag_Script second(area);
	EXPECT_TRUE(second.get_rand_battle_bag().empty());
	EXPECT_EQ(second.get_last_rand_battle_type(), -1);
}

} // namespace
