// The platform core's event path, pushed-event queue and logic tick of the screen stack.
#include <gtest/gtest.h>

#include "core_fixture.h"
#include "sprock/error.h"
#include "virtual_pad.h"

namespace {

namespace input = tav::input;
namespace sprock = tav::sprock;
namespace util = tav::util;

// Builds a zeroed SDL keyboard event and sets only the type, key symbol and repeat flag. Every
// other field, modifiers included, stays zero.
SDL_Event key_event(Uint32 type, SDL_Keycode sym, bool repeat = false)
{
	SDL_Event e{};
	e.type = type;
	e.key.keysym.sym = sym;
	// SDL keeps repeat as a byte, so the bool becomes 1 or 0.
	e.key.repeat = repeat ? 1 : 0;
	return e;
}

// Coordinates are window pixels. handle_event scales them onto the virtual screen and takes
// screen_offset into account.
SDL_Event mouse_button(Uint32 type, int button, int x, int y)
{
	SDL_Event e{};
	e.type = type;
	// SDL's button field is a Uint8, so the int is narrowed here on purpose.
	e.button.button = static_cast<Uint8>(button);
	e.button.x = x;
	e.button.y = y;
	return e;
}

// data1 and data2 carry a new size for size-changing window events and are left at zero for the
// others.
SDL_Event window_event(Uint8 which, int w = 0, int h = 0)
{
	SDL_Event e{};
	e.type = SDL_WINDOWEVENT;
	e.window.event = which;
	e.window.data1 = w;
	e.window.data2 = h;
	return e;
}

// The type is the id the core uses for its logic timer, cast to SDL's Uint32 event type so that
// handle_event treats it as a tick.
SDL_Event timer_event()
{
	SDL_Event e{};
	e.type = static_cast<Uint32>(sprock::timer_event_id);
	return e;
}

// Builds a WULX event directly, without SDL, for push_event and for comparing against queued
// events in event_in_queue.
WULX_Event key_down(int code, bool repeat = false)
{
	WULX_Event e;
	e.type = WULX_KEY_DOWN;
	e.keyboard.code = code;
	e.keyboard.is_repeat = repeat;
	return e;
}

TEST_F(Core_Test, a_window_event_reaches_no_screen)
{
	Recording_Screen *screen = push_screen();
	SDL_Event e = window_event(SDL_WINDOWEVENT_EXPOSED);
	// handle_event returns the converted event. An exposure converts to WULX_UNKNOWN and is not
	// handed to the top screen.
	WULX_Event *result = sprock::handle_event(&e);
	ASSERT_NE(result, nullptr);
	EXPECT_EQ(result->type, WULX_UNKNOWN);
	EXPECT_TRUE(screen->events.empty());
}

TEST_F(Core_Test, a_timer_event_keeps_the_previous_events_fields)
{
	Recording_Screen *screen = push_screen();
	SDL_Event key = key_event(SDL_KEYDOWN, SDLK_a);
	sprock::handle_event(&key);
	SDL_Event tick = timer_event();
	// The tick changes only the type. Its keyboard code still reads the key handled just before,
	// so fields a tick does not define hold leftovers.
	WULX_Event *result = sprock::handle_event(&tick);
	EXPECT_EQ(result->type, WULX_TICK);
	EXPECT_EQ(result->keyboard.code, SDLK_a);
	// Both the key and the tick reach the screen, in that order.
	ASSERT_EQ(screen->events.size(), 2u);
	EXPECT_EQ(screen->events[1].type, WULX_TICK);
}

TEST_F(Core_Test, sdl_events_reach_the_top_screen_converted)
{
	Recording_Screen *screen = push_screen();
	SDL_Event down = key_event(SDL_KEYDOWN, SDLK_x, true);
	SDL_Event click = mouse_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1000, 500);
	sprock::handle_event(&down);
	sprock::handle_event(&click);
	ASSERT_EQ(screen->events.size(), 2u);
	EXPECT_EQ(screen->events[0].type, WULX_KEY_DOWN);
	EXPECT_EQ(screen->events[0].keyboard.code, SDLK_x);
	EXPECT_TRUE(screen->events[0].keyboard.is_repeat);
	// Scaled onto the virtual screen: window pixels / 8.
	EXPECT_EQ(screen->events[1].type, WULX_MOUSE_DOWN);
	// Worked numbers for the divide by 8: x 1000 gives 125 and y 500 gives 62.5. The mouse fields
	// are floats, so the half pixel is kept.
	EXPECT_FLOAT_EQ(screen->events[1].mouse.x, 125.0f);
	EXPECT_FLOAT_EQ(screen->events[1].mouse.y, 62.5f);
}

