// The in-game menu in the whole engine with the game's globals and data: it opens from the area on
// the first member's Stats page, its page arrows point to the pages they turn to, left and right
// slide through the page order, hotkeys follow the language, the swap key shows the other member,
// back closes it and the area goes on. Keys go through SDL's queue; the game clock is the test's
// and moves one logic tick per loop iteration.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/dialogue_step.h"
#include "core/general.h"
#include "core/globals.h"
#include "arrow_ink.h"
#include "core/instance.h"
#include "gl_window.h"
#include "harness_map.h"
#include "menu_window.h"
#include "menus/dialogs.h"
#include "menus/menu/main_menu_gui.h"
#include "menus/menu/map_gui.h"
#include "menus/menu/progress_gui.h"
#include "menus/save_slot_gui.h"
#include "menus/settings/settings_gui.h"
#include "menus/sliding_menu_gui.h"
#include "menus/menu/stats_gui.h"
#include "menus/title_gui.h"
#include "menus/widgets/button.h"
#include "menus/widgets/widget.h"
#include "sprock/gfx.h"
#include "sprock/image.h"
#include "sprock/error.h"
#include "sprock/sprock.h"
#include "velk/area.h"
#include "velk/area_game.h"
#include "velk/area_hooks.h"
#include "velk/instance.h"
#include "velk/main.h"
#include "velk/main_loop.h"
#include "velk/stats.h"
#include "wulx3/wulx3.h"

namespace {

using menu_test::Beat;
using menu_test::top_page;
using test::push_click;

// The fixture adds one helper to the shared menu window harness: a beat that inspects the progress
// page.
class Menu_GL : public menu_test::Menu_Window {
protected:
	// Once a page has settled: looks at it, which must be the progress page.
	static Beat look_at_progress(std::function<void(Progress_GUI &)> look)
	{
		// The assertion inside fails the test when the settled page is not the progress page, and
		// then look is never called.
		return wait_settled([look] {
			auto *progress = dynamic_cast<Progress_GUI *>(top_page());
			ASSERT_NE(progress, nullptr);
			look(*progress);
		});
	}
};

// -2 marks a slot that was never filled, apart from any real page or member index.
struct Seen {
	int page = -2;
	int character = -2;
	// The defaulted comparison lets EXPECT_EQ compare a page and its member in one check.
	bool operator==(const Seen &) const = default;
};

// Lets gtest print a mismatch as the page's name, its number and the member.
std::ostream &operator<<(std::ostream &out, const Seen &s)
{
	return out << menu_name(s.page) << "(" << s.page << ") of member " << s.character;
}

Seen seen_now()
{
	// Gives the default Seen when no menu page is shown.
	Main_Menu_GUI *page = top_page();
	if (page == nullptr)
		return {};
	return {page->get_page(), page->get_character()};
}

} // namespace

TEST_F(Menu_GL, OpensFromTheAreaOnTheFirstMembersStatsAndBackLetsTheAreaGoOn)
{
	Seen opened;
	bool paused_in_menu = false, menu_slot_in_menu = false;
	bool closed_menu_gone = false, closed_area_plays = false;
	// ESCAPE opens the menu once the area plays. After the first page settles, another ESCAPE
	// closes it. Ten ticks later, the menu slot and the gui stack must both be empty and the area
	// must play.
	const size_t beats = run({
		press(SDLK_ESCAPE, area_plays),
		wait_settled([&] {
			opened = seen_now();
			paused_in_menu = velk::globals->area_game->is_paused();
			menu_slot_in_menu = velk::globals->menu_game != nullptr;
		}),
		press(SDLK_ESCAPE),
		pause_ticks(10),
		{[] { return true; },
			[&] {
				closed_menu_gone = velk::globals->menu_game == nullptr && tav::sprock::guis.empty();
				closed_area_plays = area_plays();
			}},
	});
	ASSERT_EQ(beats, 5u) << "the script stopped early";
	EXPECT_EQ(opened, (Seen{PAGE_STATS, 0}));
	EXPECT_TRUE(paused_in_menu);
	EXPECT_TRUE(menu_slot_in_menu);
	EXPECT_TRUE(closed_menu_gone);
	EXPECT_TRUE(closed_area_plays);
}

