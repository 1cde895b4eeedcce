// Notifications, the nine-patch and fancy text without a window: timing, fading, placement,
// splitting and the nine regions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "notification_clock.h"
#include "sprock/notifications.h"
#include "sprock/sprock.h"

namespace gfx = tav::gfx;
namespace internal = tav::gfx::internal;
using notification_test::fake_now;
using notification_test::read_fake_clock;
using tav::util::Point;
using tav::util::Size;

namespace {

class Notifications_Test : public ::testing::Test {
protected:
	void SetUp() override
	{
		tav::sprock::set_default_settings();
		tav::sprock::notification_duration = 2500;
		tav::sprock::notification_fade_duration = 250;
		fake_now = 0;
		internal::set_notification_clock(read_fake_clock);
		internal::clear_notifications();
	}
	void TearDown() override
	{
		internal::clear_notifications();
		internal::set_notification_clock(nullptr);
		tav::sprock::set_default_settings();
	}
};

} // namespace

TEST_F(Notifications_Test, fade_in_bob_fade_out_and_slide_up)
{
	// D 2500, F 250 on a 160 x 90 screen: margin 8, top 4.
	struct Case {
		int t;
		Uint32 now;
		int alpha, y;
	};
	const Case cases[] = {
		{0, 0, 0, 4},
		{125, 125, 63, 4},   // (0.5)^2 of 255
		{125, 625, 63, 5},   // the bob in the other half-second
		{249, 1000, 252, 4},
		{250, 1000, 255, 4},
		{1000, 1500, 255, 5},
		{2249, 2000, 255, 4},
		{2250, 2000, 255, 4}, // fading starts: f = 0
		{2375, 0, 192, 3},    // f = 0.25: y loses a quarter, alpha 255 - 63
		{2500, 0, 0, 0},
	};
	for (const Case &c : cases) {
		internal::Notification_Look look = internal::notification_look(c.t, c.now, 2500, 250, {160, 90});
		EXPECT_EQ(look.alpha, c.alpha) << c.t;
		EXPECT_EQ(look.y, c.y) << c.t;
		EXPECT_EQ(look.margin, 8) << c.t;
	}
}

TEST_F(Notifications_Test, a_fade_longer_than_half_the_time_fades_in_while_it_fades_out)
{
	// D 1000, F 800: fading out starts at 200 while still fading in.
	internal::Notification_Look look = internal::notification_look(400, 0, 1000, 800, {160, 90});
	EXPECT_EQ(look.alpha, 63); // a quarter of 255
	EXPECT_EQ(look.y, 4);
	// No fade at all: shown whole, gone at the end.
	EXPECT_EQ(internal::notification_look(10, 0, 1000, 0, {160, 90}).alpha, 255);
	EXPECT_EQ(internal::notification_look(1000, 0, 1000, 0, {160, 90}).alpha, 0);
}

TEST_F(Notifications_Test, the_queue_shows_one_text_after_another)
{
	EXPECT_EQ(gfx::get_current_notification(), "");
	gfx::cancel_current_notification(); // nothing to cancel
	fake_now = 1000;
	gfx::add_notification("saved");
	fake_now = 2000;
	gfx::add_notification("hint"); // waits; its time has not started
	EXPECT_EQ(gfx::get_current_notification(), "saved");

	fake_now = 3499; // 2499 ms shown
	gfx::draw_notifications();
	EXPECT_EQ(gfx::get_current_notification(), "saved");
	fake_now = 3600; // the first draw past the time drops it
	gfx::draw_notifications();
	EXPECT_EQ(gfx::get_current_notification(), "hint");

	fake_now = 6099; // "hint" started at 3600
	gfx::draw_notifications();
	EXPECT_EQ(gfx::get_current_notification(), "hint");
	fake_now = 6100;
	gfx::draw_notifications();
	EXPECT_EQ(gfx::get_current_notification(), "");
	gfx::draw_notifications();
}

// A loop behind its time, or one that draws only some frames, still moves the queue on: the
// platform's update, which the loop runs every tick, drops a text whose time is over.
TEST_F(Notifications_Test, a_text_goes_when_its_time_is_over_with_no_frame_drawn)
{
	fake_now = 1000;
	gfx::add_notification("saved");
	gfx::add_notification("hint");
	struct Tick {
		Uint32 now;
		const char *showing;
	};
	const Tick ticks[] = {
		{3499, "saved"},
		{3500, "hint"}, // "saved" had its 2500 ms; "hint" starts now
		{5999, "hint"},
		{6000, ""},
		{6001, ""},
	};
	for (const Tick &t : ticks) {
		fake_now = t.now;
		ASSERT_TRUE(tav::sprock::update()) << t.now;
		EXPECT_EQ(gfx::get_current_notification(), t.showing) << t.now;
	}
}

TEST_F(Notifications_Test, cancelling_starts_the_next_text_now)
{
	fake_now = 100;
	gfx::add_notification("a");
	gfx::add_notification("b");
	fake_now = 500;
	gfx::cancel_current_notification();
	EXPECT_EQ(gfx::get_current_notification(), "b");
	fake_now = 2999;
	gfx::draw_notifications();
	EXPECT_EQ(gfx::get_current_notification(), "b");
	fake_now = 3000;
	gfx::draw_notifications();
	EXPECT_EQ(gfx::get_current_notification(), "");
	// A text added to an empty queue starts its time at once.
	fake_now = 9000;
	gfx::add_notification("c");
	fake_now = 11500;
	gfx::draw_notifications();
	EXPECT_EQ(gfx::get_current_notification(), "");
}

