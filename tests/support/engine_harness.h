// The whole engine in a window, for end-to-end tests under Xvfb: the real platform start, the
// real main loop and the real end, with minimal game globals, a plain title screen, actions
// scheduled by logic tick, and frames captured before they are shown.
//
//     test::Engine_Harness harness;
//     harness.at_tick(10, [&] { velk::globals->omnipresent_game->start_fade(red, 0, 500); });
//     harness.capture_after_tick(40);
//     ASSERT_TRUE(harness.run(120)) << harness.why();   // closes the window after 120 ticks
//     EXPECT_EQ(harness.frame(40).view_pixel(72, 40), (test_support::RGBA{255, 0, 0, 255}));
#pragma once

#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "gl_window.h"
#include "recording_globals.h"
#include "skip.h"
#include "sprock/gui.h"
#include "velk/clock.h"

namespace test {

// A screen on the stack has not finished opening. The platform starts a screen's opening in its
// first drawn frame and ends it in a drawn frame, and the screen takes no presses until then: a
// loop that draws only the frames its checks read draws these too.
bool screen_opening();

// A title screen that only fills the view with one colour.
class Plain_Title_GUI : public tav::gui::GUI {
public:
	explicit Plain_Title_GUI(SDL_Color colour) : colour(colour) {}
	void draw() override;
	bool is_fullscreen() override { return true; }

private:
	SDL_Color colour;
};

// Game globals for the harness: the plain title screen, and the scheduled actions run at the
// start of the first loop iteration after their tick. Actions of different ticks never share an
// iteration: a slow iteration that ran many ticks runs only the earliest tick's actions.
class Harness_Globals : public Recording_Globals {
public:
	bool add_title_gui() override;
	bool title_gui_is_top() override;
	void loop() override;

	SDL_Color title_colour = {0, 0, 0, 255};
	std::multimap<std::int64_t, std::function<void()>> actions;
	Plain_Title_GUI *title = nullptr;
	// The loop's counters as of the last iteration's start.
	std::int64_t last_ticks_run = 0;
	std::int64_t last_frames_drawn = 0;
};

// One frame as it was about to be shown.
struct Captured_Frame {
	std::int64_t tick = -1; // logic ticks run before it was drawn
	velk::Ticks clock = 0;		 // the game clock when its drawing began
	velk::Ticks shown_clock = 0; // and when it was done
	tav::util::Size<int> size; // the window
	std::vector<unsigned char> pixels; // rows from the top, R, G, B, A

	test_support::RGBA window_pixel(int x, int y) const;
	// A pixel of the virtual screen, through the scale and letter-box offset of the frame.
	test_support::RGBA view_pixel(int x, int y) const;
	float scale = 1;
	tav::util::Point<int> offset;
};

class Engine_Harness {
public:
	// extra_args: platform switches added to the argument list.
	explicit Engine_Harness(std::vector<std::string> extra_args = {});
	~Engine_Harness();
	Engine_Harness(const Engine_Harness &) = delete;
	Engine_Harness &operator=(const Engine_Harness &) = delete;

	// Runs action in the first loop iteration after tick logic ticks (velk::globals is the harness's).
	void at_tick(std::int64_t tick, std::function<void()> action);
	// Keeps the first frame drawn after tick logic ticks.
	void capture_after_tick(std::int64_t tick);
	// Starts the engine, runs the loop and, after ticks logic ticks, closes the window as a
	// player would; then ends the engine. False when no window could be opened (see why()).
	bool run(std::int64_t ticks);

	// What run() said when it returned false: a message box's title and text, or an error.
	const std::string &why() const { return reason; }
	// Without them the engine must refuse to start.
	bool make_fonts = true;
	// The game clock is the test's and moves on by one logic tick in every loop iteration, so
	// the loop runs one tick an iteration however slow the machine is.
	bool one_tick_per_iteration = false;
	// Only the frames asked for with capture_after_tick and those that open screens are drawn
	// (the engine's own drawing left out of every other iteration), for a test that counts no
	// frames: logic alone runs much faster under the software renderer.
	bool draw_only_captured_frames = false;
	Harness_Globals *get_globals() const { return harness_globals; }
	const Captured_Frame &frame(std::int64_t tick) const { return frames.at(tick); }
	bool has_frame(std::int64_t tick) const { return frames.count(tick) > 0; }
	std::int64_t get_ticks_run() const { return ticks_run; }
	std::int64_t get_frames_drawn() const { return frames_drawn; }
	// Real milliseconds the loop ran.
	std::int64_t get_loop_ms() const { return loop_ms; }

private:
	std::vector<std::string> args;
	std::vector<char *> argv;
	std::multimap<std::int64_t, std::function<void()>> actions;
	std::vector<std::int64_t> capture_ticks;
	std::map<std::int64_t, Captured_Frame> frames;
	Harness_Globals *harness_globals = nullptr;
	std::string reason;
	std::int64_t ticks_run = 0;
	std::int64_t frames_drawn = 0;
	std::int64_t loop_ms = 0;
};

} // namespace test

// Runs the harness for the ticks. Only a missing display skips the test (a failure where skips
// are failures, see skip.h); an engine that does not start or stops with an error fails it.
#define RUN_HARNESS_OR_SKIP(harness, ticks)                                                                    \
	do {                                                                                                       \
		if (!(harness).run(ticks)) {                                                                           \
			if (getenv("DISPLAY") == nullptr) {                                                                \
				SKIP_OR_FAIL((harness).why());                                                                 \
			}                                                                                                  \
			GTEST_FAIL() << "the engine did not run: " << (harness).why();                                     \
		}                                                                                                      \
	} while (0)
