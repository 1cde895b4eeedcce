// The widget node on its own: linking into a tree and what it reports before any layout.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "wulx3/widget.h"

namespace {

TEST(Widget, SetParentMovesTheWidgetToTheEndOfItsNewParentsList)
{
	WULX_Widget first_parent(10, 10), second_parent(10, 10);
	WULX_Widget a(1, 1), b(1, 1), c(1, 1), d(1, 1);
	for (WULX_Widget *w : {&a, &b, &c}) {
		w->set_parent(&first_parent);
	}
	d.set_parent(&second_parent);

	// Reparenting b removes it from first_parent and appends it after d in second_parent.
	b.set_parent(&second_parent);
	EXPECT_EQ(first_parent.get_children(), (std::vector<WULX_Widget *>{&a, &c}));
	EXPECT_EQ(second_parent.get_children(), (std::vector<WULX_Widget *>{&d, &b}));
	EXPECT_EQ(b.get_parent(), &second_parent);

	// A null parent only unlinks c from its list.
	c.set_parent(nullptr);
	EXPECT_EQ(first_parent.get_children(), (std::vector<WULX_Widget *>{&a}));
	EXPECT_EQ(c.get_parent(), nullptr);

	// Cleared so that no child outlives its parent's list in this test.
	for (WULX_Widget *w : {&a, &b, &d}) {
		w->set_parent(nullptr);
	}
}

TEST(Widget, BeforeAnyLayoutItReportsItsFixedSizeAndNoPosition)
{
	WULX_Widget fixed(30, 20);
	EXPECT_EQ(fixed.get_width(), 30);
	EXPECT_EQ(fixed.get_height(), 20);
	// -1 for x and y marks a widget never laid out; gui stays null until a manager takes the tree.
	EXPECT_EQ(fixed.get_x(), -1);
	EXPECT_EQ(fixed.get_y(), -1);
	EXPECT_EQ(fixed.gui, nullptr);

	WULX_Widget fits_width(WULX_Widget::FIT_X, 7);
	// FIT_X reads as width 0 until a layout fits it.
	EXPECT_EQ(fits_width.get_width(), 0);
	EXPECT_EQ(fits_width.get_height(), 7);
	EXPECT_TRUE(fits_width.fit_x);
	EXPECT_FALSE(fits_width.fit_y);

	WULX_Widget fits_height(WULX_Widget::FIT_Y, 0.5f);
	EXPECT_TRUE(fits_height.use_percent_width);
	EXPECT_FLOAT_EQ(fits_height.percent_width, 0.5f);
	EXPECT_TRUE(fits_height.fit_y);
}

TEST(Widget, SizeSettersSwitchBetweenPixelsAndFractionsButKeepFitting)
{
	// A default widget fits both axes; a later pixel width does not clear fit_x.
	WULX_Widget w;
	w.set_width(0.5f);
	EXPECT_TRUE(w.use_percent_width);
	w.set_width(12);
	EXPECT_FALSE(w.use_percent_width);
	EXPECT_EQ(w.get_width(), 12);
	EXPECT_TRUE(w.fit_x);

	// A float padding turns all four sides fractional; a pixel setter for one side switches only
	// that side.
	w.set_padding(0.1f);
	EXPECT_TRUE(w.use_percent_padding_left && w.use_percent_padding_right && w.use_percent_padding_top &&
	            w.use_percent_padding_bottom);
	w.set_padding_top(3);
	EXPECT_FALSE(w.use_percent_padding_top);
	EXPECT_EQ(w.fixed_padding_top, 3);
	EXPECT_TRUE(w.use_percent_padding_left);
}

TEST(Widget, FloatOffsetsOfAWidgetWithoutParentAreZero)
{
	WULX_Widget w(10, 10);
	w.set_float_right(true);
	w.set_centre_y(true);
	// With no parent both positions read 0, even for a right float and a vertically centred
	// widget.
	EXPECT_EQ(w.get_right_pos(), 0);
	EXPECT_EQ(w.get_bottom_pos(), 0);
}

} // namespace
