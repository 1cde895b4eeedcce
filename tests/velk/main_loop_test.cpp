// The main loop's tick rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "velk/main_loop.h"

namespace {

struct Tick_Case {
	velk::Ticks elapsed;
	std::int64_t iterations;
	std::int64_t ticks_run;
	float display_rate;
	int due;   // logic ticks to run
	bool slow; // the frame is skipped
};

} // namespace

TEST(Tick_Rule, ticks_due_and_frame_skip_follow_the_average_since_the_loop_began)
{
	const Tick_Case cases[] = {
		{0, 0, 0, 60, 1, false},        // first iteration: one tick, drawn
		{-5, 10, 10, 60, 1, false},     // a clock that went back counts as no time
		{1, 1, 1, 60, 0, false},        // 1000 ticks/s so far: none due
		{1000, 60, 59, 60, 1, false},   // 59 is not above 59: one more
		{1000, 60, 60, 60, 0, false},   // on rate
		{2000, 120, 119, 60, 0, false}, // 59.5 > 59: none this iteration
		{2000, 120, 60, 60, 30, false}, // an average of 30: 30 at once
		{1000, 50, 59, 60, 1, true},    // 50 iterations/s below 60 - 2: skip the frame
		{1000, 58, 59, 60, 1, false},   // exactly 60 - 2 is not slow
		{1000, 100, 59, 144, 1, true},  // a faster display asks for more iterations
		{10000, 600, 0, 60, 60, false}, // after a stall: up to the whole logic rate
		{1000, 60, 30, 60, 30, false},
		{1500, 90, 80, 60, 6, false},   // 53.33 ticks/s: 6.67 truncated toward zero
	};
	for (const Tick_Case &c : cases) {
		SCOPED_TRACE(testing::Message() << "elapsed " << c.elapsed << " iterations " << c.iterations << " ticks "
										<< c.ticks_run << " display " << c.display_rate);
		EXPECT_EQ(velk::ticks_due(c.elapsed, c.ticks_run, 60), c.due);
		EXPECT_EQ(velk::loop_is_slow(c.elapsed, c.iterations, c.display_rate), c.slow);
	}
}

TEST(Tick_Rule, a_steady_loop_settles_at_the_logic_rate)
{
	// A loop iterating every 5 ms for ten seconds runs within a tick of 60 per second.
	std::int64_t ticks = 0;
	std::int64_t iterations = 0;
	for (velk::Ticks now = 0; now <= 10000; now += 5) {
		ticks += velk::ticks_due(now, ticks, 60);
		iterations++;
	}
	EXPECT_GE(ticks, 590);
	EXPECT_LE(ticks, 601);
}

// ---- the loop on a scripted platform ----

#include "fake_clock.h"
#include "fake_loop_services.h"
#include "recording_globals.h"
#include "sprock/sprock.h"
#include "velk/general.h"
#include "velk/omnipresent.h"

using test::Call_Log;
using test::Probe_Area_Game;
using test::Probe_Battle_Game;
using test::Probe_Game;
using test::Probe_Step;

namespace {

template<typename Services = test::Fake_Loop_Services>
struct Loop_Fixture_Of {
	Call_Log log;
	test::Fake_Clock clock{1000};
	test::Globals_Scope g;
	Services services{log};
	velk::Main_Loop loop{services};

	explicit Loop_Fixture_Of(int display_rate = 0)
	{
		tav::sprock::set_default_settings();
		tav::sprock::refresh_rate = display_rate;
		tav::sprock::screen_size = {144, 81};
		tav::sprock::real_screen_size = {576, 324};
		tav::sprock::scale = 4;
		tav::sprock::tile_size = 12;
		services.screens = 1; // the title screen
		loop.begin();
		log.clear();
	}

	// One iteration ms after the last.
	bool step(velk::Ticks ms = 16)
	{
		clock.advance(ms);
		return loop.iterate();
	}

