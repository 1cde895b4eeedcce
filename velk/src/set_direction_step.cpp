// A step that turns a map entity, optionally with its animation and as moving.
#include "velk/set_direction_step.h"

#include "velk/map_entity.h"

namespace velk {

Set_Direction_Step::Set_Direction_Step(Map_Entity *entity, Direction direction, bool set_animation, bool moving, Task *task) : Step(task), entity(entity), direction(direction), set_animation(set_animation), moving(moving) {}

void Set_Direction_Step::start()
{
	if (entity) {
		entity->set_direction(direction, set_animation, moving);
	}
}

bool Set_Direction_Step::run()
{
	send_done_signal();
	return false;
}

} // namespace velk