TEST_F(Core_Test, pushed_events_come_back_in_order_then_null)
{
	// With nothing pushed, popping returns null rather than failing.
	EXPECT_EQ(sprock::pop_pushed_event(), nullptr);
	Recording_Screen *screen = push_screen();
	for (int code : {SDLK_1, SDLK_2, SDLK_3}) {
		sprock::push_event(key_down(code));
	}
	// Pushed events come back first in, first out.
	for (int code : {SDLK_1, SDLK_2, SDLK_3}) {
		WULX_Event *e = sprock::pop_pushed_event();
		ASSERT_NE(e, nullptr);
		EXPECT_EQ(e->keyboard.code, code);
	}
	EXPECT_EQ(sprock::pop_pushed_event(), nullptr);
	// Each pushed event also reached the top screen, the last one last.
	ASSERT_EQ(screen->events.size(), 3u);
	EXPECT_EQ(screen->events[2].keyboard.code, SDLK_3);
}

TEST_F(Core_Test, a_click_outside_the_virtual_screen_reaches_input_but_not_the_screen)
{
	// The virtual screen starts 100 window pixels in, so x 50 falls in the left bar.
	sprock::screen_offset = {100, 0}; // black bars left and right
	Recording_Screen *screen = push_screen();
	SDL_Event click = mouse_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 50, 300);
	sprock::handle_event(&click);
	EXPECT_TRUE(screen->events.empty());

	// Input kept it: held long enough, it repeats, and the repeat is outside too.
	std::vector<WULX_Event> repeats = run_ticks_for(560);
	// run_ticks_for returns the events its ticks produced. Over 560 ms the held button yields
	// exactly one repeat, which also misses the screen.
	ASSERT_EQ(repeats.size(), 1u);
	EXPECT_EQ(repeats[0].type, WULX_MOUSE_DOWN);
	EXPECT_TRUE(repeats[0].mouse.is_repeat);
	EXPECT_TRUE(screen->events.empty());
}

TEST_F(Core_Test, after_sdl_quit_update_does_nothing_but_events_still_arrive)
{
	Recording_Screen *screen = push_screen();
	// update returns true while running. After SDL_QUIT it returns false and skips the screen's
	// update, so updates stays at 1.
	EXPECT_TRUE(sprock::update());
	SDL_Event quit{};
	quit.type = SDL_QUIT;
	WULX_Event *e = sprock::handle_event(&quit);
	EXPECT_EQ(e->type, WULX_QUIT);
	for (int i = 0; i < 3; i++) {
		EXPECT_FALSE(sprock::update());
	}
	EXPECT_EQ(screen->updates, 1);
	SDL_Event key = key_event(SDL_KEYDOWN, SDLK_a);
	sprock::handle_event(&key);
	// Events still arrive after the quit: the screen holds the quit event and the key.
	EXPECT_EQ(screen->events.size(), 2u);
}

TEST_F(Core_Test, only_the_top_screen_gets_events_and_update_and_a_covered_screen_keeps_its_focus_aside)
{
	Recording_Screen *lower = push_screen();
	std::vector<WULX_Widget *> buttons = lower->make_buttons();
	// The lower screen's focus is set before it is covered, so there is something to put aside.
	lower->gui->set_focus(buttons[1]);
	Recording_Screen *upper = push_screen();

	SDL_Event key = key_event(SDL_KEYDOWN, SDLK_a);
	sprock::handle_event(&key);
	sprock::update();
	EXPECT_TRUE(lower->events.empty());
	EXPECT_EQ(upper->events.size(), 1u);
	EXPECT_EQ(upper->updates, 1);
	EXPECT_EQ(lower->updates, 0);
	EXPECT_EQ(lower->background_updates, 1);
	// While covered, the lower screen loses its GUI focus into saved_focus and gets a background
	// update instead of an update.
	EXPECT_EQ(lower->gui->get_focus(), nullptr);
	EXPECT_EQ(lower->saved_focus, buttons[1]);

	upper->exit();
	sprock::update(); // transitions off: the closing screen goes at once
	ASSERT_EQ(sprock::guis.size(), 1u);
	sprock::update();
	// Once on top again, the saved button gets focus back and the screen gets a normal update.
	EXPECT_EQ(lower->gui->get_focus(), buttons[1]);
	EXPECT_EQ(lower->updates, 1);
}