	// The next iteration that runs a logic tick (the rule holds the average, so not every one does).
	bool next_tick()
	{
		do {
			clock.advance(1);
		} while (velk::ticks_due(clock.now() - 1000, loop.get_ticks_run(), 60) == 0);
		return loop.iterate();
	}

	Probe_Area_Game *add_area()
	{
		auto *area = new Probe_Area_Game("area", log);
		g->area_game = area;
		return area;
	}
};

using Loop_Fixture = Loop_Fixture_Of<>;

} // namespace

TEST(Main_Loop, first_iteration_runs_one_tick_and_draws_a_frame_in_the_engine_order)
{
	Loop_Fixture f;
	f.add_area();
	Probe_Step fore_hook(nullptr, "fore_hook", f.log);
	Probe_Step last_hook(nullptr, "last_hook", f.log);
	f.g->omnipresent_game->hook_draw_fore(&fore_hook);
	f.g->omnipresent_game->hook_draw_last(&last_hook);
	f.g->use_onscreen_controller = true;
	f.g->walkable = true;

	ASSERT_TRUE(f.loop.iterate()); // less than a millisecond after the start
	EXPECT_EQ(f.log, (Call_Log{"area run", "clear", "area draw", "area draw_fore", "screens", "fore_hook draw_fore",
						 "last_hook draw_fore", "notifications", "controller", "present"}));
	EXPECT_EQ(f.loop.get_ticks_run(), 1);

	f.log.clear();
	f.loop.draw_frame(); // hooks are for one frame only
	EXPECT_EQ(f.log,
		(Call_Log{"clear", "area draw", "area draw_fore", "screens", "notifications", "controller", "present"}));
}

TEST(Main_Loop, the_logic_of_the_ticks_due_is_bracketed_for_timing_and_drawing_is_left_out)
{
	Loop_Fixture f;
	f.add_area();
	f.services.log_ticks = true;
	ASSERT_TRUE(f.step(100)); // a stall: several ticks are due at once
	const auto runs = std::count(f.log.begin(), f.log.end(), "area run");
	ASSERT_GT(runs, 1);
	ASSERT_FALSE(f.log.empty());
	EXPECT_EQ(f.log.front(), "logic begins");
	const auto ends = std::find(f.log.begin(), f.log.end(), "logic ends " + std::to_string(runs));
	ASSERT_NE(ends, f.log.end());
	EXPECT_EQ(std::count(ends, f.log.end(), "area run"), 0) << "every tick's logic comes before the end";
	EXPECT_EQ(std::count(f.log.begin(), ends, "update"), runs);
	EXPECT_EQ(std::count(f.log.begin(), f.log.end(), "logic begins"), 1);

	// A frame drawn in the same iteration (the first one draws) comes after the logic has ended.
	Loop_Fixture d;
	d.add_area();
	d.services.log_ticks = true;
	ASSERT_TRUE(d.loop.iterate());
	const auto one_end = std::find(d.log.begin(), d.log.end(), "logic ends 1");
	const auto clear = std::find(d.log.begin(), d.log.end(), "clear");
	ASSERT_NE(one_end, d.log.end());
	ASSERT_NE(clear, d.log.end()) << "a frame is drawn";
	EXPECT_LT(one_end - d.log.begin(), clear - d.log.begin());
}

