// Tile movement: timing of a move, refused moves, followers trailing the leader, walks that go on
// without a standing frame, and an entity deleted while it walks.
#include <gtest/gtest.h>

#include "sprock/sprite.h"
#include "velk/input.h"
#include "velk/instance.h"
#include "velk/system.h"
#include "velk/task.h"
#include "velk/tile_movement.h"
#include "world_fixture.h"

namespace world_test {
namespace {

using velk::Direction;
using velk::Map_Entity;
using velk::Tile_Movement_Step;

// Counts the done signals of the step it monitors.
class Signal_Counter : public velk::Step {
public:
	using Step::Step;
	// Adds one for each done signal from any step this counter monitors; the tests read the count
	// to see when a move has ended.
	void done_signal(velk::Step *) override { signals++; }
	int signals = 0;
};

class Tile_Movement : public World {
protected:
	// A bare movement step for an entity, watched by a counter.
	Tile_Movement_Step *move(Map_Entity *entity, Direction d)
	{
		// The movement step and the counter get separate tasks in the area's entity movement
		// system, so the fixture's ticks reach both.
		velk::System *system = area->get_entity_movement_system();
		auto *task = new velk::Task(system);
		// The tests expect the move to have begun once this returns, before any tick: the tile and
		// offset have changed already.
		auto *step = new Tile_Movement_Step(entity, d, task);
		task->get_steps().push_back(step);
		system->get_tasks().push_back(task);
		auto *counter_task = new velk::Task(system);
		counter = new Signal_Counter(counter_task);
		counter_task->get_steps().push_back(counter);
		system->get_tasks().push_back(counter_task);
		// Each call replaces counter, so a test only ever sees the signals of the latest move it
		// made.
		step->add_monitor(counter);
		return step;
	}

