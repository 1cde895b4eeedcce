// The layout node of the widget library: a box with a size rule, paddings, placement flags and focus links.
#pragma once

#include <vector>

class WULX;
class WULX_Event;

// A widget's content box is (x, y, calculated_width, calculated_height); its paddings lie outside it.
// Children are placed relative to the parent's content origin, in list order, which is also the
// drawing order. The fields are public because the game's widgets and the manager read them directly.
class WULX_Widget {
public:
	enum Fit {
		FIT_X = 0, // width fits the children
		FIT_Y = 1  // height fits the children
	};

	WULX *gui = nullptr; // manager that laid the widget out; set by WULX::set_sizes
	WULX_Widget *parent = nullptr;

	bool fit_x = false, fit_y = false;
	bool fit_x_done = false, fit_y_done = false; // fitted size found in the current layout
	bool use_percent_width = false, use_percent_height = false;
	float percent_width = 0.0f, percent_height = 0.0f; // negative: a share of the space left
	int fixed_width = 0, fixed_height = 0;

	std::vector<WULX_Widget *> children; // not owned: WULX::destroy deletes a tree

	bool use_percent_padding_left = false, use_percent_padding_right = false;
	bool use_percent_padding_top = false, use_percent_padding_bottom = false;
	float percent_padding_left = 0.0f, percent_padding_right = 0.0f;
	float percent_padding_top = 0.0f, percent_padding_bottom = 0.0f;
	int fixed_padding_left = 0, fixed_padding_right = 0, fixed_padding_top = 0, fixed_padding_bottom = 0;

	bool float_left = false, float_right = false, float_bottom = false;
	bool centre_x = false, centre_y = false;
	bool accepts_focus = false;
	bool clear_float_x = false, clear_float_y = false;
	bool break_line = false;
	bool use_relative_position = false;

	int relative_x = 0, relative_y = 0;
	int offset_x = 0, offset_y = 0;

	int x = -1, y = -1; // laid-out top-left of the content box
	int calculated_width = -1, calculated_height = -1;
	int padding_left = 0, padding_right = 0, padding_top = 0, padding_bottom = 0;

	WULX_Widget *left_widget = nullptr, *right_widget = nullptr;
	WULX_Widget *up_widget = nullptr, *down_widget = nullptr;

	WULX_Widget(int w, int h);
	WULX_Widget(float w, float h);
	WULX_Widget(int w, float h);
	WULX_Widget(float w, int h);
	WULX_Widget(Fit fit, int size);
	WULX_Widget(Fit fit, float size);
	WULX_Widget();
	virtual ~WULX_Widget();

	WULX_Widget(const WULX_Widget &) = delete;
	WULX_Widget &operator=(const WULX_Widget &) = delete;

	virtual void draw() {}
	virtual void end_draw() {} // after the children have been drawn
	virtual void handle_event(WULX_Event *) {}
	virtual void resize() {} // after each layout pass has positioned the widget

	void set_width(int w);
	void set_width(float w);
	void set_height(int h);
	void set_height(float h);

	void set_padding_left(int p);
	void set_padding_left(float p);
	void set_padding_right(int p);
	void set_padding_right(float p);
	void set_padding_top(int p);
	void set_padding_top(float p);
	void set_padding_bottom(int p);
	void set_padding_bottom(float p);
	void set_padding(int p);
	void set_padding(float p);

	void set_relative_position(int x, int y);
	void set_offset_x(int x) { offset_x = x; }
	void set_offset_y(int y) { offset_y = y; }

	void set_float_left(bool v) { float_left = v; }
	void set_float_right(bool v) { float_right = v; }
	void set_float_bottom(bool v) { float_bottom = v; }
	void set_centre_x(bool v) { centre_x = v; }
	void set_centre_y(bool v) { centre_y = v; }
	void set_clear_float_x(bool v) { clear_float_x = v; }
	void set_clear_float_y(bool v) { clear_float_y = v; }
	void set_break_line(bool v) { break_line = v; }
	// Switching it off on the manager's focus moves the focus to the first focusable widget.
	void set_accepts_focus(bool v);

	bool get_float_left() const { return float_left; }
	bool get_float_right() const { return float_right; }
	bool get_float_bottom() const { return float_bottom; }
	bool get_centre_x() const { return centre_x; }
	bool get_centre_y() const { return centre_y; }
	bool get_clear_float_x() const { return clear_float_x; }
	bool get_clear_float_y() const { return clear_float_y; }
	bool get_break_line() const { return break_line; }
	bool get_accepts_focus() const { return accepts_focus; }

	void set_left_widget(WULX_Widget *w) { left_widget = w; }
	void set_right_widget(WULX_Widget *w) { right_widget = w; }
	void set_up_widget(WULX_Widget *w) { up_widget = w; }
	void set_down_widget(WULX_Widget *w) { down_widget = w; }

	// Leaves the old parent's list (the others keep their order) and joins the end of p's.
	void set_parent(WULX_Widget *p);
	WULX_Widget *get_parent() const { return parent; }
	std::vector<WULX_Widget *> &get_children() { return children; }

	int get_x() const { return x; }
	int get_y() const { return y; }
	// The laid-out size, or the fixed size while none has been computed.
	int get_width() const { return calculated_width < 0 ? fixed_width : calculated_width; }
	int get_height() const { return calculated_height < 0 ? fixed_height : calculated_height; }
	int get_padding_left() const { return padding_left; }
	int get_padding_right() const { return padding_right; }
	int get_padding_top() const { return padding_top; }
	int get_padding_bottom() const { return padding_bottom; }
	int get_offset_x() const { return offset_x; }
	int get_offset_y() const { return offset_y; }

	// Offset from the parent's content origin of a right-floating or horizontally centred widget.
	int get_right_pos();
	// Offset from the parent's content origin of a bottom-floating or vertically centred widget.
	int get_bottom_pos();
};

// Computes a widget's content size and paddings inside parent (null for the root, which fills its
// manager's area). Any output may be null; only what is asked for is computed.
void wulx_get_size(WULX_Widget *parent, WULX_Widget *widget, int *width, int *height, int *padding_left,
                   int *padding_right, int *padding_top, int *padding_bottom);
