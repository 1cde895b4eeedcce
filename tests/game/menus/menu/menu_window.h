// The in-game menu's window tests' fixture: the whole engine with the game's globals and data, a
// new game started from the title, and a script of beats run once a logic tick. Keys and clicks go
// through SDL's queue; the game clock is the test's and moves one logic tick per loop iteration.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "fake_clock.h"
#include "platform_clock.h"
#include "area_play.h"
#include "engine_harness.h"
#include "velk/forwarding_loop_services.h"
#include "velk/inventory.h"

class Ferrowyn_Globals;
class List_Page;
class Main_Menu_GUI;

namespace menu_test {

// The platform's loop services with the test's game clock: every loop iteration moves it on by one
// logic tick, so the loop runs one tick an iteration whatever the machine's speed. Once a tick the
// test's script looks at the game and may press keys.
class Menu_Services : public velk::Forwarding_Loop_Services {
public:
	Menu_Services(test::Fake_Clock &clock, std::int64_t limit);

	bool poll_event(SDL_Event &event) override;
	bool update() override;
	// Frames are drawn only while on_frame reads them: logic alone runs much faster under the
	// software renderer, and the game's logic never waits on drawing.
	bool wants_frame() override { return static_cast<bool>(on_frame); }
	void present() override;

	test::Fake_Clock &clock;
	// The screens' transitions follow the test's clock too: on the real one a transition would
	// last for hundreds of ticks of a loop that draws nothing.
	test::Fake_Platform_Clock platform_clock{1000};
	std::int64_t limit;
	std::int64_t iterations = 0;
	bool closed = false;
	// Once a logic tick; true ends the run.
	std::function<bool()> every_tick;
	// Before each frame is shown.
	std::function<void()> on_frame;
};

// The menu tests' scripts are made of the beat loop's beats.
using game_test::Beat;

// Runs the engine's loop on the services above, the beats in order, each once it is ready and at
// least a few ticks after the one before; the loop ends after the last one or after limit ticks.
// While it runs, *on_frame (when given) points at the services' frame hook. The number of beats run.
size_t run_in_order(const std::vector<Beat> &beats, std::int64_t limit, std::function<void()> **on_frame = nullptr);

// What one bag slot holds, as the tests lay the bag out.
struct Held {
	velk::Object_Type type;
	int id;
	int quantity;
};
// Empties the bag, then fills it slot by slot.
void fill_bag(const std::vector<Held> &held);

// The rows of an inventory page as the tests write them: "quantity name", then " (off)" when the
// row is disabled and " (worn)" when it is highlighted; none when the page has no list.
std::vector<std::string> bag_rows(const List_Page &page);

// The menu page on top of the screen stack, or null.
Main_Menu_GUI *top_page();

class Menu_Window : public game_test::Play_Window {
protected:
	static bool area_plays() { return game_test::area_plays(); }
	// A page is on top with no change running.
	static bool page_settled();

	// Starts a new game from the title, then runs the beats in order, each once it is ready and at
	// least a few ticks after the one before, for at most limit ticks. The number of beats run.
	size_t run(std::vector<Beat> beats, std::function<void()> new_game_ready = {}, std::int64_t limit = 6000);

	// Beats: press a key once the condition holds; then wait until a page is settled.
	static Beat press(SDL_Keycode key, std::function<bool()> when = page_settled);
	static Beat wait_settled(std::function<void()> then);
	// Waits this many ticks with nothing else to do.
	static Beat pause_ticks(int ticks);
	// Does something at once.
	static Beat now(std::function<void()> then);
	// Adds the beats that open the menu from the area, turn to a page by its key, then press the keys
	// one after the other, each once the page has settled from the one before.
	static void open_page(std::vector<Beat> &beats, SDL_Keycode page, const std::vector<SDL_Keycode> &keys = {});

	// Adds the second member to the new game's party.
	static void add_second_member();

	std::function<void()> *on_frame_hook = nullptr;
};

} // namespace menu_test
