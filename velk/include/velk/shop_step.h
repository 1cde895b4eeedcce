// A step that opens a shop in the area game when it starts.
#pragma once

#include <vector>

#include "velk/inventory.h"
#include "velk/step.h"

namespace velk {

class Shop_Step : public Step {
public:
	// The goods are copied.
	Shop_Step(Object_Type type, std::vector<Object> goods, Task *task);

	// Hands a copy of the goods to the area game; without an area game nothing opens.
	void start() override;
	bool run() override;

	Object_Type get_type() const { return type; }
	const std::vector<Object> &get_goods() const { return goods; }

private:
	Object_Type type;
	std::vector<Object> goods;
};

} // namespace velk
