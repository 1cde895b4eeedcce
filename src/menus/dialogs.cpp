// Choice boxes, the yes/no question and the notice: their layout, their answers and the back binding.
#include "menus/dialogs.h"

#include <algorithm>

#include "core/entity_steps.h"
#include "core/question_step.h"
#include "menus/widgets/button.h"
#include "menus/widgets/list.h"
#include "menus/widgets/widget.h"
#include "sprock/font.h"
#include "sprock/pixel_font.h"
#include "sprock/sprock.h"
#include "wulx3/wulx3.h"

namespace dialogs {

bool is_back(const WULX_Event *event, bool reject_repeat)
{
	// A null event, missing globals, or any event that is not a key or joystick-button press is
	// never back.
	if (velk::globals == nullptr || event == nullptr) {
		return false;
	}
	if (event->type == WULX_KEY_DOWN) {
		// Back is whatever the globals bind as the second button. With reject_repeat set, presses
		// the system repeats while the key is held do not count.
		return event->keyboard.code == velk::globals->key_b2 && !(reject_repeat && event->keyboard.is_repeat);
	}
	if (event->type == WULX_JOY_DOWN) {
		return event->joystick.button == velk::globals->joy_b2 && !(reject_repeat && event->joystick.is_repeat);
	}
	return false;
}

SDL_Color darkened_black()
{
	// Every channel, alpha too, is scaled by 0.75 and truncated: {35, 30, 60, 255} gives {26, 22,
	// 45, 191}.
	SDL_Color b = tav::sprock::black;
	return {static_cast<Uint8>(b.r * 0.75f), static_cast<Uint8>(b.g * 0.75f), static_cast<Uint8>(b.b * 0.75f),
		static_cast<Uint8>(b.a * 0.75f)};
}

tav::gfx::Font *bold_font_or_main()
{
	// This falls back to the main font while no bold font is loaded, and the result is null when
	// neither font exists.
	if (velk::globals != nullptr && velk::globals->bold_font) {
		return velk::globals->bold_font.get();
	}
	return tav::sprock::font;
}

int bold_height()
{
	tav::gfx::Font *font = bold_font_or_main();
	// Without any font the height is 0, so layouts built on it shrink to their fixed paddings.
	return font ? font->get_height() : 0;
}

int font_height()
{
	return tav::sprock::font ? tav::sprock::font->get_height() : 0;
}

int text_width(const std::string &text)
{
	return tav::sprock::font ? tav::sprock::font->get_text_width(text) : 0;
}

void measure_bold(const std::string &text, int max_width, int line_height, int &lines, int &widest)
{
	// Both outputs are reset first, so with no font the caller reads 0 lines and 0 width rather
	// than stale values.
	lines = 0;
	widest = 0;
	tav::gfx::Font *font = bold_font_or_main();
	if (font == nullptr) {
		return;
	}
	bool full = false;
	// The font's wrapping routine runs at max_width and line_height, and it fills the line count
	// and the widest line's width that the callers size their boxes from.
	font->draw_wrapped(tav::sprock::white, text, {0, 0}, max_width, line_height, -1, -1, 0, true, full, lines,
		widest);
}

Widget *make_root(bool darken)
{
	// The root covers the whole screen. Modal boxes darken what lies behind them; the others leave
	// it fully visible.
	auto *root = new Widget(1.0f, 1.0f);
	if (darken) {
		root->set_background_colour(darkened_black());
	} else {
		root->set_background_colour({0, 0, 0, 0});
	}
	return root;
}

WULX_Widget *make_content(WULX_Widget *window)
{
	// The content fills the window less 3 pixels on every side, which is why widths across these
	// boxes subtract 6.
	auto *content = new WULX_Widget(1.0f, 1.0f);
	content->set_padding(3);
	content->set_parent(window);
	return content;
}

} // namespace dialogs

// ---- placement ----