TEST(Main_Loop, exactly_one_slot_runs_in_the_order_battle_menu_shop_area)
{
	struct Case {
		bool battle, menu, shop, area;
		std::string runs;
	};
	const Case cases[] = {
		{true, true, true, true, "battle"},
		{false, true, true, true, "menu"},
		{false, false, true, true, "shop"},
		{false, false, false, true, "area"},
	};
	for (const Case &c : cases) {
		Loop_Fixture f;
		if (c.battle) f.g->battle_game = new Probe_Battle_Game("battle", f.log);
		if (c.menu) f.g->menu_game = new Probe_Game("menu", f.log);
		if (c.shop) f.g->shop_game = new Probe_Game("shop", f.log);
		if (c.area) f.g->area_game = new Probe_Area_Game("area", f.log);
		velk::Game *expected_top = c.battle ? static_cast<velk::Game *>(f.g->battle_game)
								   : c.menu	  ? f.g->menu_game
								   : c.shop	  ? f.g->shop_game
											  : static_cast<velk::Game *>(f.g->area_game);
		EXPECT_EQ(velk::get_top_game(), expected_top);
		f.loop.iterate();
		EXPECT_EQ(f.log.at(0), c.runs + " run");
		EXPECT_EQ(f.log.at(2), c.runs + " draw") << "the top game draws";
	}
}

TEST(Main_Loop, game_that_ends_is_deleted_in_the_same_tick_and_a_battle_ending_ends_the_fade)
{
	Loop_Fixture f;
	f.add_area();
	auto *battle = new Probe_Battle_Game("battle", f.log);
	battle->keep_running = false;
	f.g->battle_game = battle;
	f.g->omnipresent_game->start_fade({0, 0, 0, 255}, 0, 100);
	f.services.update_result = false; // no frame, to keep the log short
	f.loop.iterate();
	EXPECT_EQ(f.log, (Call_Log{"battle run", "battle deleted"}));
	EXPECT_EQ(f.g->battle_game, nullptr);
	EXPECT_FALSE(f.g->omnipresent_game->is_fading());
	f.log.clear();
	f.next_tick();
	EXPECT_EQ(f.log, (Call_Log{"area run"})); // the area game takes over in the next tick
}

TEST(Main_Loop, game_that_left_its_slot_while_running_is_not_deleted_by_the_loop)
{
	Loop_Fixture f;
	struct Leaving_Battle : Probe_Battle_Game {
		using Probe_Battle_Game::Probe_Game_Of;
		bool run() override
		{
			velk::globals->battle_game = nullptr; // a step in another game owns it now
			return false;
		}
	};
	auto *battle = new Leaving_Battle("battle", f.log);
	f.g->battle_game = battle;
	f.services.update_result = false;
	f.loop.iterate();
	EXPECT_TRUE(f.log.empty());
	delete battle;
}

TEST(Main_Loop, mini_pause_stops_the_games_and_sdl_events_but_not_ticks_screens_or_pushed_events)
{
	Loop_Fixture f;
	Probe_Area_Game *area = f.add_area();
	f.g->start_new_game();
	f.g->mini_pause();
	ASSERT_TRUE(f.g->is_mini_paused());
	ASSERT_EQ(f.g->questions.size(), 1u);
	velk::Ticks frozen = velk::Globals::get_ticks();
	f.g->omnipresent_game->set_quit_game(true);

	f.services.queue_key(SDLK_x);
	WULX_Event pushed;
	pushed.type = WULX_KEY_DOWN;
	pushed.keyboard.code = SDLK_y;
	f.services.push(pushed);
	f.log.clear();
	for (int i = 0; i < 10; i++) {
		f.step();
	}
	EXPECT_EQ(area->runs, 0);
	EXPECT_EQ(f.services.animation_ticks, 0);
	EXPECT_GT(f.services.timer_events, 0);
	EXPECT_EQ(f.services.updates, f.services.timer_events);
	EXPECT_EQ(f.services.delivered.size(), 1u); // the key went to the screens
	EXPECT_EQ(area->event_types.front(), WULX_KEY_DOWN); // the pushed key, not the SDL one
	EXPECT_EQ(std::count(area->event_types.begin(), area->event_types.end(), WULX_KEY_DOWN), 1);
	EXPECT_EQ(std::count(area->event_types.begin(), area->event_types.end(), WULX_TICK), f.services.timer_events);
	EXPECT_EQ(velk::Globals::get_ticks(), frozen);
	EXPECT_EQ(f.g->area_game, area);

	f.g->answer_question(false);
	EXPECT_FALSE(f.g->is_mini_paused());
	f.log.clear();
	f.next_tick(); // the deferred quit waited for the mini-pause to end: the area runs its tick first
	EXPECT_EQ(f.log, (Call_Log{"area run", "area deleted"}));
	EXPECT_EQ(f.g->area_game, nullptr);
}

