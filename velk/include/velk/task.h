// A Task: a queue of Steps of which only the front one is active.
#pragma once

#include <list>

class WULX_Event;

namespace velk {

class Step;
class System;

class Task {
public:
	explicit Task(System *system);
	// Deletes every queued step, front first.
	virtual ~Task();

	Task(const Task &) = delete;
	Task &operator=(const Task &) = delete;

	// One tick: starts and runs the front step; false when the queue is empty (the System then
	// deletes this Task).
	virtual bool run();
	virtual void handle_event(WULX_Event *event);
	virtual void draw();
	virtual void draw_fore();
	virtual void lost_device();
	virtual void found_device();

	void set_paused(bool value) { paused = value; }
	bool is_paused() const { return paused; }

	// The queue itself: append steps here; the Task owns them from then on.
	std::list<Step *> &get_steps() { return steps; }
	System *get_system() const { return system; }

	// Unlinks the first node holding step without deleting it; the caller owns it then.
	void remove_step(Step *step);
	// Appends a step made for another Task (or none) and makes this its Task.
	void take_step(Step *step);

private:
	// The front step, started if it never was; null when the queue is empty.
	Step *started_front();
	void move_disowned_front();

	System *system;
	std::list<Step *> steps;
	bool paused = false;
};

} // namespace velk
