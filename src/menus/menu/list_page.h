// What the menu's list pages share: the member header (mini portrait, status, two captions with
// their values), the list under it, and the rebuild that refreshes the rows from the live game
// and puts a "nothing here" label in place of a list left without rows.
#pragma once

#include <vector>

#include "menus/menu/main_menu_gui.h"

class Widget_Image;
class Widget_Label;
class Widget_List;
class Widget_Window;

namespace velk {
class Base_Stats;
}

class List_Page : public Main_Menu_GUI {
public:
	// Null once the page has no rows.
	Widget_List *get_list() const { return list; }
	// The label shown instead of an empty list; null while there is a list.
	Widget_Label *get_empty_label() const { return empty_label; }
	Widget_Label *get_status_label() const { return status_label; }
	Widget_Label *get_first_value() const { return first_value; }
	Widget_Label *get_second_value() const { return second_value; }
	// The inventory slot of each row (inventory pages only).
	const std::vector<int> &get_row_slots() const { return row_slots; }

protected:
	List_Page(int character, int page);

	// The header under the window; its captions are text ids.
	void make_header(int first_caption, int second_caption);
	// How many rows the list under the member header shows on Items, Spells and the equipment pages.
	static constexpr int header_list_rows = 3;
	// The height of a list `rows` lines of the font tall (8 pixels a line without a font).
	static int list_height(int rows);
	// The list under the header, `rows` font heights tall.
	void add_list(Widget_List *new_list, int rows, int padding_top);
	// Items and Spells: both arrows, the HP and MP header and a quantity list `rows` tall.
	void make_hp_mp_page(int rows);
	// Pages without the member header: top (the window's first widget) starts below the caption
	// and the list ends left of the settings button, both drawn in the top-right corner.
	void keep_clear_of_corner(WULX_Widget *top);
	// The layout object on the window, the list kept above the page arrows; made before the first
	// rebuild.
	void finish_page();

	// The member's status name in its colour.
	void set_status();
	// Items and Spells: HP (in the fallen colour at 15 % or less) and MP with their maxima.
	void set_hp_mp();

	// After the rows went to the list: pulls the selection back onto the rows, clears every mark
	// and sets the page's. No rows: the list gives way to the empty_text label for good.
	void mark_rows(const std::vector<bool> &disabled, const std::vector<bool> &highlighted, int empty_text);
	// A swap passes the old page's scroll position; -1 keeps the list's own.
	void restore_position(int top, int selected);

	// The same page for the other member, at this list's place.
	Main_Menu_GUI *make_swap_page() override;
	virtual Main_Menu_GUI *make_page_for(int other, int top, int selected) = 0;

	velk::Base_Stats *member_base() const;

	Widget_Window *window = nullptr;
	Widget_Image *portrait = nullptr;
	Widget_Label *status_label = nullptr;
	Widget_Label *first_value = nullptr;
	Widget_Label *second_value = nullptr;
	Widget_List *list = nullptr;
	Widget_Label *empty_label = nullptr;
	std::vector<int> row_slots;

private:
	void replace_list(int empty_text);
	void keep_list_above_bar();
};
