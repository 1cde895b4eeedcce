// The game clock's millisecond source and the mini-pause bookkeeping.
#include "velk/clock.h"

#include <SDL.h>

namespace velk {

namespace {

Ticks sdl_ticks()
{
	return static_cast<Ticks>(SDL_GetTicks64());
}

void sdl_wait(Ticks ms)
{
	SDL_Delay(static_cast<Uint32>(ms));
}

Tick_Source source = sdl_ticks;
Tick_Waiter waiter = sdl_wait;

} // namespace

void set_tick_source(Tick_Source new_source, Tick_Waiter new_waiter)
{
	// A null source puts back both SDL functions and ignores new_waiter; a source given with a
	// null waiter makes wait_ticks do nothing.
	source = new_source ? new_source : sdl_ticks;
	waiter = new_source ? new_waiter : sdl_wait;
}

Ticks real_ticks()
{
	return source();
}

void wait_ticks(Ticks ms)
{
	if (ms > 0 && waiter) {
		waiter(ms);
	}
}

void Mini_Pause_Clock::open_at(Ticks now)
{
	open = true;
	start = now;
}

void Mini_Pause_Clock::close_at(Ticks now)
{
	if (open) {
		// Only a pause that is open adds to total; opened at 1000 and closed at 1600, total grows
		// by 600.
		total += now - start;
	}
	open = false;
	// The lockout is set even when no pause was open, so can_open refuses until now plus lockout.
	next_can_start = now + lockout;
}

void Mini_Pause_Clock::reset()
{
	*this = Mini_Pause_Clock();
}

} // namespace velk
