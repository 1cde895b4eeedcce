// A Game: the Systems of one mode of play (area, battle, menu, shop, the always-present game).
#pragma once

#include <list>

#include "sprock/geometry.h"

class WULX_Event;

namespace velk {

class System;

class Game {
public:
	Game() = default;
	// Deletes every system, front first.
	virtual ~Game();

	Game(const Game &) = delete;
	Game &operator=(const Game &) = delete;

	// Called once by whoever creates the game, before its first tick.
	virtual bool start();
	virtual void handle_event(WULX_Event *event);
	// One tick of every system; a system that ends is deleted. False when none is left, and the
	// engine then deletes the game.
	virtual bool run();
	virtual void draw();
	virtual void draw_fore();
	virtual void lost_device();
	virtual void found_device();
	// The virtual screen size changed.
	virtual void resize(tav::util::Size<int> new_size);

	// The list itself: append systems here; the Game owns them from then on.
	std::list<System *> &get_systems() { return systems; }

	// Unlinks the first node holding system without deleting it; the caller owns it then.
	void remove_system(System *system);

private:
	bool holds(System *system) const;

	std::list<System *> systems;
};

} // namespace velk
