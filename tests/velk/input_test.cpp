// Map-entity input: keys, the pad's stick, hat and button, clicks and A* paths, the back key,
// and what the end of each tile brings: the step count, poison and random battles.
#include <gtest/gtest.h>

#include <map>

#include "sprock/notifications.h"
#include "sprock/mml.h"
#include "sprock/mt19937ar.h"
#include "sprock/sprock.h"
#include "sprock/translation.h"
#include "velk/a_star_step.h"
#include "velk/input.h"
#include "velk/instance.h"
#include "velk/system.h"
#include "velk/task.h"
#include "velk/tile_movement.h"
#include "wulx3/event.h"
#include "probe_step.h"
#include "world_fixture.h"

namespace world_test {
namespace {

using velk::Direction;
using velk::Map_Entity;
using velk::Map_Entity_Input_Step;

// An open 12 x 8 map with no walls, for tests that only need free room to walk.
const std::vector<std::string> field = {
	"............",
	"............",
	"............",
	"............",
	"............",
	"............",
	"............",
	"............",
};

class Input : public World {
protected:
	// The static_cast relies on the leader's input step being a Player_Input_Step, as add_party is
	// expected to set it up.
	velk::Player_Input_Step *leader_step() { return static_cast<velk::Player_Input_Step *>(leader()->get_input_step()); }

	// The keys and axis events the pad's stick or hat turned an event into: the event itself
	// first, then the pushed ones.
	std::vector<std::string> joy_result(WULX_Event &e)
	{
		// The step turns a stick or hat event into key events that it pushes instead of handling
		// at once; draining them below leaves the queue empty for the next call.
		leader_step()->manual_handle_event(&e);
		std::vector<std::string> out;
		auto describe = [&](const WULX_Event &k) {
			// The axis or hat event itself fails this check and adds nothing; only the key events
			// it produced are described.
			if (k.type != WULX_KEY_DOWN && k.type != WULX_KEY_UP) {
				return;
			}
			std::string name = k.keyboard.code == g->key_l	 ? "left"
							   : k.keyboard.code == g->key_r ? "right"
							   : k.keyboard.code == g->key_u ? "up"
							   : k.keyboard.code == g->key_d ? "down"
															 : "other";
			out.push_back(name + (k.type == WULX_KEY_DOWN ? " down" : " up"));
		};
		describe(e);
		while (WULX_Event *pushed = tav::sprock::pop_pushed_event()) {
			describe(*pushed);
		}
		return out;
	}

	WULX_Event axis_event(int axis, float value)
	{
		WULX_Event e;
		e.type = WULX_JOY_AXIS;
		e.joystick.axis = axis;
		e.joystick.value = value;
		return e;
	}

	WULX_Event hat_event(int x, int y)
	{
		WULX_Event e;
		e.type = WULX_JOY_HAT;
		e.joystick.hat_x = x;
		e.joystick.hat_y = y;
		return e;
	}

	// The tile a virtual-screen click at the centre of map tile t would hit.
	Point<float> screen_point(Point<int> t)
	{
		// Map tiles are 12 pixels and the camera offset is where tile (0, 0) lands on the virtual
		// screen, so adding 6 hits a tile's centre; with the camera at (42, 22.5), tile (4, 1) is
		// clicked at (96, 40.5).
		Point<float> camera = area->get_camera_offset(leader());
		return {camera.x + t.x * 12 + 6, camera.y + t.y * 12 + 6};
	}

	void click_tile(Point<int> t)
	{
		Point<float> p = screen_point(t);
		click(p.x, p.y);
	}

