// Tasks: the queue of steps, the front one active; disowned steps move into Systems of their own.
#include "velk/task.h"

#include <algorithm>

#include "velk/game.h"
#include "velk/step.h"
#include "velk/system.h"

namespace velk {

Task::Task(System *system) : system(system) {}

Task::~Task()
{
	while (!steps.empty()) {
		Step *step = steps.front();
		steps.pop_front();
		delete step;
	}
}

Step *Task::started_front()
{
	if (steps.empty()) {
		return nullptr;
	}
	Step *step = steps.front();
	if (!step->is_initialised()) {
		step->start();
		step->set_initialised(true);
	}
	return step;
}

bool Task::run()
{
	if (paused) {
		return true;
	}
	if (steps.empty()) {
		return false;
	}
	Step *step = started_front();
	if (step->is_dying() || !step->run()) {
		remove_step(step);
		delete step;
	}
	else if (step->is_disowned()) {
		move_disowned_front();
	}
	return !steps.empty();
}

void Task::move_disowned_front()
{
	Step *step = steps.front();
	Game *game = system->get_game();
	System *new_system = new System(game);
	Task *new_task = new Task(new_system);
	new_task->take_step(step);
	new_system->get_tasks().push_back(new_task);

	// Directly before this Task's System; at the end when that System has left its Game.
	std::list<System *> &systems = game->get_systems();
	systems.insert(std::find(systems.begin(), systems.end(), system), new_system);

	// The old Task may end in this very tick: the step points at its new one from now on.
	steps.pop_front();
}

void Task::handle_event(WULX_Event *event)
{
	if (paused) {
		return;
	}
	Step *step = started_front();
	if (step && !step->is_dying()) {
		step->handle_event(event);
	}
}

void Task::draw()
{
	if (paused) {
		return;
	}
	Step *step = started_front();
	if (step && !step->is_dying()) {
		step->draw();
	}
}

void Task::draw_fore()
{
	if (paused) {
		return;
	}
	Step *step = started_front();
	if (step && !step->is_dying()) {
		step->draw_fore();
	}
}

void Task::lost_device()
{
	for (Step *step : steps) {
		step->lost_device();
	}
}

void Task::found_device()
{
	for (Step *step : steps) {
		step->found_device();
	}
}

void Task::remove_step(Step *step)
{
	auto it = std::find(steps.begin(), steps.end(), step);
	if (it != steps.end()) {
		steps.erase(it);
	}
}

void Task::take_step(Step *step)
{
	steps.push_back(step);
	step->task = this;
}

} // namespace velk
