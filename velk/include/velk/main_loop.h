// The main loop's logic: events with their rewrites, logic ticks at the fixed rate, the mini-pause,
// the end test and the order of one frame's drawing. What it needs of the platform (the event
// queue, the screen stack, drawing, the on-screen controller) comes through Loop_Services, so the
// same loop runs on the real platform and, in tests, on a scripted one.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "sprock/geometry.h"
#include "velk/clock.h"

class WULX_Event;

namespace velk {

class Game;

class Loop_Services {
public:
	virtual ~Loop_Services() = default;

	// The next waiting SDL event; false when none is left.
	virtual bool poll_event(SDL_Event &event) = 0;
	// Conversion and delivery to the input devices and the top screen.
	virtual WULX_Event *deliver(SDL_Event &event) = 0;
	// The oldest event the program pushed, delivered like a real one; null when none is left.
	virtual WULX_Event *pop_pushed_event() = 0;
	// One tick of input and screens; false when it did nothing (window changing, quitting).
	virtual bool update() = 0;
	// A timer event delivered down the event path.
	virtual WULX_Event *deliver_timer_event() = 0;
	// One tick of every tile, sprite and model animation.
	virtual void update_animations() = 0;
	virtual bool has_screens() = 0;
	// Remakes the globals' work image when the window size changed.
	virtual void check_work_image() = 0;

	virtual bool controller_enabled() = 0;
	virtual void enable_controller(bool on) = 0;
	// True when the controller used the event up.
	virtual bool controller_event(SDL_Event &event) = 0;
	virtual void update_controller() = 0;

	virtual void clear_frame() = 0;
	virtual void draw_screens() = 0;
	virtual void draw_notifications() = 0;
	virtual void draw_controller() = 0;
	virtual void present() = 0;
	// False skips this iteration's frame, the game's own drawing included: a driver that reads
	// frames back only now and then (tests, the fast clock) spends no time on frames nobody sees.
	virtual bool wants_frame() { return true; }

	// Around the logic of the ticks due in one iteration (input and screens, timer events,
	// animations and games; never drawing), so a caller can time the game's logic.
	virtual void logic_begins() {}
	virtual void logic_ends(int ticks) { (void)ticks; }
};

// What the loop does with one SDL event before the platform sees it.
struct Event_Context {
	bool play_exists = false; // an area or a battle game exists
	bool title_gui_is_top = false;
	int key_b1 = SDLK_RETURN;
	int key_b2 = SDLK_ESCAPE;
	tav::util::Size<int> real_screen_size;
	tav::util::Point<int> screen_offset;
	float scale = 1.0f;
	int tile_size = 12;
};

struct Event_Rewrite {
	bool leave_loop = false;		 // the window closed with no area or battle game: end at once
	bool engine_quit = false;		 // the window closed during play: the engine's quit event instead
	bool reload_translation = false; // F12 went down
	bool corner_touch = false;		 // a touch on the corner back button: not for the on-screen controller

	bool operator==(const Event_Rewrite &) const = default;
};

// Rewrites event in place: a right click off the title screen becomes Escape, Select and the
// application Back key become the action and back bindings.
Event_Rewrite rewrite_event(SDL_Event &event, const Event_Context &context);

// The logic ticks to run in this iteration. The logic rate is held by the average since the loop
// began: elapsed is the time since then, ticks_run the logic ticks so far.
int ticks_due(Ticks elapsed, std::int64_t ticks_run, int logic_rate);

// Whether the loop runs slower than the display, so that this iteration's frame is skipped: by the
// average of its iterations over the elapsed time since the display's rate was last taken.
bool loop_is_slow(Ticks elapsed, std::int64_t iterations, float display_rate);

// Holds drawn frames to the display's rate when nothing else does (no vsync, a remote display, a
// driver that ignores the swap interval): a frame presented sooner than its time waits out the
// rest, since a frame drawn between two logic ticks shows nothing new. The times advance by whole
// frame times, so that waits that end a little late are made up and the loop's average rate stays
// the display's (its frame-skip rule never starts skipping); a frame a whole frame time late
// starts the count again. SDL rounds the display's rate to whole hertz: frames are held to half a
// hertz above it, so a display that holds them itself (vsync) is never waited for here as well.
class Frame_Pacer {
public:
	explicit Frame_Pacer(float display_rate = 60);

	// How long to wait once a frame has been presented at now (ms on the engine's clock).
	Ticks wait_after_frame(Ticks now);

private:
	double frame_time;
	double next_frame = 0; // the time from which the next frame may be presented
	bool started = false;
};

// The engine's handling of one event after the platform has delivered it.
void handle_event(WULX_Event *event);

// The first game slot that is set, in the order battle, menu, shop, area.
Game *get_top_game();

class Main_Loop {
public:
	explicit Main_Loop(Loop_Services &services);

	// Makes the always-present game, shows the title screen and starts the clock.
	void begin();
	// One iteration; false when the loop has ended.
	bool iterate();
	// begin, then iterations until the loop ends.
	void run();
	// One frame, in the engine's drawing order.
	void draw_frame();

	std::int64_t get_iterations() const { return iterations; }
	std::int64_t get_ticks_run() const { return ticks_run; }
	std::int64_t get_frames_drawn() const { return frames_drawn; }
	// The rate frames are held to and the loop's speed is judged by: the display's, 60 when unknown.
	float get_display_rate() const { return display_rate; }

private:
	// false when the event ends the loop.
	bool take_sdl_event(SDL_Event &event);
	void run_logic_tick();
	// Takes the display's rate again when the window has come to another display or mode.
	void follow_display_rate(Ticks now);
	Event_Context event_context() const;

	Loop_Services &services;
	Frame_Pacer pacer;
	Ticks start_time = 0;
	float display_rate = 60;
	// When the display's rate was last taken, and the iterations before that.
	Ticks rate_start_time = 0;
	std::int64_t rate_start_iterations = 0;
	std::int64_t iterations = 0;
	std::int64_t ticks_run = 0;
	std::int64_t frames_drawn = 0;
	bool last_update = true;
};

} // namespace velk
