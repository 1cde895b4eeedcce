// A test clock installed as the engine's tick source.
#include "fake_clock.h"

namespace test {

namespace {

velk::Ticks engine_ticks = 0;

velk::Ticks read_engine_ticks()
{
	return engine_ticks;
}

} // namespace

Fake_Clock::Fake_Clock(velk::Ticks start)
{
	engine_ticks = start;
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

} // namespace test