	Signal_Counter *counter = nullptr;
};

// Six rows of ten free tiles, no walls.
const std::vector<std::string> open_field = {
	"..........",
	"..........",
	"..........",
	"..........",
	"..........",
	"..........",
};

TEST_F(Tile_Movement, a_move_changes_the_tile_at_once_and_slides_for_twenty_ticks)
{
	struct Case {
		Direction d;
		Point<int> tile;
		Point<float> offset;
	};
	// From (3, 4) each move changes the tile by one at once, and the offset is that step reversed:
	// east gives tile (4, 4) with offset (-1, 0), so the entity is still drawn on its old tile and
	// slides to a zero offset.
	const Case cases[] = {
		{velk::DIRECTION_EAST, {4, 4}, {-1, 0}},
		{velk::DIRECTION_WEST, {2, 4}, {1, 0}},
		{velk::DIRECTION_NORTH, {3, 3}, {0, 1}},
		{velk::DIRECTION_SOUTH, {3, 5}, {0, -1}},
	};
	make_area(open_field);
	for (const Case &c : cases) {
		// Each case adds its own entity, named with the direction's number, and removes it at the
		// end, so every case starts from (3, 4).
		Map_Entity *e = add_entity("e" + std::to_string(c.d), {3, 4});
		e->set_solid(false);
		Tile_Movement_Step *step = move(e, c.d);
		EXPECT_EQ(e->get_position(), c.tile) << c.d;
		EXPECT_EQ(e->get_offset(), c.offset) << c.d;
		EXPECT_EQ(e->get_direction(), c.d);
		EXPECT_TRUE(e->is_moving());
		// After 19 ticks the slide is not over: no done signal yet and a non-zero offset. The 20th
		// tick ends it with exactly one signal and a zero offset.
		tick(19);
		EXPECT_EQ(counter->signals, 0) << c.d;
		EXPECT_NE(e->get_offset(), (Point<float>{0, 0})) << c.d;
		EXPECT_EQ(e->get_position(), c.tile) << "the tile is the destination all the way";
		tick();
		EXPECT_EQ(counter->signals, 1) << c.d;
		EXPECT_EQ(e->get_offset(), (Point<float>{0, 0})) << c.d;
		EXPECT_FALSE(step->is_moving());
		area->remove_entity(e, true);
	}
}

// refuses is asked directly, with no step built; the mover's solidity is set for each case and put
// back afterwards, so the cases do not leak into each other.
TEST_F(Tile_Movement, refused_moves)
{
	struct Case {
		const char *what;
		bool mover_solid;
		int mover_party_index; // -1: not in the party
		Point<int> to;
		bool refused;
	};
	// Map: a wall at (5, 2); an NPC at (2, 2) (solid); the follower at (1, 1); the leader at (1, 2).
	const Case cases[] = {
		{"solid mover into a wall", true, -1, {5, 2}, true},
		{"non-solid mover over a wall", false, -1, {5, 2}, false},
		{"non-solid mover into a solid character", false, -1, {2, 2}, true},
		{"solid mover into a solid character", true, -1, {2, 2}, true},
		{"leader onto the follower's tile", true, 0, {1, 1}, false},
		{"leader into a solid character", true, 0, {2, 2}, true},
		{"character onto the follower", true, -1, {1, 1}, true},
		{"follower leaving the map", false, 1, {-1, 0}, true},
		{"non-solid leader leaving the map", false, 0, {-1, 0}, false},
		{"solid leader against the map's edge", true, 0, {-1, 0}, true},
		{"character onto a free tile", true, -1, {3, 3}, false},
	};
	make_area({
		"..........",
		"..........",
		".....#....",
		"..........",
	});
	// The leader stands at (1, 2) and the follower at (1, 1).
	add_party({{1, 2}, {1, 1}});
	add_entity("npc", {2, 2});
	Map_Entity *plain = add_entity("plain", {3, 4});
	for (const Case &c : cases) {
		// A negative index picks the plain entity at (3, 4); any other index picks that party
		// member.
		Map_Entity *mover = c.mover_party_index < 0 ? plain : game->get_player(c.mover_party_index);
		bool was_solid = mover->is_solid();
		mover->set_solid(c.mover_solid);
		EXPECT_EQ(Tile_Movement_Step::refuses(mover, c.to), c.refused) << c.what;
		mover->set_solid(was_solid);
	}
}

// A move east from (0, 1) into the wall at (1, 1): the entity keeps its tile but turns east, and
// hit_wall is set at once. The done signal only comes with the next tick, which also clears
// hit_wall.
TEST_F(Tile_Movement, a_refused_move_turns_the_entity_and_reports_a_wall_at_the_next_run)
{
	make_area({
		"....",
		".#..",
		"....",
	});
	Map_Entity *e = add_entity("e", {0, 1});
	Tile_Movement_Step *step = move(e, velk::DIRECTION_EAST);
	EXPECT_EQ(e->get_position(), (Point<int>{0, 1}));
	EXPECT_EQ(e->get_direction(), velk::DIRECTION_EAST);
	EXPECT_FALSE(step->is_moving());
	EXPECT_FALSE(e->is_moving());
	EXPECT_TRUE(step->hit_wall());
	EXPECT_EQ(counter->signals, 0);
	tick();
	EXPECT_EQ(counter->signals, 1);
	EXPECT_FALSE(step->hit_wall());
}

TEST_F(Tile_Movement, followers_walk_to_the_tile_ahead_of_them_one_and_two_ticks_late)
{
	// A third player is added to the instance and party following is turned on before the area and
	// party are made.
	velk::Player_Stats third;
	third.name = "Ash";
	third.base.hp = 10;
	g->instance->players.push_back(third);
	g->instance->party_following_player = true;
	make_area(open_field);
	// Leader, then the second and third members trailing behind it to the west.
	add_party({{4, 2}, {3, 2}, {2, 2}});
	Map_Entity *second = game->get_player(1);
	Map_Entity *third_member = game->get_player(2);

	velk::Tile_Movement_Step *leader_move = leader()->get_input_step()->get_movement_step();
	// One go by the leader sets the whole line moving at once: each follower has begun its move to
	// the tile of the member ahead, the second with a delay of 1 and the third with 2.
	leader_move->go(velk::DIRECTION_EAST);
	EXPECT_EQ(leader()->get_position(), (Point<int>{5, 2}));
	EXPECT_TRUE(second->get_input_step()->is_following_path());
	EXPECT_EQ(second->get_position(), (Point<int>{4, 2})) << "the second member's move to the old tile has begun";
	EXPECT_EQ(second->get_input_step()->get_movement_step()->get_delay(), 1);
	EXPECT_TRUE(third_member->get_input_step()->is_following_path());
	EXPECT_EQ(third_member->get_position(), (Point<int>{3, 2}));
	EXPECT_EQ(third_member->get_input_step()->get_movement_step()->get_delay(), 2);

	// Forty ticks pass each move's twenty ticks plus its delay; all three rest on their new tiles
	// and the second has no path left to follow.
	tick(40);
	EXPECT_EQ(leader()->get_position(), (Point<int>{5, 2}));
	EXPECT_EQ(second->get_position(), (Point<int>{4, 2}));
	EXPECT_EQ(third_member->get_position(), (Point<int>{3, 2}));
	EXPECT_EQ(second->get_offset(), (Point<float>{0, 0}));
	EXPECT_EQ(third_member->get_offset(), (Point<float>{0, 0}));
	EXPECT_FALSE(second->get_input_step()->is_following_path());
}

TEST_F(Tile_Movement, the_follower_trails_the_leader_tile_by_tile_round_corners)
{
	g->instance->party_following_player = true;
	make_area(open_field);
	add_party({{2, 1}, {1, 1}});
	// Each list gains a tile only when the position changes, so it holds the distinct tiles in the
	// order they were taken.
	std::vector<Point<int>> leader_tiles{leader()->get_position()};
	std::vector<Point<int>> follower_tiles{follower()->get_position()};
	auto note = [&] {
		if (leader()->get_position() != leader_tiles.back()) {
			leader_tiles.push_back(leader()->get_position());
		}
		if (follower()->get_position() != follower_tiles.back()) {
			follower_tiles.push_back(follower()->get_position());
		}
	};
	// Right is held for 50 ticks, then down for 50 with right let go just after down is pressed,
	// then 60 ticks pass with no key held.
	press(g->key_r);
	for (int i = 0; i < 50; i++) {
		tick();
		note();
	}
	press(g->key_d);
	release(g->key_r);
	for (int i = 0; i < 50; i++) {
		tick();
		note();
	}
	release(g->key_d);
	for (int i = 0; i < 60; i++) {
		tick();
		note();
	}
	// Each 50-tick hold covers three moves of 20 ticks, the third begun before the key changes and
	// then finished: three tiles east, then three south.
	EXPECT_EQ(leader_tiles, (std::vector<Point<int>>{{2, 1}, {3, 1}, {4, 1}, {5, 1}, {5, 2}, {5, 3}, {5, 4}}));
	// The follower takes every tile the leader left, in order, and ends one behind it.
	std::vector<Point<int>> expected(leader_tiles.begin(), leader_tiles.end() - 1);
	// The follower's start tile comes first, then every leader tile but the last, which the leader
	// still holds.
	expected.insert(expected.begin(), Point<int>{1, 1});
	EXPECT_EQ(follower_tiles, expected);
	EXPECT_EQ(follower()->get_offset(), (Point<float>{0, 0}));
}

TEST_F(Tile_Movement, without_party_following_the_follower_stays)
{
	make_area(open_field);
	add_party({{4, 2}, {3, 2}});
	// The leader moves east at once, but with party following off the follower neither moves nor
	// gets a path.
	leader()->get_input_step()->get_movement_step()->go(velk::DIRECTION_EAST);
	tick(30);
	EXPECT_EQ(follower()->get_position(), (Point<int>{3, 2}));
	EXPECT_FALSE(follower()->get_input_step()->is_following_path());
}

TEST_F(Tile_Movement, a_walk_that_goes_on_shows_no_standing_frame)
{
	make_area(open_field);
	add_party({{1, 1}});
	// The sprite has standing and walking animations for east and south, so a standing frame shown
	// between tiles would show up in seen.
	auto *sprite = new tav::gfx::Sprite("walker",
		{{"stand_e", {100}}, {"walk_e", {100, 100}}, {"stand_s", {100}}, {"walk_s", {100}}}, {12, 12});
	leader()->set_sprite(sprite);
	press(g->key_r);
	std::vector<std::string> seen;
	for (int i = 0; i < 45; i++) {
		tick();
		seen.push_back(sprite->get_animation());
	}
	// Two tiles done, the third under way.
	EXPECT_EQ(leader()->get_position(), (Point<int>{4, 1}));
	for (const std::string &animation : seen) {
		EXPECT_EQ(animation, "walk_e");
	}
	// Once the key is released, 20 ticks finish the move under way and start no other, so the
	// east-facing standing animation shows.
	release(g->key_r);
	tick(20);
	EXPECT_EQ(sprite->get_animation(), "stand_e");
	EXPECT_EQ(leader()->get_position(), (Point<int>{4, 1})) << "the tile under way is finished, no more";
	EXPECT_EQ(leader()->get_offset(), (Point<float>{0, 0}));
}

TEST_F(Tile_Movement, an_entity_deleted_while_it_walks_leaves_nothing_running_on_it)
{
	make_area(open_field);
	Map_Entity *walker = add_entity("walker", {2, 2}, Map_Entity::MOVEMENT_INPUT);
	// The walker's input step gets a path toward (7, 2); after 5 ticks it must be moving when it
	// is removed.
	walker->get_input_step()->set_path({7, 2}, false, true, false);
	tick(5);
	ASSERT_TRUE(walker->is_moving());
	area->remove_entity(walker, true);
	// Under the address sanitizer a step still moving the entity would fail here.
	tick(60);
	// find_entity no longer finds the removed name.
	EXPECT_EQ(area->find_entity("walker"), nullptr);
}

} // namespace
} // namespace world_test