void place_window(WULX_Widget *window, tav::util::Size<int> size, int h_align, int v_align, int pad_left,
	int pad_right, int pad_top, int pad_bottom, float x_fraction, float y_fraction)
{
	// The offsets are fractions of the screen size. They are added to the padding on the side the
	// box aligns to: -1 means left or top, 0 means centred (the offset is unused), and any other
	// value floats the box right or bottom. For example, with a width of 144, x_fraction 0.1 and
	// h_align 1, 14 pixels are added to the right padding.
	const int xo = static_cast<int>(size.w * x_fraction);
	const int yo = static_cast<int>(size.h * y_fraction);
	if (h_align == -1) {
		pad_left += xo;
	} else if (h_align != 0) {
		pad_right += xo;
	}
	window->set_float_right(h_align != -1 && h_align != 0);
	window->set_centre_x(h_align == 0);
	if (v_align == -1) {
		pad_top += yo;
	} else if (v_align != 0) {
		pad_bottom += yo;
	}
	window->set_float_bottom(v_align != -1 && v_align != 0);
	window->set_centre_y(v_align == 0);
	window->set_padding_left(pad_left);
	window->set_padding_right(pad_right);
	window->set_padding_top(pad_top);
	window->set_padding_bottom(pad_bottom);
}

// ---- Multiple_Choice_GUI ----

Multiple_Choice_GUI::Multiple_Choice_GUI(bool darken, std::string caption_text, std::vector<std::string> choices,
	int back_value, Dialog_Callback callback, void *callback_data, int rows, int width, bool fit,
	Widget_List *given_list)
	: Dialog_Data_Keeper(callback, callback_data), caption(std::move(caption_text)), back_value(back_value),
	  rows(rows), fit(fit)
{
	set_transition(true);
	use_shrink_transition(true);
	const int fh = dialogs::bold_height();
	int w = width, h = 0, lines = 0;
	// The width and height are measured before the widgets exist. With fit, w may narrow to the
	// caption's widest wrapped line.
	get_height(w, h, lines);
	if (fit) {
		// With widths 40 and 50 and a w of 30, the loop gives 41, then 51; adding 6 makes 57, and
		// the window is 63 wide.
		for (const std::string &choice : choices) {
			w = std::max(w, dialogs::text_width(choice)) + 1;
		}
		w += 6;
	}

	Widget *root = dialogs::make_root(darken);
	// A caption adds 6 pixels of height beyond the content padding, to cover the caption label's
	// own padding.
	window = new Widget_Window(w + 6, caption.empty() ? h + 6 : h + 12);
	window->set_parent(root);
	WULX_Widget *content = dialogs::make_content(window);
	if (!caption.empty()) {
		caption_label = new Widget_Label(caption, w - 6, true);
		caption_label->set_centre_x(true);
		caption_label->set_padding(3);
		caption_label->set_parent(content);
	}
	// A list passed in keeps its own kind but is refitted to the box, 4 pixels taller than a list
	// made here.
	if (given_list != nullptr) {
		list = given_list;
		list->set_width(1.0f);
		list->set_height(fh * rows + 4);
	} else {
		list = new Widget_List(1.0f, fh * rows);
	}
	list->set_items(std::move(choices));
	// The list floats to the bottom, below any caption.
	list->set_float_bottom(true);
	list->set_parent(content);
	gui = new WULX(root, tav::sprock::screen_size.w, tav::sprock::screen_size.h);
	gui->set_focus(list);
}

Multiple_Choice_GUI::~Multiple_Choice_GUI() = default;

void Multiple_Choice_GUI::get_height(int &width, int &height, int &lines)
{
	const int fh = dialogs::bold_height();
	// With no caption the height is the rows alone plus 4: with a bold height of 8 and 2 rows,
	// that is 20.
	if (caption.empty()) {
		lines = 0;
		height = fh * rows + 4;
		return;
	}
	int widest = 0;
	dialogs::measure_bold(caption, width, fh, lines, widest);
	if (fit) {
		width = std::min(width, widest);
	}
	// The wrapped caption lines are stacked above the rows: with a bold height of 8, 2 rows and 1
	// caption line, the height is 8 * 3 + 4 = 28.
	height = fh * (rows + lines) + 4;
}

void Multiple_Choice_GUI::answer(int choice)
{
	// give_answer decides whether the screen leaves; exit runs only when the answer is accepted.
	if (give_answer(Choice_Result{choice, callback_data})) {
		exit();
	}
}

