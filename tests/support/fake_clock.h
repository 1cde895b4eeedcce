// A test clock: while one of these lives, every engine time reading returns its value.
#pragma once

#include "velk/clock.h"

namespace test {

class Fake_Clock {
public:
	explicit Fake_Clock(velk::Ticks start = 0);
	~Fake_Clock();

	Fake_Clock(const Fake_Clock &) = delete;
	Fake_Clock &operator=(const Fake_Clock &) = delete;

	void set(velk::Ticks now);
	void advance(velk::Ticks ms);
	velk::Ticks now() const;

	// From now on a wait on the engine's clock moves this clock on by its length and overshoot
	// more (a sleep that ends late); without this call waits take no time.
	void let_waits_pass(velk::Ticks overshoot = 0);
	// The time waited so far through the engine's clock.
	velk::Ticks waited() const;
};

} // namespace test
