// The ending credits' lines and their clock: the fade to black, the scroll, the hold and the fade
// out, on a test clock, with each change of phase made once.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "velk_fixture.h"
#include "world/regions/credits.h"

namespace {

// One logic tick of the game at 60 ticks a second, in ms (the clock advances 16 or 17 ms).
velk::Ticks tick_time(int tick)
{
	return static_cast<velk::Ticks>(tick) * 1000 / 60;
}

struct Roll_Run {
	int shown_calls = 0;
	int end_calls = 0;
	int shown_tick = -1;		 // the tick at which the credits music started
	int scroll_end_tick = -1;	 // the first tick in the holding phase
	int end_tick = -1;			 // the tick the game quit
	velk::Ticks scroll_end_time = -1;
	velk::Ticks end_time = -1;
	float black_at_shown = -1;
};

// Runs a roll begun at tick 0 for ticks ticks on a screen of height h with lines lh apart,
// ticking twice in some ticks' time (as frames drawn between ticks would not, but a careless
// caller might).
Roll_Run run_roll(int ticks, int h, int lh, bool tick_twice = false)
{
	Roll_Run run;
	Credits_Roll roll;
	roll.on_shown = [&] { run.shown_calls++; };
	roll.on_end = [&] { run.end_calls++; };
	roll.begin(tick_time(0));
	for (int t = 1; t <= ticks; t++) {
		const Credits_Roll::Phase before = roll.get_phase();
		// What a frame drawn at this time shows over the map, before the tick hands over.
		const float black = roll.get_black(tick_time(t));
		roll.tick(tick_time(t), h, lh);
		if (before == Credits_Roll::Phase::fading_in && roll.is_shown()) {
			run.shown_tick = t;
			run.black_at_shown = black;
		}
		if (before == Credits_Roll::Phase::scrolling && roll.get_phase() == Credits_Roll::Phase::holding) {
			run.scroll_end_tick = t;
			run.scroll_end_time = roll.get_scroll_end_time();
		}
		if (before != Credits_Roll::Phase::done && roll.get_phase() == Credits_Roll::Phase::done) {
			run.end_tick = t;
			run.end_time = tick_time(t);
		}
		if (tick_twice && roll.get_phase() == Credits_Roll::Phase::done) {
			roll.tick(tick_time(t), h, lh);
		}
	}
	return run;
}

TEST(Credits_Roll, fades_to_black_in_five_seconds_then_the_music_starts_once)
{
	const Roll_Run run = run_roll(400, 162, 10);
	// 5000 ms is tick 300 exactly.
	EXPECT_EQ(run.shown_tick, 300);
	EXPECT_EQ(run.shown_calls, 1);
	EXPECT_FLOAT_EQ(run.black_at_shown, 1.0f) << "fully black when the credits take over";
}

TEST(Credits_Roll, the_black_rises_with_the_clock_while_fading_in)
{
	Credits_Roll roll;
	roll.begin(1000);
	const struct {
		velk::Ticks now;
		float black;
	} cases[] = {{1000, 0.0f}, {2250, 0.25f}, {3500, 0.5f}, {4750, 0.75f}, {5999, 0.9998f}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.now);
		EXPECT_NEAR(roll.get_black(c.now), c.black, 0.001f);
	}
	EXPECT_FALSE(roll.is_shown());
}

TEST(Credits_Roll, the_scroll_stops_when_the_last_line_rests_above_the_middle)
{
	const struct {
		int screen_height;
		int line_height;
	} cases[] = {{162, 10}, {162, 12}, {324, 18}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.line_height);
		// 78 lines of line_height, then half of (screen less five lines) and 4 pixels, at 0.2 a tick.
		const double distance = 78.0 * c.line_height + (c.screen_height - 5.0 * c.line_height) / 2.0 + 4.0;
		const int expected_ticks = static_cast<int>(std::ceil(distance / 0.2));
		const Roll_Run run = run_roll(300 + expected_ticks + 10, c.screen_height, c.line_height);
		ASSERT_GE(run.scroll_end_tick, 0) << "the scroll never ended";
		EXPECT_NEAR(run.scroll_end_tick - run.shown_tick, expected_ticks, 1);
	}
}

