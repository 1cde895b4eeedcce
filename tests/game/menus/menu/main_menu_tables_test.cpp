// The menu's page order as tables: hotkeys in each language, neighbours with and without spells and
// vampire abilities, which pages swap, and the change's progress on the game clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menus/menu/main_menu_gui.h"
#include "menus/menu/menu_gui.h"

// translated_hotkey maps an English letter to the loaded language's hotkey. Letters a language
// does not change come back as they are, e.g. German w stays w. French and Spanish map different
// letters, and Brazilian differs from Spanish on i.
TEST(Main_Menu_Tables, HotkeysInEachLanguage)
{
	struct Case {
		const char *language;
		int letter, expected;
	};
	const std::vector<Case> cases = {
		{"English", 'm', 'm'}, {"English", 'w', 'w'}, {"English", 'd', 'd'},
		{"French", 'd', 'j'}, {"French", 'i', 'o'}, {"French", 'm', 'c'}, {"French", 'w', 'm'},
		{"French", 'a', 'a'}, {"French", 's', 's'},
		{"Spanish", 'a', 'u'}, {"Spanish", 'i', 'o'}, {"Spanish", 's', 'g'}, {"Spanish", 'w', 'r'},
		{"Spanish", 'm', 'm'},
		{"Brazilian", 'w', 'r'}, {"Brazilian", 'i', 'i'}, {"Brazilian", 'a', 'a'},
		{"German", 'w', 'w'},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.language) + " " + static_cast<char>(c.letter));
		EXPECT_EQ(translated_hotkey(c.language, c.letter), c.expected);
	}
}

// Every page has a name, a caption text id, a hotkey and a swap flag.
TEST(Main_Menu_Tables, PageOrderNamesCaptionsAndLetters)
{
	struct Case {
		int page;
		const char *name;
		int caption;
		int hotkey;
		bool swaps;
	};
	// Only Stats, Items, Spells, Weapons and Armour swap members. PAGE_NONE and NUM_MENU_PAGES
	// fall outside the order and give an empty name, caption -1 and hotkey 0.
	const std::vector<Case> cases = {
		{PAGE_MAP, "Map", 1739, 'm', false},
		{PAGE_PROGRESS, "Progress", 1458, 'p', false},
		{PAGE_STATS, "Stats", 1459, 't', true},
		{PAGE_ITEMS, "Items", 1460, 'i', true},
		{PAGE_SPELLS, "Spells", 1461, 's', true},
		{PAGE_WEAPONS, "Weapons", 1462, 'w', true},
		{PAGE_ARMOUR, "Armour", 1463, 'a', true},
		{PAGE_VAMPIRES, "Vampires", 1464, 'v', false},
		{PAGE_DISCARD, "Discard", 1465, 'd', false},
		{PAGE_NONE, "", -1, 0, false},
		{NUM_MENU_PAGES, "", -1, 0, false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.page);
		EXPECT_EQ(menu_name(c.page), c.name);
		EXPECT_EQ(menu_caption_id(c.page), c.caption);
		EXPECT_EQ(menu_hotkey(c.page), c.hotkey);
		EXPECT_EQ(menu_page_swaps(c.page), c.swaps);
	}
}

// menu_neighbour steps left or right through the page order. Spells is skipped when spells is
// false and Vampires when vampires is false. Beyond either end, and from PAGE_NONE, it gives
// PAGE_NONE.
TEST(Main_Menu_Tables, NeighboursSkipPagesWithNothingToShow)
{
	struct Case {
		int page;
		bool left, spells, vampires;
		int expected;
	};
	// For example, right from Items goes to Spells when there are spells and to Weapons when there
	// are none. Left from Discard goes to Vampires only when vampires is true.
	const std::vector<Case> cases = {
		{PAGE_MAP, true, true, true, PAGE_NONE},
		{PAGE_MAP, false, false, false, PAGE_PROGRESS},
		{PAGE_PROGRESS, true, false, false, PAGE_MAP},
		{PAGE_STATS, true, false, false, PAGE_PROGRESS},
		{PAGE_STATS, false, false, false, PAGE_ITEMS},
		{PAGE_ITEMS, false, true, false, PAGE_SPELLS},
		{PAGE_ITEMS, false, false, false, PAGE_WEAPONS},
		{PAGE_WEAPONS, true, true, false, PAGE_SPELLS},
		{PAGE_WEAPONS, true, false, false, PAGE_ITEMS},
		{PAGE_SPELLS, false, true, false, PAGE_WEAPONS},
		{PAGE_ARMOUR, false, false, true, PAGE_VAMPIRES},
		{PAGE_ARMOUR, false, false, false, PAGE_DISCARD},
		{PAGE_DISCARD, true, false, true, PAGE_VAMPIRES},
		{PAGE_DISCARD, true, false, false, PAGE_ARMOUR},
		{PAGE_VAMPIRES, false, false, true, PAGE_DISCARD},
		{PAGE_DISCARD, false, true, true, PAGE_NONE},
		{PAGE_NONE, false, true, true, PAGE_NONE},
	};
	for (const Case &c : cases) {
		// Builds the trace from the page's name and the flags, so a failing row names its own
		// case.
		SCOPED_TRACE(menu_name(c.page) + (c.left ? " left" : " right") + (c.spells ? " spells" : "") +
					 (c.vampires ? " vampires" : ""));
		EXPECT_EQ(menu_neighbour(c.page, c.left, c.spells, c.vampires), c.expected);
	}
}

// Progress is (now - start) / 250 with no clamp above, so 1500 - 1000 = 500 gives 2.0. A clock
// earlier than the start gives 0, not a negative value.
TEST(Main_Menu_Tables, ChangeProgressIsAQuarterSecondOnTheGameClock)
{
	struct Case {
		velk::Ticks start, now;
		float expected;
	};
	const std::vector<Case> cases = {
		{1000, 1000, 0.0f}, {1000, 1125, 0.5f}, {1000, 1250, 1.0f}, {1000, 1500, 2.0f},
		// A clock read before the start (a restored game clock) counts as no time.
		{1000, 900, 0.0f},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.now);
		EXPECT_FLOAT_EQ(menu_change_progress(c.start, c.now), c.expected);
	}
}
