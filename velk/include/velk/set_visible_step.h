// A step that shows or hides a map entity.
#pragma once

#include "velk/step.h"

namespace velk {

class Map_Entity;

// Acts in its first run and finishes; the entity is not owned.
class Set_Visible_Step : public Step {
public:
	Set_Visible_Step(Map_Entity *entity, bool visible, Task *task);
	bool run() override;

private:
	Map_Entity *entity;
	bool visible;
};

} // namespace velk
