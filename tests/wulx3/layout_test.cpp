// Layout rules: sizes, rows, floats, centring, fitted sizes and the pass loop.
#include <climits>
#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "widget_tree.h"
#include "wulx3/wulx3.h"

namespace {

// Outer position plus laid-out size; the defaulted == lets EXPECT_EQ compare all four fields at
// once.
struct Box {
	int x, y, w, h;
	bool operator==(const Box &) const = default;
};

// Lets gtest print a mismatched Box as "(x, y, w x h)" in failure messages.
std::ostream &operator<<(std::ostream &os, const Box &b)
{
	return os << "(" << b.x << ", " << b.y << ", " << b.w << " x " << b.h << ")";
}

// Reads the laid-out results, not the size rules the widget was built with.
Box box_of(const WULX_Widget *w)
{
	return {w->x, w->y, w->calculated_width, w->calculated_height};
}

// Counts the layout passes that positioned it.
struct Counting_Widget : WULX_Widget {
	using WULX_Widget::WULX_Widget;
	int passes = 0;
	// Called each time a layout pass positions this widget, so on the root it counts the passes
	// the manager ran.
	void resize() override { passes++; }
};

// One parameter of Flat_Layout: name goes into SCOPED_TRACE, and expected[i] is compared with the
// i-th widget that build returns.
struct Flat_Case {
	std::string name;
	// Adds children to a 100 x 50 root and returns the widgets whose boxes are checked.
	std::function<std::vector<WULX_Widget *>(WULX_Widget *root)> build;
	std::vector<Box> expected;
};

// The int constructor gives pixel size rules, where the float one gives fractions of the parent.
WULX_Widget *fixed(WULX_Widget *root, int w, int h)
{
	return add(root, new WULX_Widget(w, h));
}

std::vector<Flat_Case> flat_cases()
{
	return {
	    {"rows wrap at the parent's width, the next row below the tallest",
	     [](WULX_Widget *r) {
		     // 40 + 40 = 80 fits in 100, but a third 40 would reach 120, so it wraps to y 15, the
		     // taller of 10 and 15.
		     return std::vector{fixed(r, 40, 10), fixed(r, 40, 15), fixed(r, 40, 5)};
	     },
	     {{0, 0, 40, 10}, {40, 0, 40, 15}, {0, 15, 40, 5}}},
	    {"break_line starts a row although the child would fit",
	     [](WULX_Widget *r) {
		     auto *a = fixed(r, 20, 10);
		     auto *b = fixed(r, 20, 10);
		     // 20 + 20 would fit on one row; break_line alone moves b to y 10.
		     b->set_break_line(true);
		     return std::vector{a, b};
	     },
	     {{0, 0, 20, 10}, {0, 10, 20, 10}}},
	    {"float_right stacks leftwards from the right edge",
	     [](WULX_Widget *r) {
		     auto *a = fixed(r, 10, 5);
		     auto *b = fixed(r, 20, 5);
		     // a goes to 100 - 10 = 90, and b stacks to its left at 90 - 20 = 70.
		     a->set_float_right(true);
		     b->set_float_right(true);
		     return std::vector{a, b};
	     },
	     {{90, 0, 10, 5}, {70, 0, 20, 5}}},
	    {"clear_float_x restarts the right-floating stack",
	     [](WULX_Widget *r) {
		     auto *a = fixed(r, 10, 5);
		     auto *b = fixed(r, 20, 5);
		     a->set_float_right(true);
		     b->set_float_right(true);
		     // b ignores a's place and starts again from the right edge: 100 - 20 = 80,
		     // overlapping a.
		     b->set_clear_float_x(true);
		     return std::vector{a, b};
	     },
	     {{90, 0, 10, 5}, {80, 0, 20, 5}}},
	    {"float_left sits at the left edge and leaves the cursor alone",
	     [](WULX_Widget *r) {
		     auto *a = fixed(r, 30, 10);
		     auto *b = fixed(r, 20, 10);
		     auto *c = fixed(r, 10, 10);
		     // b sits at x 0 on top of a, and c follows a at 30 because the floating b did not
		     // move the cursor.
		     b->set_float_left(true);
		     return std::vector{a, b, c};
	     },
	     {{0, 0, 30, 10}, {0, 0, 20, 10}, {30, 0, 10, 10}}},
	    {"centre_x centres a group of widgets side by side in list order",
	     [](WULX_Widget *r) {
		     auto *a = fixed(r, 20, 10);
		     auto *b = fixed(r, 30, 10);
		     // The centred group is 20 + 30 = 50 wide, so it starts at (100 - 50) / 2 = 25 and b
		     // follows at 25 + 20 = 45.
		     a->set_centre_x(true);
		     b->set_centre_x(true);
		     return std::vector{a, b};
	     },
	     {{25, 0, 20, 10}, {45, 0, 30, 10}}},
	    {"centre_y centres vertically and does not raise the row",
	     [](WULX_Widget *r) {
		     auto *a = fixed(r, 10, 20);
		     auto *b = fixed(r, 10, 10);
		     // a lands at (50 - 20) / 2 = 15; b's new row starts at y 0, so the centred a added no
		     // height to the first row.
		     a->set_centre_y(true);
		     b->set_break_line(true);
		     return std::vector{a, b};
	     },
	     {{0, 15, 10, 20}, {0, 0, 10, 10}}},
	    {"float_bottom stacks upwards and clear_float_y restarts the stack",
	     [](WULX_Widget *r) {
		     auto *a = fixed(r, 10, 10);
		     auto *b = fixed(r, 10, 20);
		     auto *c = fixed(r, 10, 5);
		     // Each bottom float still takes the next place along the row (x 0, 10, 20) while y
		     // stacks upwards: a at 50 - 10 = 40, b above it at 40 - 20 = 20, and c, clearing the
		     // stack, at 50 - 5 = 45.
		     a->set_float_bottom(true);
		     b->set_float_bottom(true);
		     c->set_float_bottom(true);
		     c->set_clear_float_y(true);
		     return std::vector{a, b, c};
	     },
	     {{0, 40, 10, 10}, {10, 20, 10, 20}, {20, 45, 10, 5}}},
	    {"pixel paddings lie outside the content box and widen the outer box",
	     [](WULX_Widget *r) {
		     auto *a = fixed(r, 20, 10);
		     // The 2-pixel padding puts a's content box at (2, 2); its outer box is 24 wide, so
		     // the next widget starts at x 24 and y 0.
		     a->set_padding(2);
		     return std::vector{a, fixed(r, 20, 10)};
	     },
	     {{2, 2, 20, 10}, {24, 0, 20, 10}}},
	    {"fractional paddings take the parent's width (sides) and height (top, bottom)",
	     [](WULX_Widget *r) {
		     // The 0.5 rule sizes the outer box, left padding 0.1 x 100 = 10 and top 0.1 x 50 = 5,
		     // leaving 50 - 10 = 40 by 25 - 5 = 20.
		     auto *a = add(r, new WULX_Widget(0.5f, 0.5f));
		     a->set_padding_left(0.1f);
		     a->set_padding_top(0.1f);
		     return std::vector{a};
	     },
	     {{10, 5, 40, 20}}},
	    {"half the width minus a 2-pixel padding is 48",
	     [](WULX_Widget *r) {
		     auto *a = add(r, new WULX_Widget(0.5f, 10));
		     a->set_padding_left(2);
		     return std::vector{a};
	     },
	     {{2, 0, 48, 10}}},
	    {"fractional and mixed size rules",
	     [](WULX_Widget *r) {
		     // 0.5 x 100 = 50 by 0.2 x 50 = 10, then 30 by 0.5 x 50 = 25; the third, 0.25 x 100 =
		     // 25 wide, would end at 105, so it wraps below the 25-high row.
		     return std::vector{add(r, new WULX_Widget(0.5f, 0.2f)), add(r, new WULX_Widget(30, 0.5f)),
		                        add(r, new WULX_Widget(0.25f, 7))};
	     },
	     {{0, 0, 50, 10}, {50, 0, 30, 25}, {0, 25, 25, 7}}},
	    {"a negative fraction takes the rest of the row (20 + 20 leave 60)",
	     [](WULX_Widget *r) {
		     fixed(r, 20, 10);
		     fixed(r, 20, 10);
		     // -1.0 takes all of what the two fixed children leave: 100 - 40 = 60, at x 40.
		     return std::vector{add(r, new WULX_Widget(-1.0f, 10))};
	     },
	     {{40, 0, 60, 10}}},
	    {"a negative fraction after 30 + 40 restarts the row and gets 100",
	     [](WULX_Widget *r) {
		     fixed(r, 30, 10);
		     fixed(r, 40, 10);
		     return std::vector{add(r, new WULX_Widget(-1.0f, 10))};
	     },
	     {{0, 10, 100, 10}}},
	    {"a negative fraction of -0.5 takes half of the rest",
	     [](WULX_Widget *r) {
		     fixed(r, 20, 10);
		     // -0.5 takes half of 100 - 20 = 80, giving 40 at x 20.
		     return std::vector{add(r, new WULX_Widget(-0.5f, 10))};
	     },
	     {{20, 0, 40, 10}}},
	    {"a negative fractional height takes what the row above leaves",
	     [](WULX_Widget *r) {
		     fixed(r, 100, 20);
		     // The first child fills the row, so this one starts a row at y 20 and takes 50 - 20 =
		     // 30.
		     return std::vector{add(r, new WULX_Widget(10, -1.0f))};
	     },
	     {{0, 20, 10, 30}}},
	    {"two negative fractional heights count each other as 0 high",
	     [](WULX_Widget *r) {
		     // Each sees the other as 0 high, so both get the full 50 and sit side by side at x 0
		     // and 10.
		     return std::vector{add(r, new WULX_Widget(10, -1.0f)), add(r, new WULX_Widget(10, -1.0f))};
	     },
	     {{0, 0, 10, 50}, {10, 0, 10, 50}}},
	    {"a relative position neither takes a place in the row nor moves the cursor",
	     [](WULX_Widget *r) {
		     auto *a = fixed(r, 20, 10);
		     auto *b = fixed(r, 5, 5);
		     // b is placed at (7, 30) from the parent's origin, and the third widget follows a at
		     // x 20 as though b were absent.
		     b->set_relative_position(7, 30);
		     return std::vector{a, b, fixed(r, 20, 10)};
	     },
	     {{0, 0, 20, 10}, {7, 30, 5, 5}, {20, 0, 20, 10}}},
	    {"a widget's offset moves it but not its neighbours",
	     [](WULX_Widget *r) {
		     auto *a = fixed(r, 20, 10);
		     // The offset moves a to (3, 4), yet the next widget still starts at x 20, where a
		     // ends without its offset.
		     a->set_offset_x(3);
		     a->set_offset_y(4);
		     return std::vector{a, fixed(r, 20, 10)};
	     },
	     {{3, 4, 20, 10}, {20, 0, 20, 10}}},
	    {"a row may use the parent's paddings too",
	     [](WULX_Widget *r) {
		     auto *p = fixed(r, 50, 20);
		     // p's padding puts p and its children's origin at (5, 5); a and b fill the 50-wide
		     // content, and c still fits on their row at 55, ending at 60, the outer right edge of
		     // p's 5-pixel padding.
		     p->set_padding(5);
		     auto *a = fixed(p, 25, 5);
		     auto *b = fixed(p, 25, 5);
		     auto *c = fixed(p, 5, 5);
		     return std::vector{p, a, b, c};
	     },
	     {{5, 5, 50, 20}, {5, 5, 25, 5}, {30, 5, 25, 5}, {55, 5, 5, 5}}},
	};
}

class Flat_Layout : public testing::TestWithParam<Flat_Case> {};

TEST_P(Flat_Layout, PlacesChildrenAsTheRulesSay)
{
	const Flat_Case &c = GetParam();
	SCOPED_TRACE(c.name);
	auto *root = new WULX_Widget(1.0f, 1.0f);
	std::vector<WULX_Widget *> checked = c.build(root);
	// Constructing the manager lays out the tree at 100 x 50, so boxes can be read straight away;
	// it also destroys the whole tree when it goes out of scope, as the manager tests check.
	WULX gui(root, 100, 50);
	// ASSERT ends the test before the loop could index past either vector.
	ASSERT_EQ(checked.size(), c.expected.size());
	for (size_t i = 0; i < checked.size(); i++) {
		EXPECT_EQ(box_of(checked[i]), c.expected[i]) << "widget " << i;
	}
}

INSTANTIATE_TEST_SUITE_P(Cases, Flat_Layout, testing::ValuesIn(flat_cases()),
                         [](const testing::TestParamInfo<Flat_Case> &info) {
	                         // Parameter names must be plain identifiers, so the index is used
	                         // here and the readable name comes from SCOPED_TRACE.
	                         return "case_" + std::to_string(info.index);
                         });

TEST(Layout, RootFillsTheAreaInsideItsPaddingsAtTheManagerOffset)
{
	auto *root = new WULX_Widget(10, 10); // the root's own size rule is ignored
	// With padding 5 the root fills 100 - 10 = 90 by 50 - 10 = 40, starting at (5, 5).
	root->set_padding(5);
	auto *child = fixed(root, 10, 10);
	WULX gui(root, 100, 50);
	EXPECT_EQ(box_of(root), (Box{5, 5, 90, 40}));
	// The offset (10, 20) shifts the root and its child together without changing any size.
	gui.set_offset(10, 20);
	EXPECT_EQ(box_of(root), (Box{15, 25, 90, 40}));
	EXPECT_EQ(box_of(child), (Box{15, 25, 10, 10}));
	// The new area gives 60 - 10 = 50 by 30 - 10 = 20, and the earlier offset is kept.
	gui.resize(60, 30);
	EXPECT_EQ(box_of(root), (Box{15, 25, 50, 20}));
}

TEST(Layout, FittingParentTakesItsChildrenInOneRowAndNeedsTwoPasses)
{
	auto *root = new Counting_Widget(1.0f, 1.0f);
	// A widget built without size arguments fits both axes to its children.
	auto *fit = add(root, new WULX_Widget());
	fixed(fit, 30, 10);
	auto *b = fixed(fit, 50, 20);
	WULX gui(root, 100, 50);
	// One row of 30 + 50 = 80, as high as the taller child, 20.
	EXPECT_EQ(box_of(fit), (Box{0, 0, 80, 20}));
	EXPECT_EQ(box_of(b), (Box{30, 0, 50, 20}));
	EXPECT_TRUE(fit->fit_x_done);
	EXPECT_TRUE(fit->fit_y_done);
	// The fitted size is only known once the children have been measured, so the loop runs one
	// pass more.
	EXPECT_EQ(root->passes, 2);
}

TEST(Layout, NestedFittingParentsSettleOneLevelPerPass)
{
	auto *root = new Counting_Widget(1.0f, 1.0f);
	auto *outer = add(root, new WULX_Widget());
	outer->set_padding(1);
	auto *inner = add(outer, new WULX_Widget());
	fixed(inner, 30, 10);
	fixed(inner, 50, 20);
	WULX gui(root, 100, 50);
	// inner fits to 80 x 20; outer, padded by 1, puts its content box, and so inner, at (1, 1) and
	// also fits to 80 x 20.
	EXPECT_EQ(box_of(inner), (Box{1, 1, 80, 20}));
	EXPECT_EQ(box_of(outer), (Box{1, 1, 80, 20}));
	EXPECT_EQ(root->passes, 3);
}

TEST(Layout, FittingParentIsNotBoundByItsParentsWidth)
{
	auto *root = new WULX_Widget(1.0f, 1.0f);
	// FIT_X with a pixel height of 10.
	auto *fit = add(root, new WULX_Widget(WULX_Widget::FIT_X, 10));
	fixed(fit, 60, 10);
	auto *b = fixed(fit, 60, 10);
	WULX gui(root, 100, 50);
	// 120 is wider than the 100-wide root, and b stays on the first row at x 60 instead of
	// wrapping.
	EXPECT_EQ(box_of(fit), (Box{0, 0, 120, 10}));
	EXPECT_EQ(box_of(b), (Box{60, 0, 60, 10}));
}

TEST(Layout, FitYWithFractionalWidthWrapsAtThatWidth)
{
	auto *root = new WULX_Widget(1.0f, 1.0f);
	// FIT_Y keeps the fractional width 0.5 x 100 = 50 and fits only the height.
	auto *fit = add(root, new WULX_Widget(WULX_Widget::FIT_Y, 0.5f));
	fixed(fit, 20, 10);
	fixed(fit, 20, 10);
	auto *c = fixed(fit, 20, 10);
	WULX gui(root, 100, 50);
	EXPECT_EQ(box_of(fit), (Box{0, 0, 50, 20}));
	// 20 + 20 + 20 = 60 exceeds 50, so c wraps to y 10 and the fitted height is two rows of 10.
	EXPECT_EQ(box_of(c), (Box{0, 10, 20, 10}));
}

TEST(Layout, FractionInsideFittingParentKeepsItsFirstPassWidthUnlessThatWasNegative)
{
	auto *root = new WULX_Widget(1.0f, 1.0f);
	auto *fit = add(root, new WULX_Widget(WULX_Widget::FIT_X, 10));
	fixed(fit, 30, 10);
	auto *unpadded = add(fit, new WULX_Widget(0.5f, 10));
	auto *padded = add(fit, new WULX_Widget(0.5f, 10));
	padded->set_padding_left(2);
	WULX gui(root, 100, 50);
	// Both were measured while the parent was still 0 wide; only the negative result is redone,
	// from the fitted width, and then no longer fits into the row.
	EXPECT_EQ(box_of(unpadded), (Box{30, 0, 0, 10}));
	EXPECT_EQ(box_of(fit).w, 30);
	// 0.5 x 0 - 2 = -2 is redone as 0.5 x 30 - 2 = 13; 2 + 13 does not fit after 30 + 0 in a
	// 30-wide row, so padded wraps to x 2, y 10.
	EXPECT_EQ(box_of(padded), (Box{2, 10, 13, 10}));
}

TEST(Layout, RelativeChildDoesNotChangeAFittedSize)
{
	auto *root = new WULX_Widget(1.0f, 1.0f);
	auto *fit = add(root, new WULX_Widget());
	fixed(fit, 30, 10);
	auto *far = fixed(fit, 50, 50);
	// far sits at (40, 0) from the fitting parent's origin and is left out of the fitted size, so
	// fit stays at the first child's 30 x 10.
	far->set_relative_position(40, 0);
	WULX gui(root, 100, 50);
	EXPECT_EQ(box_of(fit), (Box{0, 0, 30, 10}));
	EXPECT_EQ(box_of(far), (Box{40, 0, 50, 50}));
}

// A widget that asks for another pass whenever it has been positioned.
struct Restless_Widget : WULX_Widget {
	int passes = 0;
	void resize() override
	{
		passes++;
		// Clearing the flag after each positioning means the layout never settles, so only the
		// pass cap ends the loop.
		fit_x_done = false;
	}
};

TEST(Layout, CyclicLayoutStopsAfterThePassCap)
{
	auto *root = new WULX_Widget(1.0f, 1.0f);
	auto *restless = add(root, new Restless_Widget());
	fixed(restless, 10, 10);
	// Construction must return although the widget keeps asking for more passes.
	WULX gui(root, 100, 50);
	EXPECT_EQ(restless->passes, 5); // three levels, plus two
}

TEST(Layout, AbsurdFractionsGiveFiniteSizes)
{
	auto *root = new WULX_Widget(1.0f, 1.0f);
	// 1e30 x 100 is far above INT_MAX and is expected clamped to it; a NaN fraction is expected to
	// give 0, and -1e30 of the remaining width also clamps to INT_MAX.
	auto *huge = add(root, new WULX_Widget(1e30f, 10));
	auto *nan = add(root, new WULX_Widget(std::nanf(""), 10));
	auto *huge_share = add(root, new WULX_Widget(-1e30f, 10));
	// Negative pixel sizes are expected kept as given rather than clamped.
	auto *negative = fixed(root, -50, -5);
	WULX gui(root, 100, 50);
	EXPECT_EQ(huge->calculated_width, INT_MAX);
	EXPECT_EQ(nan->calculated_width, 0);
	EXPECT_EQ(huge_share->calculated_width, INT_MAX);
	EXPECT_EQ(box_of(negative).w, -50);
	EXPECT_EQ(box_of(negative).h, -5);
}

// A title-screen-like tree: a row of buttons that fits its content, centred and floating to
// the bottom of a 144 x 81 screen above a padding of 18 % of the height.
TEST(Layout, TitleScreenTreeLaysOutToExactPositions)
{
	// Counts passes, since the fitting row needs a second one.
	auto *root = new Counting_Widget(1.0f, 1.0f);
	auto *row = add(root, new WULX_Widget());
	row->set_centre_x(true);
	row->set_float_bottom(true);
	// 81 x 0.18 = 14.58, truncated to 14 by the cast.
	row->set_padding_bottom(static_cast<int>(81 * 0.18));
	std::vector<WULX_Widget *> buttons;
	for (int w : {30, 25, 20}) {
		// Each button's outer width includes its 3-pixel right padding.
		auto *b = fixed(row, w, 11);
		b->set_padding_right(3);
		buttons.push_back(b);
	}
	buttons.push_back(fixed(row, 13, 13));
	WULX gui(root, 144, 81);

	EXPECT_EQ(box_of(root), (Box{0, 0, 144, 81}));
	// Row width 33 + 28 + 23 + 13 = 97 and height 13, the tallest; x is (144 - 97) / 2 = 23.5,
	// expected as 24, and y is 81 - 14 - 13 = 54.
	EXPECT_EQ(box_of(row), (Box{24, 54, 97, 13}));
	EXPECT_EQ(box_of(buttons[0]), (Box{24, 54, 30, 11}));
	// Each button starts where the previous outer box ends: 24 + 33 = 57, 57 + 28 = 85, 85 + 23 =
	// 108.
	EXPECT_EQ(box_of(buttons[1]), (Box{57, 54, 25, 11}));
	EXPECT_EQ(box_of(buttons[2]), (Box{85, 54, 20, 11}));
	EXPECT_EQ(box_of(buttons[3]), (Box{108, 54, 13, 13}));
	EXPECT_EQ(row->get_padding_bottom(), 14);
	EXPECT_EQ(root->passes, 2);
}

// A dialog: a centred window, a padded content box filling it, a text and two buttons below it.
TEST(Layout, DialogTreeLaysOutToExactPositions)
{
	auto *root = new WULX_Widget(1.0f, 1.0f);
	auto *window = fixed(root, 100, 40);
	window->set_centre_x(true);
	window->set_centre_y(true);
	auto *content = add(window, new WULX_Widget(1.0f, 1.0f));
	content->set_padding(3);
	auto *text = fixed(content, 50, 7);
	auto *yes = fixed(content, 20, 9);
	yes->set_break_line(true);
	auto *no = fixed(content, 20, 9);
	no->set_padding_left(4);
	auto *corner = fixed(content, 8, 8);
	corner->set_float_right(true);
	corner->set_float_bottom(true);
	WULX gui(root, 144, 81);

	// Centred window: (144 - 100) / 2 = 22 and (81 - 40) / 2 = 20.5, expected as 21.
	EXPECT_EQ(box_of(window), (Box{22, 21, 100, 40}));
	// The 1.0 content is the window minus its 3-pixel padding: 100 - 6 = 94 by 40 - 6 = 34 at (25,
	// 24).
	EXPECT_EQ(box_of(content), (Box{25, 24, 94, 34}));
	EXPECT_EQ(box_of(text), (Box{25, 24, 50, 7}));
	// yes breaks the line below the 7-high text, 24 + 7 = 31; no adds its 4-pixel left padding
	// after yes, 25 + 20 + 4 = 49.
	EXPECT_EQ(box_of(yes), (Box{25, 31, 20, 9}));
	EXPECT_EQ(box_of(no), (Box{49, 31, 20, 9}));
	// corner floats to the content box's right and bottom: 25 + 94 - 8 = 111 and 24 + 34 - 8 = 50.
	EXPECT_EQ(box_of(corner), (Box{111, 50, 8, 8}));
}

} // namespace
