// A scene's walk that always arrives.
#include "world/scene_walk_step.h"

#include "sprock/util.h"
#include "velk/area.h"
#include "velk/input.h"
#include "velk/map_entity.h"

using tav::util::Point;

// The entity may be null; run then skips the walk, places nothing and ends on its first tick.
Scene_Walk_Step::Scene_Walk_Step(velk::Map_Entity *entity, Point<int> goal, velk::Task *task)
    : velk::Step(task), entity(entity), goal(goal)
{
}

// Standing on the goal is not enough: any sub-tile offset left means the entity is still sliding,
// so run keeps waiting instead of ending or placing it.
bool Scene_Walk_Step::arrived() const
{
	const Point<float> offset = entity->get_offset();
	return entity->get_position() == goal && offset.x == 0.0f && offset.y == 0.0f;
}

// Any movement in progress is ended before the tile is set, so the input step does not carry the
// entity off the goal again; placed then makes was_placed answer true.
void Scene_Walk_Step::place_on_goal(const char *why)
{
	const Point<int> from = entity->get_position();
	tav::util::errormsg("%s cannot walk from (%d,%d) to (%d,%d) (%s): placed there\n",
	                    entity->get_name().c_str(), from.x, from.y, goal.x, goal.y, why);
	if (velk::Map_Entity_Input_Step *input = entity->get_input_step()) {
		input->end_movement(false, true, false);
	}
	entity->set_position(goal);
	entity->set_offset({0.0f, 0.0f});
	placed = true;
}

// With max_tries 3, two failed set_path calls each return true so the path is asked for again next
// tick, and the third failure places the entity. A walk that starts but ends short of the goal
// clears walking through done_signal and comes back here, so it also uses up one try.
bool Scene_Walk_Step::run()
{
	if (walking) {
		return true;
	}
	if (entity && !arrived()) {
		velk::Map_Entity_Input_Step *input = entity->get_input_step();
		if (input == nullptr) {
			place_on_goal("it has no input step");
		} else if (input->is_moving() || input->is_following_path()) {
			return true; // a step or walk of its own ends first
		} else if (tries < max_tries) {
			tries++;
			if (input->set_path(goal, false, true, allow_out_of_bounds)) {
				walking = true;
				input->add_monitor(this);
				return true;
			}
			if (tries < max_tries) {
				return true; // asked again next tick: the way may clear
			}
			place_on_goal("no path");
		} else {
			place_on_goal("the walks were cut short");
		}
	}
	// Reached on arrival, after a placement or with no entity; returning false ends the step.
	send_done_signal();
	return false;
}

void Scene_Walk_Step::done_signal(velk::Step *)
{
	walking = false;
}
