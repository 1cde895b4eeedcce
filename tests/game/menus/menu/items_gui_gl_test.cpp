// The Items page in the whole game: its rows for the party's real inventory, the bar on the
// selected row of a list scrolled down, an item used on the page's member with its floating
// number drawn beside the status, a used-up row gone with the selection moved up, and the label
// of an empty list. Keys go through SDL's queue.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/dialogue_step.h"
#include "core/general.h"
#include "core/globals.h"
#include "gl_window.h"
#include "harness_map.h"
#include "menu_window.h"
#include "menus/description_notice.h"
#include "menus/dialogs.h"
#include "menus/menu/items_gui.h"
#include "menus/widgets/list.h"
#include "menus/widgets/quantity_list.h"
#include "menus/widgets/widget.h"
#include "screen_box.h"
#include "sprock/font.h"
#include "sprock/notifications.h"
#include "sprock/sprock.h"
#include "velk/globals.h"
#include "velk/instance.h"
#include "velk/inventory.h"
#include "velk/special_number_step.h"
#include "velk/stats.h"

namespace {

using menu_test::Beat;
using menu_test::Held;
using menu_test::top_page;

class Items_Page_GL : public menu_test::Menu_Window {
protected:
	// Fills the bag slot by slot and gives member 0 hp of max_hp; the help about the third button has
	// been shown already.
	static void prepare(const std::vector<Held> &held, int hp, int max_hp)
	{
		// The first member's numbers and the milestone live on the running game's instance, so
		// every prepare call writes straight into the game the script then plays.
		velk::Globals::Instance &game = *velk::globals->instance;
		// Milestone 21 is the one the third-button help sets once it has been shown (see the help
		// test below). Completing it here keeps that message from opening over the Items page and
		// holding its keys.
		game.set_milestone_complete(21, true);
		menu_test::fill_bag(held);
		velk::Base_Stats &base = game.players.at(0).base;
		base.fixed.max_hp = max_hp;
		// Every case here passes 200 as max_hp, so the page's first value reads as hp over 200,
		// e.g. 50 gives "50/200".
		base.hp = hp;
	}

	// Rows as "quantity name", "(off)" when disabled, and the selected row.
	struct Shown {
		// Filled by menu_test::bag_rows in the page's own row order.
		std::vector<std::string> rows;
		// Stays -1 when the page has no list, as in the case with only weapons and armour.
		int selected = -1;
		// Left empty when the page has no empty label, which is what a list with usable rows
		// gives.
		std::string empty_label;
		// The text of the page's first value, the member's status as "hp/max".
		std::string hp;
	};

	// Turns the page into plain values that can be compared after run. A null page, such as a
	// closed menu or another page on top, gives the default Shown: no rows, -1 and empty strings.
	// That fails the expectations instead of crashing the script.
	static Shown shown_on(Items_GUI *page)
	{
		Shown s;
		if (page == nullptr)
			return s;
		s.rows = menu_test::bag_rows(*page);
		// The list can be missing when nothing in the bag belongs on this page.
		if (Widget_List *list = page->get_list())
			s.selected = list->get_selected();
		if (page->get_empty_label())
			s.empty_label = page->get_empty_label()->get_text();
		// This call has no null check, so the page's first value label must exist even when the
		// list is empty.
		s.hp = page->get_first_value()->get_text();
		return s;
	}

	static Items_GUI *items_page()
	{
		// Null when no menu page is shown or when the top page is not the Items page.
		return dynamic_cast<Items_GUI *>(top_page());
	}

