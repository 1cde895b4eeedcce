// The real program's title, driven through its window: the way to the settings menu.
#pragma once

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include "menus/sliding_menu_gui.h"
#include "program_state.h"
#include "program_window.h"

namespace game_test {

// Opens the settings menu from the title's gear, the last button to the right (whether Load takes
// the focus or not, Rights end on it), each key once the program has taken the one before, and
// waits until the menu has slid in (on the game clock) and rests.
inline ::testing::AssertionResult open_settings_from_the_gear(test_support::Program_Window &window,
	const test_support::Program_State &state)
{
	for (int i = 0; i < 5; i++) {
		window.send(test_support::key(XK_Right));
		if (!state.wait_game_ms(100))
			return ::testing::AssertionFailure() << "the title stopped taking keys";
	}
	window.send(test_support::key(XK_Return));
	if (!state.wait_for_screen("Settings_GUI"))
		return ::testing::AssertionFailure() << "the gear did not open the settings menu";
	if (!state.wait_game_ms(Sliding_Menu_GUI::slide_duration + 100))
		return ::testing::AssertionFailure() << "the menu never came to rest";
	return ::testing::AssertionSuccess();
}

} // namespace game_test
