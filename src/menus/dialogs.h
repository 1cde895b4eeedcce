// The small questions the game asks: choice boxes, yes/no, notices, and the result records every dialog answers with.
//
// A dialog never returns a value to its creator. Answered, it fills a result record on the stack,
// calls the creator's plain function with a pointer to it (the record lives only during the call)
// and then closes; it answers at most once. The record ends with the creator's callback_data.
// A dialog may own that data (own_callback_data): it is then freed with the dialog, so a dialog
// closed without an answer (a quit that closes every screen) leaks nothing; callbacks of such
// dialogs read the data but never delete it.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "menus/widgets/fresh_presses.h"
#include "sprock/gui.h"
#include "velk/globals.h"
#include "velk/step.h"
#include "velk/yes_no_gui.h"

class GUI_Drawing_Hook_Step;
class Widget;
class Widget_Window;
class Widget_Label;
class Widget_List;
class Widget_Text_Button;
class WULX_Event;
class WULX_Widget;

namespace tav::gfx {
class Font;
}

using Dialog_Callback = void (*)(void *);

struct Choice_Result {
	int choice;
	void *callback_data;
};

struct List_Result {
	int choice;
	bool cancelled;
	void *callback_data;
};

// The engine's record (yes, cancelled, callback_data): its questions are answered by the game's box.
using Yes_No_Result = velk::Yes_No_Result;

struct Close_Result {
	bool cancelled;
	void *callback_data;
};

struct Notification_Result {
	void *callback_data;
};

struct Number_Result {
	int number; // -1: cancelled
	void *callback_data;
};

struct Save_Slot_Result {
	int slot; // -1: backed out
	bool exists;
	void *callback_data;
	bool is_auto;
};

// What every dialog shares: its creator's callback and data, which it may own, and its one answer.
class Dialog_Data_Keeper {
public:
	// The dialog frees data when it is deleted, answered or not.
	void own_callback_data(std::shared_ptr<void> data) { owned_data = std::move(data); }
	template <class T> void own_callback_data(std::unique_ptr<T> data) { owned_data = std::shared_ptr<T>(std::move(data)); }

protected:
	Dialog_Data_Keeper(Dialog_Callback callback, void *callback_data)
		: callback(callback), callback_data(callback_data)
	{
	}

	// Hands result to the callback (when there is one), the first time only: false when the dialog
	// had answered already. The dialog closes after it.
	template <class Result> bool give_answer(Result result)
	{
		if (answered) {
			return false;
		}
		answered = true;
		if (callback != nullptr) {
			callback(&result);
		}
		return true;
	}

	Dialog_Callback callback;
	void *callback_data;
	bool answered = false;

private:
	std::shared_ptr<void> owned_data;
};

namespace dialogs {
// The back binding: a key-down of the back key (key_b2) or a pad-button down of the back button
// (joy_b2). With reject_repeat a held key's or button's repeats do not count.
bool is_back(const WULX_Event *event, bool reject_repeat = false);
// The darkened background behind a modal box: black at three quarters in every channel.
SDL_Color darkened_black();
// The bold font, or the platform font while there is none (null without either).
tav::gfx::Font *bold_font_or_main();
// The line height of the bold font (the platform font's while there is none) and of the platform font.
int bold_height();
int font_height();
// The width of a text in the platform font, colour codes honoured.
int text_width(const std::string &text);
// A full-screen root, darkened or transparent.
Widget *make_root(bool darken);
// The content container of a box: full size, padding 3.
WULX_Widget *make_content(WULX_Widget *window);
// How many lines and how wide the widest is, for text wrapped at max_width in the bold font.
void measure_bold(const std::string &text, int max_width, int line_height, int &lines, int &widest);
} // namespace dialogs

// A list of choices with an optional caption. Only its subclasses are made: they place it.
class Multiple_Choice_GUI : public tav::gui::GUI, public Dialog_Data_Keeper {
public:
	// back_value >= 0: back answers with that choice; -2: back closes without an answer;
	// other negatives: back does nothing. list may be null (a plain list is made) or a list
	// the box takes over. callback is required.
	Multiple_Choice_GUI(bool darken, std::string caption, std::vector<std::string> choices, int back_value,
		Dialog_Callback callback, void *callback_data, int rows, int width, bool fit, Widget_List *list);
	~Multiple_Choice_GUI() override;

	void handle_event(WULX_Event *event) override;
	void update() override;
	void resize(tav::util::Size<int> size) override;

