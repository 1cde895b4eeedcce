// Directions and tile/pixel coordinates.
#include <gtest/gtest.h>

#include "sprock/sprock.h"
#include "velk/general.h"

using tav::util::Point;

TEST(Direction, add_direction_moves_n_tiles_and_leaves_other_values_alone)
{
	struct Case {
		int d;
		int n;
		Point<int> expected;
	};
	const Case cases[] = {
		{velk::DIRECTION_NORTH, 2, {5, 3}}, {velk::DIRECTION_EAST, 2, {7, 5}},
		{velk::DIRECTION_SOUTH, 2, {5, 7}}, {velk::DIRECTION_WEST, 2, {3, 5}},
		{velk::DIRECTION_WEST, -1, {6, 5}}, {velk::DIRECTION_NONE, 5, {5, 5}},
		{7, 5, {5, 5}},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(velk::add_direction({5, 5}, static_cast<velk::Direction>(c.d), c.n), c.expected)
			<< "direction " << c.d << " n " << c.n;
	}
}

TEST(Direction, direction_from_offset_lets_the_horizontal_part_decide)
{
	struct Case {
		Point<int> offset;
		velk::Direction expected;
	};
	const Case cases[] = {
		{{3, -5}, velk::DIRECTION_EAST}, {{-1, 9}, velk::DIRECTION_WEST}, {{0, -2}, velk::DIRECTION_NORTH},
		{{0, 4}, velk::DIRECTION_SOUTH}, {{0, 0}, velk::DIRECTION_NONE},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(velk::direction_from_offset(c.offset), c.expected) << c.offset.x << "," << c.offset.y;
	}
}

TEST(Tile_Coordinates, add_tiles_keeps_the_fraction_with_its_sign)
{
	struct Case {
		Point<float> offset;
		Point<float> delta;
		Point<int> tile_after;
		Point<float> offset_after;
	};
	const Case cases[] = {
		{{0.75f, 0}, {0.5f, 0}, {11, 20}, {0.25f, 0}},
		{{0.25f, 0}, {-0.5f, 0}, {10, 20}, {-0.25f, 0}},
		{{0, -0.5f}, {0, -0.75f}, {10, 19}, {0, -0.25f}},
		{{0, 0}, {2.5f, 0}, {12, 20}, {0.5f, 0}},
	};
	for (const Case &c : cases) {
		Point<int> tile{10, 20};
		Point<float> offset = c.offset;
		Point<float> delta = c.delta;
		velk::add_tiles(tile, offset, delta);
		EXPECT_EQ(tile, c.tile_after);
		EXPECT_FLOAT_EQ(offset.x, c.offset_after.x);
		EXPECT_FLOAT_EQ(offset.y, c.offset_after.y);
	}
}

TEST(Tile_Coordinates, abs_to_tile_truncates_toward_zero_and_tile_to_abs_goes_back)
{
	tav::sprock::tile_size = 12;
	Point<int> tile;
	Point<float> offset;
	velk::abs_to_tile({-6, 30}, tile, offset);
	EXPECT_EQ(tile, (Point<int>{0, 2}));
	EXPECT_FLOAT_EQ(offset.x, -0.5f);
	EXPECT_FLOAT_EQ(offset.y, 0.5f);

	Point<float> pixel;
	velk::tile_to_abs({2, 3}, {0.5f, 0}, pixel);
	EXPECT_FLOAT_EQ(pixel.x, 30);
	EXPECT_FLOAT_EQ(pixel.y, 36);
	velk::tile_to_abs(tile, offset, pixel);
	EXPECT_FLOAT_EQ(pixel.x, -6);
	EXPECT_FLOAT_EQ(pixel.y, 30);
}
