// A step that slides a map entity in a straight line at constant speed onto a tile.
#include "velk/slide_entity_step.h"

#include <cmath>

#include "velk/general.h"
#include "velk/map_entity.h"

namespace velk {

Slide_Entity_Step::Slide_Entity_Step(Map_Entity *entity, tav::util::Point<int> destination, float speed, Task *task) :
	Step(task), entity(entity), destination(destination), speed(speed)
{
}

void Slide_Entity_Step::start()
{
	if (entity) {
		start_tile = entity->get_position();
		start_offset = entity->get_offset();
	}
}

bool Slide_Entity_Step::run()
{
	if (!entity) {
		send_done_signal();
		return false;
	}
	tav::util::Point<float> current;
	tav::util::Point<float> target;
	tav::util::Point<float> origin;
	tile_to_abs(entity->get_position(), entity->get_offset(), current);
	tile_to_abs(destination, {0.0f, 0.0f}, target);
	tile_to_abs(start_tile, start_offset, origin);

	// The direction is fixed by where the slide began, so the path is one straight line.
	float angle = std::atan2(target.y - origin.y, target.x - origin.x);
	tav::util::Point<float> step{std::cos(angle) * speed, std::sin(angle) * speed};
	float dx = target.x - current.x;
	float dy = target.y - current.y;
	float distance = std::sqrt(dx * dx + dy * dy);
	float step_length = std::sqrt(step.x * step.x + step.y * step.y);
	// A speed of 0 or less would never arrive: such a slide puts the entity there at once.
	if (speed <= 0.0f || speed >= distance || distance <= step_length) {
		entity->set_position(destination);
		entity->set_offset({0.0f, 0.0f});
		send_done_signal();
		return false;
	}
	tav::util::Point<int> tile;
	tav::util::Point<float> offset;
	abs_to_tile({current.x + step.x, current.y + step.y}, tile, offset);
	entity->set_position(tile);
	entity->set_offset(offset);
	return true;
}

} // namespace velk