TEST(Main_Loop, end_test_brings_back_the_title_or_ends_the_loop)
{
	struct Case {
		int screens;
		bool area, menu, quit_requested, title_available;
		bool keeps_running;
		int title_requests;
	};
	const Case cases[] = {
		{1, false, false, false, true, true, 0}, // a screen is up
		{0, true, false, false, true, true, 0},	 // area play
		{0, false, false, false, true, true, 1}, // nothing left: the title comes back
		{0, false, true, false, true, true, 1},	 // the menu game does not count
		{0, false, false, true, true, false, 0}, // quitting
		{0, false, false, false, false, false, 1}, // no title screen to show
	};
	for (const Case &c : cases) {
		Loop_Fixture f;
		f.services.screens = c.screens;
		if (c.area) f.add_area();
		if (c.menu) f.g->menu_game = new Probe_Game("menu", f.log);
		f.g->quit_requested = c.quit_requested;
		f.g->title_available = c.title_available;
		f.g->title_requests = 0;
		EXPECT_EQ(f.step(), c.keeps_running) << "screens " << c.screens << " area " << c.area;
		EXPECT_EQ(f.g->title_requests, c.title_requests);
	}
}

TEST(Main_Loop, window_close_without_play_ends_the_loop_at_once)
{
	Loop_Fixture f;
	f.services.queue_quit();
	f.services.queue_key(SDLK_x); // never taken
	EXPECT_FALSE(f.step());
	ASSERT_EQ(f.services.delivered.size(), 1u);
	EXPECT_EQ(f.services.delivered[0].type, SDL_QUIT);
	EXPECT_EQ(f.services.sdl_events.size(), 1u);
	EXPECT_EQ(f.loop.get_frames_drawn(), 0);
}

TEST(Main_Loop, a_frame_nobody_wants_is_not_drawn_but_the_logic_runs_on)
{
	Loop_Fixture f;
	f.add_area();
	f.services.frame_wanted = false;
	for (int i = 0; i < 60; i++) {
		f.step(5);
	}
	EXPECT_EQ(f.loop.get_frames_drawn(), 0);
	EXPECT_EQ(std::count(f.log.begin(), f.log.end(), "area draw"), 0) << "the game's own drawing is left out too";
	EXPECT_EQ(std::count(f.log.begin(), f.log.end(), "present"), 0);
	EXPECT_GE(std::count(f.log.begin(), f.log.end(), "area run"), 15);

	f.services.frame_wanted = true;
	for (int i = 0; i < 60; i++) {
		f.step(5);
	}
	EXPECT_GE(f.loop.get_frames_drawn(), 40);
}

TEST(Main_Loop, window_close_during_play_quits_the_games_and_ends_once_the_screens_are_gone)
{
	Loop_Fixture f;
	f.add_area();
	f.g->battle_game = new Probe_Battle_Game("battle", f.log);
	f.services.queue_quit();
	EXPECT_TRUE(f.step());
	EXPECT_EQ(f.g->area_game, nullptr);
	EXPECT_EQ(f.g->battle_game, nullptr);
	EXPECT_TRUE(f.g->quit_requested);
	EXPECT_TRUE(f.services.delivered.empty()); // the platform never saw that SDL_QUIT
	EXPECT_TRUE(f.step());						// the title screen is still closing
	f.services.screens = 0;
	EXPECT_FALSE(f.step());
}