	// Whether any pixel of the virtual-screen box shows the colour, in the frame about to be shown.
	static bool box_shows(int x, int y, int w, int h, SDL_Color colour)
	{
		// Text is batched: what the last pass wrote reaches the frame when the batches end.
		tav::gfx::Font::end_batches();
		// Turns virtual-screen units into target pixels: scale first, then add the offset. For
		// example, with scale 4 and offset 0, a box at x 10 that is 16 wide covers target x 40 to
		// 103.
		const float scale = tav::sprock::scale;
		const int sx = static_cast<int>(x * scale + tav::sprock::screen_offset.x);
		const int sy = static_cast<int>(y * scale + tav::sprock::screen_offset.y);
		const int sw = static_cast<int>(w * scale), sh = static_cast<int>(h * scale);
		// The bytes come four per pixel, and the loop below relies on that layout.
		const std::vector<unsigned char> pixels = test_support::read_target(sx, sy, sw, sh);
		// The i + 3 bound skips a trailing partial pixel. Alpha is never compared, so a colour
		// drawn half-transparent over the same shade still counts.
		for (size_t i = 0; i + 3 < pixels.size(); i += 4) {
			if (pixels[i] == colour.r && pixels[i + 1] == colour.g && pixels[i + 2] == colour.b)
				return true;
		}
		return false;
	}
};

// Every case fills the bag, opens the menu on Items, presses its keys, records what is shown and
// closes the menu again, all in one game script. The checks run only after the whole script.
TEST_F(Items_Page_GL, RowsForTheBagAndWhatUsingAnItemLeaves)
{
	struct Case {
		const char *what;
		std::vector<Held> held;
		int hp;
		std::vector<SDL_Keycode> keys; // on the page, before looking
		Shown expected;
		int potions_used;
	};
	using velk::OBJECT_ARMOUR;
	using velk::OBJECT_ITEM;
	using velk::OBJECT_SPECIAL;
	using velk::OBJECT_WEAPON;
	// A weapon sits between the items: the expected rows leave the axe out, so only objects of the
	// item and special kinds reach this page.
	const std::vector<Held> mixed = {{OBJECT_ITEM, 1, 3}, {OBJECT_WEAPON, 1, 1}, {OBJECT_ITEM, 5, 1}, {OBJECT_SPECIAL, 1, 1}};
	// Worked numbers: a Potion heals 100, so 50 becomes 150 of 200 and three potions become two.
	// The ring is disabled, so RETURN on row 2 uses nothing. In the fourth case, DOWN then RETURN
	// spends the single potion on row 1. That row goes, the selection moves up to 0, and hp goes
	// from 20 to 120.
	const std::vector<Case> cases = {
		{"potion, axe, scroll and ring", mixed, 50, {}, {{"3 Potion", "1 Fire Scroll", "1 Ring (off)"}, 0, "", "50/200"}, 0},
		{"a potion used", mixed, 50, {SDLK_RETURN}, {{"2 Potion", "1 Fire Scroll", "1 Ring (off)"}, 0, "", "150/200"}, 1},
		{"the ring cannot be chosen", mixed, 50, {SDLK_DOWN, SDLK_DOWN, SDLK_RETURN},
			{{"3 Potion", "1 Fire Scroll", "1 Ring (off)"}, 2, "", "50/200"}, 0},
		{"the last potion of the last row", {{OBJECT_ITEM, 4, 1}, {OBJECT_ITEM, 1, 1}}, 20, {SDLK_DOWN, SDLK_RETURN},
			{{"1 Elixir"}, 0, "", "120/200"}, 1},
		{"only weapons and armour", {{OBJECT_WEAPON, 2, 1}, {OBJECT_ARMOUR, 1, 1}}, 50, {SDLK_RETURN},
			{{}, -1, "NO ITEMS", "50/200"}, 0},
	};
	// One slot per case, written by the beats while the game runs and read after run returns.
	std::vector<Shown> seen(cases.size());
	std::vector<Beat> beats;
	for (size_t n = 0; n < cases.size(); n++) {
		const auto &c = cases[n];
		// A beat pairs a condition with an action. This one waits until the area plays, so the
		// previous case's menu has closed before its bag and hp are replaced.
		beats.push_back({area_plays, [&c] { prepare(c.held, c.hp, 200); }});
		// Appends the beats that open the menu, turn to the page with i and then press this case's
		// keys.
		open_page(beats, SDLK_i, c.keys);
		beats.push_back(wait_settled([&seen, n] { seen[n] = shown_on(items_page()); }));
		// Closes the menu so the next case's first beat can see the area playing again.
		beats.push_back(press(SDLK_ESCAPE));
	}
	// Fewer beats than were queued means some condition never held before the script gave up.
	ASSERT_EQ(run(beats), beats.size()) << "the script stopped early";
	for (size_t n = 0; n < cases.size(); n++) {
		SCOPED_TRACE(cases[n].what);
		EXPECT_EQ(seen[n].rows, cases[n].expected.rows);
		EXPECT_EQ(seen[n].selected, cases[n].expected.selected);
		EXPECT_EQ(seen[n].hp, cases[n].expected.hp);
		// The empty label is compared with translated text 1485 rather than the literal in the
		// table, so the check holds in whatever language is loaded. The "NO ITEMS" literal only
		// marks which case expects the label.
		if (cases[n].expected.empty_label.empty())
			EXPECT_EQ(seen[n].empty_label, "");
		else
			EXPECT_EQ(seen[n].empty_label, velk::translate(1485));
	}
}

TEST_F(Items_Page_GL, AListScrolledDownDrawsItsBarOnTheSelectedRow)
{
	// Twelve kinds in the bag: the list shows three of them on rows 9 pixels apart, the first
	// from y 30, and the bar behind the selected one is as high as a row, outlined twice: its
	// outer outline on its top and bottom rows, its inner one just inside them.
	struct Case {
		const char *what;
		std::vector<SDL_Keycode> keys;
		// top is the index of the first kind the list shows.
		int selected, top;
		// The virtual-screen y of the bar's top outline row.
		int bar_y;
	};
	const std::vector<SDL_Keycode> seven_down(7, SDLK_DOWN);
	std::vector<SDL_Keycode> back_up = seven_down;
	// Seven downs scroll the top to 5 with kind 7 on the last row. The two ups move the selection
	// to 5, which is still shown, so top stays 5 and the bar goes to the first row.
	back_up.insert(back_up.end(), {SDLK_UP, SDLK_UP});
	// Worked numbers: rows start at y 30 and lie 9 apart, so a selection two rows below the top
	// gives a bar at 30 + 2 * 9 = 48. That covers 7 with top 5 and 11 with top 9.
	const std::vector<Case> cases = {
		{"at the top", {}, 0, 0, 30},
		{"scrolled down to the eighth kind, on the last row shown", seven_down, 7, 5, 48},
		{"scrolled down, then up to the first row shown", back_up, 5, 5, 30},
		{"at the end", std::vector<SDL_Keycode>(11, SDLK_DOWN), 11, 9, 48},
	};
	std::vector<Held> held;
	// Ids 1 to 12, one of each, give twelve kinds and so more rows than the list shows.
	for (int id = 1; id <= 12; id++)
		held.push_back({velk::OBJECT_ITEM, id, 1});
	struct Seen {
		int selected = -1, top = -1;
		std::vector<int> outer, inner; // rows of the bar's outlines
	};
	std::vector<Seen> seen(cases.size());
	std::vector<Beat> beats;
	for (size_t n = 0; n < cases.size(); n++) {
		beats.push_back({area_plays, [&held] { prepare(held, 200, 200); }});
		open_page(beats, SDLK_i, cases[n].keys);
		// The list is read once the page has settled. The bar is then sampled by a frame hook,
		// because pixels only exist for a frame that is being drawn.
		beats.push_back(wait_settled([this, &seen, n] {
			Widget_List *list = items_page()->get_list();
			seen[n].selected = list->get_selected();
			seen[n].top = list->get_top();
			*on_frame_hook = [this, &seen, n] {
				// A column through the bar's right end, clear of the rows' text.
				const game_test::Screen_Box column = game_test::read_screen_box({124, 20, 1, 61});
				// Scans y 20 to 80, the whole column read above (20 + 61 = 81).
				for (int y = 20; y < 81; y++) {
					// The bar pulses, so the pixel is matched against any pulsed shade of palette
					// colour 16 for the outer outline and 15 for the inner one, not against one
					// fixed value.
					if (game_test::pulsed_shade_of(column.at(124, y), tav::sprock::palette[16]))
						seen[n].outer.push_back(y);
					if (game_test::pulsed_shade_of(column.at(124, y), tav::sprock::palette[15]))
						seen[n].inner.push_back(y);
				}
				*on_frame_hook = nullptr;
			};
		}));
		// Two ticks let a frame be drawn and the hook run before ESCAPE closes the menu.
		beats.push_back(pause_ticks(2));
		beats.push_back(press(SDLK_ESCAPE));
	}
	ASSERT_EQ(run(beats), beats.size()) << "the script stopped early";
	for (size_t n = 0; n < cases.size(); n++) {
		const Case &c = cases[n];
		SCOPED_TRACE(c.what);
		EXPECT_EQ(seen[n].selected, c.selected);
		EXPECT_EQ(seen[n].top, c.top);
		// A bar 9 pixels high has its outer outline on its first and last rows and its inner one
		// just inside them. At y 30 that gives outer rows 30 and 38 and inner rows 31 and 37.
		EXPECT_EQ(seen[n].outer, (std::vector<int>{c.bar_y, c.bar_y + 8}));
		EXPECT_EQ(seen[n].inner, (std::vector<int>{c.bar_y + 1, c.bar_y + 7}));
	}
}

TEST_F(Items_Page_GL, AnItemUsedWithoutEffectIsSpentAndANoticeSaysSo)
{
	struct Case {
		const char *what;
		int item, hp;
		std::vector<std::string> rows_after;
		std::string notice;
	};
	// Each case holds three of one item and ends with two, so the use is spent even without an
	// effect. hp 0 marks the fallen member. Only the cases on the fallen expect the notice.
	const std::vector<Case> cases = {
	    {"a Potion on the fallen", 1, 0, {"2 Potion"}, "It had no effect."},
	    {"Fish on the fallen", 13, 0, {"2 Fish"}, "It had no effect."},
	    {"a Potion on the living", 1, 50, {"2 Potion"}, ""},
	};
	std::vector<Shown> seen(cases.size());
	std::vector<std::string> notices(cases.size());
	std::vector<Beat> beats;
	for (size_t n = 0; n < cases.size(); n++) {
		const auto &c = cases[n];
		beats.push_back({area_plays, [&c] {
			                 // The bag starts with three of this case's item, so RETURN on the
			                 // first row always picks it.
			                 prepare({{velk::OBJECT_ITEM, c.item, 3}}, c.hp, 200);
			                 // Notifications left over from an earlier case or from set-up are
			                 // cancelled one by one until none is current. That way the notice
			                 // read later belongs to this use.
			                 while (!tav::gfx::get_current_notification().empty())
				                 tav::gfx::cancel_current_notification();
		                 }});
		open_page(beats, SDLK_i, {SDLK_RETURN});
		beats.push_back(wait_settled([&seen, &notices, n] {
			seen[n] = shown_on(items_page());
			// The notification is read in the same beat as the page, right after the use has
			// settled.
			notices[n] = tav::gfx::get_current_notification();
		}));
		beats.push_back(press(SDLK_ESCAPE));
	}
	// The run's second argument runs as set-up before the first beat, so the party has a second
	// member in every case.
	ASSERT_EQ(run(beats, [] { add_second_member(); }), beats.size()) << "the script stopped early";
	for (size_t n = 0; n < cases.size(); n++) {
		SCOPED_TRACE(cases[n].what);
		EXPECT_EQ(seen[n].rows, cases[n].rows_after);
		EXPECT_EQ(notices[n], cases[n].notice);
	}
}

TEST_F(Items_Page_GL, TheHealedAmountFloatsUpBesideTheStatusInTheHealingColour)
{
	// before starts true and after starts false, so a look whose hook never ran fails its
	// expectation instead of passing by default.
	bool before = true, after = false;
	size_t numbers = 0;
	tav::util::Point<int> at{0, 0};
	// Builds a beat action. It takes the number's position from the page right away, then installs
	// a hook that tests the box in the next drawn frame.
	auto look = [this](bool &into, tav::util::Point<int> &where) {
		return [this, &into, &where] {
			Items_GUI *page = items_page();
			// This assertion only returns from the action, which leaves the frame hook unset.
			ASSERT_NE(page, nullptr);
			where = page->use_number_position();
			*on_frame_hook = [&into, &where, this] {
				// The number "100" in the platform font, rising 3 pixels over its second.
				into = box_shows(where.x - 1, where.y - 5, 16, 12, tav::sprock::palette[13]);
				*on_frame_hook = nullptr;
			};
		};
	};
	// The first look comes before RETURN, when nothing may show the healing colour there. After
	// the use and six ticks, one floating number step must exist and be drawn. The Potion heals
	// 100, so hp goes from 50 to 150.
	const size_t ran = run(
		{
			press(SDLK_ESCAPE, area_plays),
			press(SDLK_i),
			pause_ticks(2),
			wait_settled(look(before, at)),
			pause_ticks(2),
			press(SDLK_RETURN),
			pause_ticks(6),
			now([&] { numbers = find_steps<velk::Special_Number_Step>(velk::globals->menu_game).size(); }),
			now(look(after, at)),
			pause_ticks(2),
		},
		[] { prepare({{velk::OBJECT_ITEM, 1, 3}}, 50, 200); });
	// Ten beats are queued, and all of them must have run.
	ASSERT_EQ(ran, 10u) << "the script stopped early";
	EXPECT_FALSE(before) << "nothing in the healing colour there before the use";
	EXPECT_EQ(numbers, 1u);
	EXPECT_TRUE(after) << "the healed amount is drawn at " << at.x << "," << at.y;
	EXPECT_EQ(velk::globals->instance->players.at(0).base.hp, 150);
}

} // namespace