TEST_F(Menu_GL, ThePageArrowsPointToThePagesTheyTurnTo)
{
	// The Stats page has pages on both sides: on the bar's line at the bottom, at an eighth of the
	// width from either edge, the arrow at the left points left and the one at the right points
	// right. They blink: a frame with them and one without tell their ink.
	const tav::util::Rectangle<int> left_corner{0, 50, 40, 31}, right_corner{104, 50, 40, 31};
	std::optional<game_test::Screen_Box> left_on, left_off, right_on, right_off;
	const size_t ran = run({
		press(SDLK_ESCAPE, area_plays),
		wait_settled([&] {
			*on_frame_hook = [&] {
				// The arrows blink on a 500-tick cycle and are shown in its first 250 ticks.
				const bool shown = velk::Globals::get_ticks() % 500 < 250;
				// Only the first frame of each state is kept, and both corners are read from that
				// same frame, so left_on and right_on always come from one frame.
				if (shown && !left_on) {
					left_on = game_test::read_screen_box(left_corner);
					right_on = game_test::read_screen_box(right_corner);
				}
				else if (!shown && !left_off) {
					left_off = game_test::read_screen_box(left_corner);
					right_off = game_test::read_screen_box(right_corner);
				}
				// Once both states are held, the hook removes itself.
				if (left_on && left_off)
					*on_frame_hook = nullptr;
			};
		}),
		pause_ticks(40),
	});
	ASSERT_EQ(ran, 3u) << "the script stopped early";
	ASSERT_TRUE(left_on && left_off) << "no frame with the arrows and one without";
	// The arrows' ink is found from the difference between the frame with them and the frame
	// without.
	const game_test::Arrow_Ink left = game_test::arrow_ink(*left_on, *left_off);
	const game_test::Arrow_Ink right = game_test::arrow_ink(*right_on, *right_off);
	EXPECT_EQ(left.bounds, (tav::util::Rectangle<int>{14, 67, 9, 8}));
	EXPECT_EQ(left.pointing, "left");
	EXPECT_EQ(right.bounds, (tav::util::Rectangle<int>{122, 67, 9, 8}));
	EXPECT_EQ(right.pointing, "right");
}

TEST_F(Menu_GL, LeftAndRightSlideThroughThePageOrder)
{
	struct Case {
		const char *what;
		bool spells, vampires;
		std::vector<SDL_Keycode> keys;
		std::vector<int> pages; // after each key
	};
	// Without spells or abilities, RIGHT from Stats goes to Items, Weapons, Armour and Discard,
	// and stays on Discard. LEFT walks back to Map and stays there. With both, Spells and Vampires
	// join the order.
	const std::vector<Case> cases = {
		{"nothing to cast", false, false,
			{SDLK_RIGHT, SDLK_RIGHT, SDLK_RIGHT, SDLK_RIGHT, SDLK_RIGHT, SDLK_LEFT, SDLK_LEFT, SDLK_LEFT, SDLK_LEFT,
				SDLK_LEFT, SDLK_LEFT, SDLK_LEFT},
			{PAGE_ITEMS, PAGE_WEAPONS, PAGE_ARMOUR, PAGE_DISCARD, PAGE_DISCARD, PAGE_ARMOUR, PAGE_WEAPONS,
				PAGE_ITEMS, PAGE_STATS, PAGE_PROGRESS, PAGE_MAP, PAGE_MAP}},
		{"a spell and a vampire ability", true, true,
			{SDLK_RIGHT, SDLK_RIGHT, SDLK_RIGHT, SDLK_RIGHT, SDLK_RIGHT, SDLK_RIGHT, SDLK_LEFT},
			{PAGE_ITEMS, PAGE_SPELLS, PAGE_WEAPONS, PAGE_ARMOUR, PAGE_VAMPIRES, PAGE_DISCARD, PAGE_VAMPIRES}},
	};
	// One game: each case opens the menu, walks its keys and closes it again.
	std::vector<std::vector<Seen>> seen(cases.size());
	std::vector<Beat> beats;
	for (size_t n = 0; n < cases.size(); n++) {
		const Case &c = cases[n];
		// Runs while the area plays, before this case opens the menu. The spell and the ability
		// stay for any later case.
		beats.push_back({area_plays, [&c, this] {
							 if (c.spells)
								 velk::globals->instance->players.at(0).base.add_spell("Fire");
							 if (c.vampires)
								 game->game_instance()->add_vampire("vBolt", true);
						 }});
		// The menu opens on Stats, so each case's first key moves from Stats.
		beats.push_back(press(SDLK_ESCAPE, area_plays));
		for (SDL_Keycode key : c.keys) {
			beats.push_back(press(key));
			beats.push_back(pause_ticks(2));
			// One record per key, taken after the slide has settled.
			beats.push_back(wait_settled([&seen, n] { seen[n].push_back(seen_now()); }));
		}
		beats.push_back(press(SDLK_ESCAPE));
	}
	const size_t ran = run(beats);
	ASSERT_EQ(ran, beats.size()) << "the script stopped early";
	for (size_t n = 0; n < cases.size(); n++) {
		SCOPED_TRACE(cases[n].what);
		ASSERT_EQ(seen[n].size(), cases[n].pages.size());
		for (size_t i = 0; i < seen[n].size(); i++) {
			SCOPED_TRACE(i);
			// Sliding never changes the member, so every record expects member 0.
			EXPECT_EQ(seen[n][i], (Seen{cases[n].pages[i], 0}));
		}
	}
}

