// A scene's walk always ends with the walker on its goal, so a scene waiting for the walker to
// arrive never waits for ever: a reachable goal is walked to, an unreachable one (walled in, or
// a walker without an input step) gets the walker placed there, and the scene goes on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "velk/check_positions_step.h"
#include "velk/system.h"
#include "velk/task.h"
#include "world/scene_walk_step.h"
#include "world_fixture.h"

namespace {

using tav::util::Point;

// (2,2) is a walled pocket.
const std::vector<std::string> field = {
    "......", ".###..", ".#.#..", ".###..", "......",
};

class Scene_Walk : public world_test::World {
protected:
	// A scene of the walk and then a wait for the walker on the goal; true once both ended.
	bool run_scene(velk::Map_Entity *walker, Point<int> goal)
	{
		auto *system = new velk::System(game);
		auto *task = new velk::Task(system);
		task->get_steps().push_back(new Scene_Walk_Step(walker, goal, task));
		task->get_steps().push_back(new velk::Check_Positions_Step({walker}, {goal}, true, task));
		system->get_tasks().push_back(task);
		game->get_systems().push_back(system);
		// Placed rather than walked: the walker moves more than one tile between two ticks.
		Point<int> before = walker->get_position();
		last_placed = false;
		const int ticks = tick_until(
		    [&] {
			    const Point<int> now = walker->get_position();
			    if (std::abs(now.x - before.x) + std::abs(now.y - before.y) > 1)
				    last_placed = true;
			    before = now;
			    return std::find(game->get_systems().begin(), game->get_systems().end(), system) ==
			           game->get_systems().end();
		    },
		    2000);
		return ticks >= 0;
	}
	bool last_placed = false;
};

TEST_F(Scene_Walk, TheWalkerEndsOnItsGoalAndTheSceneGoesOn)
{
	struct Case {
		const char *name;
		Point<int> from;
		Point<int> goal;
		velk::Map_Entity::Movement_Type movement;
		bool placed;
	};
	const Case cases[] = {
	    {"reachable", {0, 0}, {5, 4}, velk::Map_Entity::MOVEMENT_INPUT, false},
	    {"already there", {4, 4}, {4, 4}, velk::Map_Entity::MOVEMENT_INPUT, false},
	    {"walled in", {0, 0}, {2, 2}, velk::Map_Entity::MOVEMENT_INPUT, true},
	    {"onto a wall", {0, 0}, {1, 1}, velk::Map_Entity::MOVEMENT_INPUT, true},
	    {"no input step", {0, 0}, {5, 0}, velk::Map_Entity::MOVEMENT_NONE, true},
	};
	make_area(field);
	add_party({{5, 2}});
	int n = 0;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		velk::Map_Entity *walker = add_entity("walker" + std::to_string(n++), c.from, c.movement);
		EXPECT_TRUE(run_scene(walker, c.goal)) << "the scene never ended";
		EXPECT_EQ(walker->get_position(), c.goal);
		EXPECT_EQ(walker->get_offset(), (Point<float>{0, 0}));
		EXPECT_EQ(last_placed, c.placed);
		area->remove_entity(walker, true);
	}
}

} // namespace
