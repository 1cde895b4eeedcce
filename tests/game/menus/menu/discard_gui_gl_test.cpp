// The Discard page in the whole game: what it lists for the party's real inventory, the number
// chooser asking how many, and what is left after each answer (some, all, none, cancelled).
// Keys go through SDL's queue.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "core/globals.h"
#include "harness_map.h"
#include "menu_window.h"
#include "menus/battle_lists.h"
#include "menus/menu/discard_gui.h"
#include "menus/widgets/list.h"
#include "menus/widgets/widget.h"
#include "sprock/sprock.h"
#include "velk/globals.h"
#include "velk/instance.h"
#include "velk/inventory.h"
#include "velk/stats.h"

namespace {

using menu_test::Beat;
using menu_test::Held;
using menu_test::top_page;
using velk::OBJECT_ARMOUR;
using velk::OBJECT_ITEM;
using velk::OBJECT_SPECIAL;
using velk::OBJECT_WEAPON;

class Discard_Page_GL : public menu_test::Menu_Window {
protected:
	// The bag slot by slot, member 0 wearing the weapon id; the third-button help already seen.
	static void prepare(const std::vector<Held> &held, int weapon)
	{
		// Each case calls this from its first beat, so every case starts from its own bag.
		velk::Globals::Instance &game = *velk::globals->instance;
		game.set_milestone_complete(21, true);
		menu_test::fill_bag(held);
		// Only member 0's weapon is set.
		game.players.at(0).weapon = velk::Weapon_Stats(weapon);
	}

	// The page's state and member 0's weapon, read while the script runs and compared after it.
	struct Shown {
		std::vector<std::string> rows; // "quantity name", "(worn)" when highlighted
		int selected = -1;
		bool empty_label = false;
		int weapon = -1;
	};

	// ASSERT_NE in a void function returns early, leaving s at its defaults, so a wrong top page
	// shows as mismatched fields.
	static void look_at_page(Shown &s)
	{
		auto *page = dynamic_cast<Discard_GUI *>(top_page());
		ASSERT_NE(page, nullptr);
		s.rows = menu_test::bag_rows(*page);
		// With no list, selected stays -1, which the empty cases expect.
		if (Widget_List *list = page->get_list())
			s.selected = list->get_selected();
		// True only when the empty label exists and shows the text for id 1485.
		s.empty_label = page->get_empty_label() != nullptr && page->get_empty_label()->get_text() == velk::translate(1485);
		s.weapon = velk::globals->instance->players.at(0).weapon.id;
	}

