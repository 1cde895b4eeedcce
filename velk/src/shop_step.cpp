// A step that opens a shop in the area game when it starts.
#include "velk/shop_step.h"

#include "velk/area_game.h"
#include "velk/globals.h"

namespace velk {

Shop_Step::Shop_Step(Object_Type type, std::vector<Object> goods, Task *task)
	: Step(task), type(type), goods(std::move(goods))
{
}

void Shop_Step::start()
{
	if (globals && globals->area_game) {
		globals->area_game->start_shop(type, goods);
	}
}

bool Shop_Step::run()
{
	send_done_signal();
	return false;
}

} // namespace velk
