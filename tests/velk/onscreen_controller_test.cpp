// The on-screen controller's touch rules: which part a finger holds and which keys go out.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "velk/onscreen_controller.h"

using velk::Onscreen_Button;
using velk::Onscreen_Pad;
using Keys = std::vector<std::string>;

namespace {

// d-pad cells of 10 x 10 around (15, 65); buttons of 12 x 12 on the right.
const std::map<Onscreen_Button, tav::util::Rectangle<int>> layout = {
	{velk::ONSCREEN_UP, {10, 50, 10, 10}},
	{velk::ONSCREEN_RIGHT, {20, 60, 10, 10}},
	{velk::ONSCREEN_DOWN, {10, 70, 10, 10}},
	{velk::ONSCREEN_LEFT, {0, 60, 10, 10}},
	{velk::ONSCREEN_BUTTON1, {100, 60, 12, 12}},
	{velk::ONSCREEN_BUTTON2, {115, 60, 12, 12}},
	{velk::ONSCREEN_BUTTON3, {100, 45, 12, 12}},
	{velk::ONSCREEN_BUTTON4, {115, 45, 12, 12}},
};

const std::map<Onscreen_Button, int> bindings = {
	{velk::ONSCREEN_UP, 1001}, {velk::ONSCREEN_RIGHT, 1002}, {velk::ONSCREEN_DOWN, 1003},
	{velk::ONSCREEN_LEFT, 1004}, {velk::ONSCREEN_BUTTON1, 13}, {velk::ONSCREEN_BUTTON2, 27},
};

// Centres of the parts, and a point on no part.
constexpr float up_x = 15, up_y = 55, right_x = 25, right_y = 65, b1_x = 105, b1_y = 65, b3_x = 105, b3_y = 50;
constexpr float empty_x = 60, empty_y = 20;

struct Pad_Fixture {
	Keys keys;
	bool has_boxes = true;
	Onscreen_Pad pad{
		[this](Onscreen_Button part) -> std::optional<tav::util::Rectangle<int>> {
			if (!has_boxes) {
				return std::nullopt;
			}
			return layout.at(part);
		},
		[](Onscreen_Button part) { return bindings.at(part); },
		[this](int key, bool down, bool repeat) {
			keys.push_back(std::string(down ? "down " : "up ") + std::to_string(key) + (repeat ? " repeat" : ""));
		}};

	explicit Pad_Fixture(bool repeats = false)
	{
		pad.restart(repeats);
		pad.enable(true);
	}
};

} // namespace

TEST(Onscreen_Controller, which_button_tests_parts_in_order_with_touching_edges_counting)
{
	Pad_Fixture f;
	struct Case {
		float x, y;
		Onscreen_Button expected;
	};
	const Case cases[] = {
		{up_x, up_y, velk::ONSCREEN_UP},
		{19.5f, 59.5f, velk::ONSCREEN_UP}, // the touch box reaches into right and left too: up comes first
		{9.0f, 49.0f, velk::ONSCREEN_UP},	 // one pixel outside, but the touch box is two pixels wide
		{8.0f, 48.0f, velk::ONSCREEN_NOTHING},
		{111.0f, 71.0f, velk::ONSCREEN_BUTTON1},
		{b3_x, b3_y, velk::ONSCREEN_BUTTON3}, // hidden buttons are hit too (they send nothing)
		{empty_x, empty_y, velk::ONSCREEN_NOTHING},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(f.pad.which_button(c.x, c.y), c.expected) << c.x << "," << c.y;
	}
	f.has_boxes = false; // no controller images: nothing can be hit
	EXPECT_EQ(f.pad.which_button(up_x, up_y), velk::ONSCREEN_NOTHING);
}

TEST(Onscreen_Controller, second_finger_on_a_held_button_is_blocked_until_it_lifts)
{
	Pad_Fixture f;
	f.pad.touch(Onscreen_Pad::TOUCH_DOWN, 1, b1_x, b1_y, 0);
	f.pad.touch(Onscreen_Pad::TOUCH_DOWN, 2, b1_x, b1_y, 10);
	EXPECT_EQ(f.keys, (Keys{"down 13"}));
	f.pad.touch(Onscreen_Pad::TOUCH_UP, 1, b1_x, b1_y, 20);
	f.pad.touch(Onscreen_Pad::TOUCH_MOTION, 2, b1_x + 1, b1_y, 30); // still blocked
	f.pad.touch(Onscreen_Pad::TOUCH_MOTION, 2, up_x, up_y, 40);	  // even onto a free part
	f.pad.touch(Onscreen_Pad::TOUCH_UP, 2, up_x, up_y, 50);
	EXPECT_EQ(f.keys, (Keys{"down 13", "up 13"}));
	EXPECT_TRUE(f.pad.get_fingers().empty());
}

TEST(Onscreen_Controller, sliding_between_parts_releases_then_presses_unless_the_part_is_held)
{
	Pad_Fixture f;
	f.pad.touch(Onscreen_Pad::TOUCH_DOWN, 1, up_x, up_y, 0);
	f.pad.touch(Onscreen_Pad::TOUCH_MOTION, 1, right_x, right_y, 10);
	EXPECT_EQ(f.keys, (Keys{"down 1001", "up 1001", "down 1002"}));

	f.keys.clear();
	f.pad.touch(Onscreen_Pad::TOUCH_DOWN, 2, up_x, up_y, 20);
	f.pad.touch(Onscreen_Pad::TOUCH_MOTION, 2, right_x, right_y, 30); // right is held by finger 1
	EXPECT_EQ(f.keys, (Keys{"down 1001", "up 1001"}));
	EXPECT_EQ(f.pad.get_fingers()[1].button, velk::ONSCREEN_BLOCKED);
}

