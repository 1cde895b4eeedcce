// Steps and their paired monitor links.
#include "velk/step.h"

#include <algorithm>

namespace velk {

namespace internal {
void (*forget_step)(Step *step) = nullptr;
} // namespace internal

namespace {

// Removes the first occurrence of step from list; true when there was one.
bool erase_first(std::vector<Step *> &list, Step *step)
{
	auto it = std::find(list.begin(), list.end(), step);
	if (it == list.end()) {
		return false;
	}
	list.erase(it);
	return true;
}

} // namespace

Step::Step(Task *task) : task(task) {}

Step::~Step()
{
	remove_monitors();
	if (alive) {
		*alive = nullptr;
	}
	if (internal::forget_step) {
		internal::forget_step(this);
	}
}

bool Step::run()
{
	return true;
}

void Step::handle_event(WULX_Event *) {}
void Step::draw() {}
void Step::draw_fore() {}
void Step::start() {}
void Step::lost_device() {}
void Step::found_device() {}
void Step::done_signal(Step *) {}

void Step::add_monitor(Step *monitor)
{
	monitors.push_back(monitor);
	monitor->monitoring.push_back(this);
}

void Step::remove_monitor(Step *monitor)
{
	if (erase_first(monitors, monitor)) {
		erase_first(monitor->monitoring, this);
	}
}

void Step::set_monitoring(Step *step)
{
	monitoring.push_back(step);
}

void Step::stop_monitoring(Step *step)
{
	erase_first(monitoring, step);
}

void Step::remove_monitors()
{
	while (!monitors.empty()) {
		Step *monitor = monitors.front();
		monitors.erase(monitors.begin());
		erase_first(monitor->monitoring, this);
	}
	while (!monitoring.empty()) {
		Step *watched = monitoring.front();
		size_t before = monitoring.size();
		watched->remove_monitor(this);
		// A one-sided link (set_monitoring without its other half) is dropped here all the same.
		if (monitoring.size() == before) {
			monitoring.erase(monitoring.begin());
		}
	}
}

void Step::send_done_signal()
{
	// By index over the live list, and only while this step lives: a monitor's done_signal may
	// end this step's script.
	Step_Handle<Step> self = handle_of(this);
	for (size_t i = 0; i < monitors.size(); i++) {
		monitors[i]->done_signal(this);
		if (!self) {
			return;
		}
	}
}

std::shared_ptr<Step *> Step::alive_cell()
{
	if (!alive) {
		alive = std::make_shared<Step *>(this);
	}
	return alive;
}

} // namespace velk
