// The settings menu: seven rows that open the language, video, audio, other, keyboard and game-pad
// screens, or the third-party notices page in the desktop's browser.
//
// It drops down from the title's gear or from the settings key during play. While it is open two
// buttons of the on-screen controller are hidden, and the time spent in it is kept out of the
// saved play time. The language row is disabled while a game is in progress.
#pragma once

#include <string>

#include "core/general.h"
#include "menus/sliding_menu_gui.h"

class WULX_Event;

class Settings_GUI : public Sliding_Menu_GUI, public Settings_Screen_Mark {
public:
	// The rows, top to bottom.
	enum Setting { LANGUAGE = 0, VIDEO, AUDIO, OTHER, KEYBOARD, GAME_PAD, NOTICES, NUM_SETTINGS };

	// Whether this menu hid on-screen buttons 3 and 4, and whether they were shown before.
	static bool unset_b3_b4;
	static bool b3_enabled;
	static bool b4_enabled;
	// Once at start-up: nothing hidden.
	static void static_start();
	// A row's name, translated: also the caption of the screen the row opens.
	static std::string row_name(Setting setting);

	// slide_in false shows the menu at rest at once; selected is the highlighted row, top the
	// first visible one. The caller pushes the menu onto the screen stack.
	Settings_GUI(bool slide_in, Setting selected, int top);
	~Settings_GUI() override;

	// Ignored while sliding; the back binding slides the menu away; the rest moves the list.
	void handle_event(WULX_Event *event) override;
	// A pressed row opens its screen above this menu (or the notices page).
	void update() override;

	bool has_opened_sub_screen() const { return opened_sub_screen; }

private:
	void open_row(int row);
	// The time spent in the menu does not count as play: the play clock starts again from now.
	// Once, on whichever way the menu is left.
	void restart_play_clock();

	bool opened_sub_screen = false;
	bool counts_play_time = false;
};

// The folder the running program was started from (its own file's, whatever argv[0] says),
// with a trailing "/"; "" when unknown.
std::string program_folder();
// Opens the notices page of another folder instead of the program's (tests); false restores.
void set_notices_folder(bool active, const std::string &folder);
// The notices page in the program's own folder (given with or without its trailing "/").
std::string notices_page_path(const std::string &program_folder);
// Opens the notices page beside the program with the desktop's opener. A missing page or an opener
// that cannot start is logged and shown as a notification; false then.
bool open_notices_page();

// Opens the settings menu, sliding in with its first row highlighted, and makes it what the
// title's gear and the settings key open.
void push_settings_menu();
void install_settings_menu();