TEST(Main_Loop, window_close_while_the_quit_question_is_open_still_ends_the_loop)
{
	Loop_Fixture f;
	f.add_area();
	f.g->start_new_game();
	f.g->mini_pause();
	ASSERT_TRUE(f.g->is_mini_paused());
	f.services.queue_quit();
	EXPECT_TRUE(f.step());
	EXPECT_FALSE(f.g->is_mini_paused());
	EXPECT_EQ(f.g->area_game, nullptr);
	EXPECT_TRUE(f.g->quit_requested);
	f.services.screens = 0; // the question and the title have closed
	EXPECT_FALSE(f.step());
}

TEST(Main_Loop, size_change_reaches_the_top_game_once_with_the_next_event)
{
	Loop_Fixture f;
	f.add_area();
	f.services.update_result = false;
	tav::sprock::screen_size = {160, 90};
	f.step(0);
	EXPECT_EQ(f.log, (Call_Log{"area resize 160x90", "area run"})); // the tick's timer event carried it
	f.log.clear();
	f.next_tick();
	EXPECT_EQ(f.log, (Call_Log{"area run"}));
}

TEST(Main_Loop, mouse_motion_sets_the_mouse_position)
{
	// The position lives as long as the process: each motion replaces what an earlier test or
	// motion left, truncated to whole virtual pixels.
	Loop_Fixture f;
	struct Case {
		float x, y;
		tav::util::Point<int> position;
	};
	const Case cases[] = {{37.8f, 20.2f, {37, 20}}, {0.9f, 80.99f, {0, 80}}, {143.5f, 0.0f, {143, 0}}};
	for (const Case &c : cases) {
		WULX_Event motion;
		motion.type = WULX_MOUSE_AXIS;
		motion.mouse.x = c.x;
		motion.mouse.y = c.y;
		f.services.push(motion);
		f.step();
		EXPECT_EQ(velk::get_mouse_position(), c.position) << c.x << ", " << c.y;
	}
}

TEST(Main_Loop, controller_drops_mouse_events_and_takes_touches_but_not_the_corner)
{
	Loop_Fixture f;
	f.g->use_onscreen_controller = true;
	f.g->walkable = true;
	SDL_Event motion{};
	motion.type = SDL_MOUSEMOTION;
	SDL_Event touch{};
	touch.type = SDL_FINGERDOWN;
	touch.tfinger.x = 0.5f;
	touch.tfinger.y = 0.5f;
	SDL_Event corner = touch;
	corner.tfinger.x = 0.01f; // (1.44, 0.81) in view pixels
	corner.tfinger.y = 0.01f;
	f.services.queue(motion);
	f.services.queue(touch);
	f.services.queue(corner);
	f.services.queue_key(SDLK_x);
	f.step();
	ASSERT_EQ(f.services.delivered.size(), 2u);
	EXPECT_EQ(f.services.delivered[0].type, SDL_FINGERDOWN);
	EXPECT_FLOAT_EQ(f.services.delivered[0].tfinger.x, 0.01f);
	EXPECT_EQ(f.services.delivered[1].type, SDL_KEYDOWN);
	EXPECT_EQ(std::count(f.log.begin(), f.log.end(), "controller took a touch"), 1);

	f.g->walkable = false; // off again: nothing is dropped
	f.services.queue(motion);
	f.step();
	EXPECT_EQ(f.services.delivered.size(), 3u);
}

