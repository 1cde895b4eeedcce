// A step that waits until map entities stand on given tiles.
#include "velk/check_positions_step.h"

#include "sprock/util.h"
#include "velk/map_entity.h"

namespace velk {

Check_Positions_Step::Check_Positions_Step(std::vector<Map_Entity *> entities,
	std::vector<tav::util::Point<int>> tiles, bool check_offsets, Task *task) :
	Step(task), entities(std::move(entities)), tiles(std::move(tiles)), check_offsets(check_offsets)
{
	// Lists of different lengths are cut to the shorter; 3 entities and 2 tiles keep the first two
	// of each and drop the third entity.
	if (this->entities.size() != this->tiles.size()) {
		tav::util::errormsg("Check_Positions_Step: %d entities but %d tiles; pairing the first %d\n",
			static_cast<int>(this->entities.size()), static_cast<int>(this->tiles.size()),
			static_cast<int>(std::min(this->entities.size(), this->tiles.size())));
		size_t n = std::min(this->entities.size(), this->tiles.size());
		this->entities.resize(n);
		this->tiles.resize(n);
	}
}

bool Check_Positions_Step::run()
{
	for (size_t i = 0; i < entities.size(); i++) {
		Map_Entity *entity = entities[i];
		// A null entity counts as already in place.
		if (!entity) {
			continue;
		}
		// Returning true keeps the step waiting while any entity is off its tile or, with
		// check_offsets, is still partway between tiles.
		if (entity->get_position() != tiles[i]) {
			return true;
		}
		tav::util::Point<float> offset = entity->get_offset();
		if (check_offsets && (offset.x != 0.0f || offset.y != 0.0f)) {
			return true;
		}
	}
	// Done is sent only once every pair matches in the same run.
	send_done_signal();
	return false;
}

} // namespace velk