namespace {

// Sets the language and loads its texts, as the language settings do.
void use_language(const std::string &language)
{
	velk::globals->language = language;
	// Setting the language alone is not enough: the texts must be reloaded for captions and
	// hotkeys to follow it.
	velk::globals->load_translation();
}

} // namespace

TEST_F(Menu_GL, HotkeysFollowTheLanguageAndColourTheirLetterInTheCaption)
{
	struct Case {
		const char *language;
		SDL_Keycode key;
		int page; // shown afterwards, opened from Stats
		const char *caption;
	};
	// The caption gets "|0E" right before the hotkey letter and "|14" before the rest. A hotkey
	// for the page already shown, or for a page with nothing to show, leaves the menu on Stats.
	const std::vector<Case> cases = {
		{"English", SDLK_m, PAGE_MAP, "|14|0EM|14AP"},
		{"English", SDLK_w, PAGE_WEAPONS, "|14|0EW|14EAPONS"},
		{"English", SDLK_p, PAGE_PROGRESS, "|14|0EP|14ROGRESS"},
		{"English", SDLK_t, PAGE_STATS, "|14S|0ET|14ATS"},		// the page shown: nothing happens
		{"English", SDLK_s, PAGE_STATS, "|14S|0ET|14ATS"},		// no spells in the party
		{"English", SDLK_v, PAGE_STATS, "|14S|0ET|14ATS"},		// no vampire ability
		{"French", SDLK_c, PAGE_MAP, "|14|0EC|14ARTE"},
		{"French", SDLK_m, PAGE_WEAPONS, "|14AR|0EM|14ES"},
		{"French", SDLK_o, PAGE_ITEMS, "|14|0EO|14BJETS"},
		{"French", SDLK_j, PAGE_DISCARD, "|14|0EJ|14ETER"},
		{"French", SDLK_d, PAGE_STATS, "|14S|0ET|14ATS"},		// "d" is no hotkey in French
		{"French", SDLK_w, PAGE_STATS, "|14S|0ET|14ATS"},
		{"Spanish", SDLK_u, PAGE_ARMOUR, "|14ARMAD|0EU|14RAS"},
		{"Spanish", SDLK_r, PAGE_WEAPONS, "|14A|0ER|14MAS"},
	};
	std::vector<Seen> seen(cases.size());
	std::vector<std::string> captions(cases.size());
	std::vector<Beat> beats;
	for (size_t n = 0; n < cases.size(); n++) {
		const Case &c = cases[n];
		beats.push_back({area_plays, [&c] { use_language(c.language); }});
		// No keys follow the hotkey, so the page is read right after it has settled.
		open_page(beats, c.key);
		beats.push_back(wait_settled([&seen, &captions, n] {
			seen[n] = seen_now();
			captions[n] = top_page()->get_caption();
		}));
		beats.push_back(press(SDLK_ESCAPE));
	}
	const size_t ran = run(beats);
	ASSERT_EQ(ran, beats.size()) << "the script stopped early";
	for (size_t n = 0; n < cases.size(); n++) {
		SCOPED_TRACE(std::string(cases[n].language) + " " + SDL_GetKeyName(cases[n].key));
		EXPECT_EQ(seen[n], (Seen{cases[n].page, 0}));
		EXPECT_EQ(captions[n], cases[n].caption);
	}
}

