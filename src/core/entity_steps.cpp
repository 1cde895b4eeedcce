// Small map-entity steps: the straight slide.
#include "core/entity_steps.h"

#include <cmath>

#include "velk/general.h"
#include "velk/map_entity.h"

using tav::util::Point;

Custom_Slide_Entity_Step::Custom_Slide_Entity_Step(velk::Map_Entity *entity, Point<int> target, float speed, int snap,
	velk::Task *task) :
	velk::Step(task), entity(entity), target(target), speed(speed), snap(snap)
{
}

void Custom_Slide_Entity_Step::start()
{
	start_tile = entity->get_position();
	start_offset = entity->get_offset();
}

bool Custom_Slide_Entity_Step::run()
{
	Point<float> now, goal, from;
	velk::tile_to_abs(entity->get_position(), entity->get_offset(), now);
	velk::tile_to_abs(target, Point<float>(0, 0), goal);
	velk::tile_to_abs(start_tile, start_offset, from);
	// The direction stays the one from the start: the entity does not steer back if pushed.
	const float angle = std::atan2(goal.y - from.y, goal.x - from.x);
	const Point<float> step(speed * std::cos(angle), speed * std::sin(angle));
	const float d = std::hypot(goal.x - now.x, goal.y - now.y);
	const float s = std::hypot(step.x, step.y);
	const bool last = speed >= d || d <= s;
	if (last && snap == 1) {
		entity->set_position(target);
		entity->set_offset(Point<float>(0, 0));
		send_done_signal();
		return false;
	}
	Point<int> tile;
	Point<float> offset;
	velk::abs_to_tile(Point<float>(now.x + step.x, now.y + step.y), tile, offset);
	entity->set_position(tile);
	entity->set_offset(offset);
	if (last) {
		send_done_signal();
		return false;
	}
	return true;
}
