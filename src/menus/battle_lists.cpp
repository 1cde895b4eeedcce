// The battle lists, the number chooser, the single button and the member statistics: their boxes and answers.
#include "menus/battle_lists.h"

#include <algorithm>
#include <initializer_list>

#include "core/general.h"
#include "core/globals.h"
#include "menus/widgets/button.h"
#include "menus/widgets/list.h"
#include "menus/widgets/quantity_list.h"
#include "menus/widgets/row_lists.h"
#include "menus/widgets/slider.h"
#include "menus/widgets/widget.h"
#include "sprock/sprock.h"
#include "sprock/util.h"
#include "velk/instance.h"
#include "velk/stats.h"
#include "wulx3/wulx3.h"

// ---- the battle lists ----

Battle_List_Base::Battle_List_Base(int back_value, Dialog_Callback callback, void *callback_data)
	: Dialog_Data_Keeper(callback, callback_data), back_value(back_value)
{
}

// Nothing is released here; the box and its widgets are referred to only through the GUI's own
// manager.
Battle_List_Base::~Battle_List_Base() = default;

// Subclass constructors call this once they have made their list, because handle_event, update and
// resize all use list and window. The root is transparent, so the screen behind is not darkened.
// The box starts 106 wide and two font lines plus 10 tall; resize later sets its real width and
// its place. Focus goes to the list so the direction keys move its rows.
void Battle_List_Base::finish(Widget_List *new_list)
{
	list = new_list;
	Widget *root = dialogs::make_root(false);
	window = new Widget_Window(106, 2 * dialogs::font_height() + 10);
	window->set_parent(root);
	WULX_Widget *content = dialogs::make_content(window);
	list->set_parent(content);
	gui = new WULX(root, tav::sprock::screen_size.w, tav::sprock::screen_size.h);
	gui->set_focus(list);
}

void Battle_List_Base::answer(int choice, bool cancelled)
{
	// The row and the cancelled flag travel with the caller's data in a List_Result; the screen
	// leaves only when give_answer accepts the answer.
	if (give_answer(List_Result{choice, cancelled, callback_data})) {
		exit();
	}
}

void Battle_List_Base::handle_event(WULX_Event *event)
{
	// After an answer (or a silent close) every later event is dropped, so one box cannot answer
	// twice.
	if (answered) {
		return;
	}
	// With back_value 3, back answers row 3 as cancelled. With -2 it closes with no answer at all,
	// and answered is set so update stops too. With any other value, such as -1, back falls
	// through to the manager like any other key.
	if (dialogs::is_back(event) && (back_value >= 0 || back_value == -2)) {
		widget_input::play_button_sound();
		if (back_value >= 0) {
			answer(back_value, true);
		} else {
			answered = true;
			exit();
		}
		return;
	}
	tav::gui::GUI::handle_event(event);
}

void Battle_List_Base::update()
{
	if (answered) {
		return;
	}
	// The list is polled every frame; a negative value means no row was pressed this frame.
	const int row = list->pressed();
	if (row >= 0) {
		answer(row, false);
	}
}

void Battle_List_Base::resize(tav::util::Size<int> size)
{
	// On a 144 by 81 screen: pad is 4 (4.32 truncated), and the top padding is 81 - (2 + height) -
	// 1, so the box's bottom sits 3 pixels above the screen's edge. The box is 136 wide and the
	// list 130, which leaves room for the content's 3-pixel padding on each side.
	const int pad = static_cast<int>(size.w * 0.03f);
	window->set_padding_left(pad);
	window->set_padding_top(size.h - (static_cast<int>(size.h * 0.03f) + window->fixed_height) - 1);
	window->set_width(size.w - 2 * pad);
	list->set_width(size.w - 2 * pad - 6);
	// The manager keeps its size: only the layout runs again.
	gui->layout();
}

void Battle_List_Base::set_disabled(int row, bool disabled)
{
	// Rows are disabled on the list itself, so a later set_items call on the list must be followed
	// by these calls again.
	list->set_disabled(row, disabled);
}

int Battle_List_Base::get_selected() const
{
	return list->get_selected();
}

