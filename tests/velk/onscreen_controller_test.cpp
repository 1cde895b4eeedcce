// The on-screen controller's touch rules: which part a finger holds and which keys go out.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "data_folder.h"
#include "fake_clock.h"
#include "gl_window.h"
#include "recording_globals.h"
#include "sprock/gfx.h"
#include "sprock/primitives.h"
#include "sprock/sprite.h"
#include "sprock/sprock.h"
#include "test_files.h"
#include "velk/onscreen_controller.h"
#include "wulx3/event.h"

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

// Buttons 3 and 4 have no entry here.
const std::map<Onscreen_Button, int> bindings = {
	{velk::ONSCREEN_UP, 1001}, {velk::ONSCREEN_RIGHT, 1002}, {velk::ONSCREEN_DOWN, 1003},
	{velk::ONSCREEN_LEFT, 1004}, {velk::ONSCREEN_BUTTON1, 13}, {velk::ONSCREEN_BUTTON2, 27},
};

// Centres of the parts, and a point on no part.
constexpr float up_x = 15, up_y = 55, right_x = 25, right_y = 65, b1_x = 105, b1_y = 65, b3_x = 105, b3_y = 50;
// A point that lies in no rectangle of the layout.
constexpr float empty_x = 60, empty_y = 20;

// The pad gets three callbacks: the box of a part, the key of a part, and a sink that records each
// key as "down 13" or "up 1001 repeat".
struct Pad_Fixture {
	Keys keys;
	bool has_boxes = true;
	Onscreen_Pad pad{
		[this](Onscreen_Button part) -> std::optional<tav::util::Rectangle<int>> {
			// With no boxes, as when the controller's images are missing, no part can be hit.
			if (!has_boxes) {
				return std::nullopt;
			}
			return layout.at(part);
		},
		[](Onscreen_Button part) { return bindings.at(part); },
		[this](int key, bool down, bool repeat) {
			keys.push_back(std::string(down ? "down " : "up ") + std::to_string(key) + (repeat ? " repeat" : ""));
		}};

	// repeats decides whether a held part sends repeated key presses.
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
	// Up's rectangle covers 10..19 by 50..59. (9, 49) is still up because the touch box reaches
	// past the edge, while (8, 48) is too far. (111, 71) is the far corner of button 1's 12-pixel
	// box, so points on the edge count.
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
	// Finger 2 lands on the button finger 1 holds and is blocked. Only finger 1's press and
	// release send keys. Finger 2 stays blocked through every move, and its lift sends nothing.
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
	// Sliding from up to right releases 1001 before pressing 1002.
	f.pad.touch(Onscreen_Pad::TOUCH_MOTION, 1, right_x, right_y, 10);
	EXPECT_EQ(f.keys, (Keys{"down 1001", "up 1001", "down 1002"}));

	f.keys.clear();
	f.pad.touch(Onscreen_Pad::TOUCH_DOWN, 2, up_x, up_y, 20);
	f.pad.touch(Onscreen_Pad::TOUCH_MOTION, 2, right_x, right_y, 30); // right is held by finger 1
	EXPECT_EQ(f.keys, (Keys{"down 1001", "up 1001"}));
	// Entry 1 is finger 2, in press order. It released up but could not take right, which finger 1
	// still holds.
	EXPECT_EQ(f.pad.get_fingers()[1].button, velk::ONSCREEN_BLOCKED);
}

TEST(Onscreen_Controller, finger_from_empty_space_presses_the_part_it_slides_onto)
{
	Pad_Fixture f;
	f.pad.touch(Onscreen_Pad::TOUCH_DOWN, 1, empty_x, empty_y, 0);
	EXPECT_TRUE(f.keys.empty());
	// A finger that lands on empty space sends nothing until it moves onto a part.
	f.pad.touch(Onscreen_Pad::TOUCH_MOTION, 1, b1_x, b1_y, 10);
	EXPECT_EQ(f.keys, (Keys{"down 13"}));
}

TEST(Onscreen_Controller, two_fingers_on_empty_space_do_not_block_each_other)
{
	Pad_Fixture f;
	f.pad.touch(Onscreen_Pad::TOUCH_DOWN, 1, empty_x, empty_y, 0);
	f.pad.touch(Onscreen_Pad::TOUCH_DOWN, 2, up_x, up_y, 0);
	// Finger 1 holds no part, so finger 2 can leave up and press it again.
	f.pad.touch(Onscreen_Pad::TOUCH_MOTION, 2, empty_x + 5, empty_y, 10);
	f.pad.touch(Onscreen_Pad::TOUCH_MOTION, 2, up_x, up_y, 20);
	EXPECT_EQ(f.keys, (Keys{"down 1001", "up 1001", "down 1001"}));
}

