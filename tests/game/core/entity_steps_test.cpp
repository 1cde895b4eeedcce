// The slide step: where the entity ends, with and without snapping, and how many ticks it takes.
#include <gtest/gtest.h>

#include <vector>

#include "core/entity_steps.h"
#include "sprock/sprock.h"
#include "velk/map_entity.h"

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
	const int saved_tile_size = tav::sprock::tile_size;
	tav::sprock::tile_size = 12;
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
	tav::sprock::tile_size = saved_tile_size;
}