TEST(Main_Loop, logic_runs_at_sixty_ticks_a_second_and_frames_are_skipped_while_the_loop_is_slow)
{
	struct Case {
		velk::Ticks iteration_ms;
		int min_ticks;
		bool frames_drawn;
	};
	// A loop slower than the logic rate holds it only roughly: each iteration runs whole ticks.
	for (Case c : {Case{5, 588, true}, Case{16, 588, true}, Case{40, 560, false}}) {
		Loop_Fixture f;
		f.add_area()->log_runs = false;
		velk::Ticks elapsed = 0;
		while (elapsed < 10000) {
			f.step(c.iteration_ms);
			elapsed += c.iteration_ms;
		}
		SCOPED_TRACE(testing::Message() << "iteration every " << c.iteration_ms << " ms");
		EXPECT_GE(f.loop.get_ticks_run(), c.min_ticks);
		EXPECT_LE(f.loop.get_ticks_run(), 601);
		if (c.frames_drawn) {
			// Only while the average since the start is still below the display rate are frames skipped.
			EXPECT_GE(f.loop.get_frames_drawn(), f.loop.get_iterations() - 20);
		}
		else {
			EXPECT_LE(f.loop.get_frames_drawn(), 2);
		}
	}
}

TEST(Main_Loop, no_frame_while_the_platform_update_reports_nothing_done)
{
	Loop_Fixture f;
	f.services.update_result = false;
	for (int i = 0; i < 5; i++) {
		f.step();
	}
	EXPECT_EQ(f.loop.get_frames_drawn(), 0);
}

namespace {

constexpr velk::Ticks never = INT64_MAX;

// A display as the loop meets it: each frame takes its drawing time to present, and with vsync the
// present returns only at the display's next refresh.
class Timed_Present_Services : public test::Fake_Loop_Services {
public:
	explicit Timed_Present_Services(Call_Log &log) : Fake_Loop_Services(log) {}

	void present() override
	{
		double ready = static_cast<double>(clock->now()) + drawing_ms;
		if (clock->now() >= late_frame_at) {
			ready += late_frame_ms;
			late_frame_at = never;
		}
		const bool held = vsync_hz > 0 && clock->now() < vsync_until;
		const double refresh = held ? 1000.0 / vsync_hz : 0;
		clock->set(static_cast<velk::Ticks>(refresh > 0 ? std::ceil(ready / refresh) * refresh : ready));
		shown.push_back(clock->now());
	}

	// The most frames shown in any span of ms.
	int most_frames_in(velk::Ticks ms) const
	{
		int most = 0;
		for (auto first = shown.begin(); first != shown.end(); ++first) {
			const auto end = std::lower_bound(first, shown.end(), *first + ms);
			most = std::max(most, static_cast<int>(end - first));
		}
		return most;
	}

	test::Fake_Clock *clock = nullptr;
	double drawing_ms = 0;
	double vsync_hz = 0;               // 0: no vsync
	velk::Ticks vsync_until = never;   // from then on the driver no longer holds frames
	velk::Ticks late_frame_at = never; // the first frame presented from then on is late_frame_ms late
	double late_frame_ms = 0;
	std::vector<velk::Ticks> shown; // when each frame was shown
};

struct Display_Fixture : Loop_Fixture_Of<Timed_Present_Services> {
	// display_rate: as the platform reports it, in whole hertz.
	explicit Display_Fixture(int display_rate, double drawing_ms, velk::Ticks late_wake_ms = 0)
		: Loop_Fixture_Of(display_rate)
	{
		services.clock = &clock;
		services.drawing_ms = drawing_ms;
		add_area()->log_runs = false;
		clock.let_waits_pass(late_wake_ms);
	}

	// Iterations for ms, each after a millisecond of events and logic; the frames shown meanwhile.
	std::int64_t run_for(velk::Ticks ms)
	{
		const std::int64_t frames_before = loop.get_frames_drawn();
		const velk::Ticks end = clock.now() + ms;
		while (clock.now() < end) {
			clock.advance(1);
			EXPECT_TRUE(loop.iterate());
		}
		return loop.get_frames_drawn() - frames_before;
	}

	// Every iteration drew its frame but the first, a millisecond after the start, before the loop
	// had any rate: the frame-skip rule never started skipping.
	std::int64_t frames_skipped() const { return loop.get_iterations() - loop.get_frames_drawn() - 1; }
};

struct Pacing_Case {
	const char *name;
	int display_rate; // as the platform reports it, in whole hertz
	double vsync_hz;
	double drawing_ms;
	velk::Ticks late_wake_ms; // how much later than asked each wait ends
	int min_frames, max_frames; // in ten seconds
	bool waits;
};

} // namespace

