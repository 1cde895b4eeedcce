// A test clock installed as the engine's tick source.
#include "fake_clock.h"

namespace test {

namespace {

velk::Ticks fake_now = 0;

velk::Ticks read_fake()
{
	return fake_now;
}

} // namespace

Fake_Clock::Fake_Clock(velk::Ticks start)
{
	fake_now = start;
	velk::set_tick_source(read_fake);
}

Fake_Clock::~Fake_Clock()
{
	velk::set_tick_source(nullptr);
}

void Fake_Clock::set(velk::Ticks now)
{
	fake_now = now;
}

void Fake_Clock::advance(velk::Ticks ms)
{
	fake_now += ms;
}

velk::Ticks Fake_Clock::now() const
{
	return fake_now;
}

} // namespace test
