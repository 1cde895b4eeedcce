// The controls screen driven with keys and pad buttons through SDL's queue on the real engine:
// a picked row takes the very next input as its binding, the changes are applied only when the
// player says so, two rows on one binding are refused, and what is applied lands in config.ini
// and acts at once.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>

#include "core/globals.h"
#include "core/settings.h"
#include "gl_window.h"
#include "menus/dialogs.h"
#include "menus/settings/controls_settings.h"
#include "menus/widgets/list.h"
#include "menus/widgets/row_lists.h"
#include "sprock/input.h"
#include "screens_window.h"
#include "sprock/sprock.h"
#include "velk/globals.h"
#include "virtual_pad.h"

namespace {

using settings_test::Screens_Window;

class Controls_Settings_GL : public Screens_Window {
protected:
	Controls_Settings_GUI *open_keys() { return open(new Controls_Settings_GUI(true)); }

	// Picks a row with the arrow keys and the action key: the screen then waits for a key.
	void pick_row(Controls_Settings_GUI *screen, int row)
	{
		for (int i = 0; i < row; i++) {
			press_key(SDLK_DOWN);
		}
		press_key(SDLK_RETURN);
		ASSERT_TRUE(screen->is_waiting());
		ASSERT_EQ(screen->get_waiting_row(), row);
	}

	Yes_No_GUI *question() const { return dynamic_cast<Yes_No_GUI *>(top()); }

	// Lets every closing screen run out its transition and leave the stack.
	void finish_closing()
	{
		advance(250);
		frame();
		tick();
	}
};

TEST_F(Controls_Settings_GL, ActionReboundToXIsAppliedWrittenAndActsAtOnce)
{
	Controls_Settings_GUI *screen = open_keys();
	pick_row(screen, 0);
	press_key(SDLK_x);
	EXPECT_FALSE(screen->is_waiting());
	EXPECT_EQ(screen->get_bindings()[0], 120);
	// Only the working copy has changed so far.
	EXPECT_EQ(velk::globals->key_b1, 13);

	press_key(SDLK_ESCAPE);
	Yes_No_GUI *apply = question();
	ASSERT_NE(apply, nullptr);
	EXPECT_EQ(config_text(), "");
	settle();
	// Yes has the focus; the question still answers to the action key in force.
	press_key(SDLK_RETURN);
	EXPECT_TRUE(screen->is_transitioning_out());
	EXPECT_EQ(velk::globals->key_b1, 120);
	EXPECT_EQ(config_value("key_b1"), "120");
	EXPECT_EQ(config_value("key_b2"), "27");
	// The next start reads it back.
	Settings next_start;
	ASSERT_TRUE(read_settings_file(cfg_filename(), next_start));
	EXPECT_EQ(next_start.key_b1, 120);
	finish_closing();
	EXPECT_TRUE(tav::sprock::guis.empty());

	// The new key presses a row at once; the old one no longer does.
	Controls_Settings_GUI *again = open_keys();
	press_key(SDLK_RETURN);
	EXPECT_FALSE(again->is_waiting());
	press_key(SDLK_x);
	EXPECT_TRUE(again->is_waiting());
	EXPECT_EQ(again->get_waiting_row(), 0);
}

// Every row given a new key, applied: each key lands in its own place in force and in config.ini, and a
// next start reads them all back.
TEST_F(Controls_Settings_GL, EveryKeyRowReboundIsAppliedToItsOwnKeyAndWritten)
{
	struct Row {
		const char *config_name;
		SDL_Keycode key;
		int velk::Globals::*in_force; // null: checked on its own below
	};
	const std::vector<Row> rows = {
		{"key_b1", SDLK_a, &velk::Globals::key_b1},
		{"key_b2", SDLK_b, &velk::Globals::key_b2},
		{"key_b3", SDLK_c, &velk::Globals::key_b3},
		{"key_b4", SDLK_d, nullptr},
		{"key_switch", SDLK_g, &velk::Globals::key_switch},
		{"key_fs", SDLK_h, nullptr},
		{"key_l", SDLK_i, &velk::Globals::key_l},
		{"key_r", SDLK_j, &velk::Globals::key_r},
		{"key_u", SDLK_k, &velk::Globals::key_u},
		{"key_d", SDLK_l, &velk::Globals::key_d},
	};
	Controls_Settings_GUI *screen = open_keys();
	ASSERT_EQ(screen->get_list()->get_size(), static_cast<int>(rows.size()));
	for (size_t r = 0; r < rows.size(); r++) {
		if (r > 0)
			press_key(SDLK_DOWN);
		press_key(SDLK_RETURN);
		ASSERT_TRUE(screen->is_waiting());
		ASSERT_EQ(screen->get_waiting_row(), static_cast<int>(r));
		press_key(rows[r].key);
	}
	press_key(SDLK_ESCAPE);
	ASSERT_NE(question(), nullptr);
	settle();
	press_key(SDLK_RETURN);
	ASSERT_TRUE(screen->is_transitioning_out());

	Settings next_start;
	ASSERT_TRUE(read_settings_file(cfg_filename(), next_start));
	const std::vector<int Settings::*> read_back = {&Settings::key_b1, &Settings::key_b2, &Settings::key_b3,
		&Settings::key_b4, &Settings::key_switch, &Settings::key_fs, &Settings::key_l, &Settings::key_r,
		&Settings::key_u, &Settings::key_d};
	for (size_t r = 0; r < rows.size(); r++) {
		SCOPED_TRACE(rows[r].config_name);
		EXPECT_EQ(config_value(rows[r].config_name), std::to_string(rows[r].key));
		EXPECT_EQ(next_start.*read_back[r], rows[r].key);
		if (rows[r].in_force) {
			EXPECT_EQ(velk::globals->*rows[r].in_force, rows[r].key);
		}
	}
	auto *game = dynamic_cast<Ferrowyn_Globals *>(velk::globals);
	ASSERT_NE(game, nullptr);
	EXPECT_EQ(game->key_b4, SDLK_d);
	EXPECT_EQ(tav::sprock::fullscreen_key, SDLK_h);
	EXPECT_EQ(tav::sprock::key_l, SDLK_i);
	EXPECT_EQ(tav::sprock::key_r, SDLK_j);
	EXPECT_EQ(tav::sprock::key_u, SDLK_k);
	EXPECT_EQ(tav::sprock::key_d, SDLK_l);
}

TEST_F(Controls_Settings_GL, TwoRowsOnOneKeyAskAgainAndYesKeepsConfigAsItWas)
{
	ASSERT_TRUE(save_settings());
	const std::string before = config_text();
	ASSERT_NE(before, "");

	struct Case {
		const char *name;
		bool yes;		  // the answer to the duplicate question
		bool leaves;	  // the screen leaves
	};
	const Case cases[] = {
		{"no returns to editing", false, false},
		{"yes leaves without applying", true, true},
	};
	Controls_Settings_GUI *screen = open_keys();
	// Action on the back key: Escape is now on rows 0 and 1.
	pick_row(screen, 0);
	press_key(SDLK_ESCAPE);
	ASSERT_EQ(screen->get_bindings()[0], 27);
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		press_key(SDLK_ESCAPE);
		Yes_No_GUI *apply = question();
		ASSERT_NE(apply, nullptr);
		settle();
		press_key(SDLK_RETURN); // yes, apply
		Yes_No_GUI *duplicates = question();
		ASSERT_NE(duplicates, nullptr);
		ASSERT_NE(duplicates, apply);
		ASSERT_FALSE(screen->is_transitioning_out());
		settle();
		if (!c.yes) {
			press_key(SDLK_RIGHT);
		}
		press_key(SDLK_RETURN);
		EXPECT_EQ(screen->is_transitioning_out(), c.leaves);
		EXPECT_EQ(velk::globals->key_b1, 13);
		EXPECT_EQ(config_text(), before);
		finish_closing();
		EXPECT_EQ(top() == screen, !c.leaves);
	}
}

