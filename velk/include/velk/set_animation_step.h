// A step that sets a map entity's sprite animation, with no end callback.
#pragma once

#include <string>

#include "velk/step.h"

namespace velk {

class Map_Entity;

// Acts when it starts, as soon as it reaches the front of its task (often in the drawing of the
// frame before its first run), and finishes in its first run; the entity is not owned.
class Set_Animation_Step : public Step {
public:
	Set_Animation_Step(Map_Entity *entity, std::string animation, Task *task);
	void start() override;
	bool run() override;

private:
	Map_Entity *entity;
	std::string animation;
};

} // namespace velk
