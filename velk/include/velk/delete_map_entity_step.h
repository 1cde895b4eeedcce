// A step that takes a map entity out of its area and deletes it.
#pragma once

#include "velk/step.h"

namespace velk {

class Map_Entity;

class Delete_Map_Entity_Step : public Step {
public:
	Delete_Map_Entity_Step(Map_Entity *entity, Task *task);
	void start() override;
	bool run() override;

private:
	Map_Entity *entity;
};

} // namespace velk
