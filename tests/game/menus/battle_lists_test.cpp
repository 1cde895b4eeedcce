// The number chooser, the battle lists, the single button and a member's statistics answered with keys
// through SDL's queue.
#include "dialogs_fixture.h"

#include <memory>

#include "menus/battle_lists.h"
#include "menus/widgets/slider.h"
#include "sprock/sprock.h"
#include "velk/instance.h"
#include "velk/stats.h"

using dialogs_test::Dialogs_GL;
using dialogs_test::Recorder;

// Each case opens a fresh chooser and ticks after every tap, so each key is handled before the
// next. It expects exactly one reported number: the stop reached on OK, or -1 on Cancel or back.
// For example, 5 stops starting at 3: three Rights reach 4, the last stop counting from 0, and
// stay there.
TEST_F(Dialogs_GL, the_number_chooser_stays_within_its_stops_and_reports_minus_one_when_cancelled)
{
	struct Case {
		const char *name;
		int stops, initial;
		std::vector<SDL_Keycode> taps;
		int number;
	};
	// The slider has the focus: left and right step it, down reaches OK, right of OK is Cancel.
	const Case cases[] = {
		{"one stop offers only 0", 1, 0, {SDLK_RIGHT, SDLK_RIGHT, SDLK_DOWN, SDLK_RETURN}, 0},
		{"up to the last stop and no further", 5, 3, {SDLK_RIGHT, SDLK_RIGHT, SDLK_RIGHT, SDLK_DOWN, SDLK_RETURN}, 4},
		{"down to 0 and no further", 5, 1, {SDLK_LEFT, SDLK_LEFT, SDLK_DOWN, SDLK_RETURN}, 0},
		{"Cancel", 5, 2, {SDLK_DOWN, SDLK_RIGHT, SDLK_RETURN}, -1},
		{"back", 5, 2, {SDLK_ESCAPE}, -1},
	};
	for (const Case &c : cases) {
		Recorder recorder;
		open(new Get_Number_GUI("HOW MANY", c.stops, c.initial, Recorder::on_number, &recorder));
		for (SDL_Keycode k : c.taps) {
			tap_key(k);
			tick();
		}
		EXPECT_EQ(recorder.numbers, (std::vector<int>{c.number})) << c.name;
		close_all();
	}
}

// Each report is a pair of row and cancelled flag. A back value of 0 reports (0, true), which
// tells it apart from row 0 chosen, (0, false). With -1 back reports nothing and the list stays
// open. With -2 back reports nothing but the list still closes.
TEST_F(Dialogs_GL, a_battle_list_reports_back_as_cancelled_so_row_0_is_told_apart)
{
	struct Case {
		const char *name;
		int back_value;
		std::vector<SDL_Keycode> taps;
		std::vector<std::pair<int, bool>> lists;
		bool closes;
	};
	const Case cases[] = {
		{"row 0 chosen", 0, {SDLK_RETURN}, {{0, false}}, true},
		{"back with back value 0", 0, {SDLK_ESCAPE}, {{0, true}}, true},
		{"row 1 chosen", -1, {SDLK_DOWN, SDLK_RETURN}, {{1, false}}, true},
		{"back ignored", -1, {SDLK_ESCAPE}, {}, false},
		{"back closes silently", -2, {SDLK_ESCAPE}, {}, true},
	};
	for (const Case &c : cases) {
		Recorder recorder;
		auto *list = push(new Battle_List_GUI({{3, "POTION"}, {1, "ELIXIR"}}, c.back_value, Recorder::on_list, &recorder));
		list->resize(tav::sprock::screen_size);
		// All keys are queued before the single tick, so Down and then Return are handled together
		// and still report row 1.
		for (SDL_Keycode k : c.taps) {
			tap_key(k);
		}
		tick();
		EXPECT_EQ(recorder.lists, c.lists) << c.name;
		EXPECT_EQ(tav::sprock::guis.empty(), c.closes) << c.name; // no transition: gone at once
		close_all();
	}
}

// Without a callback, both Return and Escape close the button. With one, back reports a single
// close flagged true.
TEST_F(Dialogs_GL, a_button_without_a_callback_still_closes_on_a_press_or_on_back)
{
	for (SDL_Keycode k : {SDLK_RETURN, SDLK_ESCAPE}) {
		auto *button = push(new Button_GUI("BACK", 1, 1, 0, 0, 0, 0, 0.0f, 0.0f, nullptr, nullptr));
		tap_key(k);
		tick();
		EXPECT_TRUE(tav::sprock::guis.empty()) << k; // no transition: gone at once
		(void)button;
	}
	Recorder recorder;
	push(new Button_GUI("BACK", 1, 1, 0, 0, 0, 0, 0.0f, 0.0f, Recorder::on_close, &recorder));
	tap_key(SDLK_ESCAPE);
	tick();
	EXPECT_EQ(recorder.closes, (std::vector<bool>{true}));
}