TEST_F(Controls_Settings_GL, APickedRowTakesTheVeryNextKeyAndAClickLeavesItAsItWas)
{
	struct Case {
		const char *name;
		int row;
		SDL_Keycode key; // 0: a mouse click instead
		int binding;	 // the row's binding afterwards
	};
	const Case cases[] = {
		{"the back key", 0, SDLK_ESCAPE, 27},
		{"an arrow key", 2, SDLK_UP, 1073741906},
		{"a letter on the settings row", 3, SDLK_q, 113},
		{"a key on the last row", 9, SDLK_s, 115},
		{"a click cancels", 4, 0, 44},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Controls_Settings_GUI *screen = open_keys();
		pick_row(screen, c.row);
		if (c.key != 0) {
			press_key(c.key);
		}
		else {
			mouse_down(72, 40);
			mouse_up(72, 40);
			tick();
		}
		EXPECT_FALSE(screen->is_waiting());
		EXPECT_EQ(screen->get_bindings()[c.row], c.binding);
		// The list did not move while waiting; the screen is still there.
		EXPECT_EQ(screen->get_list()->get_selected(), c.row);
		EXPECT_FALSE(screen->is_transitioning_out());
		EXPECT_TRUE(tav::sprock::convert_directions_to_focus_events);
		screen->exit();
		finish_closing();
		ASSERT_TRUE(tav::sprock::guis.empty());
	}
}

