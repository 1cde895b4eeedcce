// A step that shows or hides a map entity.
#include "velk/set_visible_step.h"

#include "velk/map_entity.h"

namespace velk {

Set_Visible_Step::Set_Visible_Step(Map_Entity *entity, bool visible, Task *task) : Step(task), entity(entity), visible(visible) {}

void Set_Visible_Step::start()
{
	if (entity) {
		entity->set_visible(visible);
	}
}

bool Set_Visible_Step::run()
{
	send_done_signal();
	return false;
}

} // namespace velk
