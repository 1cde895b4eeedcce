// The party member's plain rules: menu rows, moving the target with the direction keys, walking a tile and
// what a member's fall means.
#include <gtest/gtest.h>

#include <vector>

#include "battle/party_member_rules.h"

namespace {

using party_rules::Command;
using party_rules::COMMAND_ATTACK;
using party_rules::COMMAND_DEFEND;
using party_rules::command_for_row;
using party_rules::COMMAND_ITEM;
using party_rules::COMMAND_RUN;
using party_rules::COMMAND_SPELL;
using party_rules::COMMAND_VAMPIRE;
using party_rules::DOWN;
using party_rules::Fall;
using party_rules::fall_outcome;
using party_rules::Group_Choice;
using party_rules::LEFT;
using party_rules::menu_commands;
using party_rules::next_attack_target;
using party_rules::next_group_target;
using party_rules::next_item_target;
using party_rules::Offer;
using party_rules::RIGHT;
using party_rules::UP;
using party_rules::Walk;
using party_rules::walk_back;
using party_rules::walk_forward;

// Judging by these rows, the offer's three flags add the spell row, the ability row and Run. In
// every case here, Attack, Item and Defend stay, in that order.
TEST(Party_Menu_Rows, OnlyTheCommandsTheMemberIsOffered)
{
	struct Case {
		Offer offer;
		std::vector<Command> rows;
	};
	const std::vector<Case> cases = {
		{{false, false, true}, {COMMAND_ATTACK, COMMAND_ITEM, COMMAND_DEFEND, COMMAND_RUN}},
		{{true, false, true}, {COMMAND_ATTACK, COMMAND_ITEM, COMMAND_SPELL, COMMAND_DEFEND, COMMAND_RUN}},
		{{false, true, true}, {COMMAND_ATTACK, COMMAND_ITEM, COMMAND_VAMPIRE, COMMAND_DEFEND, COMMAND_RUN}},
		{{true, true, true},
			{COMMAND_ATTACK, COMMAND_ITEM, COMMAND_SPELL, COMMAND_VAMPIRE, COMMAND_DEFEND, COMMAND_RUN}},
		// A boss battle or the boat: no way out.
		{{false, false, false}, {COMMAND_ATTACK, COMMAND_ITEM, COMMAND_DEFEND}},
		{{true, true, false}, {COMMAND_ATTACK, COMMAND_ITEM, COMMAND_SPELL, COMMAND_VAMPIRE, COMMAND_DEFEND}},
	};
	for (size_t i = 0; i < cases.size(); i++) {
		SCOPED_TRACE(i);
		EXPECT_EQ(menu_commands(cases[i].offer), cases[i].rows);
	}
}

TEST(Party_Menu_Rows, ARowStandsForItsCommandSkippingRowsNotOffered)
{
	struct Case {
		Offer offer;
		int row;
		int command;
	};
	// command_for_row returns -1 for a negative row or one past the last offered command: four
	// rows without spells end at row 3.
	const std::vector<Case> cases = {
		{{false, false, true}, 0, COMMAND_ATTACK},
		{{false, false, true}, 1, COMMAND_ITEM},
		{{false, false, true}, 2, COMMAND_DEFEND},
		{{false, false, true}, 3, COMMAND_RUN},
		{{false, false, true}, 4, -1},
		{{true, false, true}, 2, COMMAND_SPELL},
		{{true, false, true}, 3, COMMAND_DEFEND},
		{{false, true, true}, 2, COMMAND_VAMPIRE},
		{{true, true, true}, 5, COMMAND_RUN},
		{{false, false, false}, 3, -1},
		{{true, true, true}, -1, -1},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << "row " << c.row << " spells " << c.offer.knows_spells << " abilities "
										<< c.offer.has_abilities << " run " << c.offer.may_run);
		EXPECT_EQ(command_for_row(c.row, c.offer), c.command);
	}
}

TEST(Party_Targets, AttackTargetsCycleThroughTheEnemies)
{
	struct Case {
		int index, count, direction, expected;
	};
	// Left and Up add one and Right and Down subtract one, wrapping within the count; direction 0
	// leaves the index as it is.
	const std::vector<Case> cases = {
		{0, 3, LEFT, 1}, {1, 3, UP, 2}, {2, 3, LEFT, 0}, // left and up go on from right to left, wrapping
		{0, 3, RIGHT, 2}, {2, 3, DOWN, 1}, {1, 3, RIGHT, 0},
		{0, 1, LEFT, 0}, {0, 1, RIGHT, 0}, // one enemy stays chosen
		{1, 3, 0, 1},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.index << " of " << c.count << " dir " << c.direction);
		EXPECT_EQ(next_attack_target(c.index, c.count, c.direction), c.expected);
	}
}

