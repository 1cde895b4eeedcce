// A script step that walks a map entity to a tile along an A* path and ends when it arrives.
#pragma once

#include "sprock/geometry.h"
#include "velk/step.h"

namespace velk {

class Map_Entity;

class A_Star_Step : public Step {
public:
	// The entity is not owned.
	A_Star_Step(Map_Entity *entity, tav::util::Point<int> goal, Task *task);

	// Starts the walk through the entity's input step; with no input step or no path the step
	// ends at its first run.
	void start() override;
	bool run() override;
	// The walk is over, finished or abandoned.
	void done_signal(Step *step) override;

	void set_check_solids(bool value) { check_solids = value; }
	void set_allow_out_of_bounds(bool value) { allow_out_of_bounds = value; }

private:
	Map_Entity *entity;
	tav::util::Point<int> goal;
	bool done = false;
	bool check_solids = true;
	bool allow_out_of_bounds = false;
};

} // namespace velk