TEST(Credits_Roll, quits_ten_seconds_after_the_scroll_ended_and_only_once)
{
	for (bool tick_twice : {false, true}) {
		SCOPED_TRACE(tick_twice);
		const Roll_Run run = run_roll(300 + 4400 + 700, 162, 10, tick_twice);
		ASSERT_GE(run.end_tick, 0) << "the credits never ended";
		EXPECT_GE(run.end_time - run.scroll_end_time, 10000);
		EXPECT_LT(run.end_time - run.scroll_end_time, 10000 + 17);
		EXPECT_EQ(run.end_calls, 1);
		EXPECT_EQ(run.shown_calls, 1);
	}
}

TEST(Credits_Roll, holds_five_seconds_then_fades_picture_and_music_out)
{
	Credits_Roll roll;
	roll.begin(0);
	velk::Ticks now = 0;
	int t = 0;
	while (roll.get_phase() != Credits_Roll::Phase::holding && t < 100000) {
		now = tick_time(++t);
		roll.tick(now, 162, 10);
	}
	ASSERT_EQ(roll.get_phase(), Credits_Roll::Phase::holding);
	const velk::Ticks end = roll.get_scroll_end_time();
	const struct {
		velk::Ticks after;
		float black;
		float music;
	} cases[] = {{1000, 0.0f, 1.0f}, {4990, 0.0f, 1.0f}, {7500, 0.5f, 0.5f}, {8750, 0.75f, 0.25f}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.after);
		roll.tick(end + c.after, 162, 10);
		EXPECT_NEAR(roll.get_black(end + c.after), c.black, 0.01f);
		EXPECT_NEAR(roll.get_music_share(end + c.after), c.music, 0.01f);
	}
}

TEST(Credits_Roll, an_idle_roll_changes_nothing_and_begins_only_once)
{
	Credits_Roll roll;
	int shown = 0;
	roll.on_shown = [&] { shown++; };
	roll.tick(100000, 162, 10);
	EXPECT_FALSE(roll.is_running());
	EXPECT_EQ(shown, 0);
	roll.begin(0);
	roll.begin(4000); // a second start leaves the first one's clock
	roll.tick(5000, 162, 10);
	EXPECT_TRUE(roll.is_shown());
	EXPECT_EQ(roll.get_start_time(), 0);
}

class Credits_Lines : public velk_test::Engine_Test {
protected:
	void SetUp() override
	{
		Engine_Test::SetUp();
		std::string texts;
		for (int id = 1600; id <= 1800; id++)
			texts += std::to_string(id) + ":T" + std::to_string(id) + "\n";
		g().set_translations(texts, texts);
	}
};

TEST_F(Credits_Lines, seventy_eight_lines_in_order_ending_with_the_studio_in_bold)
{
	const std::vector<std::string> lines = credits::credits_lines();
	ASSERT_EQ(lines.size(), 78u);
	const struct {
		size_t index;
		const char *text;
	} cases[] = {
		{0, ""}, {3, ""}, {4, "T1685"}, {5, "T1686"}, {6, ""}, {7, "T1687"}, {12, "T1688"}, {14, "T1689"},
		{15, "T1690"}, {29, "T1694"}, {30, "T1755"}, {42, "T1697"}, {43, "T1738"}, {52, "T1757"},
		{54, "T1759"}, {61, "T1725"}, {66, "T1745"}, {68, "T1748"}, {69, "T1753"}, {77, "^T1642"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.index);
		EXPECT_EQ(lines[c.index], c.text);
	}
	// The logo takes line 74's place, among the blank lines between the thanks and the studio.
	for (size_t i = 70; i < 77; i++)
		EXPECT_EQ(lines[i], "") << i;
}

} // namespace
