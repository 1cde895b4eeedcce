// Wandering and looking-around characters: limits around home, pauses between walks, the random
// choice of direction, characters that may go nowhere or are walled in, and turning at random.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "sprock/mt19937ar.h"
#include "velk/input.h"
#include "velk/tile_movement.h"
#include "world_fixture.h"

namespace world_test {
namespace {

using velk::Map_Entity;
using velk::Wander_Input_Step;

// Ten rows of sixteen free tiles.
const std::vector<std::string> meadow = {
	"................",
	"................",
	"................",
	"................",
	"................",
	"................",
	"................",
	"................",
	"................",
	"................",
};

// Logic ticks until a pause of `ms` is over at 60 ticks a second, by the engine's own rule.
int ticks_for(int ms)
{
	// Counts up from zero ticks until the truncated milliseconds passed reach ms: for 40 ms, two
	// ticks give 33 and three give about 50, so the result is 3.
	int t = 0;
	while (static_cast<int>(1000.0f / 60 * t) < ms) {
		t++;
	}
	return t;
}

class Wander : public World {
protected:
	Map_Entity *wanderer(Point<int> home, int max_dist, bool l = true, bool r = true, bool u = true, bool d = true)
	{
		// Every wanderer is named sheep; start is called with the area before the entity is added
		// to that area.
		auto *e = new Map_Entity("sheep");
		e->set_position(home);
		e->set_wanders(l, r, u, d, home, max_dist);
		e->start(area);
		area->add_entity(e);
		return e;
	}
	// The cast holds only for entities whose wanders were set, as wanderer does.
	Wander_Input_Step *step_of(Map_Entity *e) { return static_cast<Wander_Input_Step *>(e->get_input_step()); }
};

TEST_F(Wander, a_wanderer_stays_within_its_distance_of_home_and_rests_between_walks)
{
	make_area(meadow);
	Map_Entity *sheep = wanderer({8, 5}, 2);
	// Ordered by x, then by y.
	std::set<Point<int>, bool (*)(const Point<int> &, const Point<int> &)> visited(
		[](const Point<int> &a, const Point<int> &b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
	int walks = 0;
	int last_start = -100000;
	int shortest_gap = 1 << 30;
	Point<int> last = sheep->get_position();
	for (int t = 0; t < 10000; t++) {
		tick();
		Point<int> p = sheep->get_position();
		ASSERT_LE(std::abs(p.x - 8), 2) << t;
		ASSERT_LE(std::abs(p.y - 5), 2) << t;
		// Every tile change counts as a walk, so the gap check needs any two tile changes in a row
		// to lie at least a 2500 ms pause apart.
		if (p != last) {
			walks++;
			if (walks > 1) {
				shortest_gap = std::min(shortest_gap, t - last_start);
			}
			last_start = t;
			last = p;
		}
		visited.insert(p);
	}
	// Ten thousand ticks must give over 40 moves and at least 10 distinct tiles, all within 2 of
	// home on each axis.
	EXPECT_GT(walks, 40);
	EXPECT_GE(visited.size(), 10u) << "it gets about";
	// A walk starts the tick after the pause is over, and the pause counts from the walk's start.
	EXPECT_GE(shortest_gap, ticks_for(2500));
}

TEST_F(Wander, with_all_four_directions_each_other_one_is_taken_with_chance_209_in_1001)
{
	make_area(meadow);
	Map_Entity *sheep = wanderer({8, 5}, 100);
	Wander_Input_Step *step = step_of(sheep);
	// A fixed seed makes the run repeatable; 200000 draws bring the ratio within 0.004 of
	// 209/1001.
	tav::util::srand(77);
	const int draws = 200000;
	int switched_to_first = 0;
	// From a known current choice, down: left is the first of the other three to be offered.
	for (int i = 0; i < draws; i++) {
		// Draws until the current choice is 3, so every counted draw starts from the same choice.
		while (step->get_current_choice() != 3) {
			step->choose_target({8, 5});
		}
		Point<int> target = step->choose_target({8, 5});
		// One tile to the x-minus side of (8, 5), the left of the comment above.
		if (target == Point<int>{7, 5}) {
			switched_to_first++;
		}
	}
	EXPECT_NEAR(static_cast<double>(switched_to_first) / draws, 209.0 / 1001, 0.004);
}

TEST_F(Wander, a_wanderer_allowed_one_direction_walks_it_until_the_limit_turns_it_back)
{
	make_area(meadow);
	Map_Entity *sheep = wanderer({8, 5}, 2, false, true, false, false);
	Wander_Input_Step *step = step_of(sheep);
	std::vector<int> xs;
	Point<int> p{8, 5};
	for (int i = 0; i < 9; i++) {
		// Each target comes from the one before: x climbs to 10 (home 8 plus 2), falls to 6, then
		// climbs again, so the limit turns the walk back on both sides though only one direction
		// is allowed.
		p = step->choose_target(p);
		xs.push_back(p.x);
	}
	EXPECT_EQ(xs, (std::vector<int>{9, 10, 9, 8, 7, 6, 7, 8, 9}));
}

TEST_F(Wander, a_wanderer_with_no_direction_allowed_stands_still)
{
	make_area(meadow);
	// Even away from home, as a stored game may have left it.
	Map_Entity *post = wanderer({8, 5}, 2, false, false, false, false);
	// Placed 4 from home, past its distance of 2; after 2000 ticks it has not moved and the step
	// reports no allowed direction.
	post->set_position({12, 5});
	tick(2000);
	EXPECT_EQ(post->get_position(), (Point<int>{12, 5}));
	EXPECT_EQ(step_of(post)->get_allowed_count(), 0);
}

TEST_F(Wander, a_negative_distance_counts_as_none)
{
	make_area(meadow);
	Map_Entity *sheep = wanderer({8, 5}, -3);
	// Over 3000 ticks, x stays within one tile of home and y never changes.
	for (int t = 0; t < 3000; t++) {
		tick();
		ASSERT_LE(std::abs(sheep->get_position().x - 8), 1);
		ASSERT_EQ(sheep->get_position().y, 5);
	}
}

TEST_F(Wander, a_walled_in_wanderer_waits_without_searching_paths)
{
	make_area({
		".....",
		"..#..",
		".#.#.",
		"..#..",
		".....",
	});
	// Home (2, 2) has a wall on all four sides.
	Map_Entity *sheep = wanderer({2, 2}, 2);
	tick(200);
	// The path-search counter is shared by all input steps; after 200 ticks to settle, 1000 more
	// must not add to it.
	std::uint64_t searches = velk::Map_Entity_Input_Step::path_searches;
	tick(1000);
	EXPECT_EQ(velk::Map_Entity_Input_Step::path_searches, searches);
	EXPECT_EQ(sheep->get_position(), (Point<int>{2, 2}));
}

TEST_F(Wander, a_wanderer_blocked_one_way_takes_another_later)
{
	make_area({
		".....",
		"..#..",
		".#.#.",
		".....",
	});
	Map_Entity *sheep = wanderer({2, 2}, 1);
	// Walls on three sides leave only (2, 3) open; tick_until must return a non-negative value
	// within 5000 ticks, and the move must be to that tile.
	EXPECT_GE(tick_until([&] { return sheep->get_position() != Point<int>{2, 2}; }, 5000), 0);
	EXPECT_EQ(sheep->get_position(), (Point<int>{2, 3}));
}

class Look_Around : public World {
protected:
	Map_Entity *looker(std::vector<velk::Direction> excluded)
	{
		auto *e = new Map_Entity("guard");
		e->set_position({3, 3});
		e->set_looks_around(std::move(excluded));
		e->start(area);
		area->add_entity(e);
		return e;
	}
};

TEST_F(Look_Around, a_looker_turns_every_five_seconds_but_never_to_an_excluded_direction)
{
	make_area(meadow);
	Map_Entity *guard = looker({velk::DIRECTION_NORTH});
	std::set<int> faced;
	int turns = 0;
	// Five minutes at 60 ticks a second; a turn is counted only when the facing changes.
	for (int t = 0; t < 60 * 300; t++) {
		velk::Direction before = guard->get_direction();
		tick();
		if (guard->get_direction() != before) {
			turns++;
		}
		faced.insert(guard->get_direction());
	}
	// North is never faced, and east, west and south all are.
	EXPECT_EQ(faced.count(velk::DIRECTION_NORTH), 0u);
	EXPECT_EQ(faced.count(velk::DIRECTION_EAST) + faced.count(velk::DIRECTION_WEST) + faced.count(velk::DIRECTION_SOUTH),
		3u);
	// Sixty turns in five minutes, of which a third keep the direction.
	EXPECT_GT(turns, 25);
	EXPECT_LT(turns, 60);
	EXPECT_EQ(guard->get_position(), (Point<int>{3, 3}));
}

TEST_F(Look_Around, a_looker_with_every_direction_excluded_never_turns)
{
	make_area(meadow);
	Map_Entity *guard = looker({velk::DIRECTION_NORTH, velk::DIRECTION_EAST, velk::DIRECTION_SOUTH, velk::DIRECTION_WEST});
	tick(60 * 30);
	// With every direction excluded, the facing is still DIRECTION_NONE after thirty seconds.
	EXPECT_EQ(guard->get_direction(), velk::DIRECTION_NONE);
}

} // namespace
} // namespace world_test
