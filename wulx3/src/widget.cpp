// Widget construction, setters, and the size and float rules that the layout applies.
#include "wulx3/widget.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "wulx3/wulx3.h"

#include "int_clamp.h"

using wulx3_internal::clamp_to_int;

namespace {

// Truncates toward zero like a cast, but stays defined for NaN and values out of range, so
// that absurd fractions give absurd yet finite sizes.
int truncate_to_int(float v)
{
	// NaN gives 0, so a size rule fed a NaN fraction yields a zero size.
	if (std::isnan(v)) {
		return 0;
	}
	// 2147483647.0f rounds up to 2^31, so the test with >= catches every float that cannot become
	// an int.
	if (v >= 2147483647.0f) {
		return INT_MAX;
	}
	if (v <= -2147483648.0f) {
		return INT_MIN;
	}
	return static_cast<int>(v);
}

bool has_negative_width(const WULX_Widget *w)
{
	return w->use_percent_width && w->percent_width < 0.0f;
}

bool has_negative_height(const WULX_Widget *w)
{
	return w->use_percent_height && w->percent_height < 0.0f;
}

// The room a widget is measured against: its parent's size, or the manager's area for the root.
void basis_size(WULX_Widget *parent, WULX_Widget *widget, int &w, int &h)
{
	// Percent sizes and paddings are measured against this basis. Horizontal values use w and
	// vertical values use h.
	if (parent != nullptr) {
		w = parent->get_width();
		h = parent->get_height();
	} else if (widget->gui != nullptr) {
		w = widget->gui->get_width();
		h = widget->gui->get_height();
	} else {
		// A root that no manager has laid out yet measures against its own fixed size.
		w = widget->fixed_width;
		h = widget->fixed_height;
	}
}

// For example, a basis of 200 with a fraction of 0.1 gives a padding of 20.
int padding(bool use_percent, float percent, int fixed, int basis)
{
	return use_percent ? truncate_to_int(static_cast<float>(basis) * percent) : fixed;
}

int content_width(WULX_Widget *parent, WULX_Widget *widget)
{
	int w = 0;
	// Passing null for every other output makes wulx_get_size compute only the one value asked
	// for.
	wulx_get_size(parent, widget, &w, nullptr, nullptr, nullptr, nullptr, nullptr);
	return w;
}

int content_height(WULX_Widget *parent, WULX_Widget *widget)
{
	int h = 0;
	wulx_get_size(parent, widget, nullptr, &h, nullptr, nullptr, nullptr, nullptr);
	return h;
}

// These are the siblings that move the row cursor forward in the share measurements.
bool in_row_flow(const WULX_Widget *w)
{
	return !w->float_right && !w->centre_x && !w->use_relative_position;
}

// A negative fractional width takes that share of what is left of the widget's row.
int share_of_row_width(WULX_Widget *parent, WULX_Widget *widget, int pw)
{
	// The walk finds the row holding the widget. The widget itself and any sibling that also has a
	// negative width count as 0 wide. When a row overflows before the widget is reached, the
	// cursor starts again at 0. For example, with pw 100, one earlier sibling 30 wide and a
	// fraction of -0.5, the cursor ends at 30, 70 remains, and the width is 35.
	long long cursor = 0;
	bool found = false;
	for (WULX_Widget *k : parent->children) {
		long long w = 0;
		if (k == widget) {
			found = true;
		} else if (!has_negative_width(k)) {
			w = content_width(parent, k);
		}
		long long end = cursor + w;
		if (in_row_flow(k)) {
			cursor = end;
			end = cursor + w; // the width counts twice in the overflow test
		}
		if (end > pw) {
			if (found) {
				break;
			}
			cursor = 0;
		}
	}
	long long remaining = pw - cursor;
	if (remaining <= 0) {
		return 0;
	}
	return truncate_to_int(-widget->percent_width * static_cast<float>(remaining));
}

// A negative fractional height takes that share of the height left beside the widget's row.
// Siblings with negative heights count as 0 high, so two of them never measure each other.
int share_of_height(WULX_Widget *parent, WULX_Widget *widget, int pw, int ph)
{
	// The row value holds the tallest sibling of the current row. For example, with ph 100, an
	// earlier sibling 40 high in the widget's row and a fraction of -0.5, 60 remains and the
	// height is 30.
	long long cursor = 0;
	long long row = 0;
	bool found = false;
	for (WULX_Widget *k : parent->children) {
		long long w = 0;
		long long h = 0;
		if (k == widget) {
			found = true;
		} else {
			w = content_width(parent, k);
			h = has_negative_height(k) ? 0 : content_height(parent, k);
		}
		long long end = cursor + w;
		bool advance = true;
		if (end > pw) {
			row = h;
			if (k->float_right) {
				if (found) {
					break;
				}
				cursor = w;
				continue;
			}
		} else {
			row = std::max(row, h);
			if (k->float_right) {
				advance = false;
			}
		}
		if (advance && !k->centre_x && !k->use_relative_position) {
			cursor = end;
			end = cursor + w;
		}
		if (end < pw) {
			continue;
		}
		if (found) {
			break;
		}
		// An overflowing row starts the next row with this sibling's width. A row that is filled
		// exactly starts the next row empty.
		if (end > pw) {
			cursor = w;
		} else {
			row = 0;
			cursor = 0;
		}
	}
	long long remaining = ph - row;
	if (remaining <= 0) {
		return 0;
	}
	return truncate_to_int(-widget->percent_height * static_cast<float>(remaining));
}

int width_rule(WULX_Widget *parent, WULX_Widget *widget, int pw, int left, int right)
{
	// The root fills its basis less its own paddings. For example, a manager 640 wide with
	// paddings of 10 and 10 gives 620.
	if (parent == nullptr) {
		return clamp_to_int(static_cast<long long>(pw) - left - right);
	}
	// A width already stored in this layout, from an earlier pass or a finished fit, is returned
	// unchanged. Only reset_size's -1 lets it be recomputed.
	if (widget->calculated_width >= 0) {
		return widget->calculated_width;
	}
	if (!widget->use_percent_width) {
		return widget->fixed_width;
	}
	if (widget->percent_width >= 0.0f) {
		// A positive fraction includes the widget's own paddings. For example, 0.5 of 300 with
		// paddings of 5 and 5 gives 140.
		long long full = truncate_to_int(widget->percent_width * static_cast<float>(pw));
		return clamp_to_int(full - left - right);
	}
	return share_of_row_width(parent, widget, pw);
}

int height_rule(WULX_Widget *parent, WULX_Widget *widget, int pw, int ph, int top, int bottom)
{
	if (parent == nullptr) {
		return clamp_to_int(static_cast<long long>(ph) - top - bottom);
	}
	// As in width_rule, a height already stored in this layout is kept, and pw is passed on
	// because rows are found by width.
	if (widget->calculated_height >= 0) {
		return widget->calculated_height;
	}
	if (!widget->use_percent_height) {
		return widget->fixed_height;
	}
	if (widget->percent_height >= 0.0f) {
		long long full = truncate_to_int(widget->percent_height * static_cast<float>(ph));
		return clamp_to_int(full - top - bottom);
	}
	return share_of_height(parent, widget, pw, ph);
}

long long outer_width(WULX_Widget *parent, WULX_Widget *k)
{
	return static_cast<long long>(k->padding_left) + content_width(parent, k) + k->padding_right;
}

long long outer_height(WULX_Widget *parent, WULX_Widget *k)
{
	return static_cast<long long>(k->padding_top) + content_height(parent, k) + k->padding_bottom;
}

// Widgets centre horizontally in three groups, by how they sit vertically.
int centring_class(const WULX_Widget *w)
{
	// Vertically centred widgets form group 0, bottom floats group 1 and all others group 2.
	if (w->centre_y) {
		return 0;
	}
	return w->float_bottom ? 1 : 2;
}

} // namespace