TEST(Onscreen_Controller, held_part_repeats_once_per_period_after_half_a_second)
{
	Pad_Fixture f(true);
	f.pad.touch(Onscreen_Pad::TOUCH_DOWN, 1, up_x, up_y, 0);
	velk::Ticks first_repeat = -1;
	// The pad is updated every 16 ms up to 1000. The first repeat must come between 550 and 566,
	// and each repeat is a down then up pair, 9 or 10 of them in the time left.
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
	// Without repeats, holding past 550 ms sends nothing more.
	quiet.pad.update(600);
	EXPECT_EQ(quiet.keys, (Keys{"down 1001"}));
}

TEST(Onscreen_Controller, hidden_buttons_send_nothing_and_key_zero_counts_as_shown)
{
	Pad_Fixture f;
	// Button 3 starts hidden. Once set_b3 shows it with key 0, that 0 is sent as a real key. A
	// hidden button 2 has key -1.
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
	// Switching off sends an up for each held part, in finger order, and forgets every finger.
	// Switching on answers true only when the pad was off.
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
	// A second press with id 7 releases what that finger held before taking button 1.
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
	// The blocked finger 2 survives at exactly 300000 ms and is dropped at 300001. Finger 1, which
	// holds a button, stays.
	f.pad.update(300000);
	EXPECT_EQ(f.pad.get_fingers().size(), 2u);
	f.pad.update(300001);
	EXPECT_EQ(f.pad.get_fingers().size(), 1u);
	// Ids the pad has never seen change nothing.
	f.pad.touch(Onscreen_Pad::TOUCH_UP, 99, b1_x, b1_y, 0);
	f.pad.touch(Onscreen_Pad::TOUCH_MOTION, 98, up_x, up_y, 0);
	EXPECT_EQ(f.keys, (Keys{"down 13"}));
}

// ---- the engine's controller in a window ----

namespace {

// The game's layout for the window tests: a 9 x 9 d-pad (cells of 3) with its top-left at (17, 50)
// and 4 x 4 buttons on the right.
class Pad_Globals : public test::Recording_Globals {
public:
	// Each point is the top-left of a part. The d-pad cells are 3 x 3, so up covers 20..23 by
	// 50..53 and the pad's middle, (20, 53), is no part.
	tav::util::Point<float> get_onscreen_button_position(Onscreen_Button part) override
	{
		switch (part) {
		case velk::ONSCREEN_UP:
			return {20, 50};
		case velk::ONSCREEN_RIGHT:
			return {23, 53};
		case velk::ONSCREEN_DOWN:
			return {20, 56};
		case velk::ONSCREEN_LEFT:
			return {17, 53};
		case velk::ONSCREEN_BUTTON1:
			return {100, 55};
		case velk::ONSCREEN_BUTTON2:
			return {110, 55};
		case velk::ONSCREEN_BUTTON3:
			return {100, 45};
		default:
			return {110, 45};
		}
	}
};

// A letter-boxed window (bars left and right) with the pad's sprite loaded into the globals.
struct Pad_Window {
	// The 1000 x 400 window is wider in shape than the 144 x 81 screen, which is why the fixture
	// expects bars left and right.
	test_support::GL_Window window{{1000, 400}, {144, 81}};
	test_support::Data_Folder data;
	test::Fake_Clock clock{0};
	Pad_Globals globals;

