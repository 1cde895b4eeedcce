// The title screen: the game's first screen, and the one place that starts a game in progress
// (a new game, a loaded save, or the retry of a lost boss battle).
//
// The engine asks the game's globals for it (add_title_gui) whenever no game and no screen is
// left: at start-up, after quitting to the title and after a lost battle. It shows a gradient,
// the logo zooming in and gently pulsing, a footer line and the buttons New game, Load and Quit
// with the settings gear. The back binding quits the program.
#pragma once

#include <SDL.h>

#include <string>

#include "sprock/geometry.h"
#include "sprock/gui.h"
#include "sprock/json.h"
#include "velk/general.h"

namespace tav::gfx {
class Image;
}
namespace velk {
class Area_Game;
}
class WULX_Widget;
class Widget_Main_Menu_Text_Button;
class Widget_Main_Menu_Icon_Button;

// ---- the rules the screen follows, open to tests ----

// The logo's zoom after tick_count updates at the logic rate: 10 for the first 60 updates, then
// shrinking to 1 over two seconds, slowly at first and fast at the end.
float title_logo_zoom(int tick_count, int logic_rate);
// The logo's gentle pulse on top of the zoom at real-clock time ms: 1 up to 1.05 and back every
// ten seconds.
float title_logo_pulse(Uint32 ms);
// The tile one step from tile in the direction (none or unknown: the tile itself).
tav::util::Point<int> title_step_from(tav::util::Point<int> tile, int direction);
// Older saves name the spell "Heal2"; it is "Heal Plus" now. Rewrites every party member's spell
// list in the parsed save; how many entries were rewritten.
int migrate_old_spell_names(tav::util::JSON::Node *root);

// What makes the new game's and a loaded game's area-mode game: the world's own
// (Ferrowyn_Area_Game) unless a test installs another.
using Area_Game_Maker = velk::Area_Game *(*)();
void set_area_game_maker(Area_Game_Maker maker);
// What the gear opens: installed by the settings menu (null: the gear does nothing yet).
using Title_Settings_Opener = void (*)();
void set_title_settings_opener(Title_Settings_Opener opener);

class Title_GUI : public tav::gui::GUI {
public:
	Title_GUI();
	~Title_GUI() override;

	// The back binding quits; nothing is taken while the screen fades in or out.
	void handle_event(WULX_Event *event) override;
	// One logic tick on top: the buttons, a pending boss retry, the logo's zoom.
	void update() override;
	// Frozen while covered: the logo waits where it is.
	void update_background() override {}
	void draw() override;
	void resize(tav::util::Size<int> new_size) override;
	bool is_fullscreen() override { return true; }

	// The button texts in the current language (after a change of language or font too).
	void reload_text();
	void set_stop_drawing(bool stop) { stop_drawing = stop; }

	// Starts the game: a new one (load false; slot becomes the current manual slot, -1 for
	// none) or the save of the slot (manual or autosave). A save that cannot be read leaves
	// the title up with a notice; false then.
	bool go(int slot, bool load, bool is_auto);
	// Replaces the game in progress and the area game by those of a parsed save and starts its
	// area. A save without its current area loads nothing; false then.
	bool load_game(tav::util::JSON *save);

	// The file-local callback's way back in, for the save-slot screen's answer.
	void slot_chosen(int slot, bool exists, bool is_auto);

	float get_zoom() const { return zoom; }
	int get_tick_count() const { return tick_count; }
	bool is_retry_pending() const { return retry_pending; }
	WULX_Widget *get_new_game_button() const;
	WULX_Widget *get_load_button() const;
	WULX_Widget *get_quit_button() const;
	WULX_Widget *get_settings_button() const;
	// Where the footer line is drawn, centred at the bottom.
	static tav::util::Rectangle<int> footer_box();

private:
	// Fading in or out: the title takes no input and does not animate.
	bool in_transition() const;
	void build_widgets();
	bool check_buttons();
	void retry_boss_battle();
	void notify_unreadable_save(const std::string &why);
	void draw_logo();

	WULX_Widget *button_row = nullptr;
	Widget_Main_Menu_Text_Button *new_game_button = nullptr;
	Widget_Main_Menu_Text_Button *load_button = nullptr;
	Widget_Main_Menu_Icon_Button *settings_button = nullptr;
	Widget_Main_Menu_Text_Button *quit_button = nullptr;
	tav::gfx::Image *logo = nullptr; // owned
	float zoom = 10.0f;
	int tick_count = 0;
	bool retry_pending = false;
	bool stop_drawing = false;
};