TEST_F(Notifications_Test, long_texts_split_at_the_last_space_that_fits)
{
	// Four pixels a character.
	auto width = [](const std::string &s) { return (int)s.size() * 4 - 1; };
	struct Case {
		const char *what;
		std::string text;
		std::vector<std::string> lines;
	};
	// 0.9 x 160 = 144: a line of up to 36 characters fits.
	const std::string fits(36, 'a');
	const Case cases[] = {
		{"short", "game saved", {"game saved"}},
		{"exactly the limit", fits, {fits}},
		{"split at the last space", "aaaaaaaaaa bbbbbbbbbb cccccccccc dddddddddd",
			{"aaaaaaaaaa bbbbbbbbbb cccccccccc", "dddddddddd"}},
		{"an earlier space when the last leaves too much", fits + " b c", {fits, "b c"}},
		{"no space", std::string(50, 'x'), {std::string(50, 'x')}},
		{"no space that leaves a narrow first line", std::string(40, 'x') + " y", {std::string(40, 'x') + " y"}},
		{"a leading space", " " + std::string(40, 'x'), {"", std::string(40, 'x')}},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(internal::split_notification(c.text, 144.0f, width), c.lines) << c.what;
	}
}

TEST_F(Notifications_Test, without_a_font_nothing_is_drawn_but_time_still_passes)
{
	ASSERT_EQ(tav::sprock::font, nullptr);
	gfx::add_notification("x");
	fake_now = 2500;
	gfx::draw_notifications();
	EXPECT_EQ(gfx::get_current_notification(), "");
	gfx::fancy_draw({255, 255, 255, 255}, "text", {0, 0});
}

TEST_F(Notifications_Test, nine_patch_cells_are_a_third_of_the_image)
{
	// 48 x 48: cells of 16. At (0, 0), 64 x 40.
	auto regions = internal::nine_patch_regions(48, {0, 0}, {64, 40});
	ASSERT_EQ(regions.size(), 9u);
	struct Expect {
		Point<int> source, dest;
		Size<int> size;
		bool repeat;
	};
	const Expect expected[] = {
		{{0, 0}, {0, 0}, {16, 16}, false},
		{{32, 0}, {48, 0}, {16, 16}, false},
		{{32, 32}, {48, 24}, {16, 16}, false},
		{{0, 32}, {0, 24}, {16, 16}, false},
		{{16, 0}, {16, 0}, {32, 16}, true},
		{{0, 16}, {0, 16}, {16, 8}, true},
		{{32, 16}, {48, 16}, {16, 8}, true},
		{{16, 32}, {16, 24}, {32, 16}, true},
		{{16, 16}, {16, 16}, {32, 8}, true}, // the centre covers (16, 16) to (48, 24)
	};
	for (size_t i = 0; i < 9; i++) {
		EXPECT_EQ(regions[i].source, expected[i].source) << i;
		EXPECT_EQ(regions[i].dest, expected[i].dest) << i;
		EXPECT_EQ(regions[i].dest_size, expected[i].size) << i;
		EXPECT_EQ(regions[i].repeat, expected[i].repeat) << i;
	}
	// A frame no larger than its corners has no edges or centre.
	EXPECT_EQ(internal::nine_patch_regions(48, {5, 5}, {32, 32}).size(), 4u);
	// An image whose width is not a multiple of 3: the last row and column start at width - cell.
	auto odd = internal::nine_patch_regions(50, {0, 0}, {60, 60});
	EXPECT_EQ(odd[1].source, (Point<int>{34, 0}));
}

TEST_F(Notifications_Test, fancy_letters_leave_and_return_earlier_letters_first)
{
	// A 4-byte text: letter i has a period of 1000 / (5 - i).
	struct Case {
		unsigned p;
		int i;
		float f;
	};
	const Case cases[] = {
		{0, 0, 1.0f}, {999, 3, 1.0f},
		{1000, 0, 1.0f},     // e = 0
		{1100, 0, 0.25f},    // e = 0.5
		{1200, 0, 0.0f},     // e = 1: at the left edge
		{1300, 0, 0.25f},    // e = 1.5
		{1400, 0, 1.0f},     // e = 2: back
		{1500, 0, 1.0f},     // e > 2: stays
		{1250, 3, 0.25f},    // period 500: e = 0.5
		{1500, 3, 0.0f},
		{1999, 3, (1.998f - 1.0f) * (1.998f - 1.0f)},
	};
	for (const Case &c : cases) {
		EXPECT_NEAR(internal::fancy_factor(c.p, 4, c.i), c.f, 1e-4) << c.p << " " << c.i;
	}
	// Texts of a thousand bytes and more: early letters are back at once, the last still move.
	EXPECT_EQ(internal::fancy_factor(1500, 5000, 0), 1.0f);
	EXPECT_NEAR(internal::fancy_factor(1500, 5000, 4999), 0.0f, 1e-4);
}
