// The engine's main loop.
#include "velk/main.h"

namespace velk {

Tick_Plan plan_ticks(Ticks elapsed, std::int64_t iterations, std::int64_t ticks_run, float display_rate,
	int logic_rate)
{
	if (elapsed <= 0) {
		return {1, false};
	}
	// Double rather than float keeps whole-millisecond accuracy however long the game runs.
	double seconds = elapsed / 1000.0;
	double loop_rate = iterations / seconds;
	double tick_rate = ticks_run / seconds;
	Tick_Plan plan;
	plan.slow = loop_rate < display_rate - 2;
	plan.due = tick_rate > logic_rate - 1 ? 0 : static_cast<int>(logic_rate - tick_rate);
	return plan;
}

} // namespace velk
