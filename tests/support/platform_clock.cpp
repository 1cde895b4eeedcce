// A test clock installed as the platform's tick source.
#include "platform_clock.h"

#include "sprock/sprock.h"

namespace test {

namespace {

// A single value for the whole program: every Fake_Platform_Clock reads and writes this same
// variable.
Uint32 platform_ticks = 0;

Uint32 read_platform_ticks()
{
	return platform_ticks;
}

} // namespace

Fake_Platform_Clock::Fake_Platform_Clock(Uint32 start)
{
	platform_ticks = start;
	// get_ticks reads platform_ticks from here until the destructor clears the source with
	// nullptr.
	tav::sprock::internal::set_tick_source(read_platform_ticks);
}

Fake_Platform_Clock::~Fake_Platform_Clock()
{
	tav::sprock::internal::set_tick_source(nullptr);
}

void Fake_Platform_Clock::set(Uint32 now)
{
	platform_ticks = now;
}

void Fake_Platform_Clock::advance(Uint32 ms)
{
	// Uint32 addition wraps modulo 2^32.
	platform_ticks += ms;
}

Uint32 Fake_Platform_Clock::now() const
{
	return platform_ticks;
}

} // namespace test
