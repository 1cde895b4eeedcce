// Directions and tile/pixel coordinates; pausing the leader's input, and the steps that do it or
// open a shop.
#include <gtest/gtest.h>

#include "sprock/sprock.h"
#include "velk/general.h"
#include "velk/input.h"
#include "velk/pause_presses_step.h"
#include "velk/shop_step.h"
#include "world_fixture.h"

using tav::util::Point;

TEST(Direction, add_direction_moves_n_tiles_and_leaves_other_values_alone)
{
	struct Case {
		int d;
		int n;
		Point<int> expected;
	};
	// Starting from (5, 5), north lowers y. A negative n moves the other way, so west by -1 gives
	// (6, 5). NONE and 7 leave the point as it is.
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
	// Any nonzero x decides alone: {3, -5} is EAST even though y is larger. y counts only when x
	// is 0, and {0, 0} gives NONE.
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
	// Whole tiles move into the tile, and the fraction left keeps the sign of the sum. For
	// example, 0.75 + 0.5 = 1.25 gives one tile and 0.25. Likewise -0.5 - 0.75 = -1.25 takes one
	// tile off and leaves -0.25.
	const Case cases[] = {
		{{0.75f, 0}, {0.5f, 0}, {11, 20}, {0.25f, 0}},
		{{0.25f, 0}, {-0.5f, 0}, {10, 20}, {-0.25f, 0}},
		{{0, -0.5f}, {0, -0.75f}, {10, 19}, {0, -0.25f}},
		{{0, 0}, {2.5f, 0}, {12, 20}, {0.5f, 0}},
	};
	for (const Case &c : cases) {
		Point<int> tile{10, 20};
		Point<float> offset = c.offset;
		velk::add_tiles(tile, offset, c.delta);
		EXPECT_EQ(tile, c.tile_after);
		EXPECT_FLOAT_EQ(offset.x, c.offset_after.x);
		EXPECT_FLOAT_EQ(offset.y, c.offset_after.y);
	}
}

// Callers pass a delta made on the spot, or the offset itself to double it.
TEST(Tile_Coordinates, add_tiles_takes_a_temporary_delta_or_the_offset_itself)
{
	Point<int> tile{3, 4};
	Point<float> offset{0.5f, 0.25f};
	// x: 0.5 + 1 = 1.5 gives tile 4 and 0.5. y: 0.25 - 0.5 = -0.25 stays on tile 4.
	velk::add_tiles(tile, offset, {1.0f, -0.5f});
	EXPECT_EQ(tile, (Point<int>{4, 4}));
	EXPECT_FLOAT_EQ(offset.x, 0.5f);
	EXPECT_FLOAT_EQ(offset.y, -0.25f);

	offset = {0.75f, 0.5f};
	// The offset is also the delta, and it is still read in full: 0.75 + 0.75 = 1.5 and 0.5 + 0.5
	// = 1.0 each move one tile.
	velk::add_tiles(tile, offset, offset);
	EXPECT_EQ(tile, (Point<int>{5, 5}));
	EXPECT_FLOAT_EQ(offset.x, 0.5f);
	EXPECT_FLOAT_EQ(offset.y, 0.0f);
}

TEST(Tile_Coordinates, abs_to_tile_truncates_toward_zero_and_tile_to_abs_goes_back)
{
	// The conversions divide and multiply by this global tile size.
	tav::sprock::tile_size = 12;
	Point<int> tile;
	Point<float> offset;
	// -6 / 12 = -0.5 truncates to tile 0 with -0.5 left over; 30 / 12 = 2.5 gives tile 2 and 0.5.
	velk::abs_to_tile({-6, 30}, tile, offset);
	EXPECT_EQ(tile, (Point<int>{0, 2}));
	EXPECT_FLOAT_EQ(offset.x, -0.5f);
	EXPECT_FLOAT_EQ(offset.y, 0.5f);

	Point<float> pixel;
	// (2 + 0.5) * 12 = 30 and 3 * 12 = 36.
	velk::tile_to_abs({2, 3}, {0.5f, 0}, pixel);
	EXPECT_FLOAT_EQ(pixel.x, 30);
	EXPECT_FLOAT_EQ(pixel.y, 36);
	velk::tile_to_abs(tile, offset, pixel);
	EXPECT_FLOAT_EQ(pixel.x, -6);
	EXPECT_FLOAT_EQ(pixel.y, 30);
}

