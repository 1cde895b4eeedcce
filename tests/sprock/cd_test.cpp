// Tests of the collision tests: boxes, segments, distance to a segment.
#include "sprock/cd.h"

#include <gtest/gtest.h>

#include <cmath>

using tav::util::Point;
using tav::util::Size;
using P = Point<float>;

TEST(CD, BoxBoxCornerForm)
{
	// Box a runs from (0,0) to (10,10); edges and corners that touch count as overlap, while a 0.5
	// gap doesn't.
	const P a1(0, 0), a2(10, 10);
	struct Case {
		const char *what;
		P b1, b2;
		bool overlap;
	};
	// clang-format off
	const Case cases[] = {
		{"inside", {2, 2}, {3, 3}, true},
		{"covering", {-5, -5}, {15, 15}, true},
		{"sharing the right edge", {10, 0}, {20, 10}, true},
		{"sharing the top edge", {0, -10}, {10, 0}, true},
		{"sharing a corner", {10, 10}, {20, 20}, true},
		{"right of it", {10.5f, 0}, {20, 10}, false},
		{"left of it", {-20, 0}, {-0.5f, 10}, false},
		{"below it", {0, 10.5f}, {10, 20}, false},
		{"above it", {0, -20}, {10, -0.5f}, false},
	};
	// clang-format on
	for (const Case &c : cases)
		EXPECT_EQ(tav::cd::box_box(a1, a2, c.b1, c.b2), c.overlap) << c.what;
}

TEST(CD, BoxBoxPositionAndSize)
{
	// Position and size: (0,0) with size 10 reaches (10,10), where the second box's corner is, so
	// they touch.
	EXPECT_TRUE(tav::cd::box_box(P(0, 0), Size<float>(10, 10), P(10, 10), Size<float>(1, 1)));
	EXPECT_TRUE(tav::cd::box_box(P(5, 5), Size<float>(1, 1), P(0, 0), Size<float>(10, 10)));
	// The gaps are 0.25 across, and 2 - 1.5 = 0.5 above.
	EXPECT_FALSE(tav::cd::box_box(P(0, 0), Size<float>(10, 10), P(10.25f, 0), Size<float>(1, 1)));
	EXPECT_FALSE(tav::cd::box_box(P(0, 0), Size<float>(10, 10), P(0, -2), Size<float>(1, 1.5f)));
}

TEST(CD, LineLine)
{
	struct Case {
		const char *what;
		P a1, a2, b1, b2;
		bool meet;
		P crossing;
	};
	// clang-format off
	const Case cases[] = {
		{"crossing diagonals", {0, 0}, {2, 2}, {0, 2}, {2, 0}, true, {1, 1}},
		{"meeting at an end point", {0, 0}, {1, 0}, {1, 0}, {1, 1}, true, {1, 0}},
		{"starting at the other's start", {0, 0}, {1, 0}, {0, 0}, {0, 1}, true, {0, 0}},
		{"T junction", {0, 0}, {4, 0}, {2, -1}, {2, 0}, true, {2, 0}},
		{"would cross if longer", {0, 0}, {1, 1}, {3, 0}, {2, 1}, false, {}},
		{"parallel", {0, 0}, {2, 0}, {0, 1}, {2, 1}, false, {}},
		{"collinear and overlapping", {0, 0}, {2, 0}, {1, 0}, {3, 0}, false, {}},
		{"same segment", {0, 0}, {2, 2}, {0, 0}, {2, 2}, false, {}},
	};
	// clang-format on
	for (const Case &c : cases) {
		// The crossing is preset to -99 so the test can see whether line_line writes it when the
		// segments don't meet.
		P crossing(-99, -99);
		EXPECT_EQ(tav::cd::line_line(&c.a1, &c.a2, &c.b1, &c.b2, &crossing), c.meet) << c.what;
		// The same answer is expected when no crossing is asked for.
		EXPECT_EQ(tav::cd::line_line(&c.a1, &c.a2, &c.b1, &c.b2, nullptr), c.meet) << c.what;
		if (c.meet) {
			EXPECT_FLOAT_EQ(crossing.x, c.crossing.x) << c.what;
			EXPECT_FLOAT_EQ(crossing.y, c.crossing.y) << c.what;
		} else {
			EXPECT_EQ(crossing, P(-99, -99)) << c.what << ": crossing written without a meeting";
		}
	}
}

// Distance to the nearest point of the segment, which is an end when the foot of the perpendicular
// falls outside it: (1,5) to (0,0)-(0,2) is sqrt(1 + 9) = sqrt(10).
TEST(CD, DistPointLine)
{
	struct Case {
		const char *what;
		P p, a, b;
		float distance;
	};
	// clang-format off
	const Case cases[] = {
		{"beside a vertical segment", {3, 1}, {0, 0}, {0, 2}, 3},
		{"past the end of a vertical segment", {1, 5}, {0, 0}, {0, 2}, std::sqrt(10.0f)},
		{"before the start of a vertical segment", {0, -4}, {0, 0}, {0, 2}, 4},
		{"above a horizontal segment", {2, 3}, {0, 0}, {4, 0}, 3},
		{"below a reversed horizontal segment", {2, -3}, {4, 0}, {0, 0}, 3},
		{"over the end of a horizontal segment", {4, 2}, {0, 0}, {4, 0}, 2},
		{"past a horizontal segment", {6, 4}, {0, 0}, {4, 0}, std::sqrt(20.0f)},
		{"beside a diagonal", {0, 2}, {0, 0}, {2, 2}, std::sqrt(2.0f)},
		{"on the segment", {1, 1}, {0, 0}, {2, 2}, 0},
		{"past a diagonal", {3, 4}, {0, 0}, {2, 2}, std::sqrt(5.0f)},
	};
	// clang-format on
	for (const Case &c : cases)
		EXPECT_NEAR(tav::cd::dist_point_line(c.p, c.a, c.b), c.distance, 1e-3f) << c.what;
}
