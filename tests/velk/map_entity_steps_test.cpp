// The script steps that act on map entities and the area: slides, position checks, fades,
// deleting, turning, showing and hiding.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "probe_step.h"
#include "sprock/sprock.h"
#include "velk/area.h"
#include "velk/check_positions_step.h"
#include "velk/delete_map_entity_step.h"
#include "velk/fade_step.h"
#include "velk/map_entity.h"
#include "velk/set_direction_step.h"
#include "velk/set_solid_step.h"
#include "velk/set_visible_step.h"
#include "velk/slide_entity_step.h"
#include "world_fixture.h"

namespace world_test {

namespace {

class Entity_Steps : public World {
protected:
	// Adds a script of one step to the area game, watched for its done signal.
	void add_step(const std::function<velk::Step *(velk::Task *)> &make)
	{
		log.clear();
		test::add_script(game, [&](velk::Task *t) {
			velk::Step *step = make(t);
			step->add_monitor(&watcher);
			return std::vector<velk::Step *>{step};
		});
	}
	// Ticks until the step has signalled done; the tick it did, or -1.
	int ticks_until_done(int limit = 100) { return tick_until([&] { return !log.empty(); }, limit); }

	test::Call_Log log;
	test::Probe_Step watcher{nullptr, "watcher", log};
};

} // namespace

TEST_F(Entity_Steps, a_slide_moves_in_a_straight_line_at_its_speed_and_lands_exactly_on_the_tile)
{
	make_area({"......", "......", "......", "......"});
	velk::Map_Entity *crate = add_entity("crate", {1, 1});
	crate->set_direction(velk::DIRECTION_SOUTH, false, false);
	const int tile = tav::sprock::tile_size;
	struct Case {
		Point<int> from, to;
		float speed;
		int ticks;
	};
	const Case cases[] = {
		{{1, 1}, {2, 1}, tile / 6.0f, 6},   // a tile at a sixth of a tile a tick
		{{2, 1}, {2, 1}, 3.0f, 1},          // already there
		{{2, 1}, {4, 3}, 5.0f, -2},         // diagonal: however many ticks, it lands exactly
		{{4, 3}, {0, 0}, 1000.0f, 1},       // faster than the distance
	};
	for (const Case &c : cases) {
		crate->set_position(c.from);
		crate->set_offset({0.0f, 0.0f});
		add_step([&](velk::Task *t) { return new velk::Slide_Entity_Step(crate, c.to, c.speed, t); });
		std::vector<Point<float>> path;
		int took = tick_until([&] {
			Point<float> p;
			velk::tile_to_abs(crate->get_position(), crate->get_offset(), p);
			path.push_back(p);
			return !log.empty();
		});
		if (c.ticks > 0) {
			EXPECT_EQ(took, c.ticks) << c.to.x << "," << c.to.y;
		}
		EXPECT_EQ(crate->get_position(), c.to);
		EXPECT_EQ(crate->get_offset(), (Point<float>{0.0f, 0.0f}));
		// Every point of the way lies on the line from the start to the destination.
		Point<float> a{static_cast<float>(c.from.x * tile), static_cast<float>(c.from.y * tile)};
		Point<float> b{static_cast<float>(c.to.x * tile), static_cast<float>(c.to.y * tile)};
		for (const Point<float> &p : path) {
			float cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
			EXPECT_NEAR(cross, 0.0f, 0.01f * tile * tile);
		}
	}
	EXPECT_EQ(crate->get_direction(), velk::DIRECTION_SOUTH);
}

TEST_F(Entity_Steps, check_positions_waits_for_every_entity_on_its_tile_and_still_with_offsets)
{
	make_area({"......", "......"});
	velk::Map_Entity *a = add_entity("a", {0, 0});
	velk::Map_Entity *b = add_entity("b", {1, 0});

	add_step([&](velk::Task *t) { return new velk::Check_Positions_Step({}, {}, true, t); });
	EXPECT_EQ(ticks_until_done(), 1);

	add_step([&](velk::Task *t) { return new velk::Check_Positions_Step({a, b}, {{2, 0}, {3, 1}}, true, t); });
	tick(2);
	EXPECT_TRUE(log.empty());
	a->set_position({2, 0});
	b->set_position({3, 1});
	b->set_offset({0.5f, 0.0f});
	tick(2);
	EXPECT_TRUE(log.empty()); // b is still moving into its tile
	b->set_offset({0.0f, 0.0f});
	EXPECT_EQ(ticks_until_done(), 1);

	// Without the offset check a tile reached is enough; lists of different lengths pair up to
	// the shorter.
	b->set_offset({0.5f, 0.0f});
	add_step([&](velk::Task *t) { return new velk::Check_Positions_Step({a, b}, {{2, 0}}, false, t); });
	EXPECT_EQ(ticks_until_done(), 1);
}

TEST(Fade_Overlay, the_overlay_grows_to_the_full_colour_or_lifts_from_it)
{
	struct Case {
		bool out;
		int duration;
		velk::Ticks elapsed;
		SDL_Color overlay;
	};
	const SDL_Color red{200, 100, 50, 10};
	const Case cases[] = {
		{true, 1000, 0, {0, 0, 0, 0}},
		{true, 1000, 500, {100, 50, 25, 127}},
		{true, 1000, 1000, {200, 100, 50, 255}},
		{true, 1000, 5000, {200, 100, 50, 255}},
		{false, 1000, 0, {200, 100, 50, 255}},
		{false, 1000, 250, {150, 75, 37, 191}},
		{false, 1000, 1000, {0, 0, 0, 0}},
		{true, 0, 0, {200, 100, 50, 255}},
		{false, 0, 0, {0, 0, 0, 0}},
	};
	for (const Case &c : cases) {
		SDL_Color o = velk::Fade_Step::overlay_at(red, c.out, c.duration, c.elapsed);
		EXPECT_EQ(o.r, c.overlay.r) << c.out << " " << c.duration << " " << c.elapsed;
		EXPECT_EQ(o.g, c.overlay.g);
		EXPECT_EQ(o.b, c.overlay.b);
		EXPECT_EQ(o.a, c.overlay.a) << c.out << " " << c.duration << " " << c.elapsed;
	}
}

TEST_F(Entity_Steps, a_fade_colours_the_current_area_over_its_duration_and_one_of_no_length_ends_at_once)
{
	make_area({"...."});
	add_step([&](velk::Task *t) { return new velk::Fade_Step({0, 0, 0, 255}, true, 500, t); });
	int took = ticks_until_done();
	EXPECT_EQ(took, 31); // 500 ms at 60 ticks a second, from the first tick's time
	EXPECT_EQ(area->get_overlay_colour().a, 255);

	add_step([&](velk::Task *t) { return new velk::Fade_Step({0, 0, 0, 255}, false, 0, t); });
	EXPECT_EQ(ticks_until_done(), 1);
	EXPECT_EQ(area->get_overlay_colour().a, 0);
}

TEST_F(Entity_Steps, entity_switches_act_once_and_delete_takes_the_entity_out_of_its_area)
{
	make_area({"...."});
	velk::Map_Entity *post = add_entity("post", {1, 0});
	post->set_solid(true);

	add_step([&](velk::Task *t) { return new velk::Set_Solid_Step(post, false, t); });
	EXPECT_EQ(ticks_until_done(), 1);
	EXPECT_FALSE(post->is_solid());
	add_step([&](velk::Task *t) { return new velk::Set_Visible_Step(post, false, t); });
	EXPECT_EQ(ticks_until_done(), 1);
	EXPECT_FALSE(post->is_visible());
	add_step([&](velk::Task *t) { return new velk::Set_Direction_Step(post, velk::DIRECTION_WEST, false, false, t); });
	EXPECT_EQ(ticks_until_done(), 1);
	EXPECT_EQ(post->get_direction(), velk::DIRECTION_WEST);

	add_step([&](velk::Task *t) { return new velk::Delete_Map_Entity_Step(post, t); });
	EXPECT_EQ(ticks_until_done(), 1);
	EXPECT_EQ(area->find_entity("post"), nullptr);
}

} // namespace world_test
