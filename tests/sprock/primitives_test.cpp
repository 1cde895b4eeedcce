// Primitives in a real window at scale 1: outlines, fills, lines, triangles and rings.
#include <gtest/gtest.h>

#include "gl_window.h"
#include "sprock/gfx.h"
#include "sprock/primitives.h"
#include "sprock/sprock.h"

namespace primitives_test {

using namespace tav::gfx;
using test_support::black;
using test_support::GL_Window;
using test_support::RGBA;
using test_support::yellow;

namespace {
// Draws each primitive into a real window and reads single pixels back, checking that points
// inside a shape come out yellow and points just past its edge stay black. The clears separate the
// groups, so an earlier shape cannot satisfy a later probe.
const SDL_Color paint{255, 255, 0, 255};
} // namespace

TEST(Primitives_GL, shapes_cover_the_pixels_they_should)
{
	GL_Window window({144, 81}, {144, 81});
	GL_WINDOW_SKIP_IF_NO_DISPLAY(window);
	clear({0, 0, 0, 255});
	draw_primitives_start();
	// The outline spans x 10..39 and y 20..59 with a band two pixels wide, so x 11 is painted and
	// x 12 is not, while x 38 is painted and x 40 is outside.
	draw_rectangle(paint, {10, 20}, {30, 40}, 2);
	draw_primitives_end();
	EXPECT_EQ(window.pixel(11, 21), yellow);
	EXPECT_EQ(window.pixel(39, 59), yellow);
	EXPECT_EQ(window.pixel(11, 40), yellow);
	EXPECT_EQ(window.pixel(38, 40), yellow);
	EXPECT_EQ(window.pixel(20, 30), black);
	EXPECT_EQ(window.pixel(12, 40), black);
	EXPECT_EQ(window.pixel(40, 40), black);
	EXPECT_EQ(window.pixel(20, 60), black);

	clear({0, 0, 0, 255});
	// Thickness 2 fills rows 9 and 10 only.
	draw_line(paint, {50, 10}, {60, 10}, 2);
	EXPECT_EQ(window.pixel(55, 9), yellow);
	EXPECT_EQ(window.pixel(55, 10), yellow);
	EXPECT_EQ(window.pixel(55, 11), black);
	EXPECT_EQ(window.pixel(55, 8), black);

	SDL_Color corners[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
	// The probes use a lower bound because the corner colours blend across the fill.
	draw_filled_rectangle(corners, {70, 10}, {20, 20});
	EXPECT_GT(window.pixel(70, 10).r, 200);
	EXPECT_GT(window.pixel(89, 10).g, 200);
	EXPECT_GT(window.pixel(89, 29).b, 200);

	// A point past the hypotenuse x + y = 130 stays clear: 118 + 28 = 146.
	draw_filled_triangle(paint, {100, 10}, {120, 10}, {100, 30});
	EXPECT_EQ(window.pixel(102, 12), yellow);
	EXPECT_EQ(window.pixel(118, 28), black);

	clear({0, 0, 0, 255});
	// The three-pixel band of the ring holds distance 18 from the centre, and distance 10 lies in
	// its hollow.
	draw_circle(paint, {40, 40}, 20, 3);
	draw_filled_circle(paint, {100, 40}, 10);
	EXPECT_EQ(window.pixel(40, 40), black);
	EXPECT_EQ(window.pixel(40 + 18, 40), yellow);
	EXPECT_EQ(window.pixel(40, 40 - 18), yellow);
	EXPECT_EQ(window.pixel(40 + 10, 40), black);
	EXPECT_EQ(window.pixel(100, 40), yellow);
	EXPECT_EQ(window.pixel(100 + 8, 40), yellow);
	EXPECT_EQ(window.pixel(100 + 12, 40), black);

	// With radii 20 across and 5 down, a point 18 across is inside and a point 7 down is outside.
	draw_filled_ellipse(paint, {40, 70}, 20, 5);
	EXPECT_EQ(window.pixel(58, 70), yellow);
	EXPECT_EQ(window.pixel(40, 77), black);
}

} // namespace primitives_test
