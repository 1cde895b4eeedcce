// The step that moves one map entity tile by tile: the tile changes at once, the offset slides
// back to zero at the entity's speed, and each arrival signals the entity's input step. It
// also starts the party's followers after the member ahead of them.
#pragma once

#include "sprock/geometry.h"
#include "velk/general.h"
#include "velk/step.h"

namespace velk {

class Map_Entity;

class Tile_Movement_Step : public Step {
public:
	// A direction of none makes a standing step.
	Tile_Movement_Step(Map_Entity *entity, Direction direction, Task *task);

	// Always true: the step lives as long as its Task.
	bool run() override;

	// Starts a move to the neighbouring tile, or turns to face it when the move is refused.
	void go(Direction direction);
	// While moving nothing; while the done signal is being sent the move starts right after it,
	// in the same tick; otherwise at once.
	void set_next_direction(Direction direction);
	bool is_moving() const { return moving; }
	// The last move was refused.
	bool hit_wall() const { return wall_hit; }
	void delay_movement(int ticks) { delay += ticks; }
	int get_delay() const { return delay; }

	// The step ends without touching the entity again.
	void abandon();

	// True when the entity may not step onto the tile (see go).
	static bool refuses(Map_Entity *entity, tav::util::Point<int> tile);

private:
	// The follower behind the entity walks to the tile it has just left.
	void lead_follower(tav::util::Point<int> left_tile);
	void stand();

	Map_Entity *entity;
	tav::util::Point<int> start_tile;
	tav::util::Point<float> velocity;
	bool moving = false;
	Direction next_direction = DIRECTION_NONE;
	bool in_done_signal = false;
	bool wall_hit = false;
	int delay = 0;
};

} // namespace velk
