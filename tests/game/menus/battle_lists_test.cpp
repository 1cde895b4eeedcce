// The number chooser, the battle lists and the single button answered with keys through SDL's queue.
#include "dialogs_fixture.h"

#include "menus/battle_lists.h"
#include "menus/widgets/slider.h"

using namespace dialogs_test;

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
		for (SDL_Keycode k : c.taps) {
			tap_key(k);
		}
		tick();
		EXPECT_EQ(recorder.lists, c.lists) << c.name;
		EXPECT_EQ(tav::sprock::guis.empty(), c.closes) << c.name; // no transition: gone at once
		close_all();
	}
}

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
