// The numbers of the battle screen: panel layout, enemy names counted, row colours, the background frame,
// where the status marks and the selection arrow go, and when a lost battle turns the screen to the fade.
#include "battle/battle_panels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using tav::util::Point;
using tav::util::Size;

TEST(Battle_Panels, layout_on_the_smallest_and_a_wide_virtual_screen)
{
	struct Case {
		Size<int> screen;
		int lh;
		int mx, my, pw, ph, py, second_line_y;
	};
	// Each row gives the screen and line height, then the expected margins, panel width and
	// height, panel top and second line's y; the 100 x 50 row uses a line height of 0.
	const std::vector<Case> cases = {
		{{144, 81}, 8, 4, 2, 68, 26, 53, 64},
		{{240, 135}, 10, 7, 4, 113, 30, 101, 114},
		{{100, 50}, 0, 3, 1, 47, 10, 39, 42},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.screen.w);
		battle_panels::Layout l = battle_panels::layout(c.screen, c.lh);
		EXPECT_EQ(l.mx, c.mx);
		EXPECT_EQ(l.my, c.my);
		EXPECT_EQ(l.pw, c.pw);
		EXPECT_EQ(l.ph, c.ph);
		EXPECT_EQ(l.py, c.py);
		EXPECT_EQ(l.line_y(1), c.second_line_y);
		// On every screen the party column begins right where the margin plus the panel width
		// ends.
		EXPECT_EQ(l.party_x(), c.mx + c.pw);
	}
}

TEST(Battle_Panels, enemy_names_are_counted_and_listed_in_ascending_order)
{
	struct Case {
		std::vector<std::string> names;
		std::vector<std::string> listed;
		std::vector<int> counts;
	};
	// One row per distinct name in string order, so "Goo" precedes "MiniGoo" whatever order they
	// came in; no names give no rows.
	const std::vector<Case> cases = {
		{{"Goo", "Goo", "Bloated"}, {"Bloated", "Goo"}, {1, 2}},
		{{"Tentacle", "Shocker", "Tentacle"}, {"Shocker", "Tentacle"}, {1, 2}},
		{{"MiniGoo", "Goo", "MiniGoo", "MiniGoo"}, {"Goo", "MiniGoo"}, {1, 3}},
		{{}, {}, {}},
	};
	for (const Case &c : cases) {
		std::vector<battle_panels::Name_Count> rows = battle_panels::count_names(c.names);
		ASSERT_EQ(rows.size(), c.listed.size());
		for (size_t i = 0; i < rows.size(); i++) {
			EXPECT_EQ(rows[i].name, c.listed[i]);
			EXPECT_EQ(rows[i].count, c.counts[i]);
		}
	}
}

TEST(Battle_Panels, row_colours_put_the_target_first_then_the_turn_then_low_health)
{
	struct Case {
		bool highlighted, their_turn;
		int hp, max_hp;
		int party, enemy;
	};
	// Highlight wins (13 on both), then the turn (11); only a party row changes with health, to 9
	// at or below 15 % of the maximum and 20 above, so 0 hp counts as low and 39 of 250 does not.
	const std::vector<Case> cases = {
		{true, true, 100, 100, 13, 13},
		{false, true, 1, 100, 11, 11},
		{false, false, 15, 100, 9, 20},  // exactly 15 % of the maximum
		{false, false, 16, 100, 20, 20},
		{false, false, 0, 100, 9, 20},
		{false, false, 37, 250, 9, 20}, // 37 - 37.5 truncates to 0
		{false, false, 38, 250, 9, 20},	// 0.5 truncates to 0 as well
		{false, false, 39, 250, 20, 20},
		{true, false, 0, 100, 13, 13},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.hp);
		EXPECT_EQ(battle_panels::party_row_colour(c.highlighted, c.their_turn, c.hp, c.max_hp), c.party);
		EXPECT_EQ(battle_panels::enemy_row_colour(c.highlighted, c.their_turn), c.enemy);
	}
}

TEST(Battle_Panels, background_frame_follows_the_clock_and_a_still_background_stays_on_its_first)
{
	struct Case {
		velk::Ticks now, start;
		int delay, frames, expected;
	};
	// The rows fit the time since start over the delay, modulo the frame count: 2600 less 100 is
	// 2500, five delays of 500, and 5 mod 3 is 2. A delay of 0 or less, or fewer than two frames,
	// stays on frame 0.
	const std::vector<Case> cases = {
		{0, 0, 500, 3, 0},	   {499, 0, 500, 3, 0},	   {500, 0, 500, 3, 1},	 {1499, 0, 500, 3, 2},
		{1500, 0, 500, 3, 0},  {2600, 100, 500, 3, 2}, {99999, 0, 0, 3, 0},	 {5000, 0, -1, 3, 0},
		{5000, 0, 500, 0, 0},  {5000, 0, 500, 1, 0},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.now);
		EXPECT_EQ(battle_panels::background_frame(c.now, c.start, c.delay, c.frames), c.expected);
	}
}

TEST(Battle_Panels, poison_mark_is_centred_and_blindness_sits_on_the_top_edge)
{
	// A fighter at (100, 30) whose sprite's opaque bounds run from (2, 4) to (14, 20), a 6 x 5 mark.
	EXPECT_EQ(battle_panels::status_mark_position({100, 30}, {2, 4}, {14, 20}, {6, 5}, false), Point<int>(105, 40));
	// The mark's corner is the bounds' centre less half the mark: x is 100 + 16/2 - 6/2 = 105, y
	// is 30 + 24/2 - 5/2 = 40, while blindness keeps y at the top of the bounds, 30 + 4 = 34.
	EXPECT_EQ(battle_panels::status_mark_position({100, 30}, {2, 4}, {14, 20}, {6, 5}, true), Point<int>(105, 34));
	// Odd sizes divide towards zero.
	EXPECT_EQ(battle_panels::status_mark_position({0, 0}, {0, 0}, {7, 7}, {4, 4}, false), Point<int>(1, 1));
}

TEST(Battle_Panels, selection_arrow_rises_to_the_top_of_a_shorter_fighter)
{
	EXPECT_EQ(battle_panels::selection_arrow_offset(12, 20, 8), Point<int>(6, 0));
	EXPECT_EQ(battle_panels::selection_arrow_offset(12, 8, 8), Point<int>(6, 0));
	// The x is half the first value; the arrow lifts only when the second value is below the
	// third, by the shortfall: 5 against 8 gives -3.
	EXPECT_EQ(battle_panels::selection_arrow_offset(12, 5, 8), Point<int>(6, -3));
}

TEST(Battle_Panels, indicator_stands_left_when_flagged_else_against_the_right_margin)
{
	// A flagged indicator sits at the last value passed, 4, whatever the other values are.
	EXPECT_EQ(battle_panels::indicator_x(true, 30, 144, 4), 4);
	EXPECT_EQ(battle_panels::indicator_x(false, 30, 144, 4), 103);
}

TEST(Battle_Panels, lost_battle_turns_to_the_fade_colour_only_after_the_whole_delay)
{
	EXPECT_FALSE(battle_panels::gameover_screen_shown(true, 10999, 1000, 10000));
	// The delay runs from 1000 and ends at 11000 exactly; a battle that is not lost never shows
	// the fade.
	EXPECT_TRUE(battle_panels::gameover_screen_shown(true, 11000, 1000, 10000));
	EXPECT_FALSE(battle_panels::gameover_screen_shown(false, 99999, 1000, 10000));
}
