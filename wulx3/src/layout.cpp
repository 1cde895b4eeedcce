// The layout passes: sizes top-down, then positions in rows, repeated until fitted sizes settle.
#include <algorithm>
#include <climits>

#include "wulx3/wulx3.h"

#include "int_clamp.h"

using wulx3_internal::clamp_to_int;

namespace {

int tree_depth(WULX_Widget *widget)
{
	int deepest = 0;
	for (WULX_Widget *child : widget->children) {
		deepest = std::max(deepest, tree_depth(child));
	}
	return deepest + 1;
}

// Where the children's rows are placed while their parent's layout walks them.
struct Row_Flow {
	long long limit;        // a row breaks when a child would end beyond this
	long long x_cursor = 0; // within the current row
	long long row_height = 0;
	long long y_cursor = 0; // height of the finished rows
	long long widest_row = 0;
};

} // namespace

void WULX::reset_size(WULX_Widget *widget)
{
	widget->fit_x_done = false;
	widget->fit_y_done = false;
	widget->calculated_width = -1;
	widget->calculated_height = -1;
	for (WULX_Widget *child : widget->children) {
		reset_size(child);
	}
}

void WULX::set_sizes(WULX_Widget *widget)
{
	widget->gui = this;
	wulx_get_size(widget->parent, widget, &widget->calculated_width, &widget->calculated_height,
	              &widget->padding_left, &widget->padding_right, &widget->padding_top,
	              &widget->padding_bottom);
	for (WULX_Widget *child : widget->children) {
		set_sizes(child);
	}
}

int WULX::set_positions(WULX_Widget *widget, int x, int y)
{
	WULX_Widget &w = *widget;
	w.x = clamp_to_int(static_cast<long long>(x) + w.offset_x);
	w.y = clamp_to_int(static_cast<long long>(y) + w.offset_y);
	const long long x0 = w.x;
	const long long y0 = w.y;

	const bool fitting_width = w.fit_x && !w.fit_x_done;
	const bool fitting_height = w.fit_y && !w.fit_y_done;
	Row_Flow flow;
	// While the width is still being fitted the children are laid out in one unbounded row.
	flow.limit = fitting_width
	                 ? static_cast<long long>(INT_MAX)
	                 : static_cast<long long>(w.padding_left) + w.calculated_width + w.padding_right;

	int again = 0;
	for (WULX_Widget *k : w.children) {
		if (k->use_relative_position) {
			int r = set_positions(k, clamp_to_int(x0 + k->padding_left + k->relative_x),
			                      clamp_to_int(y0 + k->padding_top + k->relative_y));
			again = std::max(again, r);
			continue;
		}
		long long outer_w = static_cast<long long>(k->padding_left) + k->calculated_width + k->padding_right;
		long long outer_h = static_cast<long long>(k->padding_top) + k->calculated_height + k->padding_bottom;
		if (flow.x_cursor + outer_w > flow.limit || k->break_line) {
			flow.widest_row = std::max(flow.widest_row, outer_w);
			flow.y_cursor += flow.row_height;
			flow.x_cursor = 0;
			flow.row_height = 0;
		} else {
			flow.widest_row = std::max(flow.widest_row, flow.x_cursor + outer_w);
		}

		long long kx = x0 + k->padding_left;
		if (k->float_left) {
		} else if (k->float_right) {
			kx += k->get_right_pos();
		} else if (k->centre_x) {
			kx += flow.x_cursor + k->get_right_pos();
		} else {
			kx += flow.x_cursor;
		}
		long long ky = y0 + k->padding_top + k->get_bottom_pos();
		if (!k->float_bottom) {
			ky += flow.y_cursor;
		}
		again = std::max(again, set_positions(k, clamp_to_int(kx), clamp_to_int(ky)));

		if (!k->float_left && !k->float_right && !k->centre_x) {
			flow.x_cursor += outer_w;
		}
		if (!k->float_bottom && !k->centre_y) {
			flow.row_height = std::max(flow.row_height, outer_h);
		}
	}

	// A fitted size is stored only once every child has settled; until then ask for another pass.
	int result = again;
	if (fitting_width || fitting_height) {
		if (again == 0) {
			if (fitting_width) {
				w.calculated_width = clamp_to_int(flow.widest_row);
				w.fit_x_done = true;
			}
			if (fitting_height) {
				w.calculated_height = clamp_to_int(flow.y_cursor + flow.row_height);
				w.fit_y_done = true;
			}
			result = 1;
		} else {
			result = again == INT_MAX ? INT_MAX : again + 1;
		}
	}
	w.resize();
	return result;
}

int WULX::max_layout_passes(WULX_Widget *root)
{
	// Fitted sizes settle one tree level per pass, and one more pass confirms them.
	return root == nullptr ? 0 : tree_depth(root) + 2;
}

void WULX::layout()
{
	if (main_widget == nullptr) {
		return;
	}
	reset_size(main_widget);
	const int cap = max_layout_passes(main_widget);
	for (int pass = 0; pass < cap; pass++) {
		set_sizes(main_widget);
		int r = set_positions(main_widget,
		                      clamp_to_int(static_cast<long long>(offset_x) + main_widget->padding_left),
		                      clamp_to_int(static_cast<long long>(offset_y) + main_widget->padding_top));
		if (r == 0) {
			break;
		}
	}
}
