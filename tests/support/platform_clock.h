// A test clock for the platform: while one lives, tav::sprock::get_ticks returns its value.
#pragma once

#include <SDL.h>

namespace test {

class Fake_Platform_Clock {
public:
	explicit Fake_Platform_Clock(Uint32 start = 1000);
	~Fake_Platform_Clock();
	Fake_Platform_Clock(const Fake_Platform_Clock &) = delete;
	Fake_Platform_Clock &operator=(const Fake_Platform_Clock &) = delete;

	void set(Uint32 now);
	void advance(Uint32 ms);
	Uint32 now() const;
};

} // namespace test
