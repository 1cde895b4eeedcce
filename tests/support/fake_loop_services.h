// A scripted platform for the main loop: SDL events and pushed events from queues, a screen stack
// that is only a count, and a log of every platform call in order.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "probe_step.h"
#include "velk/area_game.h"
#include "velk/battle_game.h"
#include "velk/main_loop.h"
#include "wulx3/event.h"

namespace test {

class Fake_Loop_Services : public velk::Loop_Services {
public:
	explicit Fake_Loop_Services(Call_Log &log) : log(log) {}

	bool poll_event(SDL_Event &event) override;
	WULX_Event *deliver(SDL_Event &event) override;
	WULX_Event *pop_pushed_event() override;
	bool update() override;
	WULX_Event *deliver_timer_event() override;
	void update_animations() override;
	bool has_screens() override { return screens > 0; }
	void check_work_image() override {}
	bool controller_enabled() override { return controller_on; }
	void enable_controller(bool on) override { controller_on = on; }
	bool controller_event(SDL_Event &event) override;
	void update_controller() override;
	void clear_frame() override;
	void draw_screens() override;
	void draw_notifications() override;
	void draw_controller() override;
	void present() override;
	bool wants_frame() override { return frame_wanted; }
	void logic_begins() override;
	void logic_ends(int ticks) override;

	// An SDL event as the window system would queue it.
	void queue(const SDL_Event &event) { sdl_events.push_back(event); }
	void queue_key(int key, bool down = true);
	void queue_quit();
	void push(const WULX_Event &event) { pushed.push_back(event); }

	Call_Log &log;
	std::deque<SDL_Event> sdl_events;
	std::deque<WULX_Event> pushed;
	int screens = 0;
	bool update_result = true;
	bool frame_wanted = true;
	bool controller_on = false;
	// Touch events the controller takes.
	bool controller_takes_touches = true;
	// Log the per-tick calls (update, timer, animations) too.
	bool log_ticks = false;
	int updates = 0;
	int timer_events = 0;
	int animation_ticks = 0;
	std::vector<SDL_Event> delivered;

private:
	WULX_Event current;
};

// A game that records its calls as "<name> <call>", on any game base (Game, Area_Game, Battle_Game).
template<typename Base = velk::Game>
class Probe_Game_Of : public Base {
public:
	Probe_Game_Of(std::string name, Call_Log &log) : name(std::move(name)), log(log) {}
	~Probe_Game_Of() override { log.push_back(name + " deleted"); }

	void handle_event(WULX_Event *event) override { event_types.push_back(event->type); }
	bool run() override
	{
		runs++;
		if (log_runs) {
			log.push_back(name + " run");
		}
		return keep_running;
	}
	void draw() override { log.push_back(name + " draw"); }
	void draw_fore() override { log.push_back(name + " draw_fore"); }
	void resize(tav::util::Size<int> size) override
	{
		log.push_back(name + " resize " + std::to_string(size.w) + "x" + std::to_string(size.h));
	}

	std::string name;
	Call_Log &log;
	// run answers this; runs counts them.
	bool keep_running = true;
	int runs = 0;
	bool log_runs = true;
	std::vector<int> event_types;
};

using Probe_Game = Probe_Game_Of<velk::Game>;
using Probe_Area_Game = Probe_Game_Of<velk::Area_Game>;
// A battle with nothing of its own (no background, no party fighters), for probes of the slot.
class Bare_Battle_Game : public velk::Battle_Game {
public:
	Bare_Battle_Game() : Battle_Game("", 0) {}
	void draw() override {}
	velk::Battle_Player *create_player(int) override { return nullptr; }
	void start_transition_out() override {}
	void start_hit_effect(velk::Battle_Entity *) override {}
	void show_retry_boss_gui() override {}
};

using Probe_Battle_Game = Probe_Game_Of<Bare_Battle_Game>;

} // namespace test