TEST_F(Menu_GL, ABoundLetterIsNoHotkeyAndItsCaptionLetterStaysPlain)
{
	struct Case {
		int confirm_key;
		const char *text;
		int key;
		const char *expected;
	};
	const std::vector<Case> cases = {
		{SDLK_RETURN, "PROGRESS", SDLK_p, "|14|0EP|14ROGRESS"},
		{SDLK_p, "PROGRESS", SDLK_p, "PROGRESS"},
		{SDLK_RETURN, "ARMES", SDLK_m, "|14AR|0EM|14ES"},
		// Only a capital in the caption is marked.
		{SDLK_RETURN, "Stats", SDLK_t, "Stats"},
		{SDLK_RETURN, "", SDLK_t, ""},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		// key_b1 is the confirm key. When it is bound to the hotkey's own letter, that letter
		// stops being a hotkey.
		game->key_b1 = c.confirm_key;
		// Only the first capital that matches the key is marked: in "ARMES" it is the M after
		// "AR". In "Stats" the t is lower case, so nothing is marked, and an empty caption stays
		// empty.
		EXPECT_EQ(Main_Menu_GUI::add_hotkey(c.text, c.key), c.expected);
		EXPECT_EQ(Main_Menu_GUI::is_key(c.key, c.key), c.confirm_key != c.key);
	}
}

TEST_F(Menu_GL, TheSwapKeyAndTheBarsMiddleShowTheOtherMember)
{
	// The bar row, in screen pixels: below the page window, above the arrows' line.
	const float bar_y = 73.0f;
	struct Step {
		const char *what;
		std::function<void()> act;
		Seen expected;
	};
	// With one member, the swap key leaves member 0.
	const std::vector<Step> alone = {
		{"swap key, one member", [] { test::push_key(SDLK_COMMA); }, {PAGE_STATS, 0}},
	};
	// With two members: the swap key and a click in the bar's middle switch members. A click in
	// the right third turns to the next page and one in the left third to the previous page.
	// Progress has no swap, and a click above the bar does nothing.
	const std::vector<Step> together = {
		{"swap key", [] { test::push_key(SDLK_COMMA); }, {PAGE_STATS, 1}},
		{"swap key again", [] { test::push_key(SDLK_COMMA); }, {PAGE_STATS, 0}},
		{"bar middle", [=] { push_click(72.0f, bar_y); }, {PAGE_STATS, 1}},
		{"bar right third", [=] { push_click(130.0f, bar_y); }, {PAGE_ITEMS, 1}},
		{"swap on Items", [] { test::push_key(SDLK_COMMA); }, {PAGE_ITEMS, 0}},
		{"bar left third", [=] { push_click(10.0f, bar_y); }, {PAGE_STATS, 0}},
		{"left to Progress", [] { test::push_key(SDLK_LEFT); }, {PAGE_PROGRESS, 0}},
		{"no swap on Progress", [] { test::push_key(SDLK_COMMA); }, {PAGE_PROGRESS, 0}},
		{"a click above the bar", [=] { push_click(72.0f, bar_y - 6.0f); }, {PAGE_PROGRESS, 0}},
	};
	std::vector<Seen> seen;
	std::vector<Beat> beats;
	auto add_steps = [&](const std::vector<Step> &steps) {
		beats.push_back(press(SDLK_ESCAPE, area_plays));
		for (const Step &s : steps) {
			// Each step waits for the page to settle, so no input lands mid-slide.
			beats.push_back({page_settled, s.act});
			beats.push_back(pause_ticks(2));
			beats.push_back(wait_settled([&seen] { seen.push_back(seen_now()); }));
		}
		beats.push_back(press(SDLK_ESCAPE));
	};
	add_steps(alone);
	// The second member joins between the two menu visits, while the area plays.
	beats.push_back({area_plays, [] { add_second_member(); }});
	add_steps(together);
	const size_t ran = run(beats);
	ASSERT_EQ(ran, beats.size()) << "the script stopped early";
	std::vector<Step> all = alone;
	all.insert(all.end(), together.begin(), together.end());
	// The records must line up one for one with alone's step followed by together's steps.
	ASSERT_EQ(seen.size(), all.size());
	for (size_t i = 0; i < all.size(); i++) {
		SCOPED_TRACE(all[i].what);
		EXPECT_EQ(seen[i], all[i].expected);
	}
}

TEST_F(Menu_GL, BackDuringASlideIsSwallowedAndClosesTheMenuAfterIt)
{
	Seen after_slide;
	bool open_after_slide = false, closed_after = false;
	const size_t ran = run({
		press(SDLK_ESCAPE, area_plays),
		{page_settled, [] {
			 // Both keys are queued in one beat, so ESCAPE arrives while the slide to Items is
			 // still running.
			 test::push_key(SDLK_RIGHT);
			 test::push_key(SDLK_ESCAPE);
		 }},
		pause_ticks(2),
		wait_settled([&] {
			after_slide = seen_now();
			open_after_slide = velk::globals->menu_game != nullptr;
		}),
		press(SDLK_ESCAPE),
		pause_ticks(10),
		{[] { return true; }, [&] { closed_after = area_plays(); }},
	});
	ASSERT_EQ(ran, 7u) << "the script stopped early";
	// The slide finished on Items and the menu stayed open. Only the later ESCAPE closed it.
	EXPECT_EQ(after_slide, (Seen{PAGE_ITEMS, 0}));
	EXPECT_TRUE(open_after_slide);
	EXPECT_TRUE(closed_after);
}

