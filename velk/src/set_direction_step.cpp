// A step that turns a map entity, optionally with its animation and as moving.
#include "velk/set_direction_step.h"

#include "velk/map_entity.h"

namespace velk {

Set_Direction_Step::Set_Direction_Step(Map_Entity *entity, Direction direction, bool set_animation, bool moving, Task *task) : Step(task), entity(entity), direction(direction), set_animation(set_animation), moving(moving) {}

bool Set_Direction_Step::run()
{
	if (entity) {
		entity->set_direction(direction, set_animation, moving);
	}
	send_done_signal();
	return false;
}

} // namespace velk