void Multiple_Choice_GUI::handle_event(WULX_Event *event)
{
	if (answered) {
		return;
	}
	if (dialogs::is_back(event)) {
		// back_value 0 or more answers that row; -2 closes with no answer and blocks later input;
		// any other value lets back reach the list like any other key.
		if (back_value >= 0) {
			widget_input::play_button_sound();
			answer(back_value);
			return;
		}
		if (back_value == -2) {
			widget_input::play_button_sound();
			answered = true;
			exit();
			return;
		}
	}
	tav::gui::GUI::handle_event(event);
}

void Multiple_Choice_GUI::update()
{
	// Presses are ignored while the box grows or shrinks, so a row cannot be chosen in the middle
	// of a transition.
	if (in_transition() || answered) {
		return;
	}
	const int row = list->pressed();
	if (row >= 0) {
		answer(row);
	}
}

// The size given is ignored in favour of the platform's current screen size; the subclasses
// override this to place the box.
void Multiple_Choice_GUI::resize(tav::util::Size<int>)
{
	// Only the subclasses know where the box goes.
	tav::gui::GUI::resize(tav::sprock::screen_size);
}

// ---- Positioned_Multiple_Choice_GUI ----

Positioned_Multiple_Choice_GUI::Positioned_Multiple_Choice_GUI(bool darken, std::string caption,
	std::vector<std::string> choices, int back_value, int h_align, int v_align, int pad_left, int pad_right,
	int pad_top, int pad_bottom, float x_fraction, float y_fraction, Dialog_Callback callback, void *callback_data,
	int rows, int width, bool fit, float width_fraction, Widget_List *list)
	: Multiple_Choice_GUI(darken, std::move(caption), std::move(choices), back_value, callback, callback_data, rows,
		  width, fit, list),
	  h_align(h_align), v_align(v_align), pad_left(pad_left), pad_right(pad_right), pad_top(pad_top),
	  pad_bottom(pad_bottom), x_fraction(x_fraction), y_fraction(y_fraction), width_fraction(width_fraction),
	  min_width(width)
{
}

Positioned_Multiple_Choice_GUI::~Positioned_Multiple_Choice_GUI() = default;

void Positioned_Multiple_Choice_GUI::resize(tav::util::Size<int> size)
{
	// The box is placed first, then sized again from min_width, so a caption that wraps
	// differently at the new size is taken into account.
	place_window(window, size, h_align, v_align, pad_left, pad_right, pad_top, pad_bottom, x_fraction, y_fraction);
	int w = min_width, h = 0, lines = 0;
	get_height(w, h, lines);
	int ww;
	// With fit, the list is 7 wider than the widest of the caption and the items, and the window
	// is 6 wider than the list. When the list holds more items than it shows, both grow by 7 more.
	if (fit) {
		w += 7;
		for (const std::string &item : list->get_items()) {
			w = std::max(w, dialogs::text_width(item) + 7);
		}
		ww = w + 6;
		if (list->visible_rows() < list->get_size()) {
			ww = w + 13;
			w += 7;
		}
	} else {
		// Without fit, the window is a fraction of the screen: 0.5 of 144 gives 72, and the list
		// gets 66.
		ww = static_cast<int>(size.w * width_fraction);
		w = ww - 6;
	}
	window->set_width(ww);
	window->set_height(caption_label != nullptr ? h + 12 : h + 6);
	list->set_width(w);
	// The list height is set again from the bold font, so a font change shows on the next resize.
	list->set_height(dialogs::bold_height() * rows + 4);
	if (caption_label != nullptr) {
		caption_label->set_max_width(w);
	}
	gui->resize(size.w, size.h);
}

// ---- Battle_Multiple_Choice_GUI ----

Battle_Multiple_Choice_GUI::Battle_Multiple_Choice_GUI(std::string caption, std::vector<std::string> choices,
	int back_value, Dialog_Callback callback, void *callback_data)
	: Multiple_Choice_GUI(false, std::move(caption), std::move(choices), back_value, callback, callback_data, 2, 100,
		  true, nullptr)
{
	// Battle boxes appear at once; the base's transition is switched off after it was set.
	set_transition(false);
}

Battle_Multiple_Choice_GUI::~Battle_Multiple_Choice_GUI() = default;

void Battle_Multiple_Choice_GUI::handle_event(WULX_Event *event)
{
	// Events reach the normal handling only when began_while_open accepts them.
	if (began_while_open(event)) {
		Multiple_Choice_GUI::handle_event(event);
	}
}

