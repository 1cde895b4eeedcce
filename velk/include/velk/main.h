// The engine's entry points (start, the main loop, end), its event handling, and the loop's rule
// for how many logic ticks each iteration runs.
#pragma once

#include <cstdint>

#include "sprock/geometry.h"
#include "velk/clock.h"

class WULX_Event;

namespace velk {

struct Tick_Plan {
	int due = 0;		// logic ticks to run in this iteration
	bool slow = false;	// the loop runs slower than the display: skip drawing this frame

	bool operator==(const Tick_Plan &) const = default;
};

// The logic rate is held by the average since the loop began: elapsed is the time since then,
// iterations and ticks_run the loop iterations and logic ticks so far.
Tick_Plan plan_ticks(Ticks elapsed, std::int64_t iterations, std::int64_t ticks_run, float display_rate,
	int logic_rate);

} // namespace velk
