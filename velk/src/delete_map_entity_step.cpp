// A step that takes a map entity out of its area and deletes it.
#include "velk/delete_map_entity_step.h"

#include "sprock/util.h"
#include "velk/area.h"
#include "velk/map_entity.h"

namespace velk {

Delete_Map_Entity_Step::Delete_Map_Entity_Step(Map_Entity *entity, Task *task) : Step(task), entity(entity) {}

void Delete_Map_Entity_Step::start()
{
	if (entity && entity->get_area()) {
		entity->get_area()->remove_entity(entity, true);
	} else if (entity) {
		// Whoever holds an entity outside any area owns it; it is not ours to delete.
		tav::util::errormsg("Delete_Map_Entity_Step: \"%s\" is in no area\n", entity->get_name().c_str());
	}
	entity = nullptr;
	send_done_signal();
}

bool Delete_Map_Entity_Step::run()
{
	return false;
}

} // namespace velk
