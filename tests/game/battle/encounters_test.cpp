// Encounters: where the enemies stand, the order they act in and what the party finds.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "battle/encounters.h"
#include "sprock/mt19937ar.h"

namespace {

using P = tav::util::Point<int>;

// Builds a frame from a width, a height and a top-left point, {0, 0} unless given; only the Palla
// case sets one.
Enemy_Frame frame(int w, int h, P top_left = {0, 0})
{
	return {{w, h}, top_left};
}

// encounter_positions() gets one frame per enemy in table order and returns the positions in that
// same order, not the acting order the battle test lists. The third argument is 12 in every case.
// The two one_shocker_two_tentacle rows show that later enemies depend on the first frame:
// widening the Shocker from 30 to 70 leaves it at {0, 6} and moves both Tentacles 36 pixels right,
// from 27 and 46 to 63 and 82.
TEST(Encounter_Layout, enemies_stand_where_the_table_puts_them)
{
	const struct {
		Encounter encounter;
		std::vector<Enemy_Frame> frames;
		std::vector<P> positions;
	} cases[] = {
		{Encounter::two_goos, {frame(20, 14), frame(20, 14)}, {{36, 18}, {12, 12}}},
		{Encounter::mushroom, {frame(22, 24)}, {{12, 18}}},
		{Encounter::wave, {frame(144, 60)}, {{0, -16}}},
		{Encounter::monster, {frame(80, 60)}, {{-30, 6}}},
		{Encounter::gayan, {frame(60, 70)}, {{12, 0}}},
		{Encounter::three_shocker, {frame(30, 20), frame(30, 20), frame(30, 20)}, {{-1, 18}, {27, 6}, {54, 18}}},
		{Encounter::three_tentacle, {frame(24, 40), frame(24, 40), frame(24, 40)}, {{3, 6}, {21, 3}, {39, 3}}},
		{Encounter::one_shocker_two_tentacle, {frame(30, 20), frame(24, 40), frame(24, 40)}, {{0, 6}, {27, 3}, {46, 3}}},
		{Encounter::one_shocker_two_tentacle, {frame(70, 20), frame(24, 40), frame(24, 40)}, {{0, 6}, {63, 3}, {82, 3}}},
		{Encounter::palla, {frame(40, 50, {4, 3})}, {{19, 5}}},
		{Encounter::three_bloated, {frame(20, 15), frame(20, 15), frame(20, 15)}, {{18, 16}, {48, 16}, {33, 32}}},
		{Encounter::three_sludge, {frame(20, 10), frame(20, 10), frame(20, 10)}, {{12, 12}, {56, 6}, {34, 11}}},
		{Encounter::one_reaper_two_rocky, {frame(26, 40), frame(30, 20), frame(30, 20)}, {{6, 12}, {78, 8}, {45, 22}}},
		{Encounter::two_wraith_caves, {frame(28, 40), frame(28, 40)}, {{22, 12}, {6, 12}}},
		{Encounter::three_cyclone, {frame(16, 30), frame(16, 30), frame(16, 30)}, {{6, 12}, {42, 6}, {24, 9}}},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(encounter_info(c.encounter).class_name));
		EXPECT_EQ(encounter_positions(c.encounter, c.frames, 12), c.positions);
	}
}

// find_encounter() looks the class name up, and list_order maps table order to acting order. In
// 1Bones2Flare, listed Flare, Flare, Bones, the order {2, 1, 0} lets the Bones act first, as the
// battle test sees it. A frame delay of 500 appears only on the at_sea rows here. An unknown name,
// a near miss like Battle_3Goos or an empty name gives nullptr, and make_encounter() makes nothing
// for an unknown class.
TEST(Encounter_Table, backgrounds_bosses_and_acting_order)
{
	const struct {
		const char *class_name;
		const char *background;
		int frame_delay;
		bool boss;
		std::vector<Enemy_Kind> enemies;
		std::vector<int> order;
	} cases[] = {
		{"Battle_2Goos", "forest", 0, false, {Enemy_Kind::goo, Enemy_Kind::goo}, {0, 1}},
		{"Battle_Mushroom", "forest", 0, false, {Enemy_Kind::mushroom}, {0}},
		{"Battle_3Tentacle", "at_sea", 500, false, {Enemy_Kind::tentacle, Enemy_Kind::tentacle, Enemy_Kind::tentacle},
			{2, 1, 0}},
		{"Battle_Wave", "at_sea", 500, false, {Enemy_Kind::wave}, {0}},
		{"Battle_1Bones2Flare", "desert", 0, false, {Enemy_Kind::flare, Enemy_Kind::flare, Enemy_Kind::bones},
			{2, 1, 0}},
		{"Battle_1Reaper1Wraith_Caves", "caves", 0, false, {Enemy_Kind::reaper, Enemy_Kind::wraith}, {1, 0}},
		{"Battle_Monster", "at_sea", 500, true, {Enemy_Kind::monster}, {0}},
		{"Battle_Gayan", "mountains", 0, true, {Enemy_Kind::gayan}, {0}},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.class_name);
		const Encounter_Info *info = find_encounter(c.class_name);
		ASSERT_NE(info, nullptr);
		EXPECT_EQ(info->background, c.background);
		EXPECT_EQ(info->frame_delay, c.frame_delay);
		EXPECT_EQ(info->boss, c.boss);
		EXPECT_EQ(info->enemies, c.enemies);
		EXPECT_EQ(info->list_order, c.order);
	}
	EXPECT_EQ(find_encounter("Battle_3Goos"), nullptr);
	EXPECT_EQ(find_encounter(""), nullptr);
	EXPECT_EQ(make_encounter("Battle_Nothing"), nullptr);
}

