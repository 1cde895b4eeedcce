// The Weapons and Armour pages in the whole game: rows for the party's real inventory, a piece put
// on and taken off with Return, the only copy the other member wears disabled, the header's
// comparison of totals while the selection moves, and the swap keeping the list's place.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "core/globals.h"
#include "menu_window.h"
#include "menus/menu/armour_gui.h"
#include "menus/menu/weapons_gui.h"
#include "menus/widgets/list.h"
#include "menus/widgets/widget.h"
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
using velk::OBJECT_WEAPON;

class Equipment_Pages_GL : public menu_test::Menu_Window {
protected:
	// Weapon and armour ids of one member; the "worn axe taken off" case expects 0 for the weapon
	// after removal, with an empty worn name.
	struct Worn {
		int weapon, armour;
	};

	// The bag slot by slot and what each member wears (a second member joins when two are given);
	// member 0 has attack 10 and defence 4; the third-button help already seen.
	static void prepare(const std::vector<Held> &held, const std::vector<Worn> &worn)
	{
		velk::Globals::Instance &game = *velk::globals->instance;
		game.set_milestone_complete(21, true);
		menu_test::fill_bag(held);
		// The party is cut to one member, then copied for the second, so the second also starts
		// with attack 10 and defence 4.
		game.players.resize(1);
		game.players[0].base.fixed.attack = 10;
		game.players[0].base.fixed.defense = 4;
		if (worn.size() > 1) {
			velk::Player_Stats brann = game.players[0];
			brann.name = "Brann";
			brann.base.set_name("Brann");
			game.players.push_back(brann);
		}
		// The worn list never has more entries than the party, since two entries add the second
		// member.
		for (size_t i = 0; i < worn.size(); i++) {
			game.players[i].weapon = velk::Weapon_Stats(worn[i].weapon);
			game.players[i].armour = velk::Armour_Stats(worn[i].armour);
		}
	}

	struct Shown {
		std::vector<std::string> rows; // "quantity name", "(off)" disabled, "(worn)" highlighted
		int selected = -1;
		int character = -1;
		std::string worn;    // first value
		std::string total;   // second value
		bool empty_label = false;
		Worn member0{-1, -1};
	};

	// empty_text is the id of the text the page's empty label should show.
	static void look_at_page(Shown &s, int empty_text)
	{
		auto *page = dynamic_cast<Equipment_Page *>(top_page());
		ASSERT_NE(page, nullptr);
		s.rows = menu_test::bag_rows(*page);
		if (Widget_List *list = page->get_list())
			s.selected = list->get_selected();
		s.character = page->get_character();
		s.worn = page->get_first_value()->get_text();
		s.total = page->get_second_value()->get_text();
		s.empty_label = page->get_empty_label() != nullptr && page->get_empty_label()->get_text() == velk::translate(empty_text);
		const velk::Player_Stats &m = velk::globals->instance->players.at(0);
		s.member0 = {m.weapon.id, m.armour.id};
	}
};

