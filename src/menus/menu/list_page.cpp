// The list pages' header, list and rebuild.
#include "menus/menu/list_page.h"

#include <algorithm>
#include <cmath>

#include "core/general.h"
#include "core/texts.h"
#include "menus/menu_palette.h"
#include "menus/widgets/list.h"
#include "menus/widgets/quantity_list.h"
#include "menus/widgets/widget.h"
#include "sprock/font.h"
#include "sprock/sprock.h"
#include "sprock/util.h"
#include "velk/globals.h"
#include "velk/stats.h"
#include "wulx3/wulx3.h"

using tav::util::itos;

namespace {

// Gap above the no-items label.
constexpr int empty_label_padding = 10;

// The second of each caption or value pair is made with breaks_line set, the first without.
Widget_Label *header_label(int padding_left, bool breaks_line)
{
	auto *label = new Widget_Label("", -1, false);
	label->set_padding_left(padding_left);
	label->set_break_line(breaks_line);
	return label;
}

// Falls back to 8 while there is no platform font.
int list_line_height()
{
	return tav::sprock::font ? tav::sprock::font->get_height() : 8;
}

} // namespace

// The page window is made first; subclasses add the header and list to it.
List_Page::List_Page(int character, int page) : Main_Menu_GUI(character, page)
{
	window = make_page_window();
}

velk::Base_Stats *List_Page::member_base() const
{
	return stats ? &stats->base : nullptr;
}

// One full-width row: the mini image for character 0 or the other one for any other character,
// when it exists; the status label; a column of two captions; a column of two values left empty
// for the pages to fill.
void List_Page::make_header(int first_caption, int second_caption)
{
	auto *row = new Widget(WULX_Widget::FIT_Y, 1.0f);
	row->set_parent(window);
	const General_Resources &r = general_resources();
	if (tav::gfx::Image *mini = character == 0 ? r.mini_wren : r.mini_brann) {
		portrait = new Widget_Image(mini, false);
		portrait->set_shadow_colour(tav::sprock::palette[portrait_shadow]);
		portrait->set_padding_top(4);
		portrait->set_padding_left(4);
		portrait->set_parent(row);
	}
	status_label = new Widget_Label("", -1, false);
	status_label->set_padding_top(2);
	status_label->set_padding_left(5);
	status_label->set_parent(row);

	auto *captions = new Widget();
	captions->set_break_line(true);
	captions->set_parent(row);
	auto *first = header_label(3, false);
	first->set_text(velk::translate(first_caption));
	first->set_parent(captions);
	auto *second = header_label(3, true);
	second->set_text(velk::translate(second_caption));
	second->set_parent(captions);

	auto *values = new Widget();
	values->set_parent(row);
	first_value = header_label(5, false);
	first_value->set_parent(values);
	second_value = header_label(5, true);
	second_value->set_parent(values);
}

// Pixels for rows lines of the platform font: five rows at 8 high give 40.
int List_Page::list_height(int rows)
{
	return rows * list_line_height();
}

void List_Page::make_hp_mp_page(int rows)
{
	left_arrow = true;
	right_arrow = true;
	make_header(text_hp, text_mp);
	add_list(new Widget_Quantity_List(1.0f, list_height(rows)), rows, 0);
	finish_page();
}

void List_Page::add_list(Widget_List *new_list, int rows, int padding_top)
{
	list = new_list;
	list->set_break_line(true);
	list->set_padding_left(3);
	list->set_padding_right(3);
	if (padding_top > 0) {
		list->set_padding_top(padding_top);
	}
	// Reserved size is 81 minus the rows' height minus 4: five rows at 8 high reserve 81 - 44 =
	// 37.
	list->set_reserved_size(static_cast<int>(81 - (rows * list_line_height() + 4)));
	list->set_parent(window);
}

// Pads top so it clears the menu caption box and pads the list's right so it clears the settings
// button, taking the window as centred and never shrinking a padding: window_y 20 with the caption
// at y 4, 12 high gives -3, so the padding stays.
void List_Page::keep_clear_of_corner(WULX_Widget *top)
{
	const tav::util::Size<int> screen = tav::sprock::screen_size;
	const int window_x = static_cast<int>((screen.w - window->fixed_width) * 0.5f);
	const int window_y = static_cast<int>((screen.h - window->fixed_height) * 0.5f);
	const tav::util::Rectangle<int> caption = menu_caption_box(get_caption());
	top->set_padding_top(std::max(top->fixed_padding_top, caption.y + caption.h + 1 - window_y));
	const tav::util::Rectangle<int> button = settings_button_box();
	if (button.w > 0 && list != nullptr) {
		list->set_padding_right(std::max(list->fixed_padding_right, window_x + window->fixed_width - button.x + 1));
	}
}