namespace {

const std::vector<std::string> open_field = {
	"........",
	"........",
	"........",
	"........",
	"........",
};

class Leader_Input : public world_test::World {
protected:
	void SetUp() override
	{
		World::SetUp();
		make_area(open_field);
		// The leader starts at (2, 1) on the open field, with room to walk south.
		add_party({{2, 1}, {2, 0}});
	}
	// Null when the leader is driven by any other kind of input step.
	velk::Player_Input_Step *player_step() { return dynamic_cast<velk::Player_Input_Step *>(leader()->get_input_step()); }
};

} // namespace

TEST_F(Leader_Input, pausing_the_player_stops_its_input_and_forgets_held_keys)
{
	ASSERT_NE(player_step(), nullptr);
	press(g->key_d); // starts the step onto (2, 2) at once
	velk::pause_player_input(true);
	EXPECT_TRUE(player_step()->is_input_paused());
	// Keys pressed during the pause have no effect, and the step already under way still finishes.
	press(g->key_r);
	tick(60);
	EXPECT_EQ(leader()->get_position(), (Point<int>{2, 2})) << "the step under way ends; nothing more";
	velk::pause_player_input(false);
	EXPECT_FALSE(player_step()->is_input_paused());
	tick(60);
	EXPECT_EQ(leader()->get_position(), (Point<int>{2, 2})) << "keys held across the pause were forgotten";
	release(g->key_d);
	release(g->key_r);

	// A leader driven by a plain input step is left alone.
	velk::Map_Entity_Input_Step *own = leader()->get_input_step();
	// The follower's input step drives the leader for a moment, so the pause has no player step to
	// act on.
	leader()->set_input_step(follower()->get_input_step());
	velk::pause_player_input(true);
	leader()->set_input_step(own);
	EXPECT_FALSE(player_step()->is_input_paused());
}

TEST_F(Leader_Input, pause_presses_step_holds_presses_and_resuming_can_replay_the_held_direction)
{
	struct Case {
		bool repeat_pressed;
		Point<int> after_resume;
	};
	// When the held direction is replayed, the leader steps to (2, 2) at once on resume; otherwise
	// it stays at (2, 1).
	const Case cases[] = {{true, {2, 2}}, {false, {2, 1}}};
	for (const Case &c : cases) {
		leader()->set_position({2, 1});
		velk::Pause_Presses_Step pause(true, false, nullptr);
		pause.start();
		EXPECT_TRUE(velk::are_presses_paused());
		EXPECT_FALSE(pause.run()) << "finishes in its first run";
		press(g->key_d);
		tick(30);
		EXPECT_EQ(leader()->get_position(), (Point<int>{2, 1})) << "no walking while presses are paused";

		velk::Pause_Presses_Step resume(false, c.repeat_pressed, nullptr);
		resume.start();
		EXPECT_FALSE(velk::are_presses_paused());
		EXPECT_EQ(leader()->get_position(), c.after_resume) << "repeat_pressed " << c.repeat_pressed;
		release(g->key_d);
		// Release and tick, so the next case starts with no key held and no step under way.
		tick(30);
	}
}

TEST_F(Leader_Input, shop_step_pauses_the_area_game_for_the_shop_and_finishes)
{
	// The shop is given two default-made objects.
	velk::Shop_Step shop(velk::OBJECT_ITEM, {velk::Object(), velk::Object()}, nullptr);
	shop.start();
	EXPECT_TRUE(game->is_pausing());
	EXPECT_FALSE(shop.run());
}

TEST(Leader_Input_Without_Area, helpers_and_shop_step_do_nothing_without_an_area_game)
{
	test::Globals_Scope g;
	// With no area game present, both helpers do nothing and presses are never marked paused.
	velk::pause_player_input(true);
	velk::pause_presses(true, true);
	EXPECT_FALSE(velk::are_presses_paused());
	velk::Shop_Step shop(velk::OBJECT_WEAPON, {}, nullptr);
	shop.start();
	EXPECT_FALSE(shop.run());
}
