// A step that shows or hides a map entity.
#include "velk/set_visible_step.h"

#include "velk/map_entity.h"

namespace velk {

Set_Visible_Step::Set_Visible_Step(Map_Entity *entity, bool visible, Task *task) : Step(task), entity(entity), visible(visible) {}

bool Set_Visible_Step::run()
{
	if (entity) {
		entity->set_visible(visible);
	}
	send_done_signal();
	return false;
}

} // namespace velk
