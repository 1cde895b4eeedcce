// A step that makes a map entity solid or passable.
#pragma once

#include "velk/step.h"

namespace velk {

class Map_Entity;

// Acts in its first run and finishes; the entity is not owned.
class Set_Solid_Step : public Step {
public:
	Set_Solid_Step(Map_Entity *entity, bool solid, Task *task);
	bool run() override;

private:
	Map_Entity *entity;
	bool solid;
};

} // namespace velk