TEST_F(Core_Test, a_screen_that_exits_in_its_update_without_transitions_is_deleted_in_that_tick)
{
	int deleted = 0;
	Recording_Screen *screen = push_screen();
	screen->deleted_count = &deleted;
	// With exit_in_update set, the screen exits inside its own update. Having no transition, it is
	// removed and destroyed in that same tick.
	screen->exit_in_update = true;
	sprock::update();
	EXPECT_TRUE(sprock::guis.empty());
	EXPECT_EQ(deleted, 1);
}

TEST_F(Core_Test, a_closing_screen_gets_no_events_and_goes_after_its_transition)
{
	int deleted = 0;
	Recording_Screen *screen = push_screen();
	screen->deleted_count = &deleted;
	// With a transition the closing lasts 200 ms. At 199 ms the screen is alive but gets no
	// update; at 200 ms it is deleted.
	screen->set_transition(true);
	screen->exit();
	SDL_Event key = key_event(SDL_KEYDOWN, SDLK_a);
	sprock::handle_event(&key);
	// After exit, the closing screen takes no more events.
	EXPECT_TRUE(screen->events.empty());
	clock.advance(199);
	sprock::update();
	EXPECT_EQ(deleted, 0);
	EXPECT_EQ(screen->updates, 0);
	clock.advance(1);
	sprock::update();
	EXPECT_EQ(deleted, 1);
	EXPECT_TRUE(sprock::guis.empty());
}

TEST_F(Core_Test, a_screen_whose_transition_done_says_true_stays_open)
{
	Recording_Screen *screen = push_screen();
	screen->set_transition(true);
	// cancel_closing makes the transition end report true. The screen then stays on the stack,
	// stops transitioning out, and updates normally from the next tick.
	screen->cancel_closing = true;
	screen->exit();
	clock.advance(250);
	sprock::update();
	ASSERT_EQ(sprock::guis.size(), 1u);
	EXPECT_FALSE(screen->is_transitioning_out());
	sprock::update();
	EXPECT_EQ(screen->updates, 1);
}

// A loop that draws no frame (behind its time, or a driver that declines frames) still opens
// screens: the opening runs its 200 ms on the logic ticks, and the screen takes keys after it.
TEST_F(Core_Test, a_screen_opens_on_the_logic_ticks_with_no_frame_drawn)
{
	struct Counting_Screen : Recording_Screen {
		// Counts completed openings, to show the opening finishes once and not again on later
		// ticks.
		void transition_in_done() override { openings_done++; }
		int openings_done = 0;
	};
	Counting_Screen *screen = push_screen<Counting_Screen>();
	screen->set_transition(true);
	clock.advance(500); // pushed a while before its first tick: the opening starts there
	sprock::update();
	clock.advance(199);
	sprock::update();
	// The 200 ms are counted from the first tick, not from the push: 199 ms after that tick the
	// screen is still opening, and at 200 ms it is done.
	EXPECT_TRUE(screen->is_transitioning_in());
	clock.advance(1);
	sprock::update();
	EXPECT_FALSE(screen->is_transitioning_in());
	EXPECT_EQ(screen->openings_done, 1);
	run_ticks_for(300);
	EXPECT_EQ(screen->openings_done, 1);
}

// What a frame would not draw does not open either: a screen under one that covers the whole
// screen starts its opening only once it shows.
TEST_F(Core_Test, a_screen_under_a_full_screen_one_starts_opening_once_uncovered)
{
	struct Covering_Screen : Recording_Screen {
		// A full-screen screen hides those under it, so their openings do not start while it is on
		// top.
		bool is_fullscreen() override { return true; }
	};
	Recording_Screen *lower = push_screen();
	lower->set_transition(true);
	Covering_Screen *upper = push_screen<Covering_Screen>();
	run_ticks_for(500);
	EXPECT_TRUE(lower->is_transitioning_in());
	EXPECT_FALSE(upper->is_transitioning_in());
	upper->exit();
	sprock::update(); // the covering screen goes; this tick starts the lower one's opening
	ASSERT_EQ(sprock::guis.size(), 1u);
	run_ticks_for(150);
	EXPECT_TRUE(lower->is_transitioning_in());
	run_ticks_for(60);
	// Still opening after 150 ms and done after 210 ms, which fits a 200 ms opening counted from
	// the uncovering tick.
	EXPECT_FALSE(lower->is_transitioning_in());
}

TEST_F(Core_Test, a_covered_closing_screen_is_deleted_below_the_top)
{
	int deleted = 0;
	Recording_Screen *lower = push_screen();
	lower->deleted_count = &deleted;
	Recording_Screen *upper = push_screen();
	// A screen below the top that exits without a transition is deleted on the next update, and
	// the upper screen stays.
	lower->exit();
	sprock::update();
	EXPECT_EQ(deleted, 1);
	ASSERT_EQ(sprock::guis.size(), 1u);
	EXPECT_EQ(sprock::guis[0], upper);
}