TEST_F(Equipment_Pages_GL, PuttingOnTakingOffAndComparingTotals)
{
	// Held entries are type, id and quantity. Totals: attack 10, so the axe's 15 adds 5 and the
	// sword's 17 adds 7; defence 4, so the helmet's 9 adds 5 and the plate's 54 adds 50.
	const std::vector<Held> blades = {{OBJECT_ITEM, 1, 2}, {OBJECT_WEAPON, 1, 1}, {OBJECT_WEAPON, 2, 1}};
	const std::vector<Held> mails = {{OBJECT_ARMOUR, 1, 1}, {OBJECT_WEAPON, 2, 1}, {OBJECT_ARMOUR, 4, 2}};
	struct Case {
		const char *what;
		SDL_Keycode page; // hotkey
		std::vector<Held> held;
		std::vector<Worn> worn;
		std::vector<SDL_Keycode> keys;
		std::vector<std::string> rows;
		int selected;
		int character;
		std::string worn_name, total;
		Worn member0;
	};
	// The header shows the current total, then the one the selected piece would give; the cases
	// pair |0d with a higher total and |09 with a lower one.
	const std::vector<Case> cases = {
		{"the worn axe selected: the plain total", SDLK_w, blades, {{1, 0}}, {}, {"1 Axe (worn)", "1 Short Sword"}, 0, 0,
			"Axe", "15", {1, 0}},
		{"another sword selected: better", SDLK_w, blades, {{1, 0}}, {SDLK_DOWN}, {"1 Axe (worn)", "1 Short Sword"}, 1, 0,
			"Axe", "15 \u2192 |0d17", {1, 0}},
		{"the sword put on", SDLK_w, blades, {{1, 0}}, {SDLK_DOWN, SDLK_RETURN}, {"1 Axe", "1 Short Sword (worn)"}, 1, 0,
			"Short Sword", "17", {2, 0}},
		{"then back over the axe: worse", SDLK_w, blades, {{1, 0}}, {SDLK_DOWN, SDLK_RETURN, SDLK_UP},
			{"1 Axe", "1 Short Sword (worn)"}, 0, 0, "Short Sword", "17 \u2192 |0915", {2, 0}},
		{"the worn axe taken off", SDLK_w, blades, {{1, 0}}, {SDLK_RETURN}, {"1 Axe", "1 Short Sword"}, 0, 0, "",
			"10 \u2192 |0d15", {0, 0}},
		{"the only sword in the other's hands", SDLK_w, blades, {{1, 0}, {2, 0}}, {SDLK_DOWN, SDLK_RETURN},
			{"1 Axe (worn)", "1 Short Sword (off)"}, 1, 0, "Axe", "15 \u2192 |0d17", {1, 0}},
		{"no weapons", SDLK_w, {{OBJECT_ARMOUR, 1, 1}}, {{0, 0}}, {SDLK_RETURN}, {}, -1, 0, "", "10", {0, 0}},
		{"armour: plate better than the helmet", SDLK_a, mails, {{0, 1}}, {SDLK_DOWN}, {"1 Helmet (worn)", "2 Plate Mail"}, 1,
			0, "Helmet", "9 \u2192 |0d54", {0, 1}},
		{"armour: two plates, one on each, both can be chosen", SDLK_a, mails, {{0, 0}, {0, 4}}, {SDLK_DOWN, SDLK_RETURN},
			{"1 Helmet", "2 Plate Mail (worn)"}, 1, 0, "Plate Mail", "54", {0, 4}},
		{"the swap keeps the list's place", SDLK_w, blades, {{1, 0}, {0, 0}}, {SDLK_DOWN, SDLK_COMMA},
			{"1 Axe (off)", "1 Short Sword"}, 1, 1, "", "10 \u2192 |0d17", {1, 0}},
	};
	std::vector<Shown> seen(cases.size());
	std::vector<Beat> beats;
	for (size_t n = 0; n < cases.size(); n++) {
		const Case &c = cases[n];
		beats.push_back({area_plays, [&c] { prepare(c.held, c.worn); }});
		open_page(beats, c.page, c.keys);
		// The empty text id expected on the Weapons page, or else on the Armour page.
		const int empty_text = c.page == SDLK_w ? 1494 : 1497;
		beats.push_back(wait_settled([&seen, n, empty_text] { look_at_page(seen[n], empty_text); }));
		beats.push_back(press(SDLK_ESCAPE));
	}
	// Every case's beats must have run before any result is compared.
	ASSERT_EQ(run(beats), beats.size()) << "the script stopped early";
	for (size_t n = 0; n < cases.size(); n++) {
		const Case &c = cases[n];
		SCOPED_TRACE(c.what);
		EXPECT_EQ(seen[n].rows, c.rows);
		EXPECT_EQ(seen[n].selected, c.selected);
		EXPECT_EQ(seen[n].character, c.character);
		EXPECT_EQ(seen[n].worn, c.worn_name);
		EXPECT_EQ(seen[n].total, c.total);
		// The empty label is expected exactly when the page lists no rows.
		EXPECT_EQ(seen[n].empty_label, c.rows.empty());
		EXPECT_EQ(seen[n].member0.weapon, c.member0.weapon);
		EXPECT_EQ(seen[n].member0.armour, c.member0.armour);
	}
}

} // namespace
