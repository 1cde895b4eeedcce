// Test steps that record what the scheduler does to them, or run a given function each tick.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "velk/game.h"
#include "velk/step.h"
#include "velk/task.h"

namespace test {

// Lines like "a start", "a run", "a draw", "a done b", "a deleted", in the order they happened.
using Call_Log = std::vector<std::string>;

class Probe_Step : public velk::Step {
public:
	// runs: how many runs the step lasts (its last run returns false); -1 for ever.
	Probe_Step(velk::Task *task, std::string name, Call_Log &log, int runs = -1);
	~Probe_Step() override;

	bool run() override;
	void handle_event(WULX_Event *event) override;
	void draw() override;
	void draw_fore() override;
	void start() override;
	void lost_device() override;
	void found_device() override;
	void done_signal(velk::Step *step) override;

	const std::string &get_name() const { return name; }

private:
	std::string name;
	Call_Log &log;
	int runs_left;
};

// A step whose run is the given function (the step is passed in).
class Function_Step : public velk::Step {
public:
	Function_Step(velk::Task *task, std::function<bool(Function_Step *)> body);
	bool run() override;

private:
	std::function<bool(Function_Step *)> body;
};

// A step that stays and counts the done signals it gets from the steps it monitors.
class Done_Counter : public velk::Step {
public:
	explicit Done_Counter(velk::Task *task) : velk::Step(task) {}
	bool run() override { return true; }
	void done_signal(velk::Step *) override { signals++; }
	int signals = 0;
};

// The System and Task calling order of a script: a System in game holding one Task with steps
// made by make(task), appended to the game. Returns the Task.
velk::Task *add_script(velk::Game *game, const std::function<std::vector<velk::Step *>(velk::Task *)> &make);

} // namespace test
