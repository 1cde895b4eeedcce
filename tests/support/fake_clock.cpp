// A test clock installed as the engine's tick source.
#include "fake_clock.h"

namespace test {

namespace {

// The clock's state sits at file scope and is shared by whichever Fake_Clock lives, because the
// engine takes plain function pointers, which cannot carry an object.
velk::Ticks engine_ticks = 0;
velk::Ticks wait_overshoot = 0;
velk::Ticks waited_in_all = 0;

velk::Ticks read_engine_ticks()
{
	return engine_ticks;
}

// The total counts only the lengths asked for, while the clock also moves on by the overshoot:
// with overshoot 3, a 16 ms wait moves the clock 19 and the total 16.
void pass_wait(velk::Ticks ms)
{
	waited_in_all += ms;
	engine_ticks += ms + wait_overshoot;
}

} // namespace

Fake_Clock::Fake_Clock(velk::Ticks start)
{
	engine_ticks = start;
	waited_in_all = 0;
	velk::set_tick_source(read_engine_ticks);
}

Fake_Clock::~Fake_Clock()
{
	velk::set_tick_source(nullptr);
}

void Fake_Clock::set(velk::Ticks now)
{
	engine_ticks = now;
}

void Fake_Clock::advance(velk::Ticks ms)
{
	engine_ticks += ms;
}

velk::Ticks Fake_Clock::now() const
{
	return engine_ticks;
}

void Fake_Clock::let_waits_pass(velk::Ticks overshoot)
{
	wait_overshoot = overshoot;
	velk::set_tick_source(read_engine_ticks, pass_wait);
}

velk::Ticks Fake_Clock::waited() const
{
	return waited_in_all;
}

} // namespace test
