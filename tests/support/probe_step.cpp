// Test steps that record what the scheduler does to them.
#include "probe_step.h"

#include "velk/game.h"
#include "velk/system.h"
#include "velk/task.h"

namespace test {

// With runs 2, the first run returns true and the second false; with -1 the count never reaches
// zero.
Probe_Step::Probe_Step(velk::Task *task, std::string name, Call_Log &log, int runs)
	: velk::Step(task), name(std::move(name)), log(log), runs_left(runs)
{
}

Probe_Step::~Probe_Step()
{
	log.push_back(name + " deleted");
}

bool Probe_Step::run()
{
	log.push_back(name + " run");
	// Only positive counts go down, so -1 lasts for ever, and runs 0 makes the first run return
	// false.
	if (runs_left > 0) {
		runs_left--;
	}
	return runs_left != 0;
}

void Probe_Step::handle_event(WULX_Event *)
{
	log.push_back(name + " event");
}

void Probe_Step::draw()
{
	log.push_back(name + " draw");
}

void Probe_Step::draw_fore()
{
	log.push_back(name + " draw_fore");
}

void Probe_Step::start()
{
	log.push_back(name + " start");
}

void Probe_Step::lost_device()
{
	log.push_back(name + " lost");
}

void Probe_Step::found_device()
{
	log.push_back(name + " found");
}

void Probe_Step::done_signal(velk::Step *step)
{
	auto *probe = dynamic_cast<Probe_Step *>(step);
	// A signal from a step that is not a Probe_Step is logged as "?".
	log.push_back(name + " done " + (probe ? probe->get_name() : std::string("?")));
}

Function_Step::Function_Step(velk::Task *task, std::function<bool(Function_Step *)> body)
	: velk::Step(task), body(std::move(body))
{
}

bool Function_Step::run()
{
	return body(this);
}

velk::Task *add_script(velk::Game *game, const std::function<std::vector<velk::Step *>(velk::Task *)> &make)
{
	// make gets the new task so it can construct steps with it. The steps are appended in the
	// order returned, and only then is the system appended to the game.
	auto *system = new velk::System(game);
	auto *task = new velk::Task(system);
	for (velk::Step *step : make(task)) {
		task->get_steps().push_back(step);
	}
	system->get_tasks().push_back(task);
	game->get_systems().push_back(system);
	return task;
}

} // namespace test
