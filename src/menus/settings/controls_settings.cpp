// The controls settings screen: rebinding keys and pad buttons through a working copy.
#include "menus/settings/controls_settings.h"

#include "core/general.h"
#include "core/globals.h"
#include "core/settings.h"
#include "menus/dialogs.h"
#include "menus/settings/settings_gui.h"
#include "menus/widgets/row_lists.h"
#include "menus/widgets/widget.h"
#include "sprock/input.h"
#include "sprock/sprock.h"
#include "velk/globals.h"
#include "wulx3/event.h"
#include "wulx3/wulx3.h"

namespace {

constexpr int text_apply_question = 1373;
constexpr int text_press_key = 1374;
constexpr int text_press_button = 1375;
constexpr int text_duplicates_question = 1393;

// The settings key lives in the game's globals; without them, in the staged settings.
int settings_key()
{
	// Null when the game's globals do not exist yet, as on the title screen.
	if (Ferrowyn_Globals *game = game_globals()) {
		return game->key_b4;
	}
	return settings().key_b4;
}

bool is_dpad_button(int button)
{
	return button == tav::sprock::xbox_l || button == tav::sprock::xbox_r || button == tav::sprock::xbox_u ||
	       button == tav::sprock::xbox_d;
}

} // namespace

const std::vector<std::string> &controls_row_labels(bool keyboard)
{
	// Built once. The pad list is the first controls_pad_rows labels, Action through Next
	// Character, in the same row order as the bindings arrays.
	static const std::vector<std::string> keys = {"Action", "Back/Menu", "Examine", "Settings", "Next Character",
		"Fullscreen", "Left", "Right", "Up", "Down"};
	static const std::vector<std::string> pad(keys.begin(), keys.begin() + controls_pad_rows);
	return keyboard ? keys : pad;
}

// Only the first rows entries are compared, so the pad screen's zero tail never counts. Example:
// rows = 5 and bindings[1] == bindings[3] give 1 * 5 + 3 = 8, and p and q come back as 8 / 5 and 8
// % 5.
int find_duplicate_binding(const std::array<int, controls_key_rows> &bindings, int rows)
{
	for (int p = 0; p < rows; p++) {
		for (int q = p + 1; q < rows; q++) {
			if (bindings[p] == bindings[q]) {
				return p * rows + q;
			}
		}
	}
	return -1;
}

Controls_Settings_GUI::Controls_Settings_GUI(bool keyboard)
	: Settings_Screen(Settings_GUI::row_name(keyboard ? Settings_GUI::KEYBOARD : Settings_GUI::GAME_PAD)),
	  keyboard(keyboard)
{
	// The list must exist before set_text, which fills it.
	controls_list = new Widget_Controls_List(0.9f, 1);
	build_list_tree(controls_list);
	// The working copy starts equal to the bindings in force; leaving compares the two.
	bindings = current_bindings();
	set_text();
}

Controls_Settings_GUI::~Controls_Settings_GUI()
{
	// Closed while waiting (a quit closes every screen): directions move the focus again.
	if (waiting) {
		// Undoes the switch-off made in update when the wait began.
		tav::sprock::convert_directions_to_focus_events = true;
	}
}

std::array<int, controls_key_rows> Controls_Settings_GUI::current_bindings() const
{
	// Zero-filled: with no engine globals every row reads 0.
	std::array<int, controls_key_rows> now{};
	const velk::Globals *g = velk::globals;
	if (g == nullptr) {
		return now;
	}
	if (keyboard) {
		// The order must match controls_row_labels and the indices that quit writes back.
		now = {g->key_b1, g->key_b2, g->key_b3, settings_key(), g->key_switch, tav::sprock::fullscreen_key, g->key_l,
			g->key_r, g->key_u, g->key_d};
	}
	else {
		// Only five pad rows exist; the rest stay 0.
		now = {g->joy_b1, g->joy_b2, g->joy_b3, g->joy_b4, g->joy_switch, 0, 0, 0, 0, 0};
	}
	return now;
}

std::string Controls_Settings_GUI::get_key_name(int code)
{
	return code < 0 ? std::string() : ::get_key_name(code);
}

void Controls_Settings_GUI::set_text()
{
	std::vector<std::string> names;
	for (int row = 0; row < rows(); row++) {
		names.push_back(keyboard ? get_key_name(bindings[row]) : get_joystick_button_name(bindings[row]));
	}
	// Selection and scroll are saved because set_items may reset them. They are put back only when
	// the old row is still in range.
	const int selected = controls_list->get_selected();
	const int top = controls_list->get_top();
	controls_list->set_items(controls_row_labels(keyboard), names);
	if (selected >= 0 && selected < rows()) {
		controls_list->set_selected(selected);
		controls_list->set_top(top);
	}
}

void Controls_Settings_GUI::handle_event(WULX_Event *event)
{
	if (in_transition() || event == nullptr) {
		return;
	}
	// While waiting, every event goes to the wait before the back check, so the back key itself
	// can be bound.
	if (waiting) {
		handle_waiting_event(event);
		return;
	}
	// The back binding in force, not the working copy.
	if (dialogs::is_back(event)) {
		widget_input::play_button_sound();
		// If nothing was changed the screen leaves without asking.
		if (bindings == current_bindings()) {
			leave();
		}
		else {
			tav::sprock::guis.push_back(
				new Yes_No_GUI(velk::translate(text_apply_question), true, apply_callback, this, true));
		}
		return;
	}
	tav::gui::GUI::handle_event(event);
}

