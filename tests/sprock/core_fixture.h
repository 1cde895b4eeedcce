// A fixture for the platform core without a window: SDL's events, timer and
// controllers, the core and input started, a fake clock, and a recording screen.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform_clock.h"
#include "sprock/gui.h"
#include "sprock/input.h"
#include "sprock/sprock.h"
#include "temp_dir.h"
#include "wulx3/wulx3.h"

// A screen that records what reaches it.
class Recording_Screen : public tav::gui::GUI {
public:
	std::vector<WULX_Event> events;
	int updates = 0;
	int background_updates = 0;
	bool exit_in_update = false;
	bool cancel_closing = false;
	int *deleted_count = nullptr;

	Recording_Screen() = default;
	~Recording_Screen() override
	{
		if (deleted_count != nullptr) {
			(*deleted_count)++;
		}
	}

	void handle_event(WULX_Event *event) override
	{
		events.push_back(*event);
		GUI::handle_event(event);
	}
	void update() override
	{
		updates++;
		if (exit_in_update) {
			exit();
		}
	}
	void update_background() override { background_updates++; }
	bool transition_done(bool opening) override { return !opening && cancel_closing; }

	// A row of three focusable buttons, the first focused.
	std::vector<WULX_Widget *> make_buttons()
	{
		auto *main = new WULX_Widget(1.0f, 1.0f);
		std::vector<WULX_Widget *> buttons;
		for (int i = 0; i < 3; i++) {
			auto *b = new WULX_Widget(10, 10);
			b->set_accepts_focus(true);
			b->set_parent(main);
			buttons.push_back(b);
		}
		gui = new WULX(main, 144, 81);
		return buttons;
	}

	using GUI::transition_progress;
};

class Core_Test : public ::testing::Test {
protected:
	void SetUp() override
	{
		tav::sprock::static_start(SDL_INIT_TIMER | SDL_INIT_EVENTS | SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
		tav::sprock::screen_size = {144, 81};
		tav::sprock::real_screen_size = {1152, 648};
		tav::sprock::scale = 8.0f;
		tav::sprock::screen_offset = {0, 0};
		tav::sprock::start();
		tav::input::start();
	}

	void TearDown() override
	{
		tav::input::end();
		tav::sprock::end();
		tav::sprock::static_end();
	}

	// Pushes a screen the way a creator does; the stack owns it.
	template<typename T = Recording_Screen>
	T *push_screen()
	{
		auto *s = new T();
		tav::sprock::guis.push_back(s);
		return s;
	}

	// Runs logic ticks at 60 per second until ms have passed, delivering what
	// each tick pushed the way the main loop does; returns those events as delivered.
	std::vector<WULX_Event> run_ticks_for(Uint32 ms)
	{
		std::vector<WULX_Event> delivered;
		Uint32 start = clock.now();
		for (int i = 1; i * 1000 / 60 <= static_cast<int>(ms); i++) {
			clock.set(start + static_cast<Uint32>(i * 1000 / 60));
			tav::sprock::update();
			while (WULX_Event *e = tav::sprock::pop_pushed_event()) {
				delivered.push_back(*e);
			}
		}
		clock.set(start + ms);
		return delivered;
	}

	test_support::Temp_Dir home;
	test_support::Scoped_Env home_env{"HOME", home.path()};
	test::Fake_Platform_Clock clock;
};
