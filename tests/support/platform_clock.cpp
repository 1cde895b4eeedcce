// A test clock installed as the platform's tick source.
#include "platform_clock.h"

#include "sprock/sprock.h"

namespace test {

namespace {

Uint32 fake_now = 0;

Uint32 read_fake()
{
	return fake_now;
}

} // namespace

Fake_Platform_Clock::Fake_Platform_Clock(Uint32 start)
{
	fake_now = start;
	tav::sprock::internal::set_tick_source(read_fake);
}

Fake_Platform_Clock::~Fake_Platform_Clock()
{
	tav::sprock::internal::set_tick_source(nullptr);
}

void Fake_Platform_Clock::set(Uint32 now)
{
	fake_now = now;
}

void Fake_Platform_Clock::advance(Uint32 ms)
{
	fake_now += ms;
}

Uint32 Fake_Platform_Clock::now() const
{
	return fake_now;
}

} // namespace test
