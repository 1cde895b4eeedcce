// A System: Tasks of one Game that advance side by side.
#pragma once

#include <list>

class WULX_Event;

namespace velk {

class Game;
class Task;

class System {
public:
	explicit System(Game *game);
	// Deletes every task, front first.
	virtual ~System();

	System(const System &) = delete;
	System &operator=(const System &) = delete;

	// One tick of every task; a task that ends is deleted. False when no task is left.
	virtual bool run();
	virtual void handle_event(WULX_Event *event);
	virtual void draw();
	virtual void draw_fore();
	virtual void lost_device();
	virtual void found_device();

	void set_paused(bool value) { paused = value; }
	bool is_paused() const { return paused; }

	// The list itself: append tasks here; the System owns them from then on.
	std::list<Task *> &get_tasks() { return tasks; }
	Game *get_game() const { return game; }

	// Unlinks the first node holding task without deleting it; the caller owns it then.
	void remove_task(Task *task);

private:
	bool holds(Task *task) const;

	Game *game;
	std::list<Task *> tasks;
	bool paused = false;
};

} // namespace velk
