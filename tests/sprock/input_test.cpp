// Input devices: the controller list, repeats of held inputs, focus events from directions, rumble.
#include <gtest/gtest.h>

#include "core_fixture.h"
#include "virtual_pad.h"

namespace {

namespace input = tav::input;
namespace sprock = tav::sprock;

SDL_Event joy_button(Uint32 type, SDL_JoystickID id, int button)
{
	// Each builder starts from a zeroed event and fills only the fields that its type uses.
	SDL_Event e{};
	e.type = type;
	e.jbutton.which = id;
	e.jbutton.button = static_cast<Uint8>(button);
	return e;
}

Sint16 raw_axis(float value)
{
	// Scales -1 to 1 onto the Sint16 range: 0.9 gives 29490 after the cast drops the fraction.
	return static_cast<Sint16>(value * 32767.0f);
}

SDL_Event joy_axis(SDL_JoystickID id, int axis, float value)
{
	SDL_Event e{};
	e.type = SDL_JOYAXISMOTION;
	e.jaxis.which = id;
	e.jaxis.axis = static_cast<Uint8>(axis);
	e.jaxis.value = raw_axis(value);
	return e;
}

SDL_Event joy_hat(SDL_JoystickID id, Uint8 value)
{
	SDL_Event e{};
	e.type = SDL_JOYHATMOTION;
	e.jhat.which = id;
	e.jhat.value = value;
	return e;
}

SDL_Event pointer(Uint32 type, int button, int x, int y)
{
	SDL_Event e{};
	e.type = type;
	// Motion events store the position in the motion fields. Every other type uses the button
	// fields.
	if (type == SDL_MOUSEMOTION) {
		e.motion.x = x;
		e.motion.y = y;
	} else {
		e.button.button = static_cast<Uint8>(button);
		e.button.x = x;
		e.button.y = y;
	}
	return e;
}

SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y)
{
	SDL_Event e{};
	e.type = type;
	e.tfinger.fingerId = id;
	e.tfinger.x = x;
	e.tfinger.y = y;
	return e;
}

int count_type(const std::vector<WULX_Event> &events, int type)
{
	int n = 0;
	for (const WULX_Event &e : events) {
		n += e.type == type ? 1 : 0;
	}
	return n;
}

std::vector<int> focus_directions(const std::vector<WULX_Event> &events)
{
	std::vector<int> directions;
	for (const WULX_Event &e : events) {
		if (e.type == WULX_FOCUS) {
			directions.push_back(e.focus.type);
		}
	}
	return directions;
}

class Input_Test : public Core_Test {
protected:
	void SetUp() override
	{
		Core_Test::SetUp();
		// Directions are turned into focus events for every test of this fixture. The pushed
		// Recording_Screen keeps each event it receives in screen->events.
		sprock::convert_directions_to_focus_events = true;
		screen = push_screen();
	}

	// Delivers an SDL event; returns the event as it left the path.
	WULX_Event deliver(SDL_Event e) { return *sprock::handle_event(&e); }

	// Set in SetUp and owned there, not by this fixture.
	Recording_Screen *screen = nullptr;
};

TEST_F(Input_Test, a_pad_is_listed_once_a_tick_notices_it_and_gone_when_unplugged)
{
	EXPECT_FALSE(input::is_joystick_connected());
	{
		test::Virtual_Pad pad;
		EXPECT_FALSE(input::is_joystick_connected());
		// A new pad appears in the list only after sprock::update runs. A pad that is unplugged
		// stays listed until the next update.
		sprock::update();
		EXPECT_TRUE(input::is_joystick_connected());
		EXPECT_EQ(deliver(joy_button(SDL_JOYBUTTONDOWN, pad.id(), 0)).type, WULX_JOY_DOWN);
	}
	sprock::update();
	EXPECT_FALSE(input::is_joystick_connected());
}

TEST_F(Input_Test, a_controller_with_four_buttons_is_never_listed)
{
	test::Virtual_Pad pad(4);
	sprock::update();
	EXPECT_FALSE(input::is_joystick_connected());
	// Its button press comes out as WULX_UNKNOWN and still reaches the screen as the only event.
	EXPECT_EQ(deliver(joy_button(SDL_JOYBUTTONDOWN, pad.id(), 0)).type, WULX_UNKNOWN);
	ASSERT_EQ(screen->events.size(), 1u);
	EXPECT_EQ(screen->events[0].type, WULX_UNKNOWN);
}