TEST_F(Menu_GL, StatsPageShowsTheMembersNumbersWithTheEquipmentCounted)
{
	std::vector<std::string> texts;
	const size_t ran = run(
		{
			press(SDLK_ESCAPE, area_plays),
			wait_settled([&] {
				auto *stats = dynamic_cast<Stats_GUI *>(top_page());
				ASSERT_NE(stats, nullptr);
				for (int i = 0; i < Stats_GUI::NUM_LABELS; i++)
					texts.push_back(stats->get_label(i)->get_text());
			}),
		},
		[] {
			// Three levels, needing 100, 300 and 600 experience.
			velk::globals->levels.assign(3, {});
			velk::globals->levels[0].experience = 100;
			velk::globals->levels[1].experience = 300;
			velk::globals->levels[2].experience = 600;
			velk::Player_Stats &m = velk::globals->instance->players.at(0);
			m.level = 2;
			m.experience = 120;
			m.base.hp = 15;
			m.base.mp = 7;
			m.base.status = 0;
			m.base.fixed.max_hp = 100;
			m.base.fixed.max_mp = 20;
			m.base.fixed.attack = 10;
			m.base.fixed.defense = 4;
			m.base.fixed.set_extra(0, 3);
			m.weapon.stats = velk::Fixed_Stats();
			m.weapon.stats.attack = 7;
			m.weapon.stats.defense = 1;
			m.weapon.stats.set_extra(0, 2);
			m.armour.stats = velk::Fixed_Stats();
			m.armour.stats.attack = 1;
			m.armour.stats.defense = 5;
			m.armour.stats.set_extra(0, 4);
			// Adding the difference to the current gold sets it to exactly 250, whatever it was.
			velk::globals->instance->add_gold(-velk::globals->instance->get_gold() + 250);
		});
	ASSERT_EQ(ran, 2u) << "the script stopped early";
	// Worked values: hp 15/100 and mp 7/20, level 2 and experience 120. Next level is 300 - 120 =
	// 180. Attack is 10 + 7 + 1 = 18, defense 4 + 1 + 5 = 10, and extra 0 is 3 + 2 + 4 = 9. Gold
	// is 250. Status 0 shows text 1434.
	const std::vector<std::string> expected = {
		velk::translate(1434), "15/100", "7/20", "2", "120", "180", "18", "10", "9", "250",
	};
	EXPECT_EQ(texts, expected);
}

TEST_F(Menu_GL, StatsValuesAtTheEdgesOfTheLevelTable)
{
	velk::globals->levels.assign(3, {});
	velk::globals->levels[0].experience = 100;
	velk::globals->levels[1].experience = 300;
	velk::globals->levels[2].experience = 600;
	struct Case {
		int level, experience, hp, max_hp;
		const char *next_level;
		bool hp_low;
	};
	// The next level is the level's entry minus experience, so level 1 needs 100 - 40 = 60. The
	// value is floored at 0 and shown as "-" with no entry. hp counts as low at 15 of 100 but not
	// at 16.
	const std::vector<Case> cases = {
		{1, 40, 100, 100, "60", false},
		{2, 350, 16, 100, "0", false},   // beyond the next level's need: 0, never negative
		{3, 600, 15, 100, "0", true},    // 15 % of max HP is a fallen member's colour
		{4, 900, 0, 100, "-", true},     // past the table's last level
		{0, 0, 50, 100, "-", false},     // no level at all
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.level);
		// A fresh member, so only the fields set below feed stats_values.
		velk::Player_Stats member;
		member.level = c.level;
		member.experience = c.experience;
		member.base.hp = c.hp;
		member.base.fixed.max_hp = c.max_hp;
		const Stats_Values v = stats_values(member);
		EXPECT_EQ(v.next_level, c.next_level);
		EXPECT_EQ(v.hp_low, c.hp_low);
	}
}

