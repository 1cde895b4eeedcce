// The real program's title screen driven with keys and clicks sent to its window, as a player's
// X server delivers them to SDL's queue: the back key or the Quit button ends the program with
// status 0 and a written config.ini; a right click leaves the title up, where off it it is the back key.
// The test waits on the program's state dump (the screen on top, the game clock), not on the wall clock.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "build_paths.h"
#include "dumped_program_test.h"
#include "program_start.h"
#include "title_gear.h"

namespace {

using std::chrono_literals::operator""s;
using test_support::read_file;

const char *const default_settings =
	"windowed=0\nfullscreen=1\nscreen_w=-1\nscreen_h=-1\nsfx_volume=1.000000\nmusic_volume=1.000000\n"
	"key_b1=13\nkey_b2=27\nkey_b3=101\nkey_b4=1073741882\nkey_switch=44\nkey_fs=102\nkey_l=1073741904\n"
	"key_r=1073741903\nkey_u=1073741906\nkey_d=1073741905\njoy_b1=0\njoy_b2=1\njoy_b3=2\njoy_b4=3\n"
	"joy_switch=5\ntv_safe_mode=0\nhide_onscreen_settings_button=0\nrumble_enabled=1\n"
	"use_onscreen_controller=0\nuse_hires_font=0\nlanguage=English\nextra_args=\nprompt_to_install_desktop=1\n";

using test_support::Input;
using test_support::key;
using test_support::mouse;
using test_support::Program_State;

class Title_Program_GL : public test_support::Dumped_Program_Test {
protected:
	std::string settings_folder() const { return home / ".config/Tavrosk/Ferrowyn"; }

	// Started with a fresh state dump, which it writes as it runs.
	bool start()
	{
		std::filesystem::remove(dump);
		pid = test_support::start_game_program(
			{{test_support::game_program(), "+state-dump", dump}, home.path(), test_support::binary_dir()});
		return pid > 0;
	}
};

struct Quit_Case {
	const char *name;
	std::vector<Input> inputs;
};

TEST_F(Title_Program_GL, TheBackKeyOrTheQuitButtonEndsTheProgramWithItsSettingsWritten)
{
	const Quit_Case cases[] = {
		{"escape", {key(XK_Escape)}},
		// The focus starts on New game; two steps right, past Load, is Quit.
		{"quit button", {key(XK_Right), key(XK_Right), key(XK_Return)}},
	};
	for (const Quit_Case &c : cases) {
		SCOPED_TRACE(c.name);
		std::filesystem::remove_all(settings_folder());
		ASSERT_TRUE(start());
		ASSERT_TRUE(wait_for_title()) << "no window";
		for (size_t i = 0; i < c.inputs.size(); i++) {
			window.send(c.inputs[i]);
			// Each key lands on the title as the one before left it, however late the program runs.
			if (i + 1 < c.inputs.size()) {
				ASSERT_TRUE(state.wait_game_ms(100)) << "the title stopped taking keys";
			}
		}
		EXPECT_EQ(wait_for_exit(30s), 0);
		EXPECT_EQ(read_file(settings_folder() + "/config.ini"), std::optional<std::string>(default_settings));
		end_program();
	}
}

TEST_F(Title_Program_GL, ARightClickLeavesTheTitleUp)
{
	ASSERT_TRUE(start());
	ASSERT_TRUE(wait_for_title()) << "no window";
	// On the title a right click does nothing: once the program has run on past it, the title is
	// still on top and takes presses.
	window.send(mouse(Button3));
	ASSERT_TRUE(state.wait_game_ms(500)) << "the right click took the title away or ended the program";
	EXPECT_EQ(Program_State::value(state.read(), "screen"), "Title_GUI");
	// Off the title the same click is the back key (so clicks do reach the program): the settings
	// menu, opened from the gear, closes with it.
	ASSERT_TRUE(game_test::open_settings_from_the_gear(window, state));
	window.send(mouse(Button3));
	ASSERT_TRUE(state.wait_for_screen("Title_GUI")) << "a right click off the title is not the back key";
	// The title is still there and still takes the back key.
	window.send(key(XK_Escape));
	EXPECT_EQ(wait_for_exit(30s), 0);
}

} // namespace