	Widget_Window *get_window() const { return window; }
	Widget_Label *get_caption_label() const { return caption_label; }
	Widget_List *get_list() const { return list; }

protected:
	// The box's content height for width (narrowed to the caption with fit), and the caption's lines.
	void get_height(int &width, int &height, int &lines);
	void answer(int choice);
	bool in_transition() const { return transition && (is_transitioning_in() || is_transitioning_out()); }

	Widget_Window *window = nullptr;
	Widget_Label *caption_label = nullptr;
	Widget_List *list = nullptr;
	std::string caption;
	int back_value;
	int rows;
	bool fit;
};

// A choice box placed by alignment, paddings and fractions of the screen. Callers call
// resize(screen size) before pushing it.
class Positioned_Multiple_Choice_GUI : public Multiple_Choice_GUI {
public:
	// h_align: -1 left, 0 centred, other right; v_align: -1 top, 0 centred, other bottom.
	Positioned_Multiple_Choice_GUI(bool darken, std::string caption, std::vector<std::string> choices,
		int back_value, int h_align, int v_align, int pad_left, int pad_right, int pad_top, int pad_bottom,
		float x_fraction, float y_fraction, Dialog_Callback callback, void *callback_data, int rows, int width,
		bool fit, float width_fraction, Widget_List *list);
	~Positioned_Multiple_Choice_GUI() override;
	void resize(tav::util::Size<int> size) override;

private:
	int h_align, v_align;
	int pad_left, pad_right, pad_top, pad_bottom;
	float x_fraction, y_fraction, width_fraction;
	int min_width;
};

// The battle's two-row choice box in the bottom-left corner, half the screen wide, without transition.
class Battle_Multiple_Choice_GUI : public Multiple_Choice_GUI {
public:
	Battle_Multiple_Choice_GUI(std::string caption, std::vector<std::string> choices, int back_value,
		Dialog_Callback callback, void *callback_data);
	~Battle_Multiple_Choice_GUI() override;
	void handle_event(WULX_Event *event) override;
	void resize(tav::util::Size<int> size) override;
	// The selected row, -1 without a list.
	int get_selected() const;
	// False for a repeat of a key or pad input held since before the menu opened: a battle can
	// begin while the walking key is down, and its menu takes only presses that begin after it.
	bool began_while_open(const WULX_Event *event) { return presses.take(event); }

private:
	Fresh_Presses presses;
};

// Places a box: alignment, paddings plus the fractions of the screen, as the positioned boxes do.
void place_window(WULX_Widget *window, tav::util::Size<int> size, int h_align, int v_align, int pad_left,
	int pad_right, int pad_top, int pad_bottom, float x_fraction, float y_fraction);

// A yes/no question. Hooked, it is drawn above everything the always-present game draws.
class Yes_No_GUI : public velk::Yes_No_GUI, public Dialog_Data_Keeper {
public:
	// callback may be null; back answers "no, cancelled" only with back_cancels.
	Yes_No_GUI(std::string text, bool back_cancels, Dialog_Callback callback, void *callback_data,
		bool shrink_to_fit);
	~Yes_No_GUI() override;

	void handle_event(WULX_Event *event) override;
	void update() override;
	void draw() override;
	void draw_fore() override;

	void set_selected(bool yes);
	void hook_omnipresent(bool hooked, bool last);

	Widget_Window *get_window() const { return window; }
	Widget_Text_Button *get_yes_button() const { return yes_button; }
	Widget_Text_Button *get_no_button() const { return no_button; }

private:
	void answer(bool yes, bool cancelled);
	bool in_transition() const { return transition && (is_transitioning_in() || is_transitioning_out()); }

	Widget_Window *window = nullptr;
	Widget_Text_Button *yes_button = nullptr;
	Widget_Text_Button *no_button = nullptr;
	bool back_cancels;
	bool hooked = false;
	bool hook_last = false;
	int draw_count = 0;
	// Registers the box with the always-present game's pass; made on first use.
	std::unique_ptr<GUI_Drawing_Hook_Step> hook_step;
};

// A message with an OK button.
class Notification_GUI : public tav::gui::GUI, public Dialog_Data_Keeper {
public:
	// callback may be null.
	Notification_GUI(std::string text, Dialog_Callback callback, void *callback_data, bool shrink_to_fit);
	~Notification_GUI() override;

	void handle_event(WULX_Event *event) override;
	void update() override;

	Widget_Window *get_window() const { return window; }
	Widget_Label *get_label() const { return label; }
	Widget_Text_Button *get_ok_button() const { return ok_button; }

private:
	void answer();

	Widget_Window *window = nullptr;
	Widget_Label *label = nullptr;
	Widget_Text_Button *ok_button = nullptr;
};