void Battle_Multiple_Choice_GUI::resize(tav::util::Size<int> size)
{
	// The box has the same margins as the battle lists, but is half as wide: on a 144-wide screen
	// pad is 4, the box is 68 and the list 62.
	const int pad = static_cast<int>(size.w * 0.03f);
	window->set_padding_left(pad);
	window->set_padding_top(size.h - (static_cast<int>(size.h * 0.03f) + window->fixed_height) - 1);
	const int ww = (size.w - 2 * pad) / 2;
	window->set_width(ww);
	list->set_width(ww - 6);
	if (caption_label != nullptr) {
		caption_label->set_max_width(ww - 6);
	}
	gui->resize(size.w, size.h);
}

int Battle_Multiple_Choice_GUI::get_selected() const
{
	// With no list, -1 stands for no selected row.
	return list != nullptr ? list->get_selected() : -1;
}

// ---- Yes_No_GUI ----

Yes_No_GUI::Yes_No_GUI(std::string text, bool back_cancels, Dialog_Callback callback, void *callback_data,
	bool shrink_to_fit)
	: Dialog_Data_Keeper(callback, callback_data), back_cancels(back_cancels)
{
	set_transition(true);
	use_shrink_transition(true);
	const int fh = dialogs::bold_height();
	// The box starts at three quarters of the screen (108 on a 144-wide screen), and the text
	// wraps 12 pixels narrower with line height fh + 1.
	int bw = static_cast<int>(tav::sprock::screen_size.w * 0.75f);
	int lines = 0, tw = 0;
	dialogs::measure_bold(text, bw - 12, fh + 1, lines, tw);
	yes_button = new Widget_Text_Button(velk::translate(text_yes));
	no_button = new Widget_Text_Button(velk::translate(text_no));
	if (shrink_to_fit) {
		const int buttons = yes_button->get_width() + no_button->get_width();
		// The box fits the text, or the two buttons when they are wider, and it shrinks only when
		// that fit is no wider than the start. Text 80 wide with buttons 40 gives 92, which is
		// used; text 120 wide gives 132, which is not.
		const int c = buttons + 1 < tw ? tw + 12 : buttons + 14;
		if (c <= bw) {
			bw = c;
		}
	}
	auto *label = new Widget_Label(std::move(text), bw - 12, true);
	label->set_centre_x(true);
	label->set_padding(3);
	yes_button->set_centre_x(true);
	yes_button->set_padding_right(2);
	no_button->set_centre_x(true);
	no_button->set_padding_left(2);
	auto *button_row = new Widget(1.0f, yes_button->get_height());
	button_row->set_background_colour({0, 0, 0, 0});
	button_row->set_float_bottom(true);
	yes_button->set_parent(button_row);
	no_button->set_parent(button_row);

	Widget *root = dialogs::make_root(true);
	// The height is the wrapped lines at fh + 1 each, plus the button row and 12 for the paddings.
	window = new Widget_Window(bw, (fh + 1) * lines + yes_button->get_height() + 12);
	window->set_centre_x(true);
	window->set_centre_y(true);
	window->set_parent(root);
	WULX_Widget *content = dialogs::make_content(window);
	label->set_parent(content);
	button_row->set_parent(content);
	gui = new WULX(root, tav::sprock::screen_size.w, tav::sprock::screen_size.h);
	// Yes has focus first; set_selected can move the focus afterwards.
	gui->set_focus(yes_button);
}

Yes_No_GUI::~Yes_No_GUI() = default;

void Yes_No_GUI::set_selected(bool yes)
{
	gui->set_focus(yes ? yes_button : no_button);
}

void Yes_No_GUI::hook_omnipresent(bool on, bool last)
{
	// These flags only change how draw and draw_fore behave later; nothing is drawn here.
	hooked = on;
	hook_last = last;
}

void Yes_No_GUI::answer(bool yes, bool cancelled)
{
	Yes_No_Result result;
	result.yes = yes;
	// The caller's data rides along, so one callback can serve several questions.
	result.cancelled = cancelled;
	result.callback_data = callback_data;
	if (give_answer(result)) {
		exit();
	}
}

