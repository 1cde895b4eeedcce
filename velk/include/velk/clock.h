// The game clock's parts: the millisecond source (replaceable, so tests can drive time) and the
// mini-pause bookkeeping that holds game time still while the quit question is open.
#pragma once

#include <cstdint>

namespace velk {

// Milliseconds, 64-bit so that neither the clock nor a difference of two times ever wraps.
using Ticks = std::int64_t;
using Tick_Source = Ticks (*)();
using Tick_Waiter = void (*)(Ticks ms);

// Every engine time reading goes through this source; null restores SDL's clock. A clock put in
// its place waits through its own waiter, or not at all without one: a test clock or the fast
// clock never sleeps on the real one.
void set_tick_source(Tick_Source source, Tick_Waiter waiter = nullptr);
Ticks real_ticks();
// Waits so long on the clock (SDL_Delay on SDL's); nothing for ms <= 0.
void wait_ticks(Ticks ms);

class Mini_Pause_Clock {
public:
	// A new quit question opens no sooner than this after the last one closed.
	static constexpr Ticks lockout = 100;

	bool is_open() const { return open; }
	bool can_open(Ticks now) const { return !open && now >= next_can_start; }
	void open_at(Ticks now);
	// Banks the paused time, but only when a question was open: closing without one must not
	// move the game clock.
	void close_at(Ticks now);
	// now minus all the time spent paused; stands still while open.
	Ticks game_time(Ticks now) const { return (open ? start : now) - total; }
	void reset();

private:
	bool open = false;
	Ticks start = 0;
	Ticks total = 0;
	Ticks next_can_start = 0;
};

} // namespace velk