TEST_F(Input_Test, a_pad_swapped_within_one_tick_is_listed_by_its_new_id)
{
	auto first = std::make_unique<test::Virtual_Pad>();
	sprock::update();
	first.reset();
	test::Virtual_Pad second;
	// Both updates see one pad, so the list has to be refreshed by instance id rather than by
	// count for the new id to map.
	sprock::update(); // the count is the same, the instance id is not
	EXPECT_EQ(deliver(joy_button(SDL_JOYBUTTONDOWN, second.id(), 0)).type, WULX_JOY_DOWN);
}

TEST_F(Input_Test, a_held_button_repeats_after_half_a_second_then_every_fifty_ms)
{
	test::Virtual_Pad pad;
	sprock::update();
	struct Case {
		Uint32 held_ms;
		int repeats;
	};
	// Repeats start after 500 ms and come every 50 ms after that. At 540 ms no repeat is due yet,
	// 580 ms gives the 550 one, and 990 ms gives 550, 600 and so on up to 950, which is 9.
	for (Case c : {Case{540, 0}, Case{580, 1}, Case{990, 9}}) {
		deliver(joy_button(SDL_JOYBUTTONDOWN, pad.id(), 2));
		std::vector<WULX_Event> events = run_ticks_for(c.held_ms);
		deliver(joy_button(SDL_JOYBUTTONUP, pad.id(), 2));
		EXPECT_EQ(count_type(events, WULX_JOY_DOWN), c.repeats) << c.held_ms << " ms";
		for (const WULX_Event &e : events) {
			EXPECT_TRUE(e.joystick.is_repeat);
			EXPECT_EQ(e.joystick.button, 2);
			EXPECT_EQ(e.joystick.id, pad.id());
		}
		// Released: nothing more.
		EXPECT_TRUE(run_ticks_for(1000).empty());
	}
}

TEST(Input_Repeat_Timing, due_once_per_window_after_the_delay)
{
	struct Step {
		unsigned held;
		bool due;
	};
	// A record starts "fired": the window from 500 to 525 ms sends nothing, and a
	// window sends again only once a tick has seen its second half.
	const Step steps[] = {{0, false}, {500, false}, {510, false}, {530, false}, {550, true}, {560, false},
		{574, false}, {575, false}, {600, true}, {624, false}, {630, false}, {650, true}};
	// fired is carried from one call to the next. A tick at offset 25 or more into a 50 ms window
	// rearms it, and a later tick in the first half of a window sends. Traced: 530 rearms, 550
	// sends, 560 stays quiet, 575 rearms, and 600 sends.
	bool fired = true;
	for (Step s : steps) {
		EXPECT_EQ(input::internal::repeat_due(s.held, fired), s.due) << s.held;
	}
}

TEST_F(Input_Test, a_held_mouse_button_repeats_where_it_was_pressed)
{
	// Window (400, 240) at scale 8 is virtual (50, 30). That is the position every repeat below
	// must carry.
	deliver(pointer(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 400, 240));
	std::vector<WULX_Event> early = run_ticks_for(500);
	EXPECT_TRUE(early.empty());
	// Moving the mouse with the button held keeps the repeats going, at the press position.
	deliver(pointer(SDL_MOUSEMOTION, 0, 800, 400));
	std::vector<WULX_Event> events = run_ticks_for(100);
	// The 100 ms after the first 500 cover the 550 and 600 repeats.
	ASSERT_EQ(count_type(events, WULX_MOUSE_DOWN), 2);
	for (const WULX_Event &e : events) {
		EXPECT_TRUE(e.mouse.is_repeat);
		EXPECT_FLOAT_EQ(e.mouse.x, 50.0f);
		EXPECT_FLOAT_EQ(e.mouse.y, 30.0f);
	}
	EXPECT_EQ(screen->events.back().type, WULX_MOUSE_DOWN);
	deliver(pointer(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 800, 400));
	EXPECT_TRUE(run_ticks_for(200).empty());
}

TEST_F(Input_Test, a_finger_that_moves_too_far_stops_repeating)
{
	// Window 1152 x 648 at scale 8: a finger at (0.5, 0.5) is at virtual (72, 40.5).
	deliver(finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f));
	// Within the slack (1 x scale = 8 virtual pixels): still repeating.
	deliver(finger(SDL_FINGERMOTION, 7, 0.5f + 7.0f * 8.0f / 1152.0f, 0.5f));
	EXPECT_EQ(count_type(run_ticks_for(600), WULX_MOUSE_DOWN), 2);
	// 9 x 8 window pixels is 9 virtual pixels, past the slack of 8, so the record is dropped.
	deliver(finger(SDL_FINGERMOTION, 7, 0.5f + 9.0f * 8.0f / 1152.0f, 0.5f));
	EXPECT_TRUE(run_ticks_for(600).empty());
}