void wulx_get_size(WULX_Widget *parent, WULX_Widget *widget, int *width, int *height, int *padding_left,
                   int *padding_right, int *padding_top, int *padding_bottom)
{
	// A null widget leaves every output untouched.
	if (widget == nullptr) {
		return;
	}
	int pw = 0;
	int ph = 0;
	basis_size(parent, widget, pw, ph);
	const WULX_Widget &w = *widget;
	// Paddings are always computed, even when not asked for, because the size rules subtract them.
	int left = padding(w.use_percent_padding_left, w.percent_padding_left, w.fixed_padding_left, pw);
	int right = padding(w.use_percent_padding_right, w.percent_padding_right, w.fixed_padding_right, pw);
	int top = padding(w.use_percent_padding_top, w.percent_padding_top, w.fixed_padding_top, ph);
	int bottom = padding(w.use_percent_padding_bottom, w.percent_padding_bottom, w.fixed_padding_bottom, ph);
	if (padding_left != nullptr) {
		*padding_left = left;
	}
	if (padding_right != nullptr) {
		*padding_right = right;
	}
	if (padding_top != nullptr) {
		*padding_top = top;
	}
	if (padding_bottom != nullptr) {
		*padding_bottom = bottom;
	}
	if (width != nullptr) {
		*width = width_rule(parent, widget, pw, left, right);
	}
	if (height != nullptr) {
		*height = height_rule(parent, widget, pw, ph, top, bottom);
	}
}