TEST(Frame_Pacing, frames_come_at_the_display_rate_without_vsync_and_none_is_skipped)
{
	const Pacing_Case cases[] = {
		{"no vsync, a light frame", 60, 0, 3, 0, 600, 610, true},
		{"no vsync, waits that end 2 ms late", 60, 0, 3, 2, 600, 610, true},
		{"no vsync, a 144 Hz display", 144, 0, 2, 0, 1440, 1450, true},
		{"no vsync, a frame that takes most of the display's", 60, 0, 14, 0, 600, 610, true},
		{"vsync at 60 Hz", 60, 60, 3, 0, 598, 601, false},
		{"vsync at 59.94 Hz, reported as 60", 60, 59.94, 3, 0, 597, 600, false},
		{"vsync at 60.4 Hz, reported as 60", 60, 60.4, 3, 0, 602, 605, false},
	};
	for (const Pacing_Case &c : cases) {
		SCOPED_TRACE(c.name);
		Display_Fixture f(c.display_rate, c.drawing_ms, c.late_wake_ms);
		f.services.vsync_hz = c.vsync_hz;
		const std::int64_t frames = f.run_for(10000);
		EXPECT_GE(frames, c.min_frames);
		EXPECT_LE(frames, c.max_frames);
		EXPECT_EQ(f.frames_skipped(), 0);
		EXPECT_EQ(f.clock.waited() > 0, c.waits) << f.clock.waited() << " ms waited";
	}
}

TEST(Frame_Pacing, frames_held_back_by_a_late_frame_or_by_vsync_do_not_come_in_a_burst_after_it)
{
	struct Case {
		const char *name;
		double vsync_hz;
		velk::Ticks vsync_for;        // how long the driver holds frames
		velk::Ticks late_frame_after; // when one frame is late
		double late_frame_ms;
		velk::Ticks run_for;
	};
	const Case cases[] = {
		{"one frame 500 ms late", 0, 0, 5000, 500, 10000},
		// A 60.5 Hz pacer behind a 60 Hz vsync falls a frame time behind every two seconds.
		{"vsync at 60 Hz that stops holding frames after a minute", 60, 60000, never, 0, 65000},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Display_Fixture f(60, 3);
		f.services.vsync_hz = c.vsync_hz;
		f.services.vsync_until = f.clock.now() + c.vsync_for;
		f.services.late_frame_at = c.late_frame_after == never ? never : f.clock.now() + c.late_frame_after;
		f.services.late_frame_ms = c.late_frame_ms;
		f.run_for(c.run_for);
		// A 60 Hz display shows six frames in 100 ms. Frame times of 60.5 Hz with waits in whole
		// milliseconds let a seventh in, and the frame time the pacer may be behind (it makes up
		// waits that end late) an eighth.
		EXPECT_LE(f.services.most_frames_in(100), 8);
		EXPECT_GE(f.loop.get_frames_drawn(), c.run_for * 60 / 1000 - 40);
	}
}

TEST(Frame_Pacing, frames_follow_the_display_rate_when_the_window_comes_to_another_display)
{
	struct Case {
		const char *name;
		int rate_before, rate_after; // as the platform reports them; 0: unknown
		int min_frames, max_frames;  // in ten seconds after the change
	};
	const Case cases[] = {
		{"from 60 Hz to 144 Hz", 60, 144, 1440, 1451},
		{"from 144 Hz to 60 Hz", 144, 60, 600, 611},
		{"from 144 Hz to a display whose rate is unknown (60)", 144, 0, 600, 611},
		{"from an unknown rate to 75 Hz", 0, 75, 750, 761},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Display_Fixture f(c.rate_before, 2);
		f.run_for(5000);
		tav::sprock::refresh_rate = c.rate_after; // as the platform reads it after the window event
		const std::int64_t frames = f.run_for(10000);
		EXPECT_GE(frames, c.min_frames);
		EXPECT_LE(frames, c.max_frames);
		EXPECT_EQ(f.frames_skipped(), 0);
	}
}

