// The desert's wind on a clock the test moves: the loop and a first gust on entering from
// outside, and each later gust 0 to 10000 ms after the end of the one before, never two at
// once, also across screens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sprock/mt19937ar.h"
#include "world/regions/desert.h"

namespace {

// Sounds that keep what plays; a gust sounds until the test ends it.
class Fake_Wind_Sounds : public desert::Wind_Sounds {
public:
	bool loop_playing() override { return loop; }
	void start_loop() override
	{
		loop = true;
		loops_started++;
	}
	void play_gust(int gust) override
	{
		if (gust_sounding)
			overlaps++;
		gust_sounding = true;
		gusts.push_back({gust, now});
	}
	bool gust_ended() override { return ended; }
	void stop_gusts() override
	{
		gust_sounding = false;
		ended = false;
	}
	// The gust playing now comes to its end.
	void end_gust()
	{
		gust_sounding = false;
		ended = true;
	}

	struct Gust {
		int sample;
		velk::Ticks at;
	};
	bool loop = false;
	int loops_started = 0;
	bool gust_sounding = false;
	bool ended = false;
	int overlaps = 0;
	velk::Ticks now = 0;
	std::vector<Gust> gusts;
};

constexpr velk::Ticks logic_tick_ms = 16;

// Moves the clock on tick by tick up to the moment, letting the wind tick each time.
void run_until(desert::Wind &wind, Fake_Wind_Sounds &sounds, velk::Ticks until)
{
	while (sounds.now < until) {
		sounds.now += logic_tick_ms;
		wind.tick(sounds, sounds.now);
	}
}

TEST(Desert_Wind, entering_from_outside_starts_the_loop_and_one_gust_and_a_blowing_wind_is_left_alone)
{
	tav::util::srand(5);
	desert::Wind wind;
	Fake_Wind_Sounds sounds;
	EXPECT_TRUE(wind.enter(sounds, 0));
	EXPECT_EQ(sounds.loops_started, 1);
	ASSERT_EQ(sounds.gusts.size(), 1u);
	EXPECT_TRUE(sounds.gusts[0].sample == 2 || sounds.gusts[0].sample == 3);

	// The next screen of the desert: the wind blows on as it was.
	EXPECT_FALSE(wind.enter(sounds, 500));
	EXPECT_EQ(sounds.loops_started, 1);
	EXPECT_EQ(sounds.gusts.size(), 1u);
	// However long the gust lasts, no other joins it.
	run_until(wind, sounds, 60000);
	EXPECT_EQ(sounds.gusts.size(), 1u);
	EXPECT_EQ(sounds.overlaps, 0);
}

TEST(Desert_Wind, each_gust_follows_the_end_of_the_one_before_within_ten_seconds_and_alone)
{
	// Several seeds, so the pause falls at different places in the 0 to 10000 ms.
	for (uint32_t seed : {1u, 2u, 3u, 17u, 99u, 2024u}) {
		SCOPED_TRACE(seed);
		tav::util::srand(seed);
		desert::Wind wind;
		Fake_Wind_Sounds sounds;
		wind.enter(sounds, 0);
		for (int round = 0; round < 5; round++) {
			SCOPED_TRACE(round);
			run_until(wind, sounds, sounds.now + 3000);
			const size_t before = sounds.gusts.size();
			sounds.end_gust();
			const velk::Ticks ended_at = sounds.now;
			run_until(wind, sounds, ended_at + 10000 + logic_tick_ms);
			ASSERT_EQ(sounds.gusts.size(), before + 1) << "exactly one new gust";
			const velk::Ticks pause = sounds.gusts.back().at - ended_at;
			EXPECT_GE(pause, 0);
			EXPECT_LE(pause, 10000 + logic_tick_ms) << "seen by the first tick at or after its time";
			// Nothing more while it sounds.
			run_until(wind, sounds, sounds.now + 20000);
			EXPECT_EQ(sounds.gusts.size(), before + 1);
		}
		EXPECT_EQ(sounds.overlaps, 0);
	}
}

TEST(Desert_Wind, a_gust_waiting_for_its_time_still_comes_on_the_next_screen)
{
	tav::util::srand(7);
	desert::Wind wind;
	Fake_Wind_Sounds sounds;
	wind.enter(sounds, 0);
	run_until(wind, sounds, 1000);
	sounds.end_gust();
	wind.tick(sounds, sounds.now);
	ASSERT_TRUE(wind.is_gust_pending());
	// The party walks on to another screen while the gust waits: the wind is the same.
	EXPECT_FALSE(wind.enter(sounds, sounds.now));
	run_until(wind, sounds, wind.get_next_gust_time() + logic_tick_ms);
	EXPECT_EQ(sounds.gusts.size(), 2u);
}

TEST(Desert_Wind, a_new_start_forgets_a_gust_that_was_waiting)
{
	tav::util::srand(11);
	desert::Wind wind;
	Fake_Wind_Sounds sounds;
	wind.enter(sounds, 0);
	sounds.end_gust();
	wind.tick(sounds, 16);
	ASSERT_TRUE(wind.is_gust_pending());
	// The desert was left (the loop stopped) and entered again before the gust was due.
	sounds.loop = false;
	EXPECT_TRUE(wind.enter(sounds, 32));
	EXPECT_FALSE(wind.is_gust_pending());
	EXPECT_EQ(sounds.gusts.size(), 2u) << "the first gust and the one of the new start";
	run_until(wind, sounds, 20000);
	EXPECT_EQ(sounds.gusts.size(), 2u);
	EXPECT_EQ(sounds.overlaps, 0);
}

} // namespace