Battle_List_GUI::Battle_List_GUI(std::vector<std::pair<int, std::string>> rows, int back_value,
	Dialog_Callback callback, void *callback_data)
	: Battle_List_Base(back_value, callback, callback_data)
{
	// Full width of its parent and two font lines tall, which matches the box height that finish
	// gives.
	quantity_list = new Widget_Quantity_List(1.0f, 2 * dialogs::font_height());
	quantity_list->set_items(std::move(rows));
	finish(quantity_list);
}

Battle_List_GUI::~Battle_List_GUI() = default;

void Battle_List_GUI::set_descriptions(std::vector<std::string> descriptions)
{
	// Only this subclass keeps a typed pointer to its list, so descriptions can be given only to
	// item and spell lists.
	quantity_list->set_descriptions(std::move(descriptions));
}

Battle_Vampire_List_GUI::Battle_Vampire_List_GUI(std::vector<std::pair<std::string, std::string>> rows,
	int back_value, Dialog_Callback callback, void *callback_data)
	: Battle_List_Base(back_value, callback, callback_data)
{
	// The vampire list's pointer is kept only as the base's list; nothing later reaches its
	// vampire-specific interface.
	auto *vampire_list = new Widget_Vampire_List(1.0f, 2 * dialogs::font_height());
	vampire_list->set_items(std::move(rows));
	finish(vampire_list);
}

Battle_Vampire_List_GUI::~Battle_Vampire_List_GUI() = default;

// ---- Get_Number_GUI ----

Get_Number_GUI::Get_Number_GUI(std::string caption, int stops, int initial, Dialog_Callback callback,
	void *callback_data)
	: Dialog_Data_Keeper(callback, callback_data)
{
	// From the top, the box stacks the caption, then the slider, the number and a button row, each
	// on its own line (break_line with clear_float_x). The box height is the sum of those widget
	// heights plus 18 for the paddings.
	set_transition(true);
	use_shrink_transition(true);
	auto *caption_label = new Widget_Label(std::move(caption), 100, true);
	caption_label->set_centre_x(true);
	caption_label->set_padding(3);
	// A slider 100 wide with the given count of stops, starting at initial.
	slider = new Widget_Slider(100, stops, initial);
	slider->set_centre_x(true);
	slider->set_clear_float_x(true);
	slider->set_break_line(true);
	slider->set_padding_left(3);
	slider->set_padding_right(3);
	value_label = new Widget_Label("", 50, true);
	value_label->set_centre_x(true);
	value_label->set_clear_float_x(true);
	value_label->set_break_line(true);
	value_label->set_padding(3);
	ok_button = new Widget_Text_Button(velk::translate(1434));
	ok_button->set_centre_x(true);
	ok_button->set_padding_bottom(3);
	// Pressing down on the slider moves focus straight to the first button.
	slider->set_down_widget(ok_button);
	cancel_button = new Widget_Text_Button(velk::translate(1732));
	cancel_button->set_centre_x(true);
	cancel_button->set_padding_left(2);
	ok_button->set_padding_right(2);
	// The row spans the content and floats to its bottom. OK's right padding of 2 and Cancel's
	// left padding of 2 leave a 4-pixel gap between them.
	auto *button_row = new Widget(1.0f, ok_button->get_height());
	button_row->set_float_bottom(true);
	ok_button->set_parent(button_row);
	cancel_button->set_parent(button_row);

	Widget *root = dialogs::make_root(true);
	auto *box = new Widget_Window(112, caption_label->get_height() + slider->get_height() +
		value_label->get_height() + ok_button->get_height() + 18);
	box->set_centre_x(true);
	box->set_centre_y(true);
	box->set_parent(root);
	WULX_Widget *content = dialogs::make_content(box);
	caption_label->set_parent(content);
	slider->set_parent(content);
	value_label->set_parent(content);
	button_row->set_parent(content);
	gui = new WULX(root, tav::sprock::screen_size.w, tav::sprock::screen_size.h);
	// Focus starts on the slider, so the number can be changed at once without moving focus first.
	gui->set_focus(slider);
}

Get_Number_GUI::~Get_Number_GUI() = default;

void Get_Number_GUI::answer(int number)
{
	// Both ways out that are not OK (back and Cancel) report -1, so a caller cannot tell them
	// apart.
	if (give_answer(Number_Result{number, callback_data})) {
		exit();
	}
}