TEST(Event_Rewrite, events_are_rewritten_before_the_platform_sees_them)
{
	velk::Event_Context context;
	context.key_b1 = SDLK_SPACE;
	context.key_b2 = SDLK_BACKSPACE;
	context.real_screen_size = {576, 324};
	context.scale = 4;

	SDL_Event right{};
	right.type = SDL_MOUSEBUTTONDOWN;
	right.button.button = SDL_BUTTON_RIGHT;
	SDL_Event e = right;
	velk::rewrite_event(e, context);
	EXPECT_EQ(e.type, SDL_KEYDOWN);
	EXPECT_EQ(e.key.keysym.sym, SDLK_ESCAPE);
	EXPECT_EQ(e.key.repeat, 0);
	context.title_gui_is_top = true;
	e = right;
	velk::rewrite_event(e, context);
	EXPECT_EQ(e.type, SDL_MOUSEBUTTONDOWN) << "the title screen keeps its right clicks";
	context.title_gui_is_top = false;

	struct Key_Case {
		Uint32 type;
		SDL_Keycode key;
		SDL_Keycode becomes;
		bool reload;
	};
	const Key_Case keys[] = {
		{SDL_KEYDOWN, SDLK_SELECT, SDLK_SPACE, false},
		{SDL_KEYUP, SDLK_SELECT, SDLK_SPACE, false},
		{SDL_KEYDOWN, SDLK_AC_BACK, SDLK_BACKSPACE, false},
		{SDL_KEYUP, SDLK_AC_BACK, SDLK_BACKSPACE, false},
		{SDL_KEYDOWN, SDLK_F12, SDLK_F12, true},
		{SDL_KEYUP, SDLK_F12, SDLK_F12, false},
		{SDL_KEYDOWN, SDLK_a, SDLK_a, false},
	};
	for (const Key_Case &k : keys) {
		e = SDL_Event{};
		e.type = k.type;
		e.key.keysym.sym = k.key;
		velk::Event_Rewrite r = velk::rewrite_event(e, context);
		EXPECT_EQ(e.key.keysym.sym, k.becomes) << SDL_GetKeyName(k.key);
		EXPECT_EQ(r.reload_translation, k.reload) << SDL_GetKeyName(k.key);
	}

	e = SDL_Event{};
	e.type = SDL_QUIT;
	EXPECT_TRUE(velk::rewrite_event(e, context).leave_loop);
	context.play_exists = true;
	velk::Event_Rewrite during_play = velk::rewrite_event(e, context);
	EXPECT_FALSE(during_play.leave_loop);
	EXPECT_TRUE(during_play.engine_quit);
}

TEST(Event_Rewrite, a_touch_in_the_corner_triangle_is_kept_from_the_controller)
{
	velk::Event_Context context;
	context.real_screen_size = {600, 324};
	context.screen_offset = {12, 0}; // letter-boxed: 4 window pixels to a view pixel
	context.scale = 4;
	struct Case {
		float view_x, view_y;
		bool corner;
	};
	const Case cases[] = {{1, 1, true}, {11, 0.5f, true}, {6, 6, false}, {5.9f, 5.9f, true}, {13, 0, false}};
	for (const Case &c : cases) {
		SDL_Event e{};
		e.type = SDL_FINGERDOWN;
		e.tfinger.x = (c.view_x * 4 + 12) / 600.0f;
		e.tfinger.y = (c.view_y * 4) / 324.0f;
		EXPECT_EQ(velk::rewrite_event(e, context).corner_touch, c.corner) << c.view_x << "," << c.view_y;
	}
}