	int walk_until_still(int limit = 2000)
	{
		// Done once the leader neither moves nor keeps a path; limit caps the ticks so a walk that
		// never ends cannot hang the test.
		return tick_until([&] { return !leader_step()->is_moving() && !leader_step()->is_following_path(); }, limit);
	}
};

// The other stick axis as the test sets it.
float other_axis[2] = {0, 0};
// Installed with set_axis_reader, it gives the step the value the test chose for the axis that did
// not send the event; the first argument is ignored.
float fake_axis(int, int axis)
{
	return other_axis[axis];
}

// ---- keys ----

TEST_F(Input, holding_right_then_pressing_up_turns_up_at_the_next_tile_and_releasing_up_goes_on_right)
{
	make_area(field);
	add_party({{2, 5}});
	// Right is held for 5 ticks, so the walk east is under way when up is pressed; as the
	// assertion message says, the turn north waits for the end of that tile.
	press(g->key_r);
	tick(5);
	press(g->key_u);
	tick(15);
	EXPECT_EQ(leader()->get_position(), (Point<int>{3, 4})) << "the first tile east done, the next one up begun";
	EXPECT_EQ(leader()->get_direction(), velk::DIRECTION_NORTH);
	tick(10);
	// With up released the most recent key still held is right, so the next tile goes east again
	// and ends at (4, 4).
	release(g->key_u);
	tick(10);
	EXPECT_EQ(leader()->get_position(), (Point<int>{4, 4})) << "right is still held";
	EXPECT_EQ(leader()->get_direction(), velk::DIRECTION_EAST);
	release(g->key_r);
	walk_until_still();
	EXPECT_EQ(leader()->get_position(), (Point<int>{4, 4}));
}

TEST_F(Input, keys_pressed_in_the_same_millisecond_go_left_right_up_down)
{
	struct Case {
		std::vector<int> keys; // indexes into left, right, up, down, pressed in this order
		Direction latest;
	};
	// Each case presses the listed keys in one instant: right then left still gives west, and all
	// four give west, so the direction comes from the fixed order left, right, up, down, not from
	// the press order.
	const Case cases[] = {
		{{1, 0}, velk::DIRECTION_WEST},
		{{2, 1}, velk::DIRECTION_EAST},
		{{3, 2}, velk::DIRECTION_NORTH},
		{{3, 2, 1, 0}, velk::DIRECTION_WEST},
		{{3}, velk::DIRECTION_SOUTH},
	};
	make_area(field);
	add_party({{5, 4}});
	const int codes[] = {g->key_l, g->key_r, g->key_u, g->key_d};
	for (const Case &c : cases) {
		for (int k : c.keys) {
			press(codes[k]);
		}
		EXPECT_EQ(leader_step()->latest(), c.latest) << c.keys.size();
		for (int k : c.keys) {
			release(codes[k]);
		}
		// Releasing the keys and letting the tile end empties latest again before the next case.
		walk_until_still();
		EXPECT_EQ(leader_step()->latest(), velk::DIRECTION_NONE);
	}
}

TEST_F(Input, the_action_key_activates_the_entity_in_front_only_while_standing)
{
	make_area(field);
	add_party({{2, 2}});
	std::vector<std::string> log;
	auto *sign = new Recording_Entity("sign", log);
	sign->set_position({3, 2});
	area->add_entity(sign);
	// Facing east puts the sign at (3, 2) in front of the leader at (2, 2); the area hooks log the
	// activation with the leader's name.
	leader()->set_direction(velk::DIRECTION_EAST, false, false);
	press(g->key_b1);
	EXPECT_EQ(log, std::vector<std::string>{"activate sign"});
	EXPECT_EQ(hooks->log.back(), "activate_with Wren");

	// The pad's action button is the same key.
	WULX_Event button;
	button.type = WULX_JOY_DOWN;
	button.joystick.button = g->joy_b1;
	event(button);
	EXPECT_EQ(log.size(), 2u);

	press(g->key_d);
	// Once the press of down has started a tile, the action key is ignored until the leader stands
	// again.
	ASSERT_TRUE(leader_step()->is_moving());
	press(g->key_b1);
	EXPECT_EQ(log.size(), 2u) << "no activation while walking";
}

TEST_F(Input, presses_while_paused_only_fill_the_stash_which_repeat_pressed_replays)
{
	make_area(field);
	add_party({{2, 2}});
	// With presses paused, down is only remembered; repeat_pressed replays it once presses resume,
	// and the leader is a tile further on at once.
	leader_step()->pause_presses(true);
	press(g->key_d);
	tick(30);
	EXPECT_EQ(leader()->get_position(), (Point<int>{2, 2}));
	leader_step()->pause_presses(false);
	leader_step()->repeat_pressed();
	EXPECT_EQ(leader()->get_position(), (Point<int>{2, 3}));
}

// ---- the pad ----

TEST(Input_Stick, the_stick_needs_the_activate_threshold_to_start_and_the_deactivate_one_to_hold)
{
	// Both thresholds are globals; 0.8 and 0.75 leave room for cases between them.
	tav::sprock::joystick_activate_threshold = 0.8f;
	tav::sprock::joystick_deactivate_threshold = 0.75f;
	struct Case {
		float value, previous;
		int result;
	};
	// From rest a value must exceed 0.8: 0.78 gives 0 and 0.81 gives 1. Once held, 0.75 still
	// keeps 1 and 0.74 drops to 0. A value whose sign is opposite to the held direction gives 0
	// rather than flipping, e.g. -0.9 after 1.
	const Case cases[] = {
		{0.78f, 0, 0}, {0.81f, 0, 1}, {-0.81f, 0, -1}, {0.9f, 1, 1}, {0.77f, 1, 1}, {0.75f, 1, 1},
		{0.74f, 1, 0}, {-0.77f, -1, -1}, {-0.74f, -1, 0}, {-0.9f, 1, 0}, {0.9f, -1, 0},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(Map_Entity_Input_Step::JOYF_TO_I(c.value, c.previous), c.result) << c.value << " " << c.previous;
	}
}

TEST_F(Input, the_stick_never_moves_diagonally)
{
	make_area(field);
	add_party({{5, 4}});
	Map_Entity_Input_Step::set_axis_reader(fake_axis);

	// Pushed diagonally from rest: each axis sees the other beyond the threshold.
	other_axis[0] = 0.9f;
	other_axis[1] = -0.9f;
	WULX_Event e = axis_event(0, 0.9f);
	EXPECT_TRUE(joy_result(e).empty());
	e = axis_event(1, -0.9f);
	EXPECT_TRUE(joy_result(e).empty());

	// Up, then right as well beyond the deactivate threshold: up is let go.
	other_axis[0] = 0;
	other_axis[1] = 0;
	e = axis_event(1, -0.9f);
	EXPECT_EQ(joy_result(e), std::vector<std::string>{"up down"});
	other_axis[1] = -0.9f;
	// 0.8 does not exceed the activate threshold, so right is not pressed; but it is beyond the
	// deactivate threshold, so up is let go.
	e = axis_event(0, 0.8f);
	EXPECT_EQ(joy_result(e), std::vector<std::string>{"up up"});

	// Back to rest, then right alone, then right to up past the thresholds.
	other_axis[1] = 0;
	e = axis_event(1, 0);
	EXPECT_TRUE(joy_result(e).empty());
	e = axis_event(0, 0.9f);
	EXPECT_EQ(joy_result(e), std::vector<std::string>{"right down"});
	e = axis_event(0, 0.77f);
	EXPECT_TRUE(joy_result(e).empty()) << "held above the deactivate threshold";
	// Up at -0.85 passes the activate threshold while right is held, so right is released before
	// up is pressed.
	e = axis_event(1, -0.85f);
	EXPECT_EQ(joy_result(e), (std::vector<std::string>{"right up", "up down"}));
}

TEST_F(Input, hat_diagonals_keep_the_newer_direction)
{
	struct Step {
		int x, y;
		std::vector<std::string> keys;
	};
	// Each step gives the hat's x and y and the key events expected from it, in order.
	const std::vector<Step> steps = {
		{0, -1, {"up down"}},
		{1, -1, {"right down", "up up"}}, // y was held: the new x wins
		{1, 0, {}},
		{1, 1, {"right up", "down down"}}, // x was held: the new y wins
		{0, 0, {"down up"}},
		{-1, 1, {}}, // from rest a diagonal does nothing
		{0, 1, {"down down"}},
	};
	make_area(field);
	add_party({{5, 4}});
	for (const Step &s : steps) {
		WULX_Event e = hat_event(s.x, s.y);
		EXPECT_EQ(joy_result(e), s.keys) << s.x << "," << s.y;
	}
}

TEST_F(Input, a_pushed_stick_walks_the_leader_and_letting_go_stops_it)
{
	make_area(field);
	add_party({{5, 6}});
	Map_Entity_Input_Step::set_axis_reader(fake_axis);
	other_axis[0] = other_axis[1] = 0;
	// A full push up becomes a pushed key event; deliver_pushed hands it to the game, and in 50
	// ticks the leader walks from (5, 6) to (5, 3).
	WULX_Event e = axis_event(1, -1.0f);
	event(e);
	deliver_pushed();
	tick(50);
	EXPECT_EQ(leader()->get_position(), (Point<int>{5, 3}));
	e = axis_event(1, 0);
	event(e);
	deliver_pushed();
	walk_until_still();
	EXPECT_EQ(leader()->get_position(), (Point<int>{5, 3}));
}

// ---- clicks ----

TEST_F(Input, a_click_walks_the_leader_along_an_a_star_path)
{
	// The wall in column 5 blocks the direct line from (2, 2) to (8, 2), so reaching the goal
	// needs the path around it.
	make_area({
		"............",
		".....#......",
		".....#......",
		".....#......",
		"............",
	});
	add_party({{2, 2}});
	click_tile({8, 2});
	EXPECT_TRUE(leader_step()->is_following_path());
	EXPECT_EQ(leader_step()->get_path_goal(), (Point<int>{8, 2}));
	walk_until_still();
	EXPECT_EQ(leader()->get_position(), (Point<int>{8, 2}));
	EXPECT_FALSE(leader_step()->is_following_path());
}

TEST_F(Input, a_click_on_a_wall_in_line_turns_and_activates_without_walking)
{
	make_area({
		"............",
		"....#.......",
		"............",
	});
	add_party({{4, 2}});
	leader()->set_direction(velk::DIRECTION_SOUTH, false, false);
	hooks->log.clear();
	// The clicked wall tile lies next to the leader in a straight line, so the click only turns
	// the leader north, activates and tries that tile, with no path set.
	click_tile({4, 1});
	EXPECT_EQ(leader()->get_direction(), velk::DIRECTION_NORTH);
	EXPECT_EQ(hooks->log, (std::vector<std::string>{"activate_with Wren", "try_tile Wren 4,1"}));
	EXPECT_FALSE(leader_step()->is_following_path());
	tick(30);
	EXPECT_EQ(leader()->get_position(), (Point<int>{4, 2}));
}

TEST_F(Input, a_click_on_the_follower_walks_there_only_when_the_party_follows)
{
	make_area(field);
	for (bool following : {false, true}) {
		SCOPED_TRACE(following);
		// party_following_player alone decides whether a click on the follower's tile sets a path;
		// either way the leader turns east towards it.
		g->instance->party_following_player = following;
		add_party({{2, 2}, {5, 2}});
		click_tile({5, 2});
		EXPECT_EQ(leader_step()->is_following_path(), following);
		EXPECT_EQ(leader()->get_direction(), velk::DIRECTION_EAST);
		walk_until_still();
		// Both entities and the player list are cleared so the next pass adds a fresh party to the
		// same area.
		area->remove_entity(leader(), true);
		area->remove_entity(follower(), true);
		game->set_players({});
	}
}

TEST_F(Input, clicks_just_left_of_or_above_a_small_centred_map_are_outside_it)
{
	// 5 x 3 tiles: 60 x 36 pixels centred on 144 x 81, from (42, 22.5).
	make_area({
		".....",
		".....",
		".....",
	});
	add_party({{4, 1}});
	Point<float> camera = area->get_camera_offset(leader());
	ASSERT_EQ(camera, (Point<float>{42, 22.5f}));
	struct Case {
		float x, y;
		bool walks;
	};
	// The map's left edge is at x 42 and its top at y 22.5: clicks at x 41 or 31, or at y 21 or
	// 12, fall outside, while x 43 and y 23 fall inside and start a walk.
	const Case cases[] = {
		{41, 40, false}, {31, 40, false}, {50, 21, false}, {50, 12, false}, {43, 40, true}, {50, 23, true},
	};
	for (const Case &c : cases) {
		click(c.x, c.y);
		EXPECT_EQ(leader_step()->is_following_path(), c.walks) << c.x << "," << c.y;
		walk_until_still();
		// The leader is put back on its start tile so every case clicks from the same place.
		leader()->set_position({4, 1});
	}
}

TEST_F(Input, clicks_that_change_nothing)
{
	make_area(field);
	add_party({{2, 2}});

	// The top-left tile of the screen is the corner back button: it only empties the path.
	click(3, 3);
	EXPECT_FALSE(leader_step()->is_following_path());

	// With the on-screen controller clicks do not walk.
	g->use_onscreen_controller = true;
	// The tile is clicked as any other walkable one would be, so the on-screen controller setting
	// is the only reason nothing happens.
	click_tile({6, 5});
	EXPECT_FALSE(leader_step()->is_following_path());
	g->use_onscreen_controller = false;

	// Nor during a scripted walk, whose path stays.
	leader_step()->set_path({2, 6}, false, true, false);
	click_tile({9, 2});
	EXPECT_EQ(leader_step()->get_path_goal(), (Point<int>{2, 6}));
	walk_until_still();
	EXPECT_EQ(leader()->get_position(), (Point<int>{2, 6}));
}

TEST_F(Input, a_click_during_a_walk_replaces_the_path_without_stopping)
{
	make_area(field);
	add_party({{1, 1}});
	click_tile({9, 1});
	// After 25 ticks the leader is mid-walk towards (9, 1); the second click replaces the goal,
	// and the walk ends at the new one.
	tick(25);
	click_tile({2, 6});
	EXPECT_TRUE(leader_step()->is_following_path());
	EXPECT_EQ(leader_step()->get_path_goal(), (Point<int>{2, 6}));
	walk_until_still();
	EXPECT_EQ(leader()->get_position(), (Point<int>{2, 6}));
}

// ---- paths ----

TEST_F(Input, path_bookkeeping)
{
	make_area(field);
	add_party({{1, 1}});
	Map_Entity_Input_Step *step = leader_step();
	// With no path, add_to_path returns 0, the goal reads (-1, -1) and path_next gives no
	// direction.
	EXPECT_EQ(step->add_to_path({3, 3}), 0) << "no path to add to";
	EXPECT_EQ(step->get_path_goal(), (Point<int>{-1, -1}));
	EXPECT_EQ(step->path_next({1, 1}), velk::DIRECTION_NONE);

	ASSERT_TRUE(step->set_path({4, 1}, true, true, false));
	EXPECT_FALSE(step->set_path({1, 5}, true, true, false)) << "already following";
	EXPECT_EQ(step->get_path(), (std::list<Point<int>>{{3, 1}, {4, 1}}));
	// add_to_path appends (4, 2) and returns 3, the path's new length, and the goal moves to the
	// appended tile.
	EXPECT_EQ(step->add_to_path({4, 2}), 3);
	EXPECT_EQ(step->get_path_goal(), (Point<int>{4, 2}));
	// The first tile equal to the current one empties the path.
	EXPECT_EQ(step->path_next({3, 1}), velk::DIRECTION_NONE);
	EXPECT_TRUE(step->get_path().empty());
}

TEST_F(Input, set_path_refuses_while_moving_or_with_the_party_down)
{
	make_area(field);
	add_party({{1, 1}});
	press(g->key_d);
	EXPECT_FALSE(leader_step()->set_path({5, 5}, true, true, false));
	release(g->key_d);
	walk_until_still();
	// Every member at 0 hp counts as the party being down, which alone makes set_path refuse once
	// the leader stands.
	for (velk::Player_Stats &member : g->instance->players) {
		member.base.hp = 0;
	}
	EXPECT_FALSE(leader_step()->set_path({5, 5}, true, true, false));
}

TEST_F(Input, an_a_star_step_walks_to_its_tile_and_ends)
{
	make_area({
		"..........",
		"...####...",
		"..........",
	});
	add_party({{1, 0}});
	Map_Entity *guard = add_entity("guard", {8, 2}, Map_Entity::MOVEMENT_INPUT);
	// The System and Task are put together by hand so the A* step runs inside a task and the
	// Function_Step after it shows that the walk ended and passed control on.
	auto *system = new velk::System(game);
	auto *task = new velk::Task(system);
	auto *walk = new velk::A_Star_Step(guard, {4, 0}, task);
	bool after = false;
	auto *next = new test::Function_Step(task, [&](test::Function_Step *) {
		after = true;
		return false;
	});
	task->get_steps().push_back(walk);
	task->get_steps().push_back(next);
	system->get_tasks().push_back(task);
	game->get_systems().push_back(system);

	tick_until([&] { return after; }, 500);
	EXPECT_TRUE(after);
	EXPECT_EQ(guard->get_position(), (Point<int>{4, 0}));
}

TEST_F(Input, an_a_star_step_with_nothing_to_walk_ends_at_once)
{
	make_area({
		".#........",
		"#.........",
		"..........",
	});
	add_party({{6, 2}});
	Map_Entity *statue = add_entity("statue", {5, 0}, Map_Entity::MOVEMENT_NONE);
	Map_Entity *boxed = add_entity("boxed", {9, 2}, Map_Entity::MOVEMENT_INPUT);
	// The statue cannot move and the boxed entity's goal (0, 0) is closed off by the walls at (1,
	// 0) and (0, 1), so in both cases run returns false straight after start.
	for (auto [entity, goal] : {std::pair{statue, Point<int>{7, 0}}, std::pair{boxed, Point<int>{0, 0}}}) {
		velk::A_Star_Step step(entity, goal, nullptr);
		step.start();
		EXPECT_FALSE(step.run()) << entity->get_name();
	}
}

TEST_F(Input, a_scripted_walk_ends_its_step_when_the_walker_is_deleted)
{
	make_area(field);
	add_party({{1, 1}});
	Map_Entity *guard = add_entity("guard", {8, 6}, Map_Entity::MOVEMENT_INPUT);
	bool after = false;
	test::add_script(game, [&](velk::Task *task) {
		return std::vector<velk::Step *>{new velk::A_Star_Step(guard, {0, 6}, task),
			new test::Function_Step(task, [&](test::Function_Step *) {
				after = true;
				return false;
			})};
	});
	tick(30);
	// The guard is removed mid-walk; the step after the walk still runs, so the script is not left
	// waiting on a deleted walker.
	area->remove_entity(guard, true);
	tick(5);
	EXPECT_TRUE(after) << "the script goes on";
}

// ---- ending a walk ----

// What scripts call: the walker finishes the tile it is crossing, the rest of its path is gone
// at once, and the script waiting for the walk goes on when it stands.
TEST_F(Input, end_movement_during_a_scripted_walk_stops_on_the_next_tile_and_ends_the_walk)
{
	make_area(field);
	add_party({{1, 1}});
	Map_Entity *guard = add_entity("guard", {1, 6}, Map_Entity::MOVEMENT_INPUT);
	bool after = false;
	test::add_script(game, [&](velk::Task *task) {
		return std::vector<velk::Step *>{new velk::A_Star_Step(guard, {9, 6}, task),
			new test::Function_Step(task, [&](test::Function_Step *) {
				after = true;
				return false;
			})};
	});
	tick(30);
	Map_Entity_Input_Step *walk = guard->get_input_step();
	ASSERT_TRUE(walk->is_moving());
	// After 30 ticks the guard is between tiles; end_movement empties the path at once, but the
	// script waits until the guard stands on the next tile, (3, 6).
	walk->end_movement();
	EXPECT_TRUE(walk->get_path().empty());
	EXPECT_FALSE(after) << "the guard is still between two tiles";
	tick_until([&] { return after; }, 100);
	EXPECT_TRUE(after);
	EXPECT_FALSE(walk->is_moving());
	EXPECT_FALSE(walk->is_following_path());
	EXPECT_EQ(guard->get_position(), (Point<int>{3, 6}));
}

// Standing still, the entity stops at once: the direction keys it held are forgotten, so the
// next tile end does not walk it on. The three-argument form with at_tile_end leaves a standing
// entity as it is.
TEST_F(Input, end_movement_while_standing_forgets_the_held_keys_at_once)
{
	make_area({
		"......",
		"...#..",
		"......",
	});
	add_party({{2, 1}});
	press(g->key_r); // against the wall: the leader only turns
	tick(5);
	ASSERT_FALSE(leader_step()->is_moving());
	EXPECT_EQ(leader_step()->latest(), velk::DIRECTION_EAST);

	// The three-argument form with at_tile_end set defers to a tile end that never comes for a
	// standing leader, so the held key stays.
	leader_step()->end_movement(true, true, true);
	EXPECT_EQ(leader_step()->latest(), velk::DIRECTION_EAST) << "at the end of a tile that never comes";

	leader_step()->end_movement();
	EXPECT_EQ(leader_step()->latest(), velk::DIRECTION_NONE);
	EXPECT_EQ(leader()->get_position(), (Point<int>{2, 1}));
	release(g->key_r);
}

// The stash is given left, right, up, down: each flag replays its own direction.
TEST_F(Input, set_stash_takes_left_right_up_down_and_repeat_pressed_walks_that_way)
{
	make_area(field);
	add_party({{5, 4}});
	struct Case {
		bool left, right, up, down;
		int released;
		Point<int> after;
	};
	// Each case stashes one direction and releases that key so only one tile is walked from (5,
	// 4): left to (4, 4), right back to (5, 4), up to (5, 3), down back to (5, 4), and nothing
	// stays put.
	const Case cases[] = {
		{true, false, false, false, g->key_l, {4, 4}},
		{false, true, false, false, g->key_r, {5, 4}},
		{false, false, true, false, g->key_u, {5, 3}},
		{false, false, false, true, g->key_d, {5, 4}},
		{false, false, false, false, g->key_d, {5, 4}},
	};
	for (const Case &c : cases) {
		leader_step()->set_stash(c.left, c.right, c.up, c.down);
		leader_step()->repeat_pressed();
		release(c.released);
		walk_until_still();
		EXPECT_EQ(leader()->get_position(), c.after) << c.left << c.right << c.up << c.down;
	}

	// Clearing the stash drops what was pressed while presses were paused.
	leader_step()->pause_presses(true);
	press(g->key_d);
	// The empty stash replaces the down pressed while paused, so repeat_pressed has nothing left
	// to replay.
	leader_step()->set_stash(false, false, false, false);
	leader_step()->pause_presses(false);
	leader_step()->repeat_pressed();
	walk_until_still();
	EXPECT_EQ(leader()->get_position(), (Point<int>{5, 4}));
	release(g->key_d);
}

TEST_F(Input, re_homing_the_leader_ends_a_scripted_walk_and_the_leader_walks_on_in_the_next_area)
{
	make_area(field);
	add_party({{1, 1}});
	bool after = false;
	test::add_script(game, [&](velk::Task *task) {
		return std::vector<velk::Step *>{new velk::A_Star_Step(leader(), {10, 1}, task),
			new test::Function_Step(task, [&](test::Function_Step *) {
				after = true;
				return false;
			})};
	});
	tick(30);
	ASSERT_TRUE(leader_step()->is_following_path());
	ASSERT_TRUE(leader_step()->is_moving());

	// The party changes area as the area game moves it: out of the old list, into the new one,
	// and the leader's input step re-homed in the new area's movement System.
	std::vector<unsigned char> bytes = make_map({"....", "....", "...."})->to_bytes();
	data.write("misc/maps/next.map", std::string(bytes.begin(), bytes.end()));
	velk::Area *old_area = area;
	auto *next = new velk::Area("next");
	next->start();
	old_area->remove_entity(leader(), false);
	leader()->set_area(next);
	leader()->set_position({0, 1});
	leader()->set_offset({0, 0});
	next->add_entity(leader());
	// reset moves the leader's input step into the new area's movement System; the checks below
	// expect its movement step to follow.
	leader_step()->reset(next->get_entity_movement_system());
	game->start_area(next);
	area = next;
	hooks = new Test_Hooks(next);
	next->set_hooks(hooks);
	delete old_area;

	tick(2);
	EXPECT_TRUE(after) << "the script waiting for the walk goes on";
	EXPECT_FALSE(leader_step()->is_following_path());
	EXPECT_EQ(leader_step()->get_task()->get_system(), next->get_entity_movement_system());
	ASSERT_NE(leader_step()->get_movement_step(), nullptr);
	EXPECT_EQ(leader_step()->get_movement_step()->get_task()->get_system(), next->get_entity_movement_system());
	// The leader was mid-tile in the old area, yet stays on its new start tile, so the old walk's
	// movement is not carried over.
	EXPECT_EQ(leader()->get_position(), (Point<int>{0, 1})) << "the old walk does not go on";

	press(g->key_r);
	release(g->key_r);
	walk_until_still();
	EXPECT_EQ(leader()->get_position(), (Point<int>{1, 1}));
}

TEST_F(Input, direction_keys_during_a_scripted_walk_are_only_stashed)
{
	make_area(field);
	add_party({{1, 1}});
	leader_step()->set_path({1, 5}, false, true, false);
	// Right pressed during the scripted walk is only stashed: the walk ends at (1, 5), and only
	// repeat_pressed turns it into the step to (2, 5).
	press(g->key_r);
	walk_until_still();
	EXPECT_EQ(leader()->get_position(), (Point<int>{1, 5}));
	leader_step()->repeat_pressed();
	EXPECT_EQ(leader()->get_position(), (Point<int>{2, 5}));
}

// ---- the back key ----

TEST_F(Input, the_back_key_opens_the_menu_or_the_quit_question)
{
	struct Case {
		const char *what;
		bool moving, dialogue, scripted, paused_presses;
		bool menu_now, question_now, menu_at_tile, question_at_tile;
	};
	// The flags are what the case sets up, then whether the menu or the quit question is open
	// right after the back key, then the same after the current tile ends.
	const Case cases[] = {
		{"standing", false, false, false, false, true, false, false, false},
		{"standing in a dialogue", false, true, false, false, false, true, false, false},
		{"walking", true, false, false, false, false, false, true, false},
		{"walking in a dialogue", true, true, false, false, false, false, false, true},
		{"scripted walk", true, false, true, false, false, true, false, false},
		{"presses paused", false, false, false, true, false, true, false, false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		// Each case starts from a fresh area game and area, and the dialogue flag, questions and
		// mini-pause lockout are reset, so nothing one case opened decides the next.
		delete game;
		game = new velk::Area_Game();
		g->area_game = game;
		make_area(field, 1, "test");
		add_party({{2, 2}});
		g->dialogue = c.dialogue;
		g->questions.clear();
		velk::Globals::reset_mini_pause();
		if (c.scripted) {
			leader_step()->set_path({2, 7}, false, true, false);
		}
		else if (c.moving) {
			press(g->key_d);
			release(g->key_d);
		}
		leader_step()->pause_presses(c.paused_presses);
		press(g->key_b2);
		EXPECT_EQ(game->is_pausing(), c.menu_now);
		EXPECT_EQ(g->questions.size(), c.question_now ? 1u : 0u);
		// Unscripted walks defer the back key to the end of the tile, so the result is checked
		// once the leader stands on (2, 3).
		if (c.moving && !c.scripted) {
			tick_until([&] { return !leader_step()->is_moving(); });
			EXPECT_EQ(game->is_pausing(), c.menu_at_tile);
			EXPECT_EQ(g->questions.size(), c.question_at_tile ? 1u : 0u);
			EXPECT_EQ(leader()->get_position(), (Point<int>{2, 3})) << "stopped at the tile's end";
		}
	}
}

TEST_F(Input, with_input_paused_the_leader_hears_only_the_back_key)
{
	make_area(field);
	add_party({{2, 2}});
	// With input paused the press of down moves nothing, while the back key still opens the menu.
	leader_step()->set_input_paused(true);
	press(g->key_d);
	tick(30);
	EXPECT_EQ(leader()->get_position(), (Point<int>{2, 2}));
	press(g->key_b2);
	EXPECT_TRUE(game->is_pausing());
}

// ---- the end of a tile ----

class Tile_End : public Input {
protected:
	// One finished tile of the leader, standing where it is.
	void finish_tile() { leader_step()->done_signal(leader_step()->get_movement_step()); }
	// A reference to the saved instance, where the step count and the players' stats live.
	velk::Globals::Instance &saved() { return *g->instance; }
};

TEST_F(Tile_End, the_leader_counts_its_steps_and_the_follower_does_not)
{
	make_area(field);
	add_party({{2, 2}, {1, 2}});
	g->instance->party_following_player = true;
	press(g->key_r);
	tick(60);
	release(g->key_r);
	walk_until_still();
	EXPECT_EQ(leader()->get_position(), (Point<int>{6, 2}));
	// The leader walks four tiles east, from (2, 2) to (6, 2), and the count is 4, so the
	// follower's tiles add nothing.
	EXPECT_EQ(saved().step_count, 4);
}

TEST_F(Tile_End, a_step_onto_an_exit_starts_the_change_and_is_not_counted)
{
	make_area(field);
	// The area game carries the change out at once, so the next area must exist.
	std::vector<unsigned char> next_map = make_map(field)->to_bytes();
	data.write("misc/maps/next.map", std::string(next_map.begin(), next_map.end()));
	hooks->get_scroll_zone_list().push_back({{4, 0}, {1, 8}, "next", {0, 3}, velk::DIRECTION_EAST});
	add_party({{2, 2}});
	press(g->key_r);
	tick_until([&] { return !area->get_next_area_name().empty(); });
	EXPECT_EQ(area->get_next_area_name(), "next");
	EXPECT_EQ(area->get_next_area_positions(), (std::vector<Point<int>>{{0, 5}}));
	// From (2, 2) the tile onto (3, 2) counts; the step onto the exit column 4 does not, so the
	// count stays at 1.
	EXPECT_EQ(saved().step_count, 1);
}

TEST_F(Tile_End, poison_every_tenth_step)
{
	make_area(field);
	add_party({{2, 2}, {1, 2}});
	data.write("audio/mml/sfx/poison.mml", "A @TYPE3 c1\n");
	g->poison_sound = std::make_unique<tav::audio::MML>("sfx/poison.mml");
	velk::Player_Stats &strong = saved().players[0];
	velk::Player_Stats &weak = saved().players[1];
	strong.base.fixed.max_hp = 250;
	strong.base.hp = 200;
	strong.base.status = 1;
	weak.base.fixed.max_hp = 50;
	weak.base.hp = 30;
	weak.base.status = 1;
	// Setting both battle limits to 1000 keeps random battles out of the 20 steps below.
	g->min_battle_steps = g->max_battle_steps = 1000;

	for (int step = 1; step <= 20; step++) {
		finish_tile();
		// Poison acts at steps 10 and 20 only: the member with max 250 loses 2 and the one with
		// max 50 loses 1 each time, so at step 20 they read 196 and 28.
		int expected_strong = 200 - 2 * (step / 10);
		int expected_weak = 30 - (step / 10);
		ASSERT_EQ(strong.base.hp, expected_strong) << step;
		ASSERT_EQ(weak.base.hp, expected_weak) << step;
	}
	// The poison sound plays once for each poisoned step, not looping.
	ASSERT_EQ(sounds.played.size(), 2u);
	EXPECT_EQ(sounds.played[0].sound, g->poison_sound.get());
	EXPECT_FALSE(sounds.played[0].loop);

	// Nobody poisoned: nothing plays.
	strong.base.status = weak.base.status = 0;
	for (int step = 0; step < 10; step++) {
		finish_tile();
	}
	EXPECT_EQ(sounds.played.size(), 2u);
	// With the status cleared, ten more steps leave hp at 196 and play nothing.
	EXPECT_EQ(strong.base.hp, 196);
}

TEST_F(Tile_End, poison_that_downs_the_party_ends_the_game)
{
	make_area(field);
	add_party({{2, 2}, {1, 2}});
	saved().players[0].base.hp = 1;
	saved().players[0].base.status = 1;
	saved().players[1].base.hp = 0;
	// A count of 9 makes the next finished tile the tenth, so poison takes the last hit point of
	// the only member still standing.
	saved().step_count = 9;
	g->min_battle_steps = g->max_battle_steps = 1000;
	// The message for the downed party is text 1015, given here directly as a translation.
	g->translation = std::make_unique<tav::util::Translation>("1015:The party has fallen\n");
	finish_tile();
	EXPECT_EQ(saved().players[0].base.hp, 0);
	EXPECT_EQ(saved().players[0].base.status, 0) << "the poison ends with the hp";
	EXPECT_TRUE(game->is_gameover());
	EXPECT_EQ(tav::gfx::get_current_notification(), "The party has fallen");
	// The party no longer moves.
	press(g->key_r);
	tick(30);
	EXPECT_EQ(leader()->get_position(), (Point<int>{2, 2}));
}

TEST_F(Tile_End, random_battles_come_between_the_minimum_and_the_maximum)
{
	make_area(field);
	add_party({{2, 2}});
	hooks->battles = true;
	// A fixed seed keeps the statistics below the same on every run.
	tav::util::srand(20261214);
	std::map<int, int> battles_at; // step count at which a battle came -> how often
	std::map<int, int> reached;	   // how often each step count was reached
	const int runs = 10000;
	for (int run = 0; run < runs; run++) {
		saved().step_count = 0;
		size_t before = hooks->made_battles.size();
		while (hooks->made_battles.size() == before) {
			finish_tile();
			reached[saved().step_count]++;
			// A count of 51 or more would mean the maximum did not force a battle.
			ASSERT_LE(saved().step_count, 50);
		}
		battles_at[saved().step_count]++;
		ASSERT_EQ(hooks->made_battles.back()->transitions, 1);
		hooks->made_battles.clear();
	}
	EXPECT_GE(battles_at.begin()->first, 25) << "no battle before the minimum";
	// Battles started at the maximum reset nothing here, so a battle must come by 50 on every run.
	EXPECT_EQ(reached.count(51), 0u) << "always one at the maximum";
	// Between the two each step starts one with the chance 1 in 28.
	int trials = 0, hits = 0;
	for (int n = 25; n < 50; n++) {
		trials += reached[n];
		hits += battles_at[n];
	}
	// The chance is estimated per step reached from 25 to 49: battles started at those counts over
	// the times each count was reached.
	double hazard = static_cast<double>(hits) / trials;
	EXPECT_NEAR(hazard, 1.0 / 28, 0.003);
	// Every run that reaches 50 gets its battle there.
	EXPECT_EQ(battles_at[50], reached[50]);
}

TEST_F(Tile_End, no_random_battles_under_the_switch_or_with_the_party_down)
{
	make_area(field);
	add_party({{2, 2}});
	hooks->battles = true;

	set_args({"+no-battles"});
	saved().players[0].base.status = 1;
	saved().players[0].base.fixed.max_hp = 500;
	for (int i = 0; i < 60; i++) {
		finish_tile();
	}
	EXPECT_TRUE(hooks->made_battles.empty());
	EXPECT_EQ(saved().step_count, 60) << "steps still count";
	// The member's max of 500 loses 5 at each tenth step; 60 steps bring six hits, taking hp from
	// 100 to 70.
	EXPECT_EQ(saved().players[0].base.hp, 100 - 6 * 5) << "poison still works";

	set_args({});
	for (velk::Player_Stats &member : saved().players) {
		member.base.hp = 0;
	}
	finish_tile();
	EXPECT_TRUE(hooks->made_battles.empty());
}

TEST_F(Tile_End, an_area_without_a_battle_starts_none)
{
	make_area(field);
	add_party({{2, 2}});
	saved().step_count = 60;
	finish_tile();
	// With hooks->battles left false the area is asked once for a battle, makes none, and the step
	// still counts to 61.
	EXPECT_EQ(hooks->battle_requests, 1);
	EXPECT_TRUE(hooks->made_battles.empty());
	EXPECT_EQ(saved().step_count, 61);
}

TEST_F(Tile_End, a_battle_leaves_the_followers_walking)
{
	make_area(field);
	g->instance->party_following_player = true;
	add_party({{3, 2}, {2, 2}});
	hooks->battles = true;
	// A count of 49 makes the leader's first tile reach the maximum, 50, and bring the battle.
	saved().step_count = 49;
	press(g->key_r);
	release(g->key_r);
	// The follower set off a tick after the leader: it is a tick short of its tile when the
	// leader's tile brings the battle, and walks on.
	tick(20);
	ASSERT_EQ(hooks->made_battles.size(), 1u);
	EXPECT_NE(follower()->get_offset(), (Point<float>{0, 0}));
	tick();
	EXPECT_EQ(follower()->get_position(), (Point<int>{3, 2}));
	EXPECT_EQ(follower()->get_offset(), (Point<float>{0, 0}));
}

TEST_F(Tile_End, the_menu_asked_for_while_walking_onto_a_tile_that_starts_something_becomes_the_quit_question)
{
	make_area(field);
	add_party({{2, 2}});
	// A script whose tiles all start something that is not a change of area.
	struct Answering_Hooks : Test_Hooks {
		using Test_Hooks::Test_Hooks;
		// Every tile starts something that is not a change of area, so the menu asked for while
		// walking becomes the quit question instead.
		bool on_tile(velk::Map_Entity *) override { return true; }
	};
	auto *answering = new Answering_Hooks(area);
	area->set_hooks(answering);
	hooks = answering;
	press(g->key_d);
	release(g->key_d);
	press(g->key_b2);
	tick(25);
	EXPECT_FALSE(game->is_pausing());
	EXPECT_EQ(g->questions.size(), 1u);
}

} // namespace
} // namespace world_test
