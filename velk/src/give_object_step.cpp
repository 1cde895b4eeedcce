// A script step that hands the party an object.
#include "velk/give_object_step.h"

#include "velk/area_game.h"
#include "velk/chest.h"
#include "velk/instance.h"

namespace velk {

Give_Object_Step::Give_Object_Step(Object object, Dialogue_Position position, Task *task)
    : Step(task), object(std::move(object)), dialogue_position(position)
{
}

void Give_Object_Step::start()
{
	// Without a game in progress no message would come to end the step.
	if (!globals || !globals->instance) {
		done = true;
		return;
	}
	globals->add_next_dialogue_monitor(this);
	Chest chest("tmp", "", object, -1, dialogue_position);
	chest.set_counts_as_chest(false);
	chest.activate(globals->area_game ? globals->area_game->get_player(0) : nullptr);
}

bool Give_Object_Step::run()
{
	if (!done) {
		return true;
	}
	send_done_signal();
	return false;
}

void Give_Object_Step::done_signal(Step *)
{
	done = true;
}

} // namespace velk