void Get_Number_GUI::handle_event(WULX_Event *event)
{
	if (answered) {
		return;
	}
	if (dialogs::is_back(event)) {
		widget_input::play_button_sound();
		answer(-1);
		return;
	}
	tav::gui::GUI::handle_event(event);
}

void Get_Number_GUI::update()
{
	if (answered) {
		return;
	}
	// Each frame the label is rewritten from the slider and the layout runs again, so the shown
	// number follows the slider even when its text width changes.
	value_label->set_text(tav::util::itos(slider->get_value()));
	gui->layout();
	// OK is checked first: if both buttons reported a press in one frame, the slider's value would
	// win over -1.
	if (ok_button->pressed()) {
		answer(slider->get_value());
	} else if (cancel_button->pressed()) {
		answer(-1);
	}
}

// ---- Close_Box_GUI ----

Close_Box_GUI::Close_Box_GUI(Dialog_Callback callback, void *callback_data)
	: Dialog_Data_Keeper(callback, callback_data)
{
}

void Close_Box_GUI::answer(bool cancelled)
{
	// A Close_Result carries only whether back was used; the OK press and a back press differ only
	// in cancelled.
	if (give_answer(Close_Result{cancelled, callback_data})) {
		exit();
	}
}

void Close_Box_GUI::handle_event(WULX_Event *event)
{
	if (answered) {
		return;
	}
	if (dialogs::is_back(event)) {
		widget_input::play_button_sound();
		answer(true);
		return;
	}
	// Straight to the manager: a focus move here makes no sound.
	gui->handle_event(event);
}

void Close_Box_GUI::update()
{
	// closer is read every frame, so each subclass must make it in its constructor.
	if (!answered && closer->pressed()) {
		answer(false);
	}
}

// ---- Button_GUI ----

Button_GUI::Button_GUI(std::string text, int h_align, int v_align, int pad_left, int pad_right, int pad_top,
	int pad_bottom, float x_fraction, float y_fraction, Dialog_Callback callback, void *callback_data)
	: Close_Box_GUI(callback, callback_data), h_align(h_align), v_align(v_align), pad_left(pad_left),
	  pad_right(pad_right), pad_top(pad_top), pad_bottom(pad_bottom), x_fraction(x_fraction), y_fraction(y_fraction)
{
	// The window is the button plus 6 each way, which is exactly the content's 3-pixel padding on
	// all sides.
	closer = new Widget_Text_Button(std::move(text));
	window = new Widget_Window(closer->get_width() + 6, closer->get_height() + 6);
	Widget *root = dialogs::make_root(false);
	window->set_parent(root);
	WULX_Widget *content = dialogs::make_content(window);
	closer->set_parent(content);
	gui = new WULX(root, tav::sprock::screen_size.w, tav::sprock::screen_size.h);
	gui->set_focus(closer);
	// Placing the box here means it is already in place on the first frame, before any resize
	// comes from the platform.
	resize(tav::sprock::screen_size);
}

Button_GUI::~Button_GUI() = default;

void Button_GUI::resize(tav::util::Size<int> size)
{
	// The stored alignment, paddings and fractions are applied again for each new screen size, and
	// then the manager takes that size.
	place_window(window, size, h_align, v_align, pad_left, pad_right, pad_top, pad_bottom, x_fraction, y_fraction);
	gui->resize(size.w, size.h);
}

// ---- Player_Stats_GUI ----

namespace {

// The member's profile picture from the game's globals; null without them.
tav::gfx::Image *profile_image(int member)
{
	Ferrowyn_Globals *game = game_globals();
	if (game == nullptr) {
		return nullptr;
	}
	// Member 0 is Wren's picture; every other value, negative or out of range included, gets
	// Brann's.
	return member == 0 ? game->wren_profile.get() : game->brann_profile.get();
}

// A column of widgets stacked one a line, as wide as its widest.
Widget *make_column(WULX_Widget *first, WULX_Widget *second)
{
	// The column is transparent and as wide as its content, and its height is the two widgets'
	// heights together. Because the second widget breaks the line, it sits under the first.
	auto *column = new Widget(WULX_Widget::FIT_X, first->get_height() + second->get_height());
	column->set_background_colour({0, 0, 0, 0});
	column->set_padding_top(1);
	first->set_parent(column);
	second->set_break_line(true);
	second->set_parent(column);
	return column;
}

} // namespace

