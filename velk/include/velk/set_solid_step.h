// A step that makes a map entity solid or passable.
#pragma once

#include "velk/step.h"

namespace velk {

class Map_Entity;

// Acts when it starts, as soon as it reaches the front of its task (often in the drawing of the
// frame before its first run), and finishes in its first run; the entity is not owned.
class Set_Solid_Step : public Step {
public:
	Set_Solid_Step(Map_Entity *entity, bool solid, Task *task);
	void start() override;
	bool run() override;

private:
	Map_Entity *entity;
	bool solid;
};

} // namespace velk
