// The mini-pause clock and the replaceable tick source.
#include <gtest/gtest.h>

#include "fake_clock.h"
#include "velk/clock.h"

TEST(Mini_Pause_Clock, game_time_stands_still_while_open_and_never_jumps_when_it_closes)
{
	velk::Mini_Pause_Clock clock;
	EXPECT_EQ(clock.game_time(1000), 1000);
	ASSERT_TRUE(clock.can_open(1000));
	clock.open_at(1000);
	// While open, game time stays at the moment of opening, whatever the real time.
	EXPECT_EQ(clock.game_time(1500), 1000);
	EXPECT_EQ(clock.game_time(3000), 1000);
	clock.close_at(3000);
	EXPECT_EQ(clock.game_time(3000), 1000);
	EXPECT_EQ(clock.game_time(5000), 3000); // 2000 ms behind for good
}

TEST(Mini_Pause_Clock, a_new_question_waits_out_the_lockout_after_a_close)
{
	struct Case {
		velk::Ticks at;
		bool opens;
	};
	// After a close at 3000, a new question is refused until 100 ms have passed: 3099 no, 3100
	// yes.
	const Case cases[] = {{3000, false}, {3050, false}, {3099, false}, {3100, true}};
	for (const Case &c : cases) {
		velk::Mini_Pause_Clock clock;
		clock.open_at(1000);
		clock.close_at(3000);
		EXPECT_EQ(clock.can_open(c.at), c.opens) << "at " << c.at;
	}
	velk::Mini_Pause_Clock clock;
	clock.open_at(0);
	EXPECT_FALSE(clock.can_open(50000)); // already open
}

TEST(Mini_Pause_Clock, closing_without_an_open_question_leaves_the_clock_alone)
{
	velk::Mini_Pause_Clock clock;
	// Closing with nothing open adds no pause but still starts the lockout.
	clock.close_at(90000);
	EXPECT_EQ(clock.game_time(90000), 90000);
	EXPECT_FALSE(clock.can_open(90050)); // the lock-out still applies
	EXPECT_TRUE(clock.can_open(90100));
}

TEST(Mini_Pause_Clock, pauses_add_up_and_reset_forgets_them)
{
	velk::Mini_Pause_Clock clock;
	clock.open_at(1000);
	clock.close_at(1500);
	clock.open_at(2000);
	clock.close_at(2250);
	// Pauses of 500 and 250 ms add up: 3000 - 750 = 2250.
	EXPECT_EQ(clock.game_time(3000), 2250);
	clock.open_at(4000);
	// reset drops the open question, the pauses and the lockout, so can_open(0) is true.
	clock.reset();
	EXPECT_FALSE(clock.is_open());
	EXPECT_EQ(clock.game_time(4100), 4100);
	EXPECT_TRUE(clock.can_open(0));
}

TEST(Mini_Pause_Clock, times_past_the_32_bit_range_do_not_wrap)
{
	const velk::Ticks fifty_days = 50LL * 24 * 3600 * 1000;
	velk::Mini_Pause_Clock clock;
	clock.open_at(fifty_days);
	clock.close_at(fifty_days + 2000);
	// Ticks hold times past 2^32 ms: fifty days plus 5000, less the 2000 ms pause.
	EXPECT_EQ(clock.game_time(fifty_days + 5000), fifty_days + 3000);
}

TEST(Tick_Source, fake_clock_replaces_the_source_while_it_lives)
{
	{
		// While fake lives, real_ticks reads it, and advance moves it forward.
		test::Fake_Clock fake(1'000'000'000'000);
		EXPECT_EQ(velk::real_ticks(), 1'000'000'000'000);
		fake.advance(5);
		EXPECT_EQ(velk::real_ticks(), 1'000'000'000'005);
	}
	EXPECT_LT(velk::real_ticks(), 1'000'000'000'000); // SDL's clock again
}
