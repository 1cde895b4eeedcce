// The small map-entity steps on a lone entity: where the slide ends, with and without snapping, and
// how many ticks it takes; the jump's walk to its take-off point, its arc by the game clock, its
// landing and its solidity.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/entity_steps.h"
#include "fake_clock.h"
#include "sprock/sprock.h"
#include "velk/general.h"
#include "velk/map_entity.h"

namespace {

using tav::util::Point;

// 12-pixel tiles for one test, put back after it.
class Tile_Size {
public:
	Tile_Size() : saved(tav::sprock::tile_size) { tav::sprock::tile_size = 12; }
	~Tile_Size() { tav::sprock::tile_size = saved; }

private:
	int saved;
};

} // namespace

TEST(Custom_Slide_Entity_Step, ends_on_the_target_when_snapping_and_with_its_last_whole_step_otherwise)
{
	struct Case {
		float speed;
		int snap;
		int ticks;		 // runs until it ends
		float end_x;	 // pixels from the left of the map
	};
	// From tile (1, 2) to (3, 2) with 12-pixel tiles: 24 pixels to the right.
	const std::vector<Case> cases = {
		{5, 1, 5, 36},	 // 5 steps: the fifth lands exactly on the tile
		{5, 0, 5, 37},	 // the fifth whole step passes it by a pixel
		{100, 0, 1, 112}, // faster than the whole way: ends in the first tick
		{100, 1, 1, 36},
	};
	Tile_Size tile_size;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.speed + c.snap * 1000);
		velk::Map_Entity entity("crate");
		entity.set_position({1, 2});
		Custom_Slide_Entity_Step step(&entity, {3, 2}, c.speed, c.snap, nullptr);
		step.start();
		int ticks = 1;
		while (step.run() && ticks < 100)
			ticks++;
		EXPECT_EQ(ticks, c.ticks);
		EXPECT_FLOAT_EQ(entity.get_position().x * 12 + entity.get_offset().x * 12, c.end_x);
		EXPECT_FLOAT_EQ(entity.get_position().y * 12 + entity.get_offset().y * 12, 24);
	}
}

TEST(Jump_Step, walks_to_its_takeoff_then_follows_the_arc_by_the_clock_and_lands_on_the_target_tile)
{
	struct Sample {
		int ms; // after the flight began
		Point<float> offset;
	};
	struct Case {
		std::string name;
		Point<int> from, target;
		Point<float> takeoff;
		float height;
		int walk_ticks; // runs until the take-off point is reached, a quarter tile a run
		int duration;	// 24 ms a pixel of the path
		std::vector<Sample> samples;
		velk::Direction facing;
	};
	const std::vector<Case> cases = {
		// Level with the start: 12 up, 12 down, 24 pixels; the top at half the time, half way across.
		{"level, east", {2, 3}, {4, 3}, {0.5f, 0}, 12, 2, 576,
			{{0, {0.5f, 0}}, {144, {0.875f, -0.5f}}, {288, {1.25f, -1}}, {432, {1.625f, -0.5f}}, {575, {1.99740f, -0.00347f}}},
			velk::DIRECTION_EAST},
		// Two rows down: 6 up and 30 down, 36 pixels; the top after a sixth of the time.
		{"down, west", {5, 2}, {3, 4}, {0, 0}, 6, 0, 864,
			{{0, {0, 0}}, {144, {-1, -0.5f}}, {504, {-1.5f, 0.75f}}},
			velk::DIRECTION_WEST},
	};
	Tile_Size tile_size;
	test::Fake_Clock clock(1000);
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		velk::Map_Entity entity("jumper");
		entity.set_position(c.from);
		entity.set_speed(0.25f);
		ASSERT_TRUE(entity.is_solid());
		Jump_Step step(&entity, c.takeoff, c.height, c.target, nullptr);
		step.start();
		EXPECT_FALSE(entity.is_solid());

		int walk = 0;
		while (entity.get_offset().x != c.takeoff.x && walk < 100) {
			ASSERT_TRUE(step.run());
			walk++;
		}
		// The run that reaches the take-off point starts the jump; the next one (no sprite, so no
		// crouch to wait out) starts its clock.
		EXPECT_EQ(walk, c.walk_ticks);
		if (c.walk_ticks == 0) {
			ASSERT_TRUE(step.run());
		}
		ASSERT_TRUE(step.run());
		const velk::Ticks began = clock.now();
		for (const Sample &s : c.samples) {
			clock.set(began + s.ms);
			ASSERT_TRUE(step.run()) << s.ms;
			EXPECT_NEAR(entity.get_offset().x, s.offset.x, 1e-4) << s.ms;
			EXPECT_NEAR(entity.get_offset().y, s.offset.y, 1e-4) << s.ms;
			EXPECT_EQ(entity.get_position(), c.from) << s.ms;
			EXPECT_FALSE(entity.is_solid()) << s.ms;
		}
		clock.set(began + c.duration);
		EXPECT_FALSE(step.run());
		EXPECT_EQ(entity.get_position(), c.target);
		EXPECT_EQ(entity.get_offset(), Point<float>(0, 0));
		EXPECT_EQ(entity.get_direction(), c.facing);
		EXPECT_TRUE(entity.is_solid());
	}
}

TEST(Jump_Step, keeps_a_non_solid_entity_non_solid_after_landing)
{
	Tile_Size tile_size;
	test::Fake_Clock clock(0);
	velk::Map_Entity entity("ghost");
	entity.set_solid(false);
	entity.set_position({1, 1});
	Jump_Step step(&entity, {0, 0}, 6, {2, 1}, nullptr);
	step.start();
	ASSERT_TRUE(step.run()); // at the take-off point
	ASSERT_TRUE(step.run()); // the clock starts
	clock.advance(10000);
	EXPECT_FALSE(step.run());
	EXPECT_EQ(entity.get_position(), Point<int>(2, 1));
	EXPECT_FALSE(entity.is_solid());
}
