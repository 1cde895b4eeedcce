// The window fixture of the controls and video screen tests: the real engine and data in a window,
// the game's globals, a settings folder of the test's own, and keys and pad buttons put into SDL's
// queue and delivered as the main loop delivers them. Both clocks are the test's: the platform's
// (the screens' opening and closing transitions) and the game's (the sliding menus' slides, blinking
// hints, list bars' pulses), so nothing on a screen moves unless a test says so.
#pragma once

#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/globals.h"
#include "fake_clock.h"
#include "game_window.h"
#include "platform_clock.h"
#include "sprock/gui.h"

namespace settings_test {

class Screens_Window : public game_test::Game_Window {
protected:
	// The window is 576 x 324 pixels; the view is 144 x 81.
	Screens_Window();
	void SetUp() override;
	void TearDown() override;

	// Pushes the screen and lets its opening transition end.
	template <class T> T *open(T *screen)
	{
		push(screen);
		settle();
		return screen;
	}
	void push(tav::gui::GUI *screen);
	// Draws a frame, lets any transition or slide run out, draws again and runs one logic tick.
	void settle();
	// Both clocks move on.
	void advance(Uint32 ms);
	// A frame as the main loop draws the screens.
	void frame();
	// One logic tick: the timer event down the event path, then the screens' update.
	void tick();

	// Events into SDL's queue, then delivered as the main loop delivers them.
	void key_down(SDL_Keycode key, bool repeat = false);
	void key_up(SDL_Keycode key);
	// Down, up, then a logic tick (widgets act on release and are polled once a tick).
	void press_key(SDL_Keycode key);
	void pad_down(int button);
	void pad_up(int button);
	void press_pad(int button);
	void mouse_down(int x, int y);
	void mouse_up(int x, int y);
	void pump();

	// The pad the pad events come from (a virtual pad the test opens).
	SDL_JoystickID pad_id = -1;

	tav::gui::GUI *top() const;
	// The config.ini the game writes, or "" when there is none.
	std::string config_text() const;
	// The value of one "key=value" line of config.ini; "" when the line is missing.
	std::string config_value(const std::string &key) const;

	std::unique_ptr<test::Fake_Platform_Clock> platform_clock;
	std::unique_ptr<test::Fake_Clock> game_clock;
	Ferrowyn_Globals *game = nullptr;
	// The platform's switches the screens change, given back as they were.
	bool kept_focus_conversion = false;
	bool kept_dpad_conversion = false;
};

} // namespace settings_test
