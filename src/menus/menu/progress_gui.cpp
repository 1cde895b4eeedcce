// The Progress page: resume, save and quit.
#include "menus/menu/progress_gui.h"

#include "core/globals.h"
#include "menus/widgets/button.h"
#include "menus/widgets/widget.h"
#include "velk/area.h"
#include "velk/area_game.h"
#include "velk/globals.h"
#include "wulx3/event.h"
#include "wulx3/wulx3.h"

namespace {

constexpr int text_resume = 1471;
constexpr int text_save = 1472;
constexpr int text_menu_quit = 1473;

// Returns false when there is no area game or current area, so the Save button then starts
// disabled.
bool area_allows_saving()
{
	if (velk::globals == nullptr || velk::globals->area_game == nullptr) {
		return false;
	}
	velk::Area *area = velk::globals->area_game->get_current_area();
	return area != nullptr && area->can_save();
}

Widget_Text_Button *centred_button(int text)
{
	auto *button = new Widget_Text_Button(velk::translate(text));
	button->set_centre_x(true);
	return button;
}

} // namespace

Progress_GUI::Progress_GUI(int character) : Main_Menu_GUI(character, PAGE_PROGRESS)
{
	left_arrow = true;
	right_arrow = true;
	Widget_Window *window = make_page_window();
	auto *column = new WULX_Widget();
	column->set_centre_x(true);
	column->set_centre_y(true);
	column->set_parent(window);

	resume_button = centred_button(text_resume);
	// Each later button is padded down by whole steps of button height plus 5 and clears the
	// float, which stacks the buttons in the column. Example: a height of 12 gives a step of 17,
	// so Save sits at 17 and Quit at 34.
	const int step = resume_button->get_height() + 5;
	save_button = centred_button(text_save);
	save_button->set_padding_top(step);
	save_button->set_clear_float_x(true);
	// The enabled state is set once, when the page is built.
	save_button->set_enabled(area_allows_saving());
	quit_button = centred_button(text_menu_quit);
	quit_button->set_padding_top(2 * step);
	quit_button->set_clear_float_x(true);
	resume_button->set_parent(column);
	save_button->set_parent(column);
	quit_button->set_parent(column);

	finish_layout(window);
	gui->set_focus(resume_button);
}

void Progress_GUI::update()
{
	// Resume builds a back key press and feeds it through the page's own handler. It therefore
	// follows back's rules and is ignored while a change runs.
	if (resume_button->pressed()) {
		WULX_Event back;
		back.type = WULX_KEY_DOWN;
		back.keyboard.code = velk::globals->key_b2;
		back.keyboard.is_repeat = false;
		Main_Menu_GUI::handle_event(&back);
	}
	else if (save_button->pressed()) {
		if (save_button->is_enabled()) {
			show_save_screen(nullptr);
		}
	}
	else if (quit_button->pressed()) {
		velk::globals->mini_pause();
	}
	// Called on every branch, so queued changes and exits are still processed.
	Menu_GUI::update();
}
