// A step that sets a map entity's sprite animation, with no end callback.
#pragma once

#include <string>

#include "velk/step.h"

namespace velk {

class Map_Entity;

// Acts in its first run and finishes; the entity is not owned.
class Set_Animation_Step : public Step {
public:
	Set_Animation_Step(Map_Entity *entity, std::string animation, Task *task);
	bool run() override;

private:
	Map_Entity *entity;
	std::string animation;
};

} // namespace velk