// One draw the rule is expected to make: rand(lo, hi) coming out as value.
struct Draw {
	// lo and hi are the bounds passed to rand, both reachable, and value is the result the rule
	// must get.
	int lo, hi, value;
};

// Seeds the generator so that the draws come out as listed, and returns the seed.
uint32_t seed_for(const std::vector<Draw> &draws)
{
	// Tries seeds upward from 1, replaying the listed draws in order and dropping a seed at its
	// first mismatch; an empty list matches seed 1 at once. The loop has no upper bound and keeps
	// searching for as long as no seed matches.
	for (uint32_t seed = 1;; seed++) {
		tav::util::srand(seed);
		bool all = true;
		for (const Draw &d : draws) {
			if (tav::util::rand(d.lo, d.hi) != d.value) {
				all = false;
				break;
			}
		}
		if (all) {
			// Seeding again rewinds the generator, so the caller's next draws are exactly the
			// listed ones.
			tav::util::srand(seed);
			return seed;
		}
	}
}

// Each case seeds for its listed draws, calls encounter_found_object() with the poisoned count,
// and checks both the find and that exactly that many draws were spent. A rule may draw twice. For
// two_treant, a 7 from rand(0, 10) leads to rand(0, 1), where 0 gives {1, 1, 1} and 1 gives
// nothing, while a first draw of 0 stops at {1, 3, 1}. For wave, a 0 from rand(0, 11) is followed
// by rand(1, 2), whose result becomes the quantity.
TEST(Encounter_Found_Object, each_rule_draws_only_what_it_asks)
{
	const Found_Object nothing{0, 0, 0};
	const struct {
		Encounter encounter;
		int poisoned;
		std::vector<Draw> draws;
		Found_Object found;
	} cases[] = {
		{Encounter::fiddler, 0, {}, {1, 2, 2}},
		{Encounter::two_goos, 0, {{0, 4, 0}}, {1, 1, 1}},
		{Encounter::two_goos, 0, {{0, 4, 1}}, nothing},
		{Encounter::three_bloated, 0, {{0, 4, 0}}, {1, 1, 1}},
		{Encounter::mushroom, 2, {}, {1, 2, 2}},
		{Encounter::mushroom, 1, {}, {1, 2, 1}},
		{Encounter::mushroom, 0, {{0, 4, 0}}, {1, 1, 1}},
		{Encounter::mushroom, 0, {{0, 4, 4}}, nothing},
		{Encounter::two_treant, 0, {{0, 10, 0}}, {1, 3, 1}},
		{Encounter::two_treant, 0, {{0, 10, 7}, {0, 1, 0}}, {1, 1, 1}},
		{Encounter::two_treant, 0, {{0, 10, 7}, {0, 1, 1}}, nothing},
		{Encounter::three_sludge, 0, {{0, 8, 1}}, {1, 2, 1}},
		{Encounter::one_ghastly_two_sludge, 0, {{0, 8, 0}}, {1, 1, 1}},
		{Encounter::two_werewolf, 0, {{0, 12, 0}}, {1, 3, 1}},
		{Encounter::two_knightly, 0, {{0, 10, 1}}, {1, 1, 1}},
		{Encounter::palla, 0, {}, nothing},
		{Encounter::three_tentacle, 0, {{0, 9, 0}}, {1, 11, 1}},
		{Encounter::three_tentacle, 0, {{0, 9, 9}}, nothing},
		{Encounter::wave, 0, {{0, 11, 0}, {1, 2, 1}}, {1, 11, 1}},
		{Encounter::wave, 0, {{0, 11, 0}, {1, 2, 2}}, {1, 11, 2}},
		{Encounter::wave, 0, {{0, 11, 3}}, nothing},
		{Encounter::three_shocker, 0, {{0, 19, 0}}, {1, 4, 1}},
		{Encounter::one_shocker_two_tentacle, 0, {{0, 19, 2}}, {1, 11, 1}},
		{Encounter::one_shocker_two_tentacle, 0, {{0, 19, 3}}, nothing},
		{Encounter::monster, 0, {}, {4, 6, 1}},
		{Encounter::one_sandworm_two_flare, 0, {{0, 16, 1}}, {1, 4, 1}},
		{Encounter::three_cyclone, 0, {{0, 5, 1}}, {1, 2, 2}},
		{Encounter::two_bones, 0, {{0, 20, 0}}, {1, 11, 1}},
		{Encounter::one_bones_two_flare, 0, {{0, 15, 1}}, {1, 4, 1}},
		{Encounter::one_reaper_two_rocky, 0, {{0, 12, 0}}, {1, 16, 1}},
		{Encounter::three_rocky, 0, {{0, 16, 1}}, {1, 4, 1}},
		{Encounter::two_wraith, 0, {{0, 15, 1}}, {1, 16, 1}},
		{Encounter::two_wraith_caves, 0, {{0, 15, 0}}, {1, 3, 1}},
		{Encounter::one_reaper_one_wraith_caves, 0, {{0, 12, 0}}, {1, 4, 1}},
		{Encounter::three_shadow, 0, {{0, 8, 0}}, {1, 16, 1}},
		{Encounter::gayan, 0, {}, nothing},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(encounter_info(c.encounter).class_name) + " after " +
			std::to_string(c.draws.size()) + " draws");
		uint32_t seed = seed_for(c.draws);
		EXPECT_EQ(encounter_found_object(c.encounter, c.poisoned), c.found);
		// The generator has moved on by exactly the draws the rule asks for.
		uint32_t next = tav::util::rand();
		// Replays from the same seed, skipping one value per listed draw, to learn what the next
		// value must be.
		tav::util::srand(seed);
		for (size_t i = 0; i < c.draws.size(); i++) {
			tav::util::rand();
		}
		EXPECT_EQ(next, tav::util::rand());
	}
}

} // namespace