	Pad_Window()
	{
		// Without a display nothing is set up, and each test skips itself.
		if (!window.ok()) {
			return;
		}
		using test_support::Sprite_Frame;
		std::vector<Sprite_Frame> dpad_frames;
		for (int k = 0; k < 5; k++) {
			// Five 9 x 9 d-pad frames, 10 pixels apart, one for each state. Each button gets two 4
			// x 4 frames, one at rest and one held.
			dpad_frames.push_back({k * 10, 0, 9, 9, 1000});
		}
		std::vector<test_support::Sprite_Animation_File> animations = {{"dpad", dpad_frames}};
		for (int i = 1; i <= 4; i++) {
			animations.push_back({"button" + std::to_string(i), {{0, 0, 4, 4, 1000}, {5, 0, 4, 4, 1000}}});
		}
		test_support::write_sprite(data, "dpad", animations);
		globals.dpad_sprite = std::make_unique<tav::gfx::Sprite>("dpad");
		globals.key_u = SDLK_w;
		globals.key_r = SDLK_d;
		globals.key_d = SDLK_s;
		globals.key_l = SDLK_a;
		globals.key_b1 = SDLK_j;
		globals.key_b2 = SDLK_k;
		globals.onscreen_controller_alpha = 1.0f;
		// The globals must be in place before the controller starts. drain throws away anything
		// the start pushed.
		velk::globals = &globals;
		velk::start_onscreen_controller(false);
		drain();
	}
	~Pad_Window()
	{
		// Switching off may push releases, so they are drained before the globals go.
		velk::enable_onscreen_controller(false);
		drain();
		velk::globals = nullptr;
	}

	// A finger event at a virtual-screen point, in the window fractions a touch screen sends.
	bool touch(Uint32 type, SDL_FingerID id, float x, float y)
	{
		SDL_Event event{};
		event.type = type;
		event.tfinger.fingerId = id;
		// Maps the virtual point to a window fraction: x times scale plus the bar width, over the
		// real window width.
		event.tfinger.x = (x * tav::sprock::scale + tav::sprock::screen_offset.x) / tav::sprock::real_screen_size.w;
		event.tfinger.y = (y * tav::sprock::scale + tav::sprock::screen_offset.y) / tav::sprock::real_screen_size.h;
		bool used = velk::handle_onscreen_controller(&event);
		// Read after handling because the handler rewrites tfinger into virtual pixels.
		last_position = {event.tfinger.x, event.tfinger.y};
		return used;
	}

	// The pushed key events, as "down w", "up j".
	Keys drain()
	{
		Keys keys;
		// Takes out every pushed event but keeps only key events, named by SDL_GetKeyName, such as
		// "W".
		while (WULX_Event *event = tav::sprock::pop_pushed_event()) {
			if (event->type == WULX_KEY_DOWN || event->type == WULX_KEY_UP) {
				keys.push_back(std::string(event->type == WULX_KEY_DOWN ? "down " : "up ") +
					SDL_GetKeyName(event->keyboard.code));
			}
		}
		return keys;
	}

	// The colour at a virtual-screen point of the window.
	test_support::RGBA at(float x, float y) const
	{
		// The 0.5 samples the middle of the virtual pixel rather than its corner.
		return window.pixel(static_cast<int>(tav::sprock::screen_offset.x + (x + 0.5f) * tav::sprock::scale),
			static_cast<int>(tav::sprock::screen_offset.y + (y + 0.5f) * tav::sprock::scale));
	}

	void draw()
	{
		tav::gfx::clear({0, 0, 0, 255});
		velk::draw_onscreen_controller();
		// Flushes batched drawing so it reaches the window before pixels are read.
		tav::gfx::internal::flush_font_batches();
	}

	tav::util::Point<float> last_position;
};

const test_support::RGBA black = {0, 0, 0, 255};

} // namespace

