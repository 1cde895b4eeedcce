// The widget manager: lays one widget tree out into an area, draws it, routes events and moves the focus.
#pragma once

#include "wulx3/event.h"
#include "wulx3/widget.h"

// Owns its tree: the destructor deletes every widget in it. Not copyable.
class WULX {
public:
	WULX_Widget *main_widget;
	WULX_Widget *focus;
	int width, height;
	int offset_x, offset_y;

	// How far focus moves may stray from the pressed direction: 0 only into the beam of the
	// direction, 1 also to widgets on that side, 2 anywhere (the nearest widget wins).
	static int focus_sloppiness;
	static void set_focus_sloppiness(int s) { focus_sloppiness = s; }

	// Lays the tree out and focuses its first focusable widget.
	WULX(WULX_Widget *main_widget, int width, int height);
	~WULX();
	WULX(const WULX &) = delete;
	WULX &operator=(const WULX &) = delete;

	// Deletes a widget and its subtree (children first, in list order). A widget still in a
	// parent's list leaves it first; a focus inside the subtree is cleared.
	void destroy(WULX_Widget *widget);

	void layout();
	void resize(int width, int height);
	void set_offset(int x, int y);

	// Each widget's draw, then its children's, then its end_draw: later widgets paint over earlier ones.
	void draw();
	void draw(WULX_Widget *widget);

	WULX_Widget *get_main_widget() const { return main_widget; }
	WULX_Widget *get_focus() const { return focus; }
	void set_focus(WULX_Widget *widget) { focus = widget; }
	int get_width() const { return width; }
	int get_height() const { return height; }

	// Pointer events belong to the last-drawn widget under the pointer, other events to the focus.
	WULX_Widget *get_event_owner(WULX_Event *event);
	// Every widget sees every event (pre-order); a press focuses its owner first, and a focus
	// event moves the focus after the widgets have seen it.
	void handle_event(WULX_Event *event);
	// Focuses the first focusable widget in pre-order; the focus stays when there is none.
	void focus_something();

	// Layout steps, public for the widgets and the tests.
	void set_sizes(WULX_Widget *widget);
	// Places a widget and its subtree; non-zero while fitted sizes still need another pass.
	int set_positions(WULX_Widget *widget, int x, int y);
	void reset_size(WULX_Widget *widget);

	// Passes after which a layout stops even if a widget keeps asking for more (for example a
	// resize hook that resets sizes): one more than any tree of this depth can need.
	static int max_layout_passes(WULX_Widget *root);

private:
	void move_focus(int direction);
};

// A copy of the event with pointer positions made relative to the widget's content box;
// both become -1 when the point lies outside it.
WULX_Event wulx_get_relative_event(WULX_Widget *widget, WULX_Event *event);
