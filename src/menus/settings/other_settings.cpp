// The other settings screen.
#include "menus/settings/other_settings.h"

#include <vector>

#include "core/globals.h"
#include "core/settings.h"
#include "menus/dialogs.h"
#include "menus/settings/settings_gui.h"
#include "menus/title_gui.h"
#include "menus/widgets/checkbox.h"
#include "menus/widgets/widget.h"
#include "sprock/sprock.h"
#include "sprock/util.h"
#include "velk/general.h"
#include "velk/globals.h"
#include "velk/onscreen_controller.h"
#include "wulx3/wulx3.h"

namespace {

constexpr int tv_safe_text = 1502;
constexpr int onscreen_controller_text = 1503;
constexpr int rumble_text = 1504;
constexpr int hires_font_text = 1754;

// The test override; while inactive the platform is asked.
bool touchscreen_overridden = false;
bool touchscreen_override_value = false;

bool has_touchscreen()
{
	return touchscreen_overridden ? touchscreen_override_value : tav::util::system_has_touchscreen();
}

bool tv_safe_setting()
{
	Ferrowyn_Globals *g = game_globals();
	// Reads the game's globals when they exist, else the staged settings.
	return g != nullptr ? g->tv_safe_mode : settings().tv_safe_mode;
}

// When the notice is dismissed: the other font comes in, and every screen but the title (which
// takes the new look) and the notice leaves.
void switch_font_and_close(void *)
{
	// The live flag flips here, not when the box was ticked. apply_changes compares the box with
	// this flag.
	tav::sprock::use_hires_font = !tav::sprock::use_hires_font;
	settings().use_hires_font = tav::sprock::use_hires_font;
	if (velk::globals != nullptr) {
		velk::globals->reload_fonts();
	}
	std::vector<tav::gui::GUI *> screens = tav::sprock::guis;
	// Top down over a copy of the stack, since leaving screens may change it.
	for (auto it = screens.rbegin(); it != screens.rend(); ++it) {
		if (auto *title = dynamic_cast<Title_GUI *>(*it)) {
			title->reload_text();
		} else if (dynamic_cast<Notification_GUI *>(*it) == nullptr) {
			(*it)->exit();
		}
	}
}

// The first box gets a top gap. Each later one starts a new line and clears the float, so the
// boxes stack.
Widget_Checkbox *add_checkbox(WULX_Widget *parent, int text, bool checked, bool first)
{
	auto *box = new Widget_Checkbox(velk::translate(text), checked);
	box->set_centre_x(true);
	box->set_padding_bottom(2);
	if (first) {
		box->set_padding_top(5);
	} else {
		box->set_break_line(true);
		box->set_clear_float_x(true);
	}
	box->set_parent(parent);
	return box;
}

} // namespace

void set_touchscreen_override(bool active, bool has_touchscreen)
{
	touchscreen_overridden = active;
	touchscreen_override_value = has_touchscreen;
}

Other_Settings_GUI::Other_Settings_GUI() : Settings_Screen(Settings_GUI::row_name(Settings_GUI::OTHER))
{
	velk::Globals *g = velk::globals;
	auto *root = new Widget(1.0f, 1.0f);
	root->set_background_colour({0, 0, 0, 0});
	auto *column = new Widget();
	column->set_background_colour({0, 0, 0, 0});
	column->set_centre_x(true);
	column->set_centre_y(true);
	column->set_parent(root);

	tv_safe_checkbox = add_checkbox(column, tv_safe_text, tv_safe_setting(), true);
	// Without a touch screen this box is never made, and its pointer stays null. Every use below
	// checks for that.
	if (has_touchscreen()) {
		onscreen_controller_checkbox =
			add_checkbox(column, onscreen_controller_text, g != nullptr && g->use_onscreen_controller, false);
	}
	rumble_checkbox = add_checkbox(column, rumble_text, g != nullptr && g->rumble_enabled, false);
	hires_font_checkbox = add_checkbox(column, hires_font_text, tav::sprock::use_hires_font, false);
	// The font cannot be switched while a map game exists.
	if (g != nullptr && g->area_game != nullptr) {
		hires_font_checkbox->set_disabled(true);
	}
	make_manager(root);
	gui->set_focus(tv_safe_checkbox);
}

Other_Settings_GUI::~Other_Settings_GUI() = default;

void Other_Settings_GUI::handle_event(WULX_Event *event)
{
	if (in_transition()) {
		return;
	}
	// The back binding is handled before the widgets see the event.
	if (dialogs::is_back(event)) {
		back();
		return;
	}
	// The boxes' states are taken before the widgets handle the event. A difference afterwards
	// means this event toggled the box.
	const bool onscreen_before = onscreen_controller_checkbox != nullptr && onscreen_controller_checkbox->is_checked();
	const bool tv_safe_before = tv_safe_checkbox->is_checked();
	const bool rumble_before = rumble_checkbox->is_checked();
	tav::gui::GUI::handle_event(event);
	apply_changes(onscreen_before, tv_safe_before, rumble_before);
}

void Other_Settings_GUI::apply_changes(bool onscreen_before, bool tv_safe_before, bool rumble_before)
{
	velk::Globals *g = velk::globals;
	if (onscreen_controller_checkbox != nullptr && onscreen_controller_checkbox->is_checked() != onscreen_before &&
		g != nullptr) {
		g->use_onscreen_controller = onscreen_controller_checkbox->is_checked();
	}
	if (tv_safe_checkbox->is_checked() != tv_safe_before) {
		apply_tv_safe_mode(tv_safe_checkbox->is_checked());
	}
	if (rumble_checkbox->is_checked() != rumble_before && g != nullptr) {
		g->rumble_enabled = rumble_checkbox->is_checked();
		if (g->rumble_enabled) {
			// Enabling rumble gives a pulse at once, so the player feels the change.
			velk::rumble(1000);
		}
	}
	// Compared with the live font flag, not a before-state. The flag changes only when the notice
	// is dismissed.
	if (hires_font_checkbox->is_checked() != tav::sprock::use_hires_font) {
		tav::sprock::guis.push_back(
			new Notification_GUI(velk::translate(closing_notice_text), switch_font_and_close, nullptr, true));
	}
}

void Other_Settings_GUI::back()
{
	exit();
}

void Other_Settings_GUI::exit()
{
	// A second call (back, then a close from elsewhere) returns at once, so nothing is stored
	// twice.
	if (stored) {
		return;
	}
	stored = true;
	velk::Globals *g = velk::globals;
	if (g != nullptr) {
		if (onscreen_controller_checkbox != nullptr) {
			g->use_onscreen_controller = onscreen_controller_checkbox->is_checked();
		}
		g->rumble_enabled = rumble_checkbox->is_checked();
	}
	// TV-safe goes to the staged settings and, when they exist, the game's globals;
	// apply_tv_safe_mode already set it live.
	settings().tv_safe_mode = tv_safe_checkbox->is_checked();
	if (Ferrowyn_Globals *game = game_globals()) {
		game->tv_safe_mode = tv_safe_checkbox->is_checked();
	}
	// config.ini gets the stored on-screen-controller setting, whatever the controller shows now.
	save_settings();
	// The base exit runs last, after everything is stored.
	Settings_Screen::exit();
}
