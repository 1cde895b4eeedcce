// The Spells page in the whole game with the game's spell table: rows with their costs (those not
// for use outside battle or beyond the member's MP disabled), the target choice, a cast on one
// member or on the whole party paid once in MP, backing out of the choice, and a member without
// spells. Keys go through SDL's queue.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "core/globals.h"
#include "menu_window.h"
#include "menus/dialogs.h"
#include "menus/menu/spells_gui.h"
#include "menus/widgets/list.h"
#include "menus/widgets/widget.h"
#include "sprock/sprock.h"
#include "velk/globals.h"
#include "velk/instance.h"
#include "velk/stats.h"

namespace {

using menu_test::Beat;
using menu_test::top_page;

class Spells_Page_GL : public menu_test::Menu_Window {
protected:
	// Wren (50/200 HP, 12 MP unless told) knows four spells; Brann (20/200 HP) none. The third-button help seen.
	static void prepare(int wren_mp = 12)
	{
		velk::Globals::Instance &game = *velk::globals->instance;
		game.set_milestone_complete(21, true);
		game.players.resize(1);
		velk::Player_Stats brann = game.players[0];
		brann.name = "Brann";
		brann.base.set_name("Brann");
		game.players.push_back(brann);
		for (velk::Player_Stats &m : game.players) {
			m.base.fixed.max_hp = 200;
			m.base.spells.clear();
		}
		game.players[0].base.hp = 50;
		game.players[0].base.mp = wren_mp;
		game.players[1].base.hp = 20;
		for (const char *spell : {"Heal", "Fire", "Heal Plus", "Cure"})
			game.players[0].base.add_spell(spell);
	}

	struct Shown {
		std::vector<std::string> rows; // "name", "(off)" when disabled
		bool no_spells = false;
		int wren_hp = 0, brann_hp = 0, wren_mp = 0;
		std::vector<std::string> choices;
	};

	static void look_at_page(Shown &s)
	{
		auto *page = dynamic_cast<Spells_GUI *>(top_page());
		ASSERT_NE(page, nullptr);
		if (Widget_List *list = page->get_list()) {
			for (int row = 0; row < list->get_size(); row++)
				s.rows.push_back(list->get_item(row) + (list->is_disabled(row) ? " (off)" : ""));
		}
		s.no_spells = page->get_empty_label() != nullptr && page->get_empty_label()->get_text() == velk::translate(1491);
		const auto &party = velk::globals->instance->players;
		s.wren_hp = party.at(0).base.hp;
		s.brann_hp = party.at(1).base.hp;
		s.wren_mp = party.at(0).base.mp;
	}

	static Positioned_Multiple_Choice_GUI *target_box() { return game_test::top<Positioned_Multiple_Choice_GUI>(); }
	static bool box_ready() { return target_box() != nullptr; }
};

TEST_F(Spells_Page_GL, CastsOnTheChosenTargetAndPaysOnce)
{
	const std::vector<std::string> all_rows = {"Heal Plus (off)", "Cure", "Fire (off)", "Heal"};
	struct Case {
		const char *what;
		std::vector<SDL_Keycode> to_row; // on the page
		std::vector<SDL_Keycode> in_box; // none: no box is opened
		Shown expected;
		int wren_mp = 12; // before
	};
	const std::vector<Case> cases = {
		{"the rows", {}, {}, {all_rows, false, 50, 20, 12, {}}},
		{"heal on Brann", {SDLK_DOWN, SDLK_DOWN, SDLK_DOWN}, {SDLK_DOWN, SDLK_RETURN},
			{{"Heal Plus (off)", "Cure (off)", "Fire (off)", "Heal"}, false, 50, 120, 7, {"Wren", "Brann", "Everyone"}}},
		{"heal on everyone: 110 shared", {SDLK_DOWN, SDLK_DOWN, SDLK_DOWN}, {SDLK_DOWN, SDLK_DOWN, SDLK_RETURN},
			{{"Heal Plus (off)", "Cure (off)", "Fire (off)", "Heal"}, false, 105, 75, 7, {"Wren", "Brann", "Everyone"}}},
		{"heal on herself", {SDLK_DOWN, SDLK_DOWN, SDLK_DOWN}, {SDLK_RETURN},
			{{"Heal Plus (off)", "Cure (off)", "Fire (off)", "Heal"}, false, 150, 20, 7, {"Wren", "Brann", "Everyone"}}},
		{"backing out casts nothing", {SDLK_DOWN, SDLK_DOWN, SDLK_DOWN}, {SDLK_DOWN, SDLK_ESCAPE},
			{all_rows, false, 50, 20, 12, {"Wren", "Brann", "Everyone"}}},
		{"a spell for battles only", {SDLK_DOWN, SDLK_DOWN, SDLK_RETURN}, {}, {all_rows, false, 50, 20, 12, {}}},
		{"Brann knows none", {SDLK_COMMA}, {}, {{}, true, 50, 20, 12, {}}},
		// Heal costs 5: with exactly that left it is cast and leaves none.
		{"heal with MP just its cost", {SDLK_DOWN, SDLK_DOWN, SDLK_DOWN}, {SDLK_DOWN, SDLK_RETURN},
			{{"Heal Plus (off)", "Cure (off)", "Fire (off)", "Heal (off)"}, false, 50, 120, 0, {"Wren", "Brann", "Everyone"}},
			5},
	};
	std::vector<Shown> seen(cases.size());
	std::vector<Beat> beats;
	for (size_t n = 0; n < cases.size(); n++) {
		const Case &c = cases[n];
		beats.push_back({area_plays, [mp = c.wren_mp] { prepare(mp); }});
		open_page(beats, SDLK_s, c.to_row);
		if (!c.in_box.empty()) {
			beats.push_back(press(SDLK_RETURN));
			beats.push_back({box_ready, [&seen, n] {
								 if (Widget_List *list = target_box()->get_list())
									 seen[n].choices = list->get_items();
							 }});
			for (SDL_Keycode key : c.in_box)
				beats.push_back(press(key, box_ready));
		}
		beats.push_back(pause_ticks(2));
		beats.push_back(wait_settled([&seen, n] { look_at_page(seen[n]); }));
		beats.push_back(press(SDLK_ESCAPE));
	}
	ASSERT_EQ(run(beats), beats.size()) << "the script stopped early";
	for (size_t n = 0; n < cases.size(); n++) {
		const Case &c = cases[n];
		SCOPED_TRACE(c.what);
		EXPECT_EQ(seen[n].rows, c.expected.rows);
		EXPECT_EQ(seen[n].no_spells, c.expected.no_spells);
		EXPECT_EQ(seen[n].wren_hp, c.expected.wren_hp);
		EXPECT_EQ(seen[n].brann_hp, c.expected.brann_hp);
		EXPECT_EQ(seen[n].wren_mp, c.expected.wren_mp);
		EXPECT_EQ(seen[n].choices, c.expected.choices);
	}
}

} // namespace