TEST(Onscreen_Controller, finger_from_empty_space_presses_the_part_it_slides_onto)
{
	Pad_Fixture f;
	f.pad.touch(Onscreen_Pad::TOUCH_DOWN, 1, empty_x, empty_y, 0);
	EXPECT_TRUE(f.keys.empty());
	f.pad.touch(Onscreen_Pad::TOUCH_MOTION, 1, b1_x, b1_y, 10);
	EXPECT_EQ(f.keys, (Keys{"down 13"}));
}

TEST(Onscreen_Controller, two_fingers_on_empty_space_do_not_block_each_other)
{
	Pad_Fixture f;
	f.pad.touch(Onscreen_Pad::TOUCH_DOWN, 1, empty_x, empty_y, 0);
	f.pad.touch(Onscreen_Pad::TOUCH_DOWN, 2, up_x, up_y, 0);
	f.pad.touch(Onscreen_Pad::TOUCH_MOTION, 2, empty_x + 5, empty_y, 10);
	f.pad.touch(Onscreen_Pad::TOUCH_MOTION, 2, up_x, up_y, 20);
	EXPECT_EQ(f.keys, (Keys{"down 1001", "up 1001", "down 1001"}));
}

TEST(Onscreen_Controller, held_part_repeats_once_per_period_after_half_a_second)
{
	Pad_Fixture f(true);
	f.pad.touch(Onscreen_Pad::TOUCH_DOWN, 1, up_x, up_y, 0);
	velk::Ticks first_repeat = -1;
	for (velk::Ticks now = 16; now <= 1000; now += 16) {
		size_t before = f.keys.size();
		f.pad.update(now);
		if (first_repeat < 0 && f.keys.size() > before) {
			first_repeat = now;
		}
	}
	ASSERT_GE(f.keys.size(), 3u);
	EXPECT_EQ(f.keys[1], "down 1001 repeat");
	EXPECT_EQ(f.keys[2], "up 1001 repeat");
	size_t pairs = (f.keys.size() - 1) / 2;
	EXPECT_GE(pairs, 9u);
	EXPECT_LE(pairs, 10u);
	EXPECT_GE(first_repeat, 550);
	EXPECT_LT(first_repeat, 550 + 16);

	Pad_Fixture quiet(false);
	quiet.pad.touch(Onscreen_Pad::TOUCH_DOWN, 1, up_x, up_y, 0);
	quiet.pad.update(600);
	EXPECT_EQ(quiet.keys, (Keys{"down 1001"}));
}

TEST(Onscreen_Controller, hidden_buttons_send_nothing_and_key_zero_counts_as_shown)
{
	Pad_Fixture f;
	EXPECT_FALSE(f.pad.get_b3_enabled());
	f.pad.touch(Onscreen_Pad::TOUCH_DOWN, 1, b3_x, b3_y, 0);
	f.pad.touch(Onscreen_Pad::TOUCH_UP, 1, b3_x, b3_y, 0);
	EXPECT_TRUE(f.keys.empty());
	f.pad.set_b3(true, 0);
	EXPECT_TRUE(f.pad.get_b3_enabled());
	f.pad.touch(Onscreen_Pad::TOUCH_DOWN, 1, b3_x, b3_y, 0);
	EXPECT_EQ(f.keys, (Keys{"down 0"}));
	f.pad.set_b2_enabled(false);
	EXPECT_EQ(f.pad.key_of(velk::ONSCREEN_BUTTON2), -1);
}

TEST(Onscreen_Controller, switching_off_releases_every_finger)
{
	Pad_Fixture f;
	f.pad.touch(Onscreen_Pad::TOUCH_DOWN, 1, up_x, up_y, 0);
	f.pad.touch(Onscreen_Pad::TOUCH_DOWN, 2, b1_x, b1_y, 0);
	f.keys.clear();
	EXPECT_FALSE(f.pad.enable(false));
	EXPECT_EQ(f.keys, (Keys{"up 1001", "up 13"}));
	EXPECT_TRUE(f.pad.get_fingers().empty());
	EXPECT_TRUE(f.pad.enable(true));
	EXPECT_FALSE(f.pad.enable(true));
}

TEST(Onscreen_Controller, a_press_of_a_finger_still_held_replaces_it_after_releasing_its_key)
{
	Pad_Fixture f;
	f.pad.touch(Onscreen_Pad::TOUCH_DOWN, 7, up_x, up_y, 0);
	f.pad.touch(Onscreen_Pad::TOUCH_DOWN, 7, b1_x, b1_y, 10); // the release of the first was lost
	EXPECT_EQ(f.keys, (Keys{"down 1001", "up 1001", "down 13"}));
	ASSERT_EQ(f.pad.get_fingers().size(), 1u);
	EXPECT_EQ(f.pad.get_fingers()[0].button, velk::ONSCREEN_BUTTON1);
}

TEST(Onscreen_Controller, blocked_finger_is_forgotten_after_five_minutes_and_strangers_are_ignored)
{
	Pad_Fixture f;
	f.pad.touch(Onscreen_Pad::TOUCH_DOWN, 1, b1_x, b1_y, 0);
	f.pad.touch(Onscreen_Pad::TOUCH_DOWN, 2, b1_x, b1_y, 0);
	f.pad.update(300000);
	EXPECT_EQ(f.pad.get_fingers().size(), 2u);
	f.pad.update(300001);
	EXPECT_EQ(f.pad.get_fingers().size(), 1u);
	f.pad.touch(Onscreen_Pad::TOUCH_UP, 99, b1_x, b1_y, 0);
	f.pad.touch(Onscreen_Pad::TOUCH_MOTION, 98, up_x, up_y, 0);
	EXPECT_EQ(f.keys, (Keys{"down 13"}));
}
