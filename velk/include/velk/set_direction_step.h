// A step that turns a map entity, optionally with its animation and as moving.
#pragma once

#include "velk/general.h"
#include "velk/step.h"

namespace velk {

class Map_Entity;

// Acts when it starts, as soon as it reaches the front of its task (often in the drawing of the
// frame before its first run), and finishes in its first run; the entity is not owned.
class Set_Direction_Step : public Step {
public:
	Set_Direction_Step(Map_Entity *entity, Direction direction, bool set_animation, bool moving, Task *task);
	void start() override;
	bool run() override;

private:
	Map_Entity *entity;
	Direction direction;
	bool set_animation;
	bool moving;
};

} // namespace velk