TEST(Party_Targets, ItemTargetsGoFromTheMembersToTheEnemiesAndBack)
{
	// Two members (0, 1) and three enemies (2, 3, 4).
	struct Case {
		int index, direction, expected;
	};
	// Going left, the choice runs 0, 2, 3, 4, 1 and back to 0: from Wren across the enemies to the
	// other member. Going right runs the same ring backwards.
	const std::vector<Case> cases = {
		{0, LEFT, 2}, {1, LEFT, 0}, {2, LEFT, 3}, {3, UP, 4}, {4, LEFT, 1},
		{0, RIGHT, 1}, {1, RIGHT, 4}, {2, DOWN, 0}, {3, RIGHT, 2}, {4, RIGHT, 3},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.index << " dir " << c.direction);
		EXPECT_EQ(next_item_target(c.index, 2, 5, c.direction), c.expected);
	}
}

// Each case presses one direction again and again from index 0 and lists where the choice lands.
TEST(Party_Targets, SpellTargetsCycleOverMembersEnemiesAndBothGroups)
{
	struct Case {
		const char *what;
		Group_Choice choice;
		int direction;
		std::vector<int> visits;
	};
	// Two members and three enemies: indices 0 and 1 are the members, 2 to 4 the enemies from the right.
	const Group_Choice white{2, 3, 5, true, true};
	const Group_Choice black{2, 3, 3, false, true};
	const Group_Choice white_one_enemy{2, 1, 3, true, true};
	const Group_Choice black_one_enemy{2, 1, 1, false, true};
	// White magic against three enemies has seven stops: the five single targets plus -1 and -2.
	// Black magic has four: three enemies plus -1. Each list ends on its first entry again, one
	// lap later.
	const std::vector<Case> cases = {
		{"white magic, left", white, LEFT, {2, 3, 4, -1, -2, 1, 0, 2}},
		{"white magic, up goes as left", white, UP, {2, 3, 4, -1, -2, 1, 0, 2}},
		{"white magic, right", white, RIGHT, {1, -2, -1, 4, 3, 2, 0, 1}},
		{"white magic, down goes as right", white, DOWN, {1, -2, -1, 4, 3, 2, 0, 1}},
		{"black magic, left", black, LEFT, {1, 2, -1, 0, 1}},
		{"black magic, right", black, RIGHT, {-1, 2, 1, 0, -1}},
		{"white magic against one enemy skips the group of one", white_one_enemy, LEFT, {2, -2, 1, 0, 2}},
		{"white magic against one enemy, right", white_one_enemy, RIGHT, {1, -2, 2, 0, 1}},
		{"black magic against one enemy stays on it going left", black_one_enemy, LEFT, {0, 0}},
		{"black magic against one enemy selects all going right", black_one_enemy, RIGHT, {-1, 0, -1}},
		{"other events leave the choice", white, 0, {0}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		int index = 0;
		std::vector<int> visits;
		for (size_t i = 0; i < c.visits.size(); i++) {
			index = next_group_target(index, c.choice, c.direction);
			visits.push_back(index);
		}
		EXPECT_EQ(visits, c.visits);
	}
}

TEST(Party_Targets, ASpellTargetOutsideAShrunkenListComesBackToTheFirst)
{
	// An enemy fell: the list has two entries left while the choice still stood on the fourth.
	const Group_Choice choice{2, 0, 2, true, true};
	// An index beyond the shrunken list falls back to 0 rather than stepping on from it. With the
	// second choice, -1 is kept.
	EXPECT_EQ(next_group_target(3, choice, LEFT), 0);
	EXPECT_EQ(next_group_target(-1, Group_Choice{2, 0, 0, true, true}, LEFT), -1);
}

TEST(Party_Walk, OneTileTakesTwentyTicksEachWayAndEndsExactly)
{
	float offset = 0.0f;
	int ticks = 0;
	// The 100-tick cap ends the loop even if arrived never becomes true.
	for (Walk w{}; !w.arrived && ticks < 100; ticks++) {
		w = walk_forward(offset, 0.05f);
		offset = w.offset;
	}
	EXPECT_EQ(ticks, 20);
	// Twenty float additions of 0.05 need not sum to exactly 1, so the exact comparisons show that
	// the walk lands on its end value.
	EXPECT_EQ(offset, -1.0f);
	ticks = 0;
	for (Walk w{}; !w.arrived && ticks < 100; ticks++) {
		w = walk_back(offset, 0.05f);
		offset = w.offset;
	}
	EXPECT_EQ(ticks, 20);
	EXPECT_EQ(offset, 0.0f);
}

TEST(Party_Fall, WhatAFallLeadsTo)
{
	struct Case {
		bool last_ability, another_standing, second_chance;
		Fall expected;
	};
	// Without the last ability, another standing member means down. The Second Chance only counts
	// when nobody else stands, and without it the game is over. With the last ability, a fall
	// never ends the game, Second Chance or not.
	const std::vector<Case> cases = {
		{false, true, false, Fall::down},
		{false, true, true, Fall::down}, // the Second Chance waits for the last member
		{false, false, true, Fall::second_chance},
		{false, false, false, Fall::game_over},
		{true, false, false, Fall::down_no_end},
		{true, false, true, Fall::down_no_end},
	};
	for (size_t i = 0; i < cases.size(); i++) {
		SCOPED_TRACE(i);
		const Case &c = cases[i];
		EXPECT_EQ(fall_outcome(c.last_ability, c.another_standing, c.second_chance), c.expected);
	}
}

} // namespace