TEST_F(Core_Test, end_deletes_every_screen_left)
{
	int deleted = 0;
	for (int i = 0; i < 3; i++) {
		push_screen()->deleted_count = &deleted;
	}
	sprock::end();
	// end deletes every screen still on the stack and empties guis.
	EXPECT_EQ(deleted, 3);
	EXPECT_TRUE(sprock::guis.empty());
	sprock::start(); // TearDown ends it again
}

TEST_F(Core_Test, arrow_keys_become_focus_events_that_move_a_screens_focus)
{
	// With this flag on, arrow keys become focus events that move a screen's focus. Here the right
	// arrow moves it from the first button to the second.
	sprock::convert_directions_to_focus_events = true;
	Recording_Screen *screen = push_screen();
	std::vector<WULX_Widget *> buttons = screen->make_buttons();
	screen->gui->set_focus(buttons[0]);
	SDL_Event right = key_event(SDL_KEYDOWN, SDLK_RIGHT);
	WULX_Event *e = sprock::handle_event(&right);
	EXPECT_EQ(e->type, WULX_FOCUS);
	EXPECT_EQ(e->focus.type, WULX_FOCUS_RIGHT);
	EXPECT_EQ(screen->gui->get_focus(), buttons[1]);

	// The focus event remembers the key, and turns back into it.
	input::convert_focus_to_original(e);
	EXPECT_EQ(e->type, WULX_KEY_DOWN);
	EXPECT_EQ(e->keyboard.code, SDLK_RIGHT);

	SDL_Event other = key_event(SDL_KEYDOWN, SDLK_a);
	// Keys other than arrows are not converted.
	EXPECT_EQ(sprock::handle_event(&other)->type, WULX_KEY_DOWN);
}

TEST_F(Core_Test, d_pad_buttons_become_stick_axis_events)
{
	// With this flag on, buttons 11 and 12 become axis 0 at -1 and +1, and 13 and 14 become axis
	// 1. Releasing one of them gives 0 on its axis.
	sprock::convert_xbox_dpad_to_arrows = true;
	test::Virtual_Pad pad;
	sprock::update(); // input notices the pad
	Recording_Screen *screen = push_screen();

	struct Case {
		Uint32 type;
		int button;
		int axis;
		float value;
	};
	const Case cases[] = {
		{SDL_JOYBUTTONDOWN, 11, 0, -1.0f}, {SDL_JOYBUTTONDOWN, 12, 0, 1.0f}, {SDL_JOYBUTTONUP, 12, 0, 0.0f},
		{SDL_JOYBUTTONDOWN, 13, 1, -1.0f}, {SDL_JOYBUTTONDOWN, 14, 1, 1.0f}, {SDL_JOYBUTTONUP, 13, 1, 0.0f},
	};
	for (const Case &c : cases) {
		SDL_Event e{};
		e.type = c.type;
		e.jbutton.which = pad.id();
		e.jbutton.button = static_cast<Uint8>(c.button);
		WULX_Event *out = sprock::handle_event(&e);
		EXPECT_EQ(out->type, WULX_JOY_AXIS) << c.button;
		EXPECT_EQ(out->joystick.axis, c.axis) << c.button;
		EXPECT_EQ(out->joystick.value, c.value) << c.button;
		EXPECT_EQ(out->joystick.id, pad.id());
	}
	SDL_Event a{};
	a.type = SDL_JOYBUTTONDOWN;
	a.jbutton.which = pad.id();
	a.jbutton.button = 0;
	// Button 0 is not a d-pad button, so it stays a button press.
	EXPECT_EQ(sprock::handle_event(&a)->type, WULX_JOY_DOWN);
	// Converted or not, every event reached the screen: the six cases plus button 0.
	EXPECT_EQ(screen->events.size(), std::size(cases) + 1);
}

TEST_F(Core_Test, events_of_an_unknown_controller_reach_the_screen_as_unknown)
{
	Recording_Screen *screen = push_screen();
	SDL_Event e{};
	e.type = SDL_JOYBUTTONDOWN;
	// No opened controller has id 4242, so the press converts to WULX_UNKNOWN yet still reaches
	// the screen.
	e.jbutton.which = 4242;
	e.jbutton.button = 1;
	EXPECT_EQ(sprock::handle_event(&e)->type, WULX_UNKNOWN);
	ASSERT_EQ(screen->events.size(), 1u);
	EXPECT_EQ(screen->events[0].type, WULX_UNKNOWN);
}