namespace {

// A pixel of the virtual screen in the frame about to be shown.
test_support::RGBA view_pixel(int x, int y)
{
	const float scale = tav::sprock::scale;
	// Samples the centre of virtual pixel (x, y): add 0.5, scale, then offset. With scale 4 and
	// offset 0, x 143 reads target x 574.
	return test_support::target_pixel(static_cast<int>((x + 0.5f) * scale + tav::sprock::screen_offset.x),
		static_cast<int>((y + 0.5f) * scale + tav::sprock::screen_offset.y));
}

// The gradient's colours, set for the test and put back after it.
class Gradient_Colours {
public:
	// Saves palette entries 17 and 19 and sets them to known blues, so the gradient's ends can be
	// checked. The destructor puts the saved colours back.
	Gradient_Colours() : top(tav::sprock::palette[17]), bottom(tav::sprock::palette[19])
	{
		tav::sprock::palette[17] = {0, 0, 200, 255};
		tav::sprock::palette[19] = {0, 0, 40, 255};
	}
	~Gradient_Colours()
	{
		tav::sprock::palette[17] = top;
		tav::sprock::palette[19] = bottom;
	}

private:
	SDL_Color top, bottom;
};

} // namespace

TEST_F(Menu_GL, TheMenuDrawsItsGradientAroundThePageOnlyWhileOpen)
{
	Gradient_Colours colours;
	std::vector<test_support::RGBA> in_area, in_menu;
	auto capture = [this](std::vector<test_support::RGBA> &into) {
		return [this, &into] {
			*on_frame_hook = [&into, this] {
				// Only the first frame after the hook is installed is kept.
				if (into.empty()) {
					// The view's top-right pixel (143, 0) and bottom-left pixel (0, 80), at the
					// gradient's top and bottom.
					into = {view_pixel(143, 0), view_pixel(0, 80)};
					*on_frame_hook = nullptr;
				}
			};
		};
	};
	const size_t ran = run({
		{area_plays, capture(in_area)},
		{[&] { return !in_area.empty(); }, [] {}},
		press(SDLK_ESCAPE, area_plays),
		wait_settled(capture(in_menu)),
		{[&] { return !in_menu.empty(); }, [] {}},
	});
	ASSERT_EQ(ran, 5u) << "the script stopped early";
	ASSERT_EQ(in_area.size(), 2u);
	ASSERT_EQ(in_menu.size(), 2u);
	// Top and bottom of the gradient, in the margins right of and left of the page window (the
	// engine's corner mark takes the top left).
	// (The software renderer may round the gradient's ends by one step.)
	auto near = [](test_support::RGBA a, test_support::RGBA b) {
		// Each colour channel may differ by one step, while alpha must match exactly.
		return std::abs(a.r - b.r) <= 1 && std::abs(a.g - b.g) <= 1 && std::abs(a.b - b.b) <= 1 && a.a == b.a;
	};
	EXPECT_PRED2(near, in_menu[0], (test_support::RGBA{0, 0, 200, 255}));
	EXPECT_PRED2(near, in_menu[1], (test_support::RGBA{0, 0, 40, 255}));
	// The same pixels differ in the area, so the gradient is drawn only while the menu is open.
	EXPECT_NE(in_area[0], in_menu[0]);
	EXPECT_NE(in_area[1], in_menu[1]);
}

TEST_F(Menu_GL, MapPageShowsTheLeaderInTheMiddleAndTheLegendOnConfirm)
{
	test_support::RGBA middle, corner;
	SDL_Color leader_colour{};
	tav::util::Size<int> picture;
	std::string legend;
	const size_t ran = run({
		press(SDLK_ESCAPE, area_plays),
		press(SDLK_m),
		pause_ticks(2),
		wait_settled([&] {
			auto *map = dynamic_cast<Map_GUI *>(top_page());
			ASSERT_NE(map, nullptr);
			ASSERT_NE(map->get_map_image(), nullptr);
			picture = map->get_map_image()->size;
			// target_pixel reads the current target. So the map image is made the target for the
			// two reads, and the backbuffer is restored before the next frame.
			tav::gfx::set_target_image(map->get_map_image());
			middle = test_support::target_pixel(picture.w / 2, picture.h / 2);
			corner = test_support::target_pixel(0, 0);
			tav::gfx::set_target_backbuffer();
			// Palette entry 10 is the colour expected at the picture's centre.
			leader_colour = tav::sprock::palette[10];
		}),
		press(SDLK_RETURN),
		pause_ticks(3),
		{[] { return true; },
			[&] {
				auto *notice = dynamic_cast<Notification_GUI *>(tav::sprock::guis.back());
				ASSERT_NE(notice, nullptr);
				legend = notice->get_label()->get_text();
			}},
	});
	ASSERT_EQ(ran, 7u) << "the script stopped early";
	// 65 % of the page window (94 % of 144 by 81).
	EXPECT_EQ(picture, (tav::util::Size<int>{87, 49}));
	EXPECT_EQ(middle, (test_support::RGBA{leader_colour.r, leader_colour.g, leader_colour.b, 255}));
	// The picture's corner is fully transparent.
	EXPECT_EQ(corner.a, 0);
	EXPECT_EQ(legend, "|0aWren$|0dBrann$|00Walls are white, exits flash.");
}

