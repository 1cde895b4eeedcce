// A step that waits until map entities stand on given tiles.
#pragma once

#include <vector>

#include "sprock/geometry.h"
#include "velk/step.h"

namespace velk {

class Map_Entity;

class Check_Positions_Step : public Step {
public:
	// entities[i] must reach tiles[i]; with check_offsets it must also stand still on the tile
	// (offset (0, 0)). Lists of different lengths are paired as far as the shorter goes.
	Check_Positions_Step(std::vector<Map_Entity *> entities, std::vector<tav::util::Point<int>> tiles,
		bool check_offsets, Task *task);
	bool run() override;

private:
	std::vector<Map_Entity *> entities;
	std::vector<tav::util::Point<int>> tiles;
	bool check_offsets;
};

} // namespace velk
