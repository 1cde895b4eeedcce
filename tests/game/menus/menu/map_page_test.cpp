// The map page's rules as tables: which areas show no map, the fade toward the picture's edge and
// the exits' pulse over a second of game time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menus/menu/map_gui.h"
#include "menus/menu/widget_map.h"

// Names are matched exactly: "deser" and "boat" are prefixes of listed names yet have a map, and
// so does the empty name.
TEST(Map_Page, AreasWithoutAMap)
{
	struct Case {
		const char *name;
		bool no_map;
	};
	const std::vector<Case> cases = {
		{"mountains2", true}, {"desert", true}, {"desert3", true}, {"desertcave", true}, {"boatin", true},
		{"start", false}, {"mountains1", false}, {"deser", false}, {"boat", false}, {"", false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(area_has_no_map(c.name), c.no_map);
	}
}

// Each channel, alpha included, is scaled by d / 8 and capped at 1, then cut to an integer. d 1
// gives 255 / 8 = 31.875, so 31; d 4 gives 127.5, so 127; d 7 gives 223.125, so 223. From d 8 on
// the colour is unchanged.
TEST(Map_Page, ColoursFadeOverTheEightPixelsNearestTheEdge)
{
	struct Case {
		int d;
		SDL_Color expected;
	};
	const SDL_Color white = {255, 255, 255, 255};
	const std::vector<Case> cases = {
		{0, {0, 0, 0, 0}},
		{1, {31, 31, 31, 31}},
		{4, {127, 127, 127, 127}},
		{7, {223, 223, 223, 223}},
		{8, {255, 255, 255, 255}},
		{9, {255, 255, 255, 255}},
		{40, {255, 255, 255, 255}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.d);
		const SDL_Color got = map_edge_fade(white, c.d);
		EXPECT_EQ(got.r, c.expected.r);
		EXPECT_EQ(got.g, c.expected.g);
		EXPECT_EQ(got.b, c.expected.b);
		EXPECT_EQ(got.a, c.expected.a);
	}
}

// A triangle wave with a period of 1000 ms: 0 at the period's start, 1 at 500 ms, 0 again at 1000
// ms. 12500 ms is 500 ms into a period, so 1. 12999 ms is 999 ms in, so (1000 - 999) / 500 =
// 0.002.
TEST(Map_Page, ExitsPulseOnceASecond)
{
	struct Case {
		unsigned long long ms;
		float strength;
	};
	const std::vector<Case> cases = {
		{0, 0.0f}, {250, 0.5f}, {500, 1.0f}, {750, 0.5f}, {1000, 0.0f}, {12500, 1.0f}, {12999, 0.002f},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.ms);
		// The tolerance absorbs float rounding in the division.
		EXPECT_NEAR(map_exits_strength(c.ms), c.strength, 0.0001f);
	}
}