TEST_F(Menu_GL, ProgressResumeClosesTheMenuAndQuitAsksTheQuitQuestion)
{
	bool resumed = false, quit_asked = false, kept = false;
	bool save_enabled = true, area_saves = false;
	// True only when the progress page is shown and its quit button has the focus.
	auto focus_is_quit = [] {
		auto *progress = dynamic_cast<Progress_GUI *>(top_page());
		return progress && progress->gui->get_focus() == progress->get_quit_button();
	};
	// Pushes DOWN only while the focus is not on quit. So the two step beats below move the focus
	// at most two rows and never past quit.
	auto step_to_quit = [focus_is_quit] {
		if (!focus_is_quit())
			test::push_key(SDLK_DOWN);
	};
	const size_t ran = run({
		press(SDLK_ESCAPE, area_plays),
		press(SDLK_p),
		pause_ticks(2),
		look_at_progress([&](Progress_GUI &progress) {
			// The save button must be enabled exactly when the current area allows saving.
			save_enabled = progress.get_save_button()->is_enabled();
			area_saves = velk::globals->area_game->get_current_area()->can_save();
		}),
		press(SDLK_RETURN),
		pause_ticks(10),
		{[] { return true; }, [&] { resumed = area_plays(); }},
		press(SDLK_ESCAPE, area_plays),
		press(SDLK_p),
		pause_ticks(2),
		{page_settled, step_to_quit},
		{page_settled, step_to_quit},
		{focus_is_quit, [] { test::push_key(SDLK_RETURN); }},
		pause_ticks(5),
		{[] { return true; }, [&] { quit_asked = velk::globals->is_mini_paused(); }},
		// Back answers the question with no, and the menu is still there.
		// (The question takes keys once it has faded in, on the real clock.)
		{[] {
			 // Waits until the question is up and has faded in, because keys sent before that are
			 // not taken.
			 return velk::globals->is_mini_paused() && !tav::sprock::guis.empty() &&
					!tav::sprock::guis.back()->is_transitioning_in();
		 },
			[] { test::push_key(SDLK_ESCAPE); }},
		pause_ticks(5),
		{[] { return !velk::globals->is_mini_paused() && top_page() != nullptr; }, [&] { kept = true; }},
	});
	// Eighteen beats are queued, and all of them must have run.
	ASSERT_EQ(ran, 18u) << "the script stopped early";
	EXPECT_TRUE(resumed);
	EXPECT_EQ(save_enabled, area_saves);
	EXPECT_TRUE(quit_asked);
	EXPECT_TRUE(kept);
}

namespace {

// A script that only lets the game be saved.
class Saving_Hooks : public velk::Area_Hooks {
public:
	using velk::Area_Hooks::Area_Hooks;
	bool can_save() override { return true; }
};

} // namespace

TEST_F(Menu_GL, ProgressSaveOpensTheSaveScreenWhereTheAreaAllowsSaving)
{
	bool enabled = false, slot_screen = false, back_on_progress = false;
	const size_t ran = run({
		{area_plays,
			[] {
				velk::Area *area = velk::globals->area_game->get_current_area();
				// The area's hooks are replaced before the menu opens, so the progress page sees
				// an area that can save.
				area->set_hooks(new Saving_Hooks(area));
			}},
		press(SDLK_ESCAPE, area_plays),
		press(SDLK_p),
		pause_ticks(2),
		look_at_progress([&](Progress_GUI &progress) { enabled = progress.get_save_button()->is_enabled(); }),
		press(SDLK_DOWN),
		press(SDLK_RETURN),
		{[] { return !tav::sprock::guis.empty() && dynamic_cast<Save_Slot_GUI *>(tav::sprock::guis.back()); },
			[&] { slot_screen = true; }},
		// Back once the screen has slid in.
		{[] {
			 auto *slots = dynamic_cast<Save_Slot_GUI *>(tav::sprock::guis.back());
			 // ESCAPE is sent only once the save screen has stopped sliding and transitioning in.
			 return slots != nullptr && !slots->is_sliding() && !slots->is_transitioning_in();
		 },
			[] { test::push_key(SDLK_ESCAPE); }},
		{[] { return dynamic_cast<Progress_GUI *>(top_page()) != nullptr; }, [&] { back_on_progress = true; }},
	});
	ASSERT_EQ(ran, 10u) << "the script stopped early";
	EXPECT_TRUE(enabled);
	EXPECT_TRUE(slot_screen);
	EXPECT_TRUE(back_on_progress);
}

