// The A* script step: a walk that cannot be interrupted, ended by the input step's done signal.
#include "velk/a_star_step.h"

#include "velk/input.h"
#include "velk/map_entity.h"

namespace velk {

A_Star_Step::A_Star_Step(Map_Entity *entity, tav::util::Point<int> goal, Task *task)
	: Step(task), entity(entity), goal(goal)
{
}

void A_Star_Step::start()
{
	Map_Entity_Input_Step *input = entity ? entity->get_input_step() : nullptr;
	if (input && input->set_path(goal, false, check_solids, allow_out_of_bounds)) {
		input->add_monitor(this);
	}
	else {
		done = true;
	}
}

bool A_Star_Step::run()
{
	if (!done) {
		return true;
	}
	send_done_signal();
	return false;
}

void A_Star_Step::done_signal(Step *)
{
	done = true;
}

} // namespace velk
