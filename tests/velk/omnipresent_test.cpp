// The always-present game: fade timing, the corner back button, drawing hooks, the deferred quit.
#include <gtest/gtest.h>

#include "fake_clock.h"
#include "fake_loop_services.h"
#include "probe_step.h"
#include "recording_globals.h"
#include "sprock/sprock.h"
#include "velk/omnipresent.h"
#include "wulx3/event.h"

using test::Call_Log;

TEST(Omnipresent_Game, fade_waits_out_its_delay_grows_to_full_and_stays)
{
	struct Case {
		velk::Ticks now;
		float strength; // < 0: nothing drawn
	};
	// These cases use start 0, delay 7500 and length 2500. Nothing is drawn before 7500, strength
	// is 0 at 7500 and 0.5 at 8750 ((8750 - 7500) / 2500), and 1 from 10000 on.
	const Case game_over[] = {{0, -1}, {7499, -1}, {7500, 0}, {8750, 0.5f}, {10000, 1}, {60000, 1}};
	for (const Case &c : game_over) {
		std::optional<float> s = velk::Omnipresent_Game::fade_strength(c.now, 0, 7500, 2500);
		EXPECT_EQ(s.has_value(), c.strength >= 0) << "at " << c.now;
		if (s && c.strength >= 0) {
			EXPECT_FLOAT_EQ(*s, c.strength) << "at " << c.now;
		}
	}
	EXPECT_FALSE(velk::Omnipresent_Game::fade_strength(99, 0, 100, 0).has_value());
	EXPECT_FLOAT_EQ(*velk::Omnipresent_Game::fade_strength(100, 0, 100, 0), 1.0f); // no length: at once
}

TEST(Omnipresent_Game, corner_triangle_excludes_its_diagonal)
{
	struct Case {
		float x, y;
		bool inside;
	};
	// With size 12, a point is inside when x + y < 12. (5.9, 6) sums to 11.9 and is in; (6, 6),
	// (12, 0) and (11, 1) sum to 12 and are out.
	const Case cases[] = {{0, 0, true}, {11.9f, 0, true}, {0, 11.9f, true}, {5.9f, 6, true}, {6, 6, false},
		{12, 0, false}, {0, 12, false}, {11, 1, false}};
	for (const Case &c : cases) {
		EXPECT_EQ(velk::Omnipresent_Game::in_corner_triangle(c.x, c.y, 12), c.inside) << c.x << "," << c.y;
	}
}

namespace {

WULX_Event press(float x, float y, bool repeat = false)
{
	WULX_Event e;
	// A press of mouse button 1 at (x, y).
	e.type = WULX_MOUSE_DOWN;
	e.mouse.button = 1;
	e.mouse.x = x;
	e.mouse.y = y;
	e.mouse.is_repeat = repeat;
	return e;
}

// The key presses waiting in SDL's queue, taken out.
std::vector<SDL_Keycode> queued_key_presses()
{
	std::vector<SDL_Keycode> keys;
	SDL_Event e;
	// Takes out only key-down events, one at a time, until the queue has none left.
	while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_KEYDOWN, SDL_KEYDOWN) > 0) {
		keys.push_back(e.key.keysym.sym);
	}
	return keys;
}

struct SDL_Events_Scope {
	// The event subsystem must be running for key presses to be pushed and peeked.
	SDL_Events_Scope() { SDL_InitSubSystem(SDL_INIT_EVENTS); }
	~SDL_Events_Scope() { SDL_QuitSubSystem(SDL_INIT_EVENTS); }
};

} // namespace

TEST(Omnipresent_Game, a_fresh_press_in_the_corner_becomes_the_back_key)
{
	SDL_Events_Scope events;
	tav::sprock::tile_size = 12;
	test::Globals_Scope g;
	g->key_b2 = SDLK_BACKSPACE;
	velk::Omnipresent_Game omni;
	// Empties the queue so that earlier key presses do not count.
	queued_key_presses();

	struct Case {
		WULX_Event event;
		bool hidden;
		bool pushes;
	};
	WULX_Event up = press(2, 2);
	up.type = WULX_MOUSE_UP;
	// Only a fresh press in the 12-pixel corner, with the triangle shown, pushes key_b2. (20, 2)
	// lies outside the corner.
	const Case cases[] = {
		{press(2, 2), false, true},
		{press(2, 2, true), false, false}, // a repeat
		{press(20, 2), false, false},
		{up, false, false},
		{press(2, 2), true, false}, // triangle hidden
	};
	// Taken by value because handle_event needs a pointer it can change.
	for (Case c : cases) {
		omni.set_hide_red_triangle(c.hidden);
		omni.handle_event(&c.event);
		EXPECT_EQ(queued_key_presses(), c.pushes ? std::vector<SDL_Keycode>{SDLK_BACKSPACE} : std::vector<SDL_Keycode>{});
	}
}

TEST(Omnipresent_Game, deferred_quit_ends_the_games_at_its_next_run)
{
	Call_Log log;
	test::Globals_Scope g;
	g->omnipresent_game = new velk::Omnipresent_Game();
	g->area_game = new test::Probe_Area_Game("area", log);
	// The quit waits for run and takes the area game with it, leaving the pointer null.
	g->omnipresent_game->set_quit_game(true);
	EXPECT_TRUE(g->omnipresent_game->run());
	EXPECT_EQ(g->area_game, nullptr);
	EXPECT_TRUE(g->omnipresent_game->run()); // once only
}

TEST(Omnipresent_Game, hooks_are_drawn_once_fore_before_last_and_a_late_last_hook_still_this_frame)
{
	Call_Log log;
	test::Globals_Scope g;
	velk::Omnipresent_Game omni;
	test::Probe_Step last(nullptr, "last", log);
	// This step hooks the "last" step from inside its own draw_fore, to show that a hook added
	// while drawing is still drawn in the same frame.
	struct Hooking_Step : test::Probe_Step {
		Hooking_Step(velk::Omnipresent_Game &omni, velk::Step *later, Call_Log &log)
			: Probe_Step(nullptr, "fore", log), omni(omni), later(later)
		{
		}
		void draw_fore() override
		{
			Probe_Step::draw_fore();
			omni.hook_draw_last(later);
		}
		velk::Omnipresent_Game &omni;
		velk::Step *later;
	} fore(omni, &last, log);
	omni.hook_draw_fore(&fore);
	omni.draw_fore();
	EXPECT_EQ(log, (Call_Log{"fore draw_fore", "last draw_fore"}));
	log.clear();
	// Hooks last one frame: a second draw with nothing newly hooked draws nothing.
	omni.draw_fore();
	EXPECT_TRUE(log.empty());
}
