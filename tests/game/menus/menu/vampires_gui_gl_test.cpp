// The Vampires page in the whole game: one disabled row per ability the party has gained, in saved
// order, with both costs in the row and the selected ability's costs above the list; confirming
// changes nothing. Keys go through SDL's queue.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "core/globals.h"
#include "core/instance.h"
#include "menu_window.h"
#include "menus/menu/vampires_gui.h"
#include "menus/widgets/list.h"
#include "menus/widgets/widget.h"
#include "velk/globals.h"
#include "velk/instance.h"

namespace {

using menu_test::Beat;
using menu_test::top_page;

// Fixture that opens the Vampires page through the game's menu and records what the page shows,
// using the harness helpers it inherits: open_page, wait_settled, press and run.
class Vampires_Page_GL : public menu_test::Menu_Window {
protected:
	// The defaults (no rows, selection -1, empty cost texts, on_vampires false) are exactly what a
	// case expects when no Vampires page opens.
	struct Shown {
		std::vector<std::string> rows; // "name", "(off)" when disabled
		int selected = -1;
		std::string first, second;
		bool on_vampires = false;
	};

	static void look_at_page(Shown &s)
	{
		auto *page = dynamic_cast<Vampires_GUI *>(top_page());
		// When the top page is not a Vampires_GUI, only on_vampires is set to false and the other
		// fields keep their defaults.
		s.on_vampires = page != nullptr;
		if (page == nullptr)
			return;
		if (Widget_List *list = page->get_list()) {
			for (int row = 0; row < list->get_size(); row++)
				s.rows.push_back(list->get_item(row) + (list->is_disabled(row) ? " (off)" : ""));
			s.selected = list->get_selected();
		}
		// The two value labels show the selected row's costs: "50" and "10" for vBolt, "200" and
		// "50" for vIce.
		s.first = page->get_first_value()->get_text();
		s.second = page->get_second_value()->get_text();
	}
};

TEST_F(Vampires_Page_GL, EveryAbilityWithItsCostsAndNoneCanBeChosen)
{
	struct Case {
		const char *what;
		std::vector<std::string> abilities;
		std::vector<SDL_Keycode> keys;
		Shown expected;
	};
	const std::vector<Case> cases = {
		{"no ability: no page", {}, {}, {{}, -1, "", "", false}},
		{"one ability", {"vBolt"}, {}, {{"vBolt (off)"}, 0, "50", "10", true}},
		{"the second selected", {"vBolt", "vIce"}, {SDLK_DOWN}, {{"vBolt (off)", "vIce (off)"}, 1, "200", "50", true}},
		{"confirming does nothing", {"vIce", "vBolt"}, {SDLK_RETURN}, {{"vIce (off)", "vBolt (off)"}, 0, "200", "50", true}},
	};
	std::vector<Shown> seen(cases.size());
	std::vector<Beat> beats;
	// Each case adds four beats: set the party's abilities once the area plays, open the page with
	// v plus the case's keys, take a snapshot when it settles, then press Escape to leave.
	for (size_t n = 0; n < cases.size(); n++) {
		const Case &c = cases[n];
		// The beat captures c by reference, which stays valid because cases outlives run().
		beats.push_back({area_plays, [&c, this] {
							 game->game_instance()->vampires = c.abilities;
							 velk::globals->instance->set_milestone_complete(21, true);
						 }});
		open_page(beats, SDLK_v, c.keys);
		beats.push_back(wait_settled([&seen, n] { look_at_page(seen[n]); }));
		beats.push_back(press(SDLK_ESCAPE));
	}
	// run() returns how many beats finished, so a smaller count means some beat's wait never
	// ended.
	ASSERT_EQ(run(beats), beats.size()) << "the script stopped early";
	for (size_t n = 0; n < cases.size(); n++) {
		const Case &c = cases[n];
		SCOPED_TRACE(c.what);
		EXPECT_EQ(seen[n].on_vampires, c.expected.on_vampires);
		EXPECT_EQ(seen[n].rows, c.expected.rows);
		EXPECT_EQ(seen[n].selected, c.expected.selected);
		EXPECT_EQ(seen[n].first, c.expected.first);
		EXPECT_EQ(seen[n].second, c.expected.second);
	}
	// The last case's order survives, so confirming a row did not change the saved abilities.
	EXPECT_EQ(game->game_instance()->vampires, (std::vector<std::string>{"vIce", "vBolt"}));
}

} // namespace
