// A step that picks one of several branches of script and starts each of its lists as a thread.
#include "velk/branch_step.h"

#include "sprock/util.h"
#include "velk/game.h"
#include "velk/system.h"
#include "velk/task.h"

namespace velk {

// Owns every step in every branch list until run hands them on; the choice is read through the
// pointer only when run is called, so it may still change after construction.
Branch_Step::Branch_Step(int *choice, Game *game, std::vector<Branch> branches, Task *task)
	: Step(task), choice(choice), game(game), branches(std::move(branches))
{
}

Branch_Step::~Branch_Step()
{
	// After run has cleared branches this loop finds nothing, so no step is deleted twice.
	for (Branch &branch : branches) {
		delete_branch(branch);
	}
}

void Branch_Step::delete_branch(Branch &branch)
{
	for (Step_List &list : branch) {
		for (Step *step : list) {
			delete step;
		}
		list.clear();
	}
}

void Branch_Step::start_thread(Step_List &list)
{
	// Each list of the chosen branch gets its own System with one Task; if the first run already
	// reports it finished, the system is deleted instead of being given to the game.
	auto *system = new System(game);
	auto *task = new Task(system);
	for (Step *step : list) {
		if (step) {
			task->take_step(step);
		}
	}
	// The task now holds the steps, so the list is emptied to keep delete_branch from deleting
	// them again.
	list.clear();
	system->get_tasks().push_back(task);
	if (system->run()) {
		game->get_systems().push_back(system);
	}
	else {
		delete system;
	}
}

bool Branch_Step::run()
{
	int chosen = *choice;
	// With 3 branches, a choice of 3 or -1 is logged and becomes -1, so every branch is deleted
	// and none starts.
	if (chosen < 0 || chosen >= static_cast<int>(branches.size())) {
		tav::util::errormsg("Branch_Step: choice %d is not one of the %d branches; none taken\n", chosen,
			static_cast<int>(branches.size()));
		chosen = -1;
	}
	for (int i = 0; i < static_cast<int>(branches.size()); i++) {
		if (i != chosen) {
			delete_branch(branches[i]);
		}
	}
	if (chosen >= 0) {
		for (Step_List &list : branches[chosen]) {
			start_thread(list);
		}
	}
	branches.clear();
	// Finishes at its first run whether or not a branch was taken.
	send_done_signal();
	return false;
}

} // namespace velk