TEST(Onscreen_Controller_GL, touches_through_the_letter_box_press_the_bound_keys_and_are_used_up)
{
	Pad_Window w;
	GL_WINDOW_SKIP_IF_NO_DISPLAY(w.window);
	ASSERT_GT(tav::sprock::screen_offset.x, 0) << "the window is meant to be letter-boxed";

	velk::enable_onscreen_controller(true);
	ASSERT_TRUE(velk::is_onscreen_controller_enabled());
	EXPECT_TRUE(tav::sprock::dpad_enabled);

	struct Case {
		const char *what;
		Uint32 type;
		SDL_FingerID id;
		float x, y;
		Keys keys;
	};
	// Each case must be used up and send exactly these keys. (21.5, 54.5) falls in the pad's
	// middle cell, and hidden button 3 takes a finger without sending anything.
	const Case cases[] = {
		{"up cell", SDL_FINGERDOWN, 1, 21, 51, {"down W"}},
		{"slide to right cell", SDL_FINGERMOTION, 1, 24.5f, 54.5f, {"up W", "down D"}},
		{"second finger on button 1", SDL_FINGERDOWN, 2, 101, 56, {"down J"}},
		{"button 3 is hidden", SDL_FINGERDOWN, 3, 101, 46, {}},
		{"the middle of the d-pad is no part", SDL_FINGERDOWN, 4, 21.5f, 54.5f, {}},
		{"lift the first", SDL_FINGERUP, 1, 24.5f, 54.5f, {"up D"}},
		{"lift the second", SDL_FINGERUP, 2, 101, 56, {"up J"}},
		{"lift from hidden button 3", SDL_FINGERUP, 3, 101, 46, {}},
		{"left cell", SDL_FINGERDOWN, 5, 18, 54, {"down A"}},
	};
	for (const Case &c : cases) {
		EXPECT_TRUE(w.touch(c.type, c.id, c.x, c.y)) << c.what;
		EXPECT_EQ(w.drain(), c.keys) << c.what;
	}
	// The event itself now holds virtual-screen pixels.
	EXPECT_NEAR(w.last_position.x, 18, 0.01);
	EXPECT_NEAR(w.last_position.y, 54, 0.01);

	// Other events are not the controller's.
	SDL_Event key{};
	key.type = SDL_KEYDOWN;
	EXPECT_FALSE(velk::handle_onscreen_controller(&key));

	// Button 3 sends its key once shown; switching off releases every held key.
	velk::set_onscreen_controller_b3_enabled(true, SDLK_l);
	EXPECT_TRUE(w.touch(SDL_FINGERDOWN, 6, 101, 46));
	EXPECT_EQ(w.drain(), (Keys{"down L"}));
	velk::enable_onscreen_controller(false);
	Keys released = w.drain();
	// Sorted because the order of releases is not fixed here. Finger 5 holds left (A) and finger 6
	// holds button 3 (L).
	std::sort(released.begin(), released.end());
	EXPECT_EQ(released, (Keys{"up A", "up L"}));
	EXPECT_FALSE(tav::sprock::dpad_enabled);
}

TEST(Onscreen_Controller_GL, stays_off_without_its_images)
{
	Pad_Window w;
	GL_WINDOW_SKIP_IF_NO_DISPLAY(w.window);
	// Without the d-pad sprite, switching on leaves the controller off and nothing is drawn.
	w.globals.dpad_sprite.reset();
	velk::enable_onscreen_controller(true);
	EXPECT_FALSE(velk::is_onscreen_controller_enabled());
	EXPECT_FALSE(tav::sprock::dpad_enabled);
	w.draw();
	EXPECT_EQ(w.at(21, 51), black);
}

TEST(Onscreen_Controller_GL, draws_the_held_direction_and_pressed_buttons_and_only_shown_buttons)
{
	Pad_Window w;
	GL_WINDOW_SKIP_IF_NO_DISPLAY(w.window);
	velk::enable_onscreen_controller(true);
	using test_support::sprite_frame_colour;

	w.draw();
	EXPECT_EQ(w.at(21, 54), sprite_frame_colour(0)) << "d-pad at rest";
	EXPECT_EQ(w.at(101, 56), sprite_frame_colour(0)) << "button 1";
	EXPECT_EQ(w.at(111, 56), sprite_frame_colour(0)) << "button 2";
	EXPECT_EQ(w.at(101, 46), black) << "button 3 hidden";
	EXPECT_EQ(w.at(111, 46), black) << "button 4 hidden";

	// Down is frame 3 (frames: rest, up, right, down, left); a held button shows its second frame.
	w.touch(SDL_FINGERDOWN, 1, 21, 57);
	w.touch(SDL_FINGERDOWN, 2, 111, 56);
	velk::set_onscreen_controller_b2_enabled(true);
	velk::set_onscreen_controller_b4_enabled(true, SDLK_p);
	w.draw();
	EXPECT_EQ(w.at(21, 54), sprite_frame_colour(3)) << "d-pad held down";
	EXPECT_EQ(w.at(101, 56), sprite_frame_colour(0)) << "button 1 not held";
	EXPECT_EQ(w.at(111, 56), sprite_frame_colour(1)) << "button 2 held";
	EXPECT_EQ(w.at(111, 46), sprite_frame_colour(0)) << "button 4 shown";

	velk::set_onscreen_controller_b2_enabled(false);
	w.draw();
	EXPECT_EQ(w.at(111, 56), black) << "button 2 hidden";
}
