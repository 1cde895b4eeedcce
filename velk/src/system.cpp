// Systems: tasks of one Game run side by side; a task that ends is deleted.
#include "velk/system.h"

#include <algorithm>
#include <vector>

#include "velk/task.h"

namespace velk {

System::System(Game *game) : game(game) {}

System::~System()
{
	while (!tasks.empty()) {
		Task *task = tasks.front();
		tasks.pop_front();
		delete task;
	}
}

bool System::holds(Task *task) const
{
	return std::find(tasks.begin(), tasks.end(), task) != tasks.end();
}

bool System::run()
{
	if (paused) {
		return true;
	}
	// Tasks appended during this pass run from the next tick. A task taken out of the list during
	// the pass is skipped: its new owner may already have deleted it.
	std::vector<Task *> snapshot(tasks.begin(), tasks.end());
	for (Task *task : snapshot) {
		if (!holds(task)) {
			continue;
		}
		if (!task->run()) {
			auto it = std::find(tasks.begin(), tasks.end(), task);
			if (it != tasks.end()) {
				tasks.erase(it);
				delete task;
			}
		}
	}
	return !tasks.empty();
}

void System::handle_event(WULX_Event *event)
{
	if (paused) {
		return;
	}
	std::vector<Task *> snapshot(tasks.begin(), tasks.end());
	for (Task *task : snapshot) {
		if (holds(task)) {
			task->handle_event(event);
		}
	}
}

void System::draw()
{
	if (paused) {
		return;
	}
	for (Task *task : tasks) {
		task->draw();
	}
}

void System::draw_fore()
{
	if (paused) {
		return;
	}
	for (Task *task : tasks) {
		task->draw_fore();
	}
}

void System::lost_device()
{
	for (Task *task : tasks) {
		task->lost_device();
	}
}

void System::found_device()
{
	for (Task *task : tasks) {
		task->found_device();
	}
}

void System::remove_task(Task *task)
{
	auto it = std::find(tasks.begin(), tasks.end(), task);
	if (it != tasks.end()) {
		tasks.erase(it);
	}
}

} // namespace velk