void Yes_No_GUI::handle_event(WULX_Event *event)
{
	// Input is ignored during a transition and after an answer, so a second press cannot answer
	// twice.
	if (in_transition() || answered) {
		return;
	}
	// When back_cancels is false, back goes to the base handler like any other key, so the
	// question must be answered with a button.
	if (back_cancels && dialogs::is_back(event)) {
		widget_input::play_button_sound();
		answer(false, true);
		return;
	}
	velk::Yes_No_GUI::handle_event(event);
}

void Yes_No_GUI::update()
{
	if (in_transition() || answered) {
		return;
	}
	if (yes_button->pressed()) {
		answer(true, false);
	} else if (no_button->pressed()) {
		answer(false, false);
	}
}

void Yes_No_GUI::draw()
{
	// While hooked, the normal drawing is skipped, and draw_fore draws the box instead.
	if (!hooked) {
		velk::Yes_No_GUI::draw();
	}
}

void Yes_No_GUI::draw_fore()
{
	if (hooked) {
		// Calls alternate by count. On even counts the hook step is made once and reused, and its
		// hook runs. On odd counts the font batches are ended, then the back and the body are
		// drawn. So counts 0, 2 and 4 hook, and 1, 3 and 5 draw.
		const int count = draw_count++;
		if (count % 2 == 0) {
			if (!hook_step) {
				hook_step = std::make_unique<GUI_Drawing_Hook_Step>(this, hook_last);
			}
			hook_step->hook();
		} else {
			tav::gfx::Font::end_batches();
			velk::Yes_No_GUI::draw_back();
			velk::Yes_No_GUI::draw();
		}
	}
	// The base's foreground is drawn on every call, hooked or not.
	velk::Yes_No_GUI::draw_fore();
}

// ---- Notification_GUI ----

Notification_GUI::Notification_GUI(std::string text, Dialog_Callback callback, void *callback_data,
	bool shrink_to_fit)
	: Dialog_Data_Keeper(callback, callback_data)
{
	set_transition(true);
	use_shrink_transition(true);
	const int fh = dialogs::bold_height();
	int lines = 0, tw = 0;
	// Text wraps at 118, which is the default box width of 130 less 12 for the paddings.
	dialogs::measure_bold(text, 118, fh + 1, lines, tw);
	ok_button = new Widget_Text_Button(velk::translate(1434));
	int bw = 130;
	if (shrink_to_fit) {
		// The box fits the wider of the text and the OK button, plus 12, and it is used only when
		// that is 130 or less. Text 60 wide with a button 20 wide gives 72.
		const int c = tw < ok_button->get_width() ? ok_button->get_width() + 12 : tw + 12;
		if (c <= 130) {
			bw = c;
		}
	}
	label = new Widget_Label(std::move(text), bw - 12, true);
	label->set_padding(3);
	label->set_centre_x(true);
	ok_button->set_centre_x(true);
	ok_button->set_float_bottom(true);

	Widget *root = dialogs::make_root(true);
	// The height is the wrapped lines at fh + 1 each, plus the button and 12.
	window = new Widget_Window(bw, (fh + 1) * lines + ok_button->get_height() + 12);
	window->set_centre_x(true);
	window->set_centre_y(true);
	window->set_parent(root);
	WULX_Widget *content = dialogs::make_content(window);
	label->set_parent(content);
	ok_button->set_parent(content);
	gui = new WULX(root, tav::sprock::screen_size.w, tav::sprock::screen_size.h);
	gui->set_focus(ok_button);
}

Notification_GUI::~Notification_GUI() = default;

void Notification_GUI::answer()
{
	if (give_answer(Notification_Result{callback_data})) {
		exit();
	}
}

void Notification_GUI::handle_event(WULX_Event *event)
{
	if (answered) {
		return;
	}
	// Back answers just as OK does; a Notification_Result holds nothing to tell the two apart.
	if (dialogs::is_back(event)) {
		widget_input::play_button_sound();
		answer();
		return;
	}
	tav::gui::GUI::handle_event(event);
}

void Notification_GUI::update()
{
	// Polling stops once answered, so the callback fires once even while the box is still leaving
	// the screen.
	if (!answered && ok_button->pressed()) {
		answer();
	}
}