Player_Stats_GUI::Player_Stats_GUI(int member, Dialog_Callback callback, void *callback_data)
	: Close_Box_GUI(callback, callback_data)
{
	set_transition(true);
	use_shrink_transition(true);
	velk::Player_Stats stats;
	// Without globals, without an instance, or with a member outside the party, stats keep their
	// default values, and the box still opens with those values.
	if (velk::globals != nullptr && velk::globals->instance != nullptr && member >= 0 &&
		member < static_cast<int>(velk::globals->instance->players.size())) {
		stats = velk::globals->instance->players[static_cast<size_t>(member)];
	}
	const int hp = stats.base.hp, mp = stats.base.mp;
	const int max_hp = stats.base.fixed.max_hp, max_mp = stats.base.fixed.max_mp;

	int portrait_w = 0, portrait_h = 0;
	if (tav::gfx::Image *image = profile_image(member)) {
		portrait = new Widget_Image(image, false);
		portrait_w = portrait->get_width();
		portrait_h = portrait->get_height();
	}
	// ": " is used only when there are no globals to give the language's ending.
	const std::string tag_end = velk::globals != nullptr ? velk::globals->tag_end() : ": ";
	name_label = new Widget_Label(velk::translate_english(stats.name) + tag_end, -1, false);
	name_label->set_padding_left(3);
	name_label->set_padding_top(1);
	status_label = new Widget_Label(get_status_name(hp, stats.base.status), -1, false);
	status_label->set_text_colour(get_status_colour(hp, stats.base.status));
	status_label->set_padding_top(1);
	status_label->set_padding_left(1);

	auto *hp_caption = new Widget_Label(velk::translate(1338), -1, false);
	auto *mp_caption = new Widget_Label(velk::translate(1337), -1, false);
	Widget *captions = make_column(hp_caption, mp_caption);
	captions->set_break_line(true);
	hp_label = new Widget_Label(tav::util::itos(hp) + "/" + tav::util::itos(max_hp), -1, false);
	// The HP numbers take their colour from hp_warning_value with a status of 0, so only the HP
	// level decides it, not the member's condition.
	hp_label->set_text_colour(get_status_colour(hp_warning_value(hp, max_hp), 0));
	hp_label->set_padding_left(5);
	mp_label = new Widget_Label(tav::util::itos(mp) + "/" + tav::util::itos(max_mp), -1, false);
	mp_label->set_padding_left(5);
	Widget *values = make_column(hp_label, mp_label);

	// A zero-sized line break, so the button that follows starts on a new line below the numbers.
	auto *spacer = new Widget(0, 0);
	spacer->set_background_colour({0, 0, 0, 0});
	spacer->set_break_line(true);
	closer = new Widget_Text_Button(velk::translate(1434));
	closer->set_centre_x(true);
	closer->set_float_bottom(true);

	// The content width is the widest of three rows: the top row (portrait, name and status plus
	// 4), and each caption and value pair plus the value's 5-pixel padding. For example, a
	// portrait 20 wide, a name 30 and a status 25 make 79; against an HP row of 12 + 25 + 5 = 42,
	// d is 79 and the box is 88 wide.
	const int d = std::max({0, portrait_w + name_label->get_width() + status_label->get_width() + 4,
		hp_caption->get_width() + hp_label->get_width() + 5, mp_caption->get_width() + mp_label->get_width() + 5});
	window = new Widget_Window(d + 9,
		portrait_h + hp_label->get_height() + mp_label->get_height() + closer->get_height() + 10);
	window->set_centre_x(true);
	window->set_centre_y(true);
	Widget *root = dialogs::make_root(true);
	window->set_parent(root);
	WULX_Widget *content = dialogs::make_content(window);
	if (portrait != nullptr) {
		portrait->set_parent(content);
	}
	// The order of parenting is the layout order: name and status beside the portrait, then the
	// captions on a new line with the values beside them, then the spacer and the button.
	for (WULX_Widget *w : std::initializer_list<WULX_Widget *>{name_label, status_label, captions, values, spacer, closer}) {
		w->set_parent(content);
	}
	gui = new WULX(root, tav::sprock::screen_size.w, tav::sprock::screen_size.h);
}

Player_Stats_GUI::~Player_Stats_GUI() = default;
