// A Step: the smallest piece of scripted work, run at the front of its Task, with done-signal links.
#pragma once

#include <memory>
#include <vector>

class WULX_Event;

namespace velk {

class Task;
class Step;

// A reference to a step that reads null once the step has been deleted. Whoever must reach a
// step it does not own (a screen telling its step it is done, a callback) keeps one of these.
template<typename T = Step>
class Step_Handle {
public:
	Step_Handle() = default;

	T *get() const { return target && *target ? static_cast<T *>(*target) : nullptr; }
	explicit operator bool() const { return get() != nullptr; }

private:
	friend class Step;
	explicit Step_Handle(std::shared_ptr<Step *> target) : target(std::move(target)) {}

	std::shared_ptr<Step *> target;
};

class Step {
public:
	explicit Step(Task *task);
	virtual ~Step();

	Step(const Step &) = delete;
	Step &operator=(const Step &) = delete;

	// One tick of work: true keeps the step, false finishes it.
	virtual bool run();
	virtual void handle_event(WULX_Event *event);
	virtual void draw();
	virtual void draw_fore();
	// Called once, just before the step is first run, given an event or drawn.
	virtual void start();
	virtual void lost_device();
	virtual void found_device();
	// A step this one monitors has signalled done.
	virtual void done_signal(Step *step);

	bool is_initialised() const { return initialised; }
	void set_initialised(bool value) { initialised = value; }

	Task *get_task() const { return task; }

	// After this, send_done_signal on this step calls monitor->done_signal(this). Links are
	// recorded on both steps and undone when either is deleted.
	void add_monitor(Step *monitor);
	void remove_monitor(Step *monitor);
	// One-sided halves of a link, for callers that fix up the other side themselves.
	void set_monitoring(Step *step);
	void stop_monitoring(Step *step);
	// Drops every link of this step, both directions.
	void remove_monitors();
	void send_done_signal();

	const std::vector<Step *> &get_monitors() const { return monitors; }
	const std::vector<Step *> &get_monitoring() const { return monitoring; }

	void die() { dying = true; }
	bool is_dying() const { return dying; }

	// Marks the step to be moved, at its Task's next run, into a System of its own in the same Game,
	// so that the rest of its old Task goes on while it finishes.
	void disown() { disowned = true; }
	bool is_disowned() const { return disowned; }

	template<typename T>
	static Step_Handle<T> handle_of(T *step)
	{
		return step ? Step_Handle<T>(step->alive_cell()) : Step_Handle<T>();
	}

private:
	friend class Task; // moves a disowned step into its new Task
	std::shared_ptr<Step *> alive_cell();

	Task *task;
	std::vector<Step *> monitors;
	std::vector<Step *> monitoring;
	bool initialised = false;
	bool dying = false;
	bool disowned = false;
	std::shared_ptr<Step *> alive;
};

namespace internal {
// Called by every step's destructor so that lists outside the scheduling tree that name steps
// without owning them (the next-dialogue monitors, the one-frame drawing hooks) never keep a
// deleted step. Installed by the engine globals.
extern void (*forget_step)(Step *step);
} // namespace internal

} // namespace velk
