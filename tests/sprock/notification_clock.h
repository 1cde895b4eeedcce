// The notifications' clock in their tests: installed with set_notification_clock, it reads the
// time the test sets.
#pragma once

#include <SDL.h>

namespace notification_test {

// The time the clock reads, in milliseconds.
inline Uint32 fake_now = 0;

inline Uint32 read_fake_clock()
{
	return fake_now;
}

} // namespace notification_test