namespace {

// The program's description box installed for one test.
class Description_Notices {
public:
	// Installs show_description_notice as the list's description shower for the object's lifetime.
	// The destructor sets it back to null, so the tests after this one run without it.
	Description_Notices() { Widget_Quantity_List::set_description_shower(show_description_notice); }
	~Description_Notices() { Widget_Quantity_List::set_description_shower(nullptr); }
};

std::string notice_text()
{
	// Gives "" when no gui is up or when the last gui is not a notice.
	if (tav::sprock::guis.empty())
		return "";
	auto *notice = dynamic_cast<Notification_GUI *>(tav::sprock::guis.back());
	return notice ? notice->get_label()->get_text() : "";
}

bool notice_ready()
{
	// A notice counts as ready only once it has text and has finished transitioning in.
	return !notice_text().empty() && !tav::sprock::guis.back()->is_transitioning_in();
}

} // namespace

// E on the potion row and RETURN on the ring both show a description notice. RETURN on a notice
// that is ready closes it before the next key.
TEST_F(Items_Page_GL, TheThirdButtonAndAChosenSpecialShowTheRowsDescription)
{
	// Scoped to the test, so the shower is removed whichever way the test ends.
	Description_Notices notices;
	std::string potion, ring;
	const size_t ran = run(
		{
			press(SDLK_ESCAPE, area_plays),
			press(SDLK_i),
			pause_ticks(2),
			press(SDLK_e),
			{notice_ready, [&] { potion = notice_text(); }},
			press(SDLK_RETURN, notice_ready),
			pause_ticks(2),
			press(SDLK_DOWN),
			pause_ticks(2),
			press(SDLK_RETURN),
			{notice_ready, [&] { ring = notice_text(); }},
			press(SDLK_RETURN, notice_ready),
		},
		[] { prepare({{velk::OBJECT_ITEM, 1, 3}, {velk::OBJECT_SPECIAL, 5, 1}}, 50, 200); });
	ASSERT_EQ(ran, 12u) << "the script stopped early";
	// Both sides go through translate_name, so the comparison holds in the loaded language.
	EXPECT_EQ(potion, translate_name("A small vial.$Heals 100 HP."));
	EXPECT_EQ(ring, translate_name("Raises the dead.$Rare indeed!"));
	EXPECT_EQ(velk::globals->instance->players.at(0).base.hp, 50) << "showing a description uses nothing";
}