TEST_F(Controls_Settings_GL, BackInTheWorkingCopyIsNotTheBackKeyUntilApplied)
{
	Controls_Settings_GUI *screen = open_keys();
	pick_row(screen, 1);
	press_key(SDLK_b);
	EXPECT_EQ(screen->get_bindings()[1], 98);
	press_key(SDLK_b);
	EXPECT_EQ(top(), screen);
	EXPECT_FALSE(screen->is_waiting());
	press_key(SDLK_ESCAPE);
	ASSERT_NE(question(), nullptr);
	settle();
	press_key(SDLK_RETURN);
	EXPECT_EQ(velk::globals->key_b2, 98);
	EXPECT_EQ(config_value("key_b2"), "98");
}

TEST_F(Controls_Settings_GL, LeavingWithoutAChangeWritesConfigWithoutAsking)
{
	Controls_Settings_GUI *screen = open_keys();
	press_key(SDLK_ESCAPE);
	EXPECT_EQ(question(), nullptr);
	EXPECT_TRUE(screen->is_transitioning_out());
	EXPECT_EQ(config_value("key_b1"), "13");
	EXPECT_EQ(config_value("key_fs"), "102");
	EXPECT_EQ(config_value("key_b4"), "1073741882");
}

TEST_F(Controls_Settings_GL, AnsweringNoDropsTheChanges)
{
	Controls_Settings_GUI *screen = open_keys();
	pick_row(screen, 5);
	press_key(SDLK_g);
	press_key(SDLK_ESCAPE);
	ASSERT_NE(question(), nullptr);
	settle();
	press_key(SDLK_RIGHT);
	press_key(SDLK_RETURN);
	EXPECT_TRUE(screen->is_transitioning_out());
	EXPECT_EQ(tav::sprock::fullscreen_key, 102);
	EXPECT_EQ(config_value("key_fs"), "102");
}

TEST_F(Controls_Settings_GL, TheKeyRowsShowTheirKeyNames)
{
	Controls_Settings_GUI *screen = open_keys();
	const std::vector<std::string> expected = {"RETURN", "ESCAPE", "E", "F1", ",", "F", "LEFT", "RIGHT", "UP", "DOWN"};
	auto *list = screen->get_list();
	ASSERT_EQ(list->get_size(), 10);
	EXPECT_EQ(list->get_item(0), "Action");
	EXPECT_EQ(list->get_item(4), "Next Character");
	EXPECT_EQ(list->get_item(9), "Down");
	for (int row = 0; row < 10; row++) {
		EXPECT_EQ(Controls_Settings_GUI::get_key_name(screen->get_bindings()[row]), expected[row]) << row;
	}
	EXPECT_EQ(Controls_Settings_GUI::get_key_name(-1), "");
}

// The pad screen names each row's button in the player's language: the letters printed on the pad
// as they are, any other button by its number; every button a binding can take has a text.
TEST_F(Controls_Settings_GL, ThePadRowsNameTheirButtonsInEveryLanguage)
{
	struct Language {
		const char *name;
		std::vector<std::string> rows; // action, back, third button, settings, next character
	};
	const Language languages[] = {
		{"English", {"A", "B", "LB", "BUTTON 7", "BUTTON 20"}},
		{"French", {"A", "B", "LB", "BOUTON 7", "BOUTON 20"}},
		{"Spanish", {"A", "B", "LB", "BOTÓN 7", "BOTÓN 20"}},
		{"Brazilian", {"A", "B", "LB", "BOTÃO 7", "BOTÃO 20"}},
	};
	velk::Globals &g = *velk::globals;
	g.joy_b1 = 0;
	g.joy_b2 = 1;
	g.joy_b3 = 4;
	g.joy_b4 = 7;
	g.joy_switch = 20;
	for (const Language &language : languages) {
		SCOPED_TRACE(language.name);
		g.language = language.name;
		ASSERT_TRUE(g.load_translation());
		Controls_Settings_GUI *screen = open(new Controls_Settings_GUI(false));
		auto *list = dynamic_cast<Widget_Controls_List *>(screen->get_list());
		ASSERT_NE(list, nullptr);
		ASSERT_EQ(list->get_size(), 5);
		for (int row = 0; row < 5; row++)
			EXPECT_EQ(list->get_binding(row), language.rows[static_cast<size_t>(row)]) << "row " << row;
		for (int button = 0; is_valid_pad_button(button); button++)
			EXPECT_GE(g.english_translation->get_id(tav::input::joystick_button_to_name(button)), 0)
				<< "no text names button " << button;
		tav::sprock::guis.pop_back();
		delete screen;
	}
}