TEST_F(Dialogs_GL, member_statistics_show_status_and_hp_in_their_colours_and_close_on_ok_or_back)
{
	// The three palette entries are set to known colours so the pixel counts below can match them
	// exactly.
	const SDL_Color red = {255, 0, 0, 255}, white = {255, 255, 255, 255}, violet = {160, 0, 160, 255};
	// The saved entries are put back at the end, so later tests draw with the palette as it was.
	const SDL_Color saved[3] = {tav::sprock::palette[9], tav::sprock::palette[20], tav::sprock::palette[29]};
	tav::sprock::palette[9] = red;
	tav::sprock::palette[20] = white;
	tav::sprock::palette[29] = violet;
	struct Case {
		const char *name;
		int member, hp, max_hp, mp, max_mp, status;
		SDL_Keycode key;
		const char *status_text;
		SDL_Color status_colour;
		const char *hp_text;
		SDL_Color hp_colour;
		const char *mp_text;
		bool cancelled;
	};
	// The HP warning covers HP at or under 15 % of the maximum, in whole numbers. 15 % of 120 is
	// 18, so 18/120 is red and 19/120 is white. 15 % of 100 is 15, so 15/100 is red and 16/100 is
	// white.
	const Case cases[] = {
		{"healthy", 0, 100, 120, 5, 20, 0, SDLK_RETURN, "OK", white, "100/120", white, "5/20", false},
		{"at 15 % of the maximum", 1, 18, 120, 0, 20, 0, SDLK_ESCAPE, "OK", white, "18/120", red, "0/20", true},
		{"just above 15 %", 0, 19, 120, 20, 20, 0, SDLK_RETURN, "OK", white, "19/120", white, "20/20", false},
		// The boundary in whole numbers: 15 % of 100 HP is 15.
		{"16 of 100, just above 15 %", 0, 16, 100, 20, 20, 0, SDLK_RETURN, "OK", white, "16/100", white, "20/20", false},
		{"15 of 100", 1, 15, 100, 20, 20, 0, SDLK_RETURN, "OK", white, "15/100", red, "20/20", false},
		{"fallen", 1, 0, 120, 20, 20, 0, SDLK_RETURN, "OUT", red, "0/120", red, "20/20", false},
		{"poisoned", 0, 50, 120, 3, 20, 1, SDLK_ESCAPE, "POISONED", violet, "50/120", white, "3/20", true},
	};
	(*globals)->instance = std::make_unique<velk::Globals::Instance>();
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		(*globals)->instance->players.assign(2, velk::Player_Stats());
		velk::Player_Stats &stats = (*globals)->instance->players[static_cast<size_t>(c.member)];
		stats.name = c.member == 0 ? "WREN" : "BRANN";
		stats.base.hp = c.hp;
		stats.base.fixed.max_hp = c.max_hp;
		stats.base.mp = c.mp;
		stats.base.fixed.max_mp = c.max_mp;
		stats.base.status = c.status;
		Recorder recorder;
		auto *box = open(new Player_Stats_GUI(c.member, Recorder::on_close, &recorder));
		EXPECT_EQ(box->get_name_label()->get_text(), std::string(c.member == 0 ? "WREN: " : "BRANN: "));
		EXPECT_EQ(box->get_status_label()->get_text(), c.status_text);
		EXPECT_EQ(box->get_hp_label()->get_text(), c.hp_text);
		EXPECT_EQ(box->get_mp_label()->get_text(), c.mp_text);

		// The labels must be drawn before their pixels can be counted.
		draw_frame();
		// Counts the pixels inside the widget's bounds that exactly match the colour.
		auto count = [&](WULX_Widget *w, SDL_Color colour) {
			int n = 0;
			for (int y = w->get_y(); y < w->get_y() + w->get_height(); y++)
				for (int x = w->get_x(); x < w->get_x() + w->get_width(); x++)
					if (view_pixel(x, y) == test_support::RGBA{colour.r, colour.g, colour.b, colour.a})
						n++;
			return n;
		};
		EXPECT_GT(count(box->get_status_label(), c.status_colour), 0) << "the status is not in its colour";
		EXPECT_GT(count(box->get_hp_label(), c.hp_colour), 0) << "the HP are not in their colour";
		// MP stay in the default text colour in every case.
		EXPECT_GT(count(box->get_mp_label(), Widget_Label::default_text_colour), 0) << "the MP are coloured";
		// Only the red cases have a zero green channel. For those, no white pixel may remain, so
		// the whole HP text is in the warning colour, not just part of it.
		if (c.hp_colour.g == 0) {
			EXPECT_EQ(count(box->get_hp_label(), white), 0) << "the HP are not all in the warning colour";
		}

		tap_key(c.key);
		tick();
		// There is one close per case: true after Escape, false after Return.
		EXPECT_EQ(recorder.closes, (std::vector<bool>{c.cancelled}));
		close_all();
	}
	(*globals)->instance.reset();
	// Restored after the loop, so the palette is back as it was before the test.
	tav::sprock::palette[9] = saved[0];
	tav::sprock::palette[20] = saved[1];
	tav::sprock::palette[29] = saved[2];
}