void Controls_Settings_GUI::handle_waiting_event(WULX_Event *event)
{
	tav::input::convert_focus_to_original(event);
	const int type = event->type;
	if (keyboard) {
		// On the key screen a key binds. A mouse click or pad button cancels the wait, and the row
		// keeps its old binding.
		if (type == WULX_KEY_DOWN) {
			take_binding(event->keyboard.code);
		}
		else if (type == WULX_MOUSE_DOWN || type == WULX_JOY_DOWN) {
			widget_input::play_button_sound();
			stop_waiting();
		}
		return;
	}
	if (type == WULX_JOY_DOWN) {
		// With the d-pad standing in for the arrows, its buttons cannot be bound: the wait goes on.
		if (!(tav::sprock::convert_xbox_dpad_to_arrows && is_dpad_button(event->joystick.button))) {
			take_binding(event->joystick.button);
		}
	}
	else if (type == WULX_KEY_DOWN || type == WULX_MOUSE_DOWN) {
		widget_input::play_button_sound();
		stop_waiting();
	}
}

void Controls_Settings_GUI::take_binding(int binding)
{
	widget_input::play_button_sound();
	bindings[waiting_row] = binding;
	// set_text restores the old selection; the next line moves it to the row just bound.
	set_text();
	controls_list->set_selected(waiting_row);
	stop_waiting();
}

void Controls_Settings_GUI::stop_waiting()
{
	// Focus returns to the list, which update cleared when the wait began.
	gui->set_focus(controls_list);
	waiting = false;
	tav::sprock::convert_directions_to_focus_events = true;
}

void Controls_Settings_GUI::update()
{
	Settings_Screen::update();
	if (in_transition() || waiting) {
		return;
	}
	// A pressed row starts the wait for its new binding; anything out of range is ignored.
	const int row = controls_list->pressed();
	if (row < 0 || row >= rows()) {
		return;
	}
	waiting = true;
	waiting_row = row;
	// Arrows, sticks and hats arrive as themselves, so they can be bound; nothing in the list moves.
	tav::sprock::convert_directions_to_focus_events = false;
	gui->set_focus(nullptr);
}

void Controls_Settings_GUI::leave()
{
	// Writes the staged settings and closes; the callers decide what was applied first.
	save_settings();
	exit();
}

void Controls_Settings_GUI::quit(bool apply)
{
	// With a duplicate, nothing is applied. The question decides whether to leave without applying
	// or to go on editing.
	if (apply && find_duplicate_binding(bindings, rows()) >= 0) {
		tav::sprock::guis.push_back(
			new Yes_No_GUI(velk::translate(text_duplicates_question), true, duplicates_callback, this, true));
		return;
	}
	if (apply) {
		velk::Globals *g = velk::globals;
		Settings &staged = settings();
		// Keys go to the engine, the staged settings and, for the directions and fullscreen, the
		// platform's values. Settings goes to the game's globals instead of the engine's. With no
		// engine globals nothing is applied, but the screen still leaves.
		if (keyboard && g != nullptr) {
			g->key_b1 = staged.key_b1 = bindings[0];
			g->key_b2 = staged.key_b2 = bindings[1];
			g->key_b3 = staged.key_b3 = bindings[2];
			staged.key_b4 = bindings[3];
			if (Ferrowyn_Globals *game = game_globals()) {
				game->key_b4 = bindings[3];
			}
			g->key_switch = staged.key_switch = bindings[4];
			tav::sprock::fullscreen_key = staged.key_fs = bindings[5];
			g->key_l = tav::sprock::key_l = staged.key_l = bindings[6];
			g->key_r = tav::sprock::key_r = staged.key_r = bindings[7];
			g->key_u = tav::sprock::key_u = staged.key_u = bindings[8];
			g->key_d = tav::sprock::key_d = staged.key_d = bindings[9];
		}
		else if (g != nullptr) {
			g->joy_b1 = staged.joy_b1 = bindings[0];
			g->joy_b2 = staged.joy_b2 = bindings[1];
			g->joy_b3 = staged.joy_b3 = bindings[2];
			g->joy_b4 = staged.joy_b4 = bindings[3];
			g->joy_switch = staged.joy_switch = bindings[4];
		}
	}
	leave();
}

void Controls_Settings_GUI::apply_callback(void *data)
{
	auto *result = static_cast<Yes_No_Result *>(data);
	auto *screen = static_cast<Controls_Settings_GUI *>(result->callback_data);
	if (result->cancelled) {
		return; // editing goes on
	}
	if (result->yes) {
		screen->quit(true);
	}
	else {
		screen->leave(); // the working copy is dropped
	}
}

void Controls_Settings_GUI::duplicates_callback(void *data)
{
	auto *result = static_cast<Yes_No_Result *>(data);
	auto *screen = static_cast<Controls_Settings_GUI *>(result->callback_data);
	// Yes leaves and drops the working copy; no or a cancel returns to editing.
	if (result->yes && !result->cancelled) {
		screen->leave();
	}
}

void Controls_Settings_GUI::draw_fore()
{
	if (!waiting) {
		Settings_Screen::draw_fore();
		return;
	}
	// The notice stands in place of the caption.
	show_notice(velk::translate(keyboard ? text_press_key : text_press_button), false);
	// The caption is moved out so the base draws without it, then restored for the next frame.
	std::string kept = std::move(caption);
	caption.clear();
	Settings_Screen::draw_fore();
	caption = std::move(kept);
}
