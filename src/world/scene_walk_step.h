// A scene's walk: a map entity walks to a tile along an A* path, and the step ends with the
// entity on that tile whatever happens on the way.
//
// The engine's A_Star_Step gives up at once when no path is found (or when the entity is in
// the middle of a step), so a Check_Positions_Step waiting for that entity would wait for ever
// and the scene, with the player's presses paused, would never end. This step waits until the
// entity stands, asks again when a walk was cut short, and after a few failed tries places the
// entity on the goal itself and logs why, so the scene always goes on.
#pragma once

#include "sprock/geometry.h"
#include "velk/step.h"

namespace velk {
class Map_Entity;
}

class Scene_Walk_Step : public velk::Step {
public:
	// The entity is not owned.
	Scene_Walk_Step(velk::Map_Entity *entity, tav::util::Point<int> goal, velk::Task *task);

	bool run() override;
	// The entity's walk is over, arrived or cut short.
	void done_signal(velk::Step *step) override;

	// The path may lead over tiles outside the map (a character leaving over an edge).
	void set_allow_out_of_bounds(bool value) { allow_out_of_bounds = value; }
	// Whether the entity had to be placed on the goal because no walk got it there.
	bool was_placed() const { return placed; }

	// Walks tried before the entity is placed on the goal.
	static constexpr int max_tries = 3;

private:
	bool arrived() const;
	void place_on_goal(const char *why);

	velk::Map_Entity *entity;
	tav::util::Point<int> goal;
	bool allow_out_of_bounds = false;
	bool walking = false;
	bool placed = false;
	int tries = 0;
};
