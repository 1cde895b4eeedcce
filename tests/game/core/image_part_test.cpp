// The part of an image copied back to its own place: the battle picture under the heat haze, and the image of
// the window the storm god is drawn into, with boxes inside them, reaching past them and beside them.
#include <gtest/gtest.h>

#include <string>

#include "core/image_part.h"

namespace {

struct Image_Part_Case {
	std::string what;
	tav::util::Size<int> image;
	tav::util::Point<float> texel_at_origin;
	float texels_per_pixel;
	tav::util::Rectangle<int> box;
	// Expected:
	tav::util::Rectangle<int> dest;
	tav::util::Point<float> source;
	tav::util::Size<int> source_size;
};

TEST(Image_Part, a_part_is_the_image_under_the_box_and_ends_where_the_image_does)
{
	// The picture 14 rows down a 144 x 109 screen (a 5:4 window), and 8 across and 4 down a 160 x 90 one.
	const tav::util::Size<int> picture{144, 81};
	const Image_Part_Case cases[] = {
		{"inside the picture", picture, {0, -14}, 1, {32, 26, 24, 40}, {32, 26, 24, 40}, {32, 12}, {24, 40}},
		{"rising above the picture's top", picture, {0, -14}, 1, {77, -5, 24, 40}, {77, 14, 24, 21}, {77, 0},
			{24, 21}},
		{"past its left side on the wide screen", picture, {-8, -4}, 1, {3, 20, 24, 40}, {8, 20, 19, 40},
			{0, 16}, {19, 40}},
		{"past its right and lower sides", picture, {-8, -4}, 1, {140, 70, 24, 40}, {140, 70, 12, 15}, {132, 66},
			{12, 15}},
		{"above it altogether", picture, {0, -14}, 1, {77, -30, 24, 10}, {0, 0, 0, 0}, {0, 0}, {0, 0}},
		// A 1000 x 800 window: bars of 21 rows above and below the screen, 6.951389 window pixels a pixel.
		{"the window below the bar", {1000, 800}, {0, 21}, 6.951389f, {55, 0, 70, 86}, {55, 0, 70, 86},
			{382, 21}, {486, 597}},
		// A 1280 x 720 window, 8 to a pixel: a box 93 rows high from the top ends with the window, 90 down.
		{"reaching below the window", {1280, 720}, {0, 0}, 8, {59, 0, 70, 93}, {59, 0, 70, 90}, {472, 0},
			{560, 720}},
		{"no texels to a pixel", picture, {0, 0}, 0, {10, 10, 5, 5}, {0, 0, 0, 0}, {0, 0}, {0, 0}},
	};
	for (const Image_Part_Case &c : cases) {
		SCOPED_TRACE(c.what);
		const Image_Part part = image_part_in_place(c.image, c.texel_at_origin, c.texels_per_pixel, c.box);
		EXPECT_EQ(part.dest, c.dest);
		EXPECT_EQ(part.empty(), c.dest.w == 0);
		if (part.empty())
			continue;
		EXPECT_FLOAT_EQ(part.source.x, c.source.x);
		EXPECT_FLOAT_EQ(part.source.y, c.source.y);
		EXPECT_EQ(part.source_size.w, c.source_size.w);
		EXPECT_EQ(part.source_size.h, c.source_size.h);
	}
}

} // namespace
