// Small map-entity steps the game's scripts use: for now the straight slide onto a tile.
#pragma once

#include "sprock/geometry.h"
#include "velk/step.h"

namespace velk {
class Map_Entity;
}

// Slides an entity towards a tile, speed pixels a tick, along the line from where it started.
class Custom_Slide_Entity_Step : public velk::Step {
public:
	// snap 1: the last step lands exactly on the target; otherwise the last whole step is made.
	// The snap value is copied: the caller's variable may go away before the slide ends.
	Custom_Slide_Entity_Step(velk::Map_Entity *entity, tav::util::Point<int> target, float speed, int snap,
		velk::Task *task);

	bool run() override;
	void start() override;

private:
	velk::Map_Entity *entity;
	tav::util::Point<int> target;
	float speed;
	int snap;
	tav::util::Point<int> start_tile;
	tav::util::Point<float> start_offset;
};
