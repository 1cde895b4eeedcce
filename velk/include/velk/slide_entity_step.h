// A step that slides a map entity in a straight line at constant speed onto a tile.
#pragma once

#include "sprock/geometry.h"
#include "velk/step.h"

namespace velk {

class Map_Entity;

class Slide_Entity_Step : public Step {
public:
	// Slides entity onto the destination tile at speed virtual-screen pixels per tick, in a
	// straight line from where it stands when the step starts. The order is entity,
	// destination, speed, task. The entity's animation and direction stay.
	Slide_Entity_Step(Map_Entity *entity, tav::util::Point<int> destination, float speed, Task *task);
	void start() override;
	// One tick of the slide; false once the entity stands exactly on the destination.
	bool run() override;

private:
	Map_Entity *entity;
	tav::util::Point<int> destination;
	float speed;
	tav::util::Point<int> start_tile{0, 0};
	tav::util::Point<float> start_offset{0.0f, 0.0f};
};

} // namespace velk
