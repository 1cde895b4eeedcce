// The main loop's tick rule.
#include <gtest/gtest.h>

#include "velk/main.h"

namespace {

struct Tick_Case {
	velk::Ticks elapsed;
	std::int64_t iterations;
	std::int64_t ticks_run;
	float display_rate;
	velk::Tick_Plan expected;
};

} // namespace

TEST(Tick_Rule, ticks_due_and_frame_skip_follow_the_average_since_the_loop_began)
{
	const Tick_Case cases[] = {
		{0, 0, 0, 60, {1, false}},		 // first iteration: one tick, drawn
		{-5, 10, 10, 60, {1, false}},	 // a clock that went back counts as no time
		{1, 1, 1, 60, {0, false}},		 // 1000 ticks/s so far: none due
		{1000, 60, 59, 60, {1, false}},	 // 59 is not above 59: one more
		{1000, 60, 60, 60, {0, false}},	 // on rate
		{2000, 120, 119, 60, {0, false}}, // 59.5 > 59: none this iteration
		{2000, 120, 60, 60, {30, false}}, // an average of 30: 30 at once
		{1000, 50, 59, 60, {1, true}},	 // 50 iterations/s below 60 - 2: skip the frame
		{1000, 58, 59, 60, {1, false}},	 // exactly 60 - 2 is not slow
		{1000, 100, 59, 144, {1, true}},	 // a faster display asks for more iterations
		{10000, 600, 0, 60, {60, false}}, // after a stall: up to the whole logic rate
		{1000, 60, 30, 60, {30, false}},
		{1500, 90, 80, 60, {6, false}},	 // 53.33 ticks/s: 6.67 truncated toward zero
	};
	for (const Tick_Case &c : cases) {
		SCOPED_TRACE(testing::Message() << "elapsed " << c.elapsed << " iterations " << c.iterations << " ticks "
										<< c.ticks_run << " display " << c.display_rate);
		velk::Tick_Plan plan = velk::plan_ticks(c.elapsed, c.iterations, c.ticks_run, c.display_rate, 60);
		EXPECT_EQ(plan.due, c.expected.due);
		EXPECT_EQ(plan.slow, c.expected.slow);
	}
}

TEST(Tick_Rule, a_steady_loop_settles_at_the_logic_rate)
{
	// A loop iterating every 5 ms for ten seconds runs within a tick of 60 per second.
	std::int64_t ticks = 0;
	std::int64_t iterations = 0;
	for (velk::Ticks now = 0; now <= 10000; now += 5) {
		ticks += velk::plan_ticks(now, iterations, ticks, 60, 60).due;
		iterations++;
	}
	EXPECT_GE(ticks, 590);
	EXPECT_LE(ticks, 601);
}
