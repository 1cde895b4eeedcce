// The game's scrolling list of text rows.
//
// One selected row sits on a bar; rows may be highlighted or disabled; a scroll bar with arrows
// and a draggable thumb shows while rows are hidden. Keys and pad buttons move the selection and
// activate on release; a tap on a row selects it and activates it on release, a drag scrolls; the
// wheel scrolls. A selected row too long for the list slides left after a rest. The owner asks
// pressed() once a logic tick. Subclasses change only what a row shows (draw_row).
#pragma once

#include <string>
#include <vector>

#include "menus/widgets/widget.h"
#include "velk/clock.h"

class Widget_List : public Widget {
public:
	// The class-wide colours, copied by every new list.
	static SDL_Color default_focussed_bar_colour;
	static SDL_Color default_bar_colour;
	static SDL_Color default_normal_text_colour;
	static SDL_Color default_selected_text_colour;
	static SDL_Color default_highlight_text_colour;
	static SDL_Color default_disabled_text_colour;
	static SDL_Color default_text_shadow_colour;
	static SDL_Color default_selected_text_shadow_colour;
	static SDL_Color default_unfocussed_selected_text_shadow_colour;
	static SDL_Color default_highlight_text_shadow_colour;
	static SDL_Color default_disabled_text_shadow_colour;
	static void static_start();
	static void set_default_focussed_bar_colour(SDL_Color c) { default_focussed_bar_colour = c; }
	static void set_default_bar_colour(SDL_Color c) { default_bar_colour = c; }
	static void set_default_normal_text_colour(SDL_Color c) { default_normal_text_colour = c; }
	static void set_default_selected_text_colour(SDL_Color c) { default_selected_text_colour = c; }
	static void set_default_highlight_text_colour(SDL_Color c) { default_highlight_text_colour = c; }
	static void set_default_disabled_text_colour(SDL_Color c) { default_disabled_text_colour = c; }
	static void set_default_text_shadow_colour(SDL_Color c) { default_text_shadow_colour = c; }
	static void set_default_selected_text_shadow_colour(SDL_Color c) { default_selected_text_shadow_colour = c; }
	static void set_default_unfocussed_selected_text_shadow_colour(SDL_Color c)
	{
		default_unfocussed_selected_text_shadow_colour = c;
	}
	static void set_default_highlight_text_shadow_colour(SDL_Color c) { default_highlight_text_shadow_colour = c; }
	static void set_default_disabled_text_shadow_colour(SDL_Color c) { default_disabled_text_shadow_colour = c; }

	// The height is the rows' height; 4 pixels are added for the bar above and below.
	Widget_List(int w, int h);
	Widget_List(float w, float h);
	Widget_List(int w, float h);
	Widget_List(float w, int h);

	void draw() override;
	void handle_event(WULX_Event *e) override;
	void resize() override;
	// Draws row index with its text colour at y (the shadow is already enabled on the font).
	virtual void draw_row(int index, SDL_Color text_colour, SDL_Color shadow_colour, int y);

	// Empty: nothing to focus, no selection. Otherwise the selection becomes at least 0.
	void set_items(std::vector<std::string> items);
	std::vector<std::string> get_items() const { return items; }
	std::string get_item(int index) const { return items.at(index); }
	int get_size() const { return static_cast<int>(items.size()); }
	int get_selected() const { return selected; }
	void set_selected(int row);
	int get_top() const { return top; }
	void set_top(int row) { top = row; }
	// The row activated since the last call, -1 when none; reported once.
	int pressed();
	void set_disabled(int row, bool on);
	void set_highlight(int row, bool on);
	bool is_disabled(int row) const;
	bool is_highlighted(int row) const;
	int visible_rows() const;
	int used_height() const { return get_height() - 1; }
	int get_click_row(int y) const;
	void up();
	void down();
	// Scrolls by delta rows, keeping the selection among the visible rows.
	void change_top(int delta);
	// Sizes the list to the screen height less this many pixels (whole rows); -1 for none.
	void set_reserved_size(int size);
	int get_reserved_size() const { return reserved_size; }
	void set_arrow_colour(SDL_Color c) { arrow_colour = c; }
	void set_arrow_shadow_colour(SDL_Color c) { arrow_shadow_colour = c; }
	int scrollbar_height() const;
	int scrollbar_pos() const;
	// Where the selection bar is drawn; empty while the selected row is not shown.
	tav::util::Rectangle<int> bar_box() const;

	void set_focussed_bar_colour(SDL_Color c) { focussed_bar_colour = c; }
	void set_bar_colour(SDL_Color c) { bar_colour = c; }
	void set_normal_text_colour(SDL_Color c) { normal_text_colour = c; }
	void set_selected_text_colour(SDL_Color c) { selected_text_colour = c; }
	void set_highlight_text_colour(SDL_Color c) { highlight_text_colour = c; }
	void set_disabled_text_colour(SDL_Color c) { disabled_text_colour = c; }
	void set_text_shadow_colour(SDL_Color c) { text_shadow_colour = c; }
	void set_selected_text_shadow_colour(SDL_Color c) { selected_text_shadow_colour = c; }
	void set_unfocussed_selected_text_shadow_colour(SDL_Color c) { unfocussed_selected_text_shadow_colour = c; }
	void set_highlight_text_shadow_colour(SDL_Color c) { highlight_text_shadow_colour = c; }
	void set_disabled_text_shadow_colour(SDL_Color c) { disabled_text_shadow_colour = c; }

protected:
	static velk::Ticks now();
	// Up arrow width and height, down arrow height (the images', or the bar's own sizes).
	int up_arrow_width() const;
	int up_arrow_height() const;
	int down_arrow_height() const;
	bool is_scrollable() const;
	// Where the rows end and the scroll bar's column begins.
	int rows_right() const;
	int max_top() const { return get_size() - visible_rows(); }
	// Draws text at (x, y) in colour, sliding it when it is the selected row and too wide for room.
	void draw_scrolling_text(int index, const std::string &text, SDL_Color colour, int x, int y, int room);

	std::vector<std::string> items;
	int top = 0;
	int selected = -1;
	int row_height = 1;
	int activated = -1;
	bool pointer_down = false;
	bool thumb_dragging = false;
	bool tap = false;
	tav::util::Point<int> down_point;
	int down_row = -1;
	int thumb_grab_y = 0;
	std::vector<int> highlighted;
	std::vector<int> disabled;
	SDL_Color focussed_bar_colour;
	SDL_Color bar_colour;
	SDL_Color normal_text_colour;
	SDL_Color selected_text_colour;
	SDL_Color highlight_text_colour;
	SDL_Color disabled_text_colour;
	SDL_Color text_shadow_colour;
	SDL_Color selected_text_shadow_colour;
	SDL_Color unfocussed_selected_text_shadow_colour;
	SDL_Color highlight_text_shadow_colour;
	SDL_Color disabled_text_shadow_colour;
	int scrollbar_width = 5;
	int arrow_height = 3;
	SDL_Color arrow_colour;
	SDL_Color arrow_shadow_colour;
	bool show_scrollbar = true;
	velk::Ticks action_press_time = 0;
	int action_press_row = -1;
	int reserved_size = -1;
	velk::Ticks selection_time = 0;

private:
	void start();
	void draw_scrollbar();
	void press_in_scrollbar(const WULX_Event *e);
	void press_on_rows(const WULX_Event *e);
	void drag(const WULX_Event *e);
	void release(const WULX_Event *e);
	// Pulls the selection into the visible rows.
	void keep_selection_visible();
};