WULX_Widget::WULX_Widget(int w, int h) : fixed_width(w), fixed_height(h) {}

WULX_Widget::WULX_Widget(float w, float h)
    : use_percent_width(true), use_percent_height(true), percent_width(w), percent_height(h)
{
}

WULX_Widget::WULX_Widget(int w, float h) : use_percent_height(true), percent_height(h), fixed_width(w) {}

WULX_Widget::WULX_Widget(float w, int h) : use_percent_width(true), percent_width(w), fixed_height(h) {}

// One axis is fitted to the children and the other gets the given fixed size.
WULX_Widget::WULX_Widget(Fit fit, int size)
{
	if (fit == FIT_X) {
		fit_x = true;
		fixed_height = size;
	} else {
		fit_y = true;
		fixed_width = size;
	}
}

WULX_Widget::WULX_Widget(Fit fit, float size)
{
	if (fit == FIT_X) {
		fit_x = true;
		use_percent_height = true;
		percent_height = size;
	} else {
		fit_y = true;
		use_percent_width = true;
		percent_width = size;
	}
}

// The default widget fits both axes to its children.
WULX_Widget::WULX_Widget() : fit_x(true), fit_y(true) {}

WULX_Widget::~WULX_Widget() = default;

void WULX_Widget::set_width(int w)
{
	// Each setter switches the mode but keeps the value of the other mode, so switching back
	// restores it.
	use_percent_width = false;
	fixed_width = w;
}

void WULX_Widget::set_width(float w)
{
	use_percent_width = true;
	percent_width = w;
}

void WULX_Widget::set_height(int h)
{
	use_percent_height = false;
	fixed_height = h;
}

void WULX_Widget::set_height(float h)
{
	use_percent_height = true;
	percent_height = h;
}

void WULX_Widget::set_padding_left(int p)
{
	use_percent_padding_left = false;
	fixed_padding_left = p;
}

void WULX_Widget::set_padding_left(float p)
{
	use_percent_padding_left = true;
	percent_padding_left = p;
}

void WULX_Widget::set_padding_right(int p)
{
	use_percent_padding_right = false;
	fixed_padding_right = p;
}

void WULX_Widget::set_padding_right(float p)
{
	use_percent_padding_right = true;
	percent_padding_right = p;
}

void WULX_Widget::set_padding_top(int p)
{
	use_percent_padding_top = false;
	fixed_padding_top = p;
}

void WULX_Widget::set_padding_top(float p)
{
	use_percent_padding_top = true;
	percent_padding_top = p;
}

void WULX_Widget::set_padding_bottom(int p)
{
	use_percent_padding_bottom = false;
	fixed_padding_bottom = p;
}

void WULX_Widget::set_padding_bottom(float p)
{
	use_percent_padding_bottom = true;
	percent_padding_bottom = p;
}

