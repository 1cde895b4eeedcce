// A step that sets a map entity's sprite animation, with no end callback.
#include "velk/set_animation_step.h"

#include "sprock/sprite.h"
#include "velk/map_entity.h"

namespace velk {

Set_Animation_Step::Set_Animation_Step(Map_Entity *entity, std::string animation, Task *task) : Step(task), entity(entity), animation(std::move(animation)) {}

void Set_Animation_Step::start()
{
	if (entity && entity->get_sprite()) {
		entity->get_sprite()->set_animation(animation);
	}
}

bool Set_Animation_Step::run()
{
	send_done_signal();
	return false;
}

} // namespace velk
