// A display whose refresh rate the test sets: while one lives, every reading of a display's mode
// gets the real display's mode with that rate. As under Xvfb, only display 0 exists.
#pragma once

#include <SDL.h>

namespace test {

class Fake_Display {
public:
	explicit Fake_Display(int refresh_rate);
	~Fake_Display();
	Fake_Display(const Fake_Display &) = delete;
	Fake_Display &operator=(const Fake_Display &) = delete;

	// The rate the display reports from now on (SDL reports 0 for a display that does not say).
	void set_refresh_rate(int hz);
};

// Queues what SDL queues when a window change or a display change may have brought the window to
// another display or mode: a window event of that kind for the window, or a display event.
void push_window_event(SDL_WindowEventID kind);
void push_display_event();

} // namespace test