TEST_F(Menu_GL, OnscreenButtonThreeFollowsThePagesAndClosingHidesBoth)
{
	struct Seen_Buttons {
		bool b3, b4;
	};
	std::vector<Seen_Buttons> seen;
	auto record = [&seen] {
		seen.push_back({velk::get_onscreen_controller_b3_enabled(), velk::get_onscreen_controller_b4_enabled()});
	};
	// The records come in order from Stats, Items after RIGHT, Progress after t then LEFT, and the
	// area after ESCAPE.
	const size_t ran = run(
		{
			press(SDLK_ESCAPE, area_plays),
			wait_settled(record),
			press(SDLK_RIGHT),
			pause_ticks(2),
			wait_settled(record),
			press(SDLK_t),
			pause_ticks(2),
			press(SDLK_LEFT),
			pause_ticks(2),
			wait_settled(record),
			press(SDLK_ESCAPE),
			{area_plays, record},
		},
		[] { add_second_member(); });
	ASSERT_EQ(ran, 12u) << "the script stopped early";
	ASSERT_EQ(seen.size(), 4u);
	EXPECT_TRUE(seen[0].b3);	// Stats, two members: the swap button
	EXPECT_TRUE(seen[1].b3);	// Items
	EXPECT_FALSE(seen[2].b3);	// Progress has no swap
	EXPECT_FALSE(seen[3].b3);	// the menu closed
	EXPECT_FALSE(seen[3].b4);
}

TEST_F(Menu_GL, TheThirdButtonHelpShowsOncePerGameAndHoldsThePageMeanwhile)
{
	size_t dialogues = 0;
	bool milestone = false;
	std::string text;
	Seen while_open;
	const size_t ran = run({
		press(SDLK_ESCAPE, area_plays),
		wait_settled([&] {
			// Called twice, yet exactly one dialogue must open and milestone 21 must be complete.
			top_page()->maybe_show_third_button_help();
			top_page()->maybe_show_third_button_help();
			dialogues = find_steps<Dialogue_Step>(velk::globals->menu_game).size();
			milestone = velk::globals->instance->is_milestone_complete(21);
			text = Main_Menu_GUI::third_button_help_text();
		}),
		// The page takes no keys while the message is open.
		press(SDLK_RIGHT),
		pause_ticks(20),
		{[] { return true; }, [&] { while_open = seen_now(); }},
	});
	ASSERT_EQ(ran, 5u) << "the script stopped early";
	EXPECT_EQ(dialogues, 1u);
	EXPECT_TRUE(milestone);
	EXPECT_EQ(text, "Press E to read about the selected row.");
	EXPECT_EQ(while_open, (Seen{PAGE_STATS, 0}));
}

TEST_F(Menu_GL, TheSettingsKeyOpensTheSettingsOverThePage)
{
	// Installs the settings menu so F1 has something to open.
	install_settings_menu();
	bool settings_open = false, page_after = false;
	const size_t ran = run({
		press(SDLK_ESCAPE, area_plays),
		press(SDLK_F1),
		{[] { return settings_active(); }, [&] { settings_open = true; }},
		// Back once the settings have slid in.
		{[] {
			 auto *settings = dynamic_cast<Sliding_Menu_GUI *>(tav::sprock::guis.back());
			 return settings != nullptr && !settings->is_sliding() && !settings->is_transitioning_in();
		 },
			[] { test::push_key(SDLK_ESCAPE); }},
		{[] { return !settings_active() && page_settled(); }, [&] { page_after = seen_now() == Seen{PAGE_STATS, 0}; }},
	});
	// The settings makers are cleared before the assertions, so a failed ASSERT still leaves no
	// settings opener for later tests.
	set_settings_maker(nullptr);
	set_title_settings_opener(nullptr);
	ASSERT_EQ(ran, 5u) << "the script stopped early";
	EXPECT_TRUE(settings_open);
	EXPECT_TRUE(page_after);
}