void List_Page::finish_page()
{
	// Layout must be done before keep_list_above_bar reads the list's position.
	finish_layout(window);
	keep_list_above_bar();
}

void List_Page::keep_list_above_bar()
{
	// A negative reserved size, or no list or gui, skips the check.
	if (list == nullptr || gui == nullptr || list->get_reserved_size() < 0) {
		return;
	}
	// Where the page arrows blink; a list pushed down by what stands above it gives up rows.
	const tav::util::Rectangle<int> arrow = arrow_box(true);
	// bar_top is the higher of the arrow box's top and the bar line, or the bar line alone without
	// arrows.
	const int bar_top = arrow.w > 0 ? std::min(arrow.y, bar_line_y()) : bar_line_y();
	const int list_bottom = static_cast<int>(std::ceil(get_offset().y)) + list->get_y() + list->get_height();
	// The overlap is added to the reserved size and the layout redone: a list bottom at 230
	// against a bar top at 224 adds 6.
	if (list_bottom > bar_top) {
		list->set_reserved_size(list->get_reserved_size() + list_bottom - bar_top);
		gui->layout();
	}
}

void List_Page::set_status()
{
	const velk::Base_Stats *base = member_base();
	// Nothing changes without the label or the member's stats.
	if (status_label == nullptr || base == nullptr) {
		return;
	}
	status_label->set_text(get_status_name(base->hp, base->status));
	status_label->set_text_colour(get_status_colour(base->hp, base->status));
}

void List_Page::set_hp_mp()
{
	const velk::Base_Stats *base = member_base();
	if (base == nullptr || first_value == nullptr) {
		return;
	}
	first_value->set_text(itos(base->hp) + "/" + itos(base->fixed.max_hp));
	// The HP colour comes from the warning value of hp against max_hp, with status 0.
	first_value->set_text_colour(get_status_colour(hp_warning_value(base->hp, base->fixed.max_hp), 0));
	second_value->set_text(itos(base->mp) + "/" + itos(base->fixed.max_mp));
}

// Selection and top are clamped to the new size, and each row's flags come from the vectors, false
// past their ends, so empty vectors clear them all.
void List_Page::mark_rows(const std::vector<bool> &disabled, const std::vector<bool> &highlighted, int empty_text)
{
	if (list == nullptr) {
		return;
	}
	const int count = list->get_size();
	// With zero rows the list is replaced by the empty label.
	if (count == 0) {
		replace_list(empty_text);
		return;
	}
	if (list->get_selected() >= count) {
		list->set_selected(count - 1);
	}
	// 3 rows with 5 visible clamps top to 0.
	list->set_top(std::clamp(list->get_top(), 0, std::max(0, count - list->visible_rows())));
	for (int row = 0; row < count; row++) {
		const size_t i = static_cast<size_t>(row);
		list->set_disabled(row, i < disabled.size() && disabled[i]);
		list->set_highlight(row, i < highlighted.size() && highlighted[i]);
	}
}

void List_Page::replace_list(int empty_text)
{
	// Under another screen (the number chooser) the platform keeps this page's focus aside to
	// give it back later: it must not give back the list.
	if (saved_focus == list) {
		saved_focus = nullptr;
	}
	// A live gui destroys the list; otherwise it is detached and deleted here.
	if (gui != nullptr) {
		gui->destroy(list);
	}
	else {
		list->set_parent(nullptr);
		delete list;
	}
	// list becomes null, which every later refresh and update checks.
	list = nullptr;
	empty_label = new Widget_Label(velk::translate(empty_text), -1, false);
	empty_label->set_centre_x(true);
	empty_label->set_padding_top(empty_label_padding);
	empty_label->set_break_line(true);
	empty_label->set_parent(window);
	// Focus moves off the destroyed list, and layout makes room for the label.
	if (gui != nullptr) {
		gui->focus_something();
		gui->layout();
	}
}

void List_Page::restore_position(int top, int selected)
{
	// -1 for either leaves the list as mark_rows left it.
	if (list == nullptr || top < 0 || selected < 0) {
		return;
	}
	const int count = list->get_size();
	// Top 9 with 12 rows and 5 visible becomes 7.
	list->set_top(std::clamp(top, 0, std::max(0, count - list->visible_rows())));
	list->set_selected(std::clamp(selected, 0, count - 1));
}

// The other member is 1 - character; the list's place is carried over, or -1, -1 once the list is
// gone.
Main_Menu_GUI *List_Page::make_swap_page()
{
	if (list == nullptr) {
		return make_page_for(1 - character, -1, -1);
	}
	return make_page_for(1 - character, list->get_top(), list->get_selected());
}