TEST_F(Input_Test, without_mouse_repeats_only_controllers_repeat)
{
	sprock::mouse_button_repeats = false;
	test::Virtual_Pad pad;
	sprock::update();
	deliver(pointer(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 400, 240));
	deliver(joy_button(SDL_JOYBUTTONDOWN, pad.id(), 1));
	std::vector<WULX_Event> events = run_ticks_for(600);
	EXPECT_EQ(count_type(events, WULX_MOUSE_DOWN), 0);
	// In 600 ms the pad still repeats twice, at 550 and 600.
	EXPECT_EQ(count_type(events, WULX_JOY_DOWN), 2);
}

TEST_F(Input_Test, drop_repeats_forgets_held_inputs)
{
	test::Virtual_Pad pad;
	sprock::update();
	deliver(pointer(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 400, 240));
	deliver(joy_button(SDL_JOYBUTTONDOWN, pad.id(), 1));
	// The results show the first flag drops controller records and the second drops mouse records.
	input::drop_repeats(true, false);
	std::vector<WULX_Event> events = run_ticks_for(600);
	EXPECT_EQ(count_type(events, WULX_JOY_DOWN), 0);
	EXPECT_EQ(count_type(events, WULX_MOUSE_DOWN), 2);
	input::drop_repeats(false, true);
	EXPECT_TRUE(run_ticks_for(600).empty());
}

TEST_F(Input_Test, a_pushed_stick_gives_one_focus_event_then_one_per_repeat_until_it_drops_back)
{
	test::Virtual_Pad pad;
	// The second axis is kept at rest so that the stick is not diagonal.
	pad.set_axis(1, 0);
	sprock::update();
	WULX_Event first = deliver(joy_axis(pad.id(), 0, 0.9f));
	EXPECT_EQ(first.type, WULX_FOCUS);
	EXPECT_EQ(first.focus.type, WULX_FOCUS_RIGHT);
	// The stream of motion events while it is held gives nothing.
	EXPECT_EQ(deliver(joy_axis(pad.id(), 0, 0.95f)).type, WULX_JOY_AXIS);

	std::vector<WULX_Event> held = run_ticks_for(600);
	EXPECT_EQ(focus_directions(held), (std::vector<int>{WULX_FOCUS_RIGHT, WULX_FOCUS_RIGHT}));
	// Between the thresholds the record stays, and the repeats (which carry 1.0) go on.
	EXPECT_EQ(deliver(joy_axis(pad.id(), 0, 0.78f)).type, WULX_JOY_AXIS);
	// The next 100 ms add the 650 and 700 repeats.
	EXPECT_EQ(focus_directions(run_ticks_for(100)).size(), 2u);
	// At 0.5 the stick has dropped back, the record is gone and nothing more repeats.
	deliver(joy_axis(pad.id(), 0, 0.5f));
	EXPECT_TRUE(focus_directions(run_ticks_for(600)).empty());

	// A negative value on axis 1 is up.
	WULX_Event up = deliver(joy_axis(pad.id(), 1, -0.9f));
	EXPECT_EQ(up.focus.type, WULX_FOCUS_UP);
}

TEST_F(Input_Test, a_diagonal_stick_gives_no_focus_event)
{
	test::Virtual_Pad pad;
	// The other axis at 0.8 makes the push diagonal, so the axis event passes through unchanged.
	pad.set_axis(1, raw_axis(0.8f));
	sprock::update();
	EXPECT_EQ(deliver(joy_axis(pad.id(), 0, 0.9f)).type, WULX_JOY_AXIS);
}

TEST_F(Input_Test, a_hat_turned_to_a_diagonal_reports_the_side_not_held_before)
{
	test::Virtual_Pad pad;
	sprock::update();
	struct Case {
		bool ignore_diagonals;
		Uint8 first, second;
		std::vector<int> directions;
	};
	const Case cases[] = {
		{false, SDL_HAT_UP, SDL_HAT_RIGHTUP, {WULX_FOCUS_UP, WULX_FOCUS_RIGHT}},
		{false, SDL_HAT_RIGHT, SDL_HAT_RIGHTDOWN, {WULX_FOCUS_RIGHT, WULX_FOCUS_DOWN}},
		{true, SDL_HAT_UP, SDL_HAT_RIGHTUP, {WULX_FOCUS_UP}},
		{true, SDL_HAT_RIGHT, SDL_HAT_RIGHTDOWN, {WULX_FOCUS_RIGHT}},
	};
	for (const Case &c : cases) {
		sprock::ignore_hat_diagonals = c.ignore_diagonals;
		std::vector<WULX_Event> events;
		events.push_back(deliver(joy_hat(pad.id(), c.first)));
		// Moving to a diagonal reports only the side newly added. With ignore_hat_diagonals set,
		// the diagonal gives no focus event at all.
		events.push_back(deliver(joy_hat(pad.id(), c.second)));
		// Centring the hat gives a plain hat event and also clears it for the next case.
		EXPECT_EQ(deliver(joy_hat(pad.id(), SDL_HAT_CENTERED)).type, WULX_JOY_HAT);
		EXPECT_EQ(focus_directions(events), c.directions) << int(c.first) << " then " << int(c.second);
	}
}