TEST_F(Core_Test, event_in_queue_finds_pushed_and_sdl_events)
{
	// Events left in SDL's queue by earlier tests are flushed so they cannot match.
	SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
	sprock::push_event(key_down(SDLK_a));
	EXPECT_TRUE(sprock::event_in_queue(key_down(SDLK_a)));
	// Matching also compares the repeat flag, so a repeat of a does not match the pushed plain
	// press.
	EXPECT_FALSE(sprock::event_in_queue(key_down(SDLK_a, true)));
	EXPECT_FALSE(sprock::event_in_queue(key_down(SDLK_b)));

	SDL_Event b = key_event(SDL_KEYDOWN, SDLK_b);
	SDL_PushEvent(&b);
	SDL_Event tick = timer_event();
	SDL_PushEvent(&tick);
	SDL_Event hat{};
	hat.type = SDL_JOYHATMOTION;
	hat.jhat.which = 3;
	hat.jhat.value = SDL_HAT_RIGHTDOWN;
	// Events in SDL's own queue are converted before comparing: key b, a tick, a right-down hat
	// and a hat with value 5.
	SDL_PushEvent(&hat);
	SDL_Event bad_hat = hat;
	bad_hat.jhat.value = 5; // no hat position
	SDL_PushEvent(&bad_hat);

	EXPECT_TRUE(sprock::event_in_queue(key_down(SDLK_b)));
	WULX_Event t;
	t.type = WULX_TICK;
	EXPECT_TRUE(sprock::event_in_queue(t));
	WULX_Event h;
	h.type = WULX_JOY_HAT;
	h.joystick.id = 3;
	h.joystick.hat_x = 1;
	h.joystick.hat_y = 1;
	// SDL_HAT_RIGHTDOWN converts to hat_x 1 and hat_y 1.
	EXPECT_TRUE(sprock::event_in_queue(h));
	h.joystick.hat_x = 0;
	h.joystick.hat_y = 0;
	EXPECT_FALSE(sprock::event_in_queue(h)); // the bad value is not centred
	SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
	// The flush empties SDL's queue, so key b is no longer found.
	EXPECT_FALSE(sprock::event_in_queue(key_down(SDLK_b)));
}

TEST_F(Core_Test, a_repeat_of_the_fullscreen_key_and_key_zero_do_not_toggle)
{
	sprock::fullscreen_key = SDLK_f;
	// A repeated press of the fullscreen key starts no toggle.
	SDL_Event repeat = key_event(SDL_KEYDOWN, SDLK_f, true);
	sprock::handle_event(&repeat);
	EXPECT_FALSE(sprock::internal::is_waiting_for_fullscreen_change());
	sprock::fullscreen_key = 0;
	// With fullscreen_key set to 0, a key whose code is SDLK_UNKNOWN, also 0, does not count as
	// the fullscreen key.
	SDL_Event unknown = key_event(SDL_KEYDOWN, SDLK_UNKNOWN);
	sprock::handle_event(&unknown);
	EXPECT_FALSE(sprock::internal::is_waiting_for_fullscreen_change());
}

TEST_F(Core_Test, a_fullscreen_toggle_without_a_window_does_not_stop_the_ticks)
{
	sprock::fullscreen_key = SDLK_f;
	SDL_Event f = key_event(SDL_KEYDOWN, SDLK_f);
	sprock::handle_event(&f);
	// After the toggle key, update still returns true, so the logic ticks go on.
	EXPECT_TRUE(sprock::update());
}

TEST(Core_Static_Test, static_start_resets_the_settings_and_reports_a_failed_sdl_start)
{
	sprock::logic_rate = 5;
	// static_start puts logic_rate back to 60 even though it was set to 5.
	sprock::static_start(SDL_INIT_EVENTS);
	EXPECT_EQ(sprock::logic_rate, 60);
	sprock::static_end();

	// For this scope, SDL is pointed at a video driver that does not exist, so SDL_Init fails. The
	// error message starts with "SDL_Init failed: " and ends with a full stop.
	test_support::Scoped_Env driver("SDL_VIDEODRIVER", "no-such-driver");
	try {
		sprock::static_start(SDL_INIT_VIDEO);
		sprock::static_end();
		FAIL() << "expected an error";
	} catch (util::Error &e) {
		EXPECT_EQ(e.error_message.rfind("SDL_Init failed: ", 0), 0u) << e.error_message;
		EXPECT_EQ(e.error_message.back(), '.');
	}
	// Shuts down any SDL subsystems still running after the failed start.
	SDL_Quit();
}

} // namespace