TEST_F(Items_Page_GL, AScrollTeachesItsSpellWithAMessageThatHoldsThePage)
{
	size_t messages = 0;
	bool knows_fire = false;
	Shown after;
	int page_while_open = -1;
	// DOWN selects the scroll (item 5) and RETURN uses it. Four ticks later, the message, the
	// learned spell and the page are checked.
	const size_t ran = run(
		{
			press(SDLK_ESCAPE, area_plays),
			press(SDLK_i),
			pause_ticks(2),
			press(SDLK_DOWN),
			pause_ticks(2),
			press(SDLK_RETURN),
			pause_ticks(4),
			now([&] {
				// Exactly one dialogue step must be open on the menu game.
				messages = find_steps<Dialogue_Step>(velk::globals->menu_game).size();
				const auto &spells = velk::globals->instance->players.at(0).base.spells;
				knows_fire = std::find(spells.begin(), spells.end(), "Fire") != spells.end();
				// The single scroll is spent, so its row goes and the selection moves back to 0.
				after = shown_on(items_page());
			}),
			// The page takes no keys while the message is open.
			now([] { test::push_key(SDLK_RIGHT); }),
			pause_ticks(20),
			now([&] { page_while_open = top_page() ? top_page()->get_page() : -1; }),
		},
		[] { prepare({{velk::OBJECT_ITEM, 1, 3}, {velk::OBJECT_ITEM, 5, 1}}, 50, 200); });
	ASSERT_EQ(ran, 11u) << "the script stopped early";
	EXPECT_EQ(messages, 1u);
	EXPECT_TRUE(knows_fire);
	EXPECT_EQ(after.rows, (std::vector<std::string>{"3 Potion"}));
	EXPECT_EQ(after.selected, 0);
	EXPECT_EQ(page_while_open, PAGE_ITEMS);
}
