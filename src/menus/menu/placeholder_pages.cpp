// The pages still without their lists: the member's mini portrait and name in the page window.
#include "menus/menu/placeholder_pages.h"

#include "core/general.h"
#include "menus/widgets/widget.h"
#include "velk/stats.h"
#include "wulx3/wulx3.h"

// Builds the page window and a row in it, adds an optional mini portrait and the name label, then
// finishes the layout. Member 0 gets the first portrait and any other index the second. A missing
// image leaves out the picture, and with no stats the label is empty.
Placeholder_Page::Placeholder_Page(int character, int page) : Main_Menu_GUI(character, page)
{
	Widget_Window *window = make_page_window();
	auto *row = new Widget(WULX_Widget::FIT_Y, 1.0f);
	row->set_parent(window);
	const General_Resources &r = general_resources();
	if (tav::gfx::Image *mini = character == 0 ? r.mini_wren : r.mini_brann) {
		auto *picture = new Widget_Image(mini, false);
		picture->set_padding_top(4);
		picture->set_padding_left(4);
		picture->set_parent(row);
	}
	auto *name = new Widget_Label(stats ? translate_name(stats->name) : "", -1, false);
	name->set_padding_top(2);
	name->set_padding_left(5);
	name->set_parent(row);
	finish_layout(window);
}
