// Small map-entity steps the game's scripts use: the straight slide onto a tile, the jump onto a
// tile, an animation that ends by removing its entity, and a screen drawn once more on top of all.
#pragma once

#include <cstdint>
#include <string>

#include "sprock/geometry.h"
#include "velk/clock.h"
#include "velk/step.h"

namespace velk {
class Area;
class Map_Entity;
} // namespace velk

namespace tav::gui {
class GUI;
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

// Walks an entity to a take-off point inside its tile, then jumps it along an arc onto the
// target tile: up height pixels while covering half the way across, then down onto the tile.
// The entity is not solid during the jump and lands facing east or west.
class Jump_Step : public velk::Step {
public:
	// takeoff: the offset in the start tile, in tiles, the jump starts from.
	Jump_Step(velk::Map_Entity *entity, tav::util::Point<float> takeoff, float height, tav::util::Point<int> target,
		velk::Task *task);

	bool run() override;
	void start() override;

	// 24 ms per pixel of the jump's path.
	static constexpr int ms_per_pixel = 24;
	// The pixels of the path: down from the take-off to the target row, and up and down height.
	static int path_length(int rows_down, float height, float takeoff_y, int tile_size);
	// The offset from the start tile at t (0 to 1) of the jump's time.
	static tav::util::Point<float> arc_offset(float t, tav::util::Point<float> takeoff, float height, int distance,
		int columns_across, int tile_size);

private:
	bool walk_to_takeoff();
	bool wait_for_leap();
	bool fly();
	bool heading_east() const;

	velk::Map_Entity *entity;
	tav::util::Point<float> takeoff;
	float height;
	tav::util::Point<int> target;
	tav::util::Point<int> start_tile;
	bool timing = false; // the flight's clock has started
	velk::Ticks jump_start = 0;
	int duration = 0;
	bool jumping = false;
	int distance = 0;
	bool was_solid = true;
};

// Plays one animation of an entity, then removes the entity from its area and deletes it.
class Play_Animation_And_Delete_Step : public velk::Step {
public:
	Play_Animation_And_Delete_Step(velk::Map_Entity *entity, std::string animation, velk::Task *task);
	// Leaves a living entity's sprite without a callback into this step.
	~Play_Animation_And_Delete_Step() override;

	bool run() override;
	void start() override;

private:
	static void animation_ended(void *data);
	// The current area when it still holds the entity, else null (the entity may be deleted, and
	// another made at its address).
	velk::Area *area_holding_entity() const;

	velk::Map_Entity *entity;
	std::uint64_t serial; // the entity's, by which it is found: 0 for none
	std::string animation;
	bool done = false;
	bool removed = false; // the step has let go of the entity
};

// Lets a screen draw its foreground once more, from the always-present game's pass, in the frame
// in which hook() was called. Never run in a Task.
class GUI_Drawing_Hook_Step : public velk::Step {
public:
	// The screen is not owned. draw_last: after the always-present game's fade, else before it.
	GUI_Drawing_Hook_Step(tav::gui::GUI *gui, bool draw_last);
	~GUI_Drawing_Hook_Step() override;

	void draw_fore() override;
	// Asks for one call of draw_fore in this frame's pass.
	void hook();

private:
	tav::gui::GUI *gui;
	bool draw_last;
};