TEST_F(Controls_Settings_GL, ThePadScreenTakesAButtonKeepsWaitingOnTheDpadAndAKeyCancels)
{
	test::Virtual_Pad pad;
	pump();
	pad_id = pad.id();
	tav::sprock::convert_xbox_dpad_to_arrows = true;
	Controls_Settings_GUI *screen = open(new Controls_Settings_GUI(false));
	ASSERT_EQ(screen->get_list()->get_size(), 5);

	press_pad(0); // the action button picks the first row
	ASSERT_TRUE(screen->is_waiting());
	press_pad(tav::sprock::xbox_u);
	EXPECT_TRUE(screen->is_waiting());
	press_pad(4);
	EXPECT_FALSE(screen->is_waiting());
	EXPECT_EQ(screen->get_bindings()[0], 4);

	press_pad(4); // the new button is not in force yet
	EXPECT_FALSE(screen->is_waiting());
	press_pad(0);
	ASSERT_TRUE(screen->is_waiting());
	press_key(SDLK_x);
	EXPECT_FALSE(screen->is_waiting());
	EXPECT_EQ(screen->get_bindings()[0], 4);

	press_pad(1); // back: the apply question
	ASSERT_NE(question(), nullptr);
	settle();
	press_pad(0);
	EXPECT_EQ(velk::globals->joy_b1, 4);
	EXPECT_EQ(config_value("joy_b1"), "4");
}

// Every row of the pad screen given a new button, applied: each lands in its own place, in force and in
// config.ini.
TEST_F(Controls_Settings_GL, EveryPadRowReboundIsAppliedToItsOwnButtonAndWritten)
{
	struct Row {
		const char *config_name;
		int button;
		int velk::Globals::*in_force;
	};
	const std::vector<Row> rows = {
		{"joy_b1", 6, &velk::Globals::joy_b1},
		{"joy_b2", 7, &velk::Globals::joy_b2},
		{"joy_b3", 8, &velk::Globals::joy_b3},
		{"joy_b4", 9, &velk::Globals::joy_b4},
		{"joy_switch", 10, &velk::Globals::joy_switch},
	};
	test::Virtual_Pad pad;
	pump();
	pad_id = pad.id();
	Controls_Settings_GUI *screen = open(new Controls_Settings_GUI(false));
	ASSERT_EQ(screen->get_list()->get_size(), static_cast<int>(rows.size()));
	for (size_t r = 0; r < rows.size(); r++) {
		if (r > 0)
			press_key(SDLK_DOWN);
		press_pad(0);
		ASSERT_TRUE(screen->is_waiting());
		ASSERT_EQ(screen->get_waiting_row(), static_cast<int>(r));
		press_pad(rows[r].button);
		ASSERT_FALSE(screen->is_waiting());
	}
	press_pad(1); // back: the apply question
	ASSERT_NE(question(), nullptr);
	settle();
	press_pad(0);

	Settings next_start;
	ASSERT_TRUE(read_settings_file(cfg_filename(), next_start));
	const std::vector<int Settings::*> read_back = {
		&Settings::joy_b1, &Settings::joy_b2, &Settings::joy_b3, &Settings::joy_b4, &Settings::joy_switch};
	for (size_t r = 0; r < rows.size(); r++) {
		SCOPED_TRACE(rows[r].config_name);
		EXPECT_EQ(config_value(rows[r].config_name), std::to_string(rows[r].button));
		EXPECT_EQ(next_start.*read_back[r], rows[r].button);
		EXPECT_EQ(velk::globals->*rows[r].in_force, rows[r].button);
	}
}

TEST_F(Controls_Settings_GL, ClosedWhileWaitingTheArrowsMoveTheFocusAgain)
{
	Controls_Settings_GUI *screen = open_keys();
	pick_row(screen, 0);
	EXPECT_FALSE(tav::sprock::convert_directions_to_focus_events);
	screen->exit();
	finish_closing();
	ASSERT_TRUE(tav::sprock::guis.empty());
	EXPECT_TRUE(tav::sprock::convert_directions_to_focus_events);
}

TEST_F(Controls_Settings_GL, WhileWaitingTheNoticeDarkensTheScreen)
{
	Controls_Settings_GUI *screen = open_keys();
	// A point of the panel left of the list, in the 4-times window.
	const int x = 2 * 4 + 2, y = 40 * 4 + 2;
	frame();
	const test_support::RGBA panel = test_support::target_pixel(x, y);
	EXPECT_EQ(panel, (test_support::RGBA{30, 26, 56, 255}));

	pick_row(screen, 0);
	frame();
	const test_support::RGBA waiting = test_support::target_pixel(x, y);
	EXPECT_NE(waiting, panel);
	EXPECT_LT(waiting.r + waiting.g + waiting.b, panel.r + panel.g + panel.b);

	press_key(SDLK_x);
	frame();
	EXPECT_EQ(test_support::target_pixel(x, y), panel);
}

} // namespace
