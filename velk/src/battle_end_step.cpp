// The step that monitors a battle's closing messages.
#include "velk/battle_end_step.h"

#include "velk/battle_game.h"
#include "velk/globals.h"

namespace velk {

Battle_End_Step::Battle_End_Step(Task *task) : Step(task) {}

bool Battle_End_Step::run()
{
	return true;
}

void Battle_End_Step::done_signal(Step *)
{
	count++;
	// The battle may already have left its slot (its transition out): then nobody is told.
	if (globals && globals->battle_game) {
		globals->battle_game->battle_end_signal();
	}
}

} // namespace velk