	static Get_Number_GUI *chooser() { return game_test::top<Get_Number_GUI>(); }
	// Serves as the condition of beats that must wait until a number chooser is on top.
	static bool chooser_ready() { return chooser() != nullptr; }
};

TEST_F(Discard_Page_GL, ListsWhatMayGoAndRemovesTheChosenNumber)
{
	// Only the first two of these four slots appear in the expected rows. Worked: two RIGHTs
	// choose 2 of the 3 potions and leave "1 Potion"; four RIGHTs stop at 3 and discard them all;
	// RETURN at 0 removes nothing.
	const std::vector<Held> mixed = {{OBJECT_ITEM, 1, 3}, {OBJECT_WEAPON, 1, 1}, {OBJECT_ITEM, 5, 1}, {OBJECT_SPECIAL, 1, 1}};
	struct Case {
		const char *what;
		std::vector<Held> held;
		int weapon;
		std::vector<SDL_Keycode> to_row;   // on the page, before confirming
		std::vector<SDL_Keycode> chooser;  // in the number chooser (none: the page is only looked at)
		Shown expected;
	};
	const std::vector<Case> cases = {
		{"nothing chosen", mixed, 1, {}, {}, {{"3 Potion", "1 Axe (worn)"}, 0, false, 1}},
		{"two potions", mixed, 1, {}, {SDLK_RIGHT, SDLK_RIGHT, SDLK_DOWN, SDLK_RETURN},
			{{"1 Potion", "1 Axe (worn)"}, 0, false, 1}},
		{"zero discards nothing", mixed, 1, {}, {SDLK_DOWN, SDLK_RETURN}, {{"3 Potion", "1 Axe (worn)"}, 0, false, 1}},
		{"cancel", mixed, 1, {}, {SDLK_RIGHT, SDLK_DOWN, SDLK_RIGHT, SDLK_RETURN},
			{{"3 Potion", "1 Axe (worn)"}, 0, false, 1}},
		{"back", mixed, 1, {}, {SDLK_RIGHT, SDLK_ESCAPE}, {{"3 Potion", "1 Axe (worn)"}, 0, false, 1}},
		{"the worn axe, last row: taken off, selection up", mixed, 1, {SDLK_DOWN}, {SDLK_RIGHT, SDLK_DOWN, SDLK_RETURN},
			{{"3 Potion"}, 0, false, 0}},
		{"no more than all of them", mixed, 1, {}, {SDLK_RIGHT, SDLK_RIGHT, SDLK_RIGHT, SDLK_RIGHT, SDLK_DOWN, SDLK_RETURN},
			{{"1 Axe (worn)"}, 0, false, 1}},
		{"the last discardable entry", {{OBJECT_ITEM, 6, 1}, {OBJECT_ITEM, 2, 1}}, 0, {}, {SDLK_RIGHT, SDLK_DOWN, SDLK_RETURN},
			{{}, -1, true, 0}},
		{"only scrolls and specials", {{OBJECT_ITEM, 8, 1}, {OBJECT_SPECIAL, 5, 1}}, 0, {}, {}, {{}, -1, true, 0}},
	};
	// The beats only run inside run(), so each case's results are kept per index and checked after
	// the whole script.
	std::vector<Shown> seen(cases.size());
	std::vector<bool> chooser_opened(cases.size(), false);
	std::vector<Beat> beats;
	for (size_t n = 0; n < cases.size(); n++) {
		const Case &c = cases[n];
		beats.push_back({area_plays, [&c] { prepare(c.held, c.weapon); }});
		open_page(beats, SDLK_d, c.to_row);
		// The chooser steps run only when the case has chooser keys; chooser_opened records that
		// the chooser appeared first.
		if (!c.chooser.empty()) {
			beats.push_back(press(SDLK_RETURN));
			beats.push_back({chooser_ready, [&chooser_opened, n] { chooser_opened[n] = true; }});
			for (SDL_Keycode key : c.chooser)
				beats.push_back(press(key, chooser_ready));
		}
		beats.push_back(pause_ticks(2));
		beats.push_back(wait_settled([&seen, n] { look_at_page(seen[n]); }));
		// ESCAPE leaves the page, so the next case's prepare runs with the area playing.
		beats.push_back(press(SDLK_ESCAPE));
	}
	// run() returns how many beats ran; fewer means a beat's condition never came true.
	ASSERT_EQ(run(beats), beats.size()) << "the script stopped early";
	for (size_t n = 0; n < cases.size(); n++) {
		SCOPED_TRACE(cases[n].what);
		EXPECT_EQ(seen[n].rows, cases[n].expected.rows);
		EXPECT_EQ(seen[n].selected, cases[n].expected.selected);
		EXPECT_EQ(seen[n].empty_label, cases[n].expected.empty_label);
		EXPECT_EQ(seen[n].weapon, cases[n].expected.weapon);
		EXPECT_EQ(chooser_opened[n], !cases[n].chooser.empty());
	}
}

TEST_F(Discard_Page_GL, TheChooserAsksHowManyWithTheSlotsQuantityAsItsLastStop)
{
	// Stays -1 if the chooser has no value label when read.
	int stops = -1;
	const size_t ran = run(
		{
			press(SDLK_ESCAPE, area_plays),
			press(SDLK_d),
			pause_ticks(2),
			press(SDLK_RETURN),
			{chooser_ready,
				[&] {
					// Right far past the end stops at the slot's quantity.
					for (int i = 0; i < 10; i++)
						test::push_key(SDLK_RIGHT);
				}},
			pause_ticks(4),
			{chooser_ready, [&] { stops = chooser()->get_value_label() ? std::stoi(chooser()->get_value_label()->get_text()) : -1; }},
			press(SDLK_ESCAPE, chooser_ready),
		},
		[] { prepare({{OBJECT_ITEM, 9, 7}}, 0); });
	// Eight beats are listed; all must have run.
	ASSERT_EQ(ran, 8u) << "the script stopped early";
	EXPECT_EQ(stops, 7);
	// Backing out of the chooser leaves the slot's 7 untouched.
	EXPECT_EQ(velk::globals->instance->inventory.get_all()[0].quantity, 7) << "backing out keeps all";
}

} // namespace
