// A step that makes a map entity solid or passable.
#include "velk/set_solid_step.h"

#include "velk/map_entity.h"

namespace velk {

Set_Solid_Step::Set_Solid_Step(Map_Entity *entity, bool solid, Task *task) : Step(task), entity(entity), solid(solid) {}

void Set_Solid_Step::start()
{
	if (entity) {
		entity->set_solid(solid);
	}
}

bool Set_Solid_Step::run()
{
	send_done_signal();
	return false;
}

} // namespace velk