void WULX_Widget::set_padding(int p)
{
	set_padding_left(p);
	set_padding_right(p);
	set_padding_top(p);
	set_padding_bottom(p);
}

void WULX_Widget::set_padding(float p)
{
	set_padding_left(p);
	set_padding_right(p);
	set_padding_top(p);
	set_padding_bottom(p);
}

void WULX_Widget::set_relative_position(int rx, int ry)
{
	// Such a widget leaves the row flow. set_positions places it at the parent's origin plus its
	// own padding plus this offset.
	use_relative_position = true;
	relative_x = rx;
	relative_y = ry;
}

void WULX_Widget::set_accepts_focus(bool v)
{
	accepts_focus = v;
	// A widget that was never laid out has no manager and so cannot be anyone's focus.
	if (!v && gui != nullptr && gui->get_focus() == this && gui->get_main_widget() != nullptr) {
		gui->focus_something();
	}
}

void WULX_Widget::set_parent(WULX_Widget *p)
{
	if (parent != nullptr) {
		// Passing the current parent again moves the widget to the end of the list, so it is drawn
		// last.
		std::erase(parent->children, this);
	}
	parent = p;
	if (p != nullptr) {
		p->children.push_back(this);
	}
}

int WULX_Widget::get_right_pos()
{
	// Left floats, widgets that are neither right floats nor centred, and the root all get 0.
	if (float_left || (!float_right && !centre_x) || parent == nullptr) {
		return 0;
	}
	WULX_Widget *p = parent;
	long long right = 0;
	long long group[3] = {0, 0, 0};
	long long before = 0;
	bool stop = false;
	bool seen = false;
	const int own_class = centring_class(this);
	for (WULX_Widget *k : p->children) {
		// A clear before this widget discards what was counted so far. A clear after it stops
		// further centred siblings from joining the group.
		if (k->clear_float_x) {
			if (seen) {
				stop = true;
			} else {
				right = 0;
				group[centring_class(k)] = 0;
			}
		}
		if (k == this) {
			if (float_right) {
				break;
			}
			before = group[own_class];
			seen = true;
			if (centre_x && !stop) {
				group[own_class] += outer_width(p, k);
			}
			continue;
		}
		if (k->float_right) {
			right += outer_width(p, k);
		} else if (k->centre_x && !stop) {
			// When this widget is a centred bottom float, other centred bottom floats are left
			// out, so its group holds only its own width.
			bool bottom_pair = k->float_bottom && centre_x && float_bottom;
			if (!bottom_pair) {
				group[centring_class(k)] += outer_width(p, k);
			}
		}
	}
	long long pw = p->get_width();
	if (!centre_x) {
		// A right float sits left of the right floats listed before it. For example, a parent 200
		// wide, one earlier right float 50 wide and this widget 30 wide give 120.
		return clamp_to_int(pw - (outer_width(p, this) + right));
	}
	long long g = group[own_class];
	// For example, with pw 200, padding_right 0 and two centred siblings 40 and 60 wide in one
	// group, the first gets 50 and the second 90. Together they span 50 to 150.
	return clamp_to_int(pw - (pw + p->padding_right) / 2 - g / 2 + before);
}

int WULX_Widget::get_bottom_pos()
{
	if ((!centre_y && !float_bottom) || parent == nullptr) {
		return 0;
	}
	WULX_Widget *p = parent;
	long long ph = p->get_height();
	if (centre_y) {
		long long full = ph + p->padding_bottom;
		// For example, ph 100 with no paddings and an outer height of 40 gives 30, so the widget
		// spans 30 to 70.
		return clamp_to_int(full - full / 2 - outer_height(p, this) / 2 - p->padding_top);
	}
	long long sum = 0;
	for (WULX_Widget *k : p->children) {
		if (k->clear_float_y) {
			sum = 0;
		}
		if (k == this) {
			break;
		}
		if (k->float_bottom) {
			sum += outer_height(p, k);
		}
	}
	// Bottom floats stack upward in list order. For example, ph 100, one earlier bottom float 20
	// high and this widget 30 high give 50.
	return clamp_to_int(ph - (outer_height(p, this) + sum));
}