TEST_F(Input_Test, a_held_hat_repeats_as_focus_events)
{
	test::Virtual_Pad pad;
	sprock::update();
	deliver(joy_hat(pad.id(), SDL_HAT_DOWN));
	std::vector<WULX_Event> events = run_ticks_for(600);
	EXPECT_EQ(focus_directions(events), (std::vector<int>{WULX_FOCUS_DOWN, WULX_FOCUS_DOWN}));
	deliver(joy_hat(pad.id(), SDL_HAT_CENTERED));
	EXPECT_TRUE(run_ticks_for(600).empty());
}

TEST_F(Input_Test, a_focus_event_turns_back_into_what_it_was_made_from)
{
	SDL_Event down{};
	down.type = SDL_KEYDOWN;
	down.key.keysym.sym = SDLK_DOWN;
	down.key.repeat = 1;
	WULX_Event *e = sprock::handle_event(&down);
	ASSERT_EQ(e->type, WULX_FOCUS);
	EXPECT_EQ(e->focus.type, WULX_FOCUS_DOWN);
	// The conversion restores the key code and the repeat flag of the key event.
	input::convert_focus_to_original(e);
	EXPECT_EQ(e->type, WULX_KEY_DOWN);
	EXPECT_EQ(e->keyboard.code, SDLK_DOWN);
	EXPECT_TRUE(e->keyboard.is_repeat);

	test::Virtual_Pad pad;
	sprock::update();
	SDL_Event hat = joy_hat(pad.id(), SDL_HAT_LEFT);
	e = sprock::handle_event(&hat);
	ASSERT_EQ(e->type, WULX_FOCUS);
	input::convert_focus_to_original(e);
	EXPECT_EQ(e->type, WULX_JOY_HAT);
	EXPECT_EQ(e->joystick.id, pad.id());
	// Left on the hat comes back as hat_x -1 and hat_y 0.
	EXPECT_EQ(e->joystick.hat_x, -1);
	EXPECT_EQ(e->joystick.hat_y, 0);

	// A plain event with type WULX_FOCUS is no Focus_Event and stays as it is.
	WULX_Event plain;
	plain.type = WULX_FOCUS;
	input::convert_focus_to_original(&plain);
	EXPECT_EQ(plain.type, WULX_FOCUS);
}

TEST_F(Input_Test, rumble_reaches_every_pad_at_full_strength)
{
	test::Virtual_Pad a, b;
	sprock::update();
	input::rumble(250);
	for (const test::Virtual_Pad *pad : {&a, &b}) {
		// Virtual_Pad keeps a record of each rumble request, and both pads must have received
		// exactly one.
		ASSERT_EQ(pad->rumbles().size(), 1u);
		EXPECT_EQ(pad->rumbles()[0].low, 30583);
		EXPECT_EQ(pad->rumbles()[0].high, 30583);
	}
}

TEST_F(Input_Test, start_reads_the_stick_switches)
{
	const char *args[] = {"game", "+joystick-activate-threshold", "0.5", "+joy-index", "2"};
	sprock::argc = 5;
	sprock::argv = const_cast<char **>(args);
	input::start();
	EXPECT_FLOAT_EQ(sprock::joystick_activate_threshold, 0.5f);
	EXPECT_FLOAT_EQ(sprock::joystick_deactivate_threshold, 0.75f);
	EXPECT_EQ(sprock::joy_index, 2);
	// argc and argv are cleared again so that later tests do not read these switches.
	sprock::argc = 0;
	sprock::argv = nullptr;
}

TEST(Input_Names, joystick_button_names)
{
	const std::pair<int, const char *> names[] = {
		{0, "A"}, {1, "B"}, {2, "X"}, {3, "Y"}, {4, "LB"}, {5, "RB"}, {7, "BUTTON 7"}, {-1, "BUTTON -1"}};
	for (auto [button, name] : names) {
		EXPECT_EQ(input::joystick_button_to_name(button), name);
	}
}

} // namespace
