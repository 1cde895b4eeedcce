// A step that shows or hides a map entity.
#pragma once

#include "velk/step.h"

namespace velk {

class Map_Entity;

// Acts when it starts, as soon as it reaches the front of its task (often in the drawing of the
// frame before its first run), and finishes in its first run; the entity is not owned.
class Set_Visible_Step : public Step {
public:
	Set_Visible_Step(Map_Entity *entity, bool visible, Task *task);
	void start() override;
	bool run() override;

private:
	Map_Entity *entity;
	bool visible;
};

} // namespace velk
