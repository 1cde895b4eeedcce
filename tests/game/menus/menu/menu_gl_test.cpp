// The in-game menu in the whole engine with the game's globals and data: it opens from the area on
// the first member's Stats page, left and right slide through the page order, hotkeys follow the
// language, the swap key shows the other member, back closes it and the area goes on. Keys go
// through SDL's queue; the game clock is the test's and moves one logic tick per loop iteration.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/globals.h"
#include "core/instance.h"
#include "fake_clock.h"
#include "gl_window.h"
#include "harness_map.h"
#include "menus/menu/main_menu_gui.h"
#include "menus/menu/stats_gui.h"
#include "menus/title_gui.h"
#include "menus/widgets/widget.h"
#include "sprock/error.h"
#include "sprock/sprock.h"
#include "temp_dir.h"
#include "velk/area.h"
#include "velk/area_game.h"
#include "velk/instance.h"
#include "velk/main.h"
#include "velk/main_loop.h"
#include "velk/stats.h"

namespace {

namespace fs = std::filesystem;

// The platform's loop services with the test's game clock: every loop iteration moves it on by one
// logic tick, so the loop runs one tick an iteration whatever the machine's speed. Once a tick the
// test's script looks at the game and may press keys.
class Menu_Services : public velk::Loop_Services {
public:
	Menu_Services(test::Fake_Clock &clock, std::int64_t limit)
		: real(velk::get_platform_loop_services()), clock(clock), limit(limit)
	{
	}

	bool poll_event(SDL_Event &event) override
	{
		if (real.poll_event(event))
			return true;
		iterations++;
		clock.set(1000 + iterations * 1000 / 60);
		return false;
	}
	WULX_Event *deliver(SDL_Event &event) override { return real.deliver(event); }
	WULX_Event *pop_pushed_event() override { return real.pop_pushed_event(); }
	bool update() override
	{
		const std::int64_t ticks = velk::get_running_loop()->get_ticks_run();
		if (!closed && (ticks >= limit || (every_tick && every_tick()))) {
			SDL_Event quit{};
			quit.type = SDL_QUIT;
			SDL_PushEvent(&quit);
			closed = true;
		}
		return real.update();
	}
	WULX_Event *deliver_timer_event() override { return real.deliver_timer_event(); }
	void update_animations() override { real.update_animations(); }
	bool has_screens() override { return real.has_screens(); }
	void check_work_image() override { real.check_work_image(); }
	bool controller_enabled() override { return real.controller_enabled(); }
	void enable_controller(bool on) override { real.enable_controller(on); }
	bool controller_event(SDL_Event &event) override { return real.controller_event(event); }
	void update_controller() override { real.update_controller(); }
	void clear_frame() override { real.clear_frame(); }
	void draw_screens() override { real.draw_screens(); }
	void draw_notifications() override { real.draw_notifications(); }
	void draw_controller() override { real.draw_controller(); }
	void present() override
	{
		if (on_frame)
			on_frame();
		real.present();
	}

	velk::Loop_Services &real;
	test::Fake_Clock &clock;
	std::int64_t limit;
	std::int64_t iterations = 0;
	bool closed = false;
	// Once a logic tick; true ends the run.
	std::function<bool()> every_tick;
	// Before each frame is shown.
	std::function<void()> on_frame;
};

Main_Menu_GUI *top_page()
{
	if (tav::sprock::guis.empty())
		return nullptr;
	return dynamic_cast<Main_Menu_GUI *>(tav::sprock::guis.back());
}

// One step of a script: wait until ready() holds, then act().
struct Beat {
	std::function<bool()> ready;
	std::function<void()> act;
};

class Menu_GL : public ::testing::Test {
protected:
	void SetUp() override
	{
		tav::sprock::static_start_all(0);
		tav::sprock::tile_size = 12;
		argv = test_support::make_argv(args);
		tav::sprock::argc = static_cast<int>(args.size());
		tav::sprock::argv = argv.data();
		try {
			started = velk::start({144, 81});
		}
		catch (const tav::util::Error &e) {
			ADD_FAILURE() << e.error_message;
		}
		if (!started) {
			if (getenv("DISPLAY") == nullptr)
				GTEST_SKIP() << "no display";
			GTEST_FAIL() << "the engine did not start";
		}
		test_support::pin_loaded_libraries();
		try {
			game = new Ferrowyn_Globals();
			velk::globals = game;
			velk::globals->load_translation();
			// As the program sets it: direction keys reach the screens as focus moves.
			tav::sprock::convert_directions_to_focus_events = true;
		}
		catch (const tav::util::Error &e) {
			GTEST_FAIL() << e.error_message;
		}
	}

	void TearDown() override
	{
		if (started)
			velk::end();
		tav::sprock::static_end();
	}

	// The area is up (the title gone) and plays.
	static bool area_plays()
	{
		velk::Area_Game *area = velk::globals->area_game;
		return area != nullptr && area->get_current_area() != nullptr && tav::sprock::guis.empty() &&
			   velk::globals->menu_game == nullptr && !area->is_paused() && !area->is_pausing();
	}
	// A page is on top with no change running.
	static bool page_settled()
	{
		Main_Menu_GUI *page = top_page();
		return page != nullptr && !page->change_pending() && !page->is_transitioning_out();
	}

	// Starts a new game from the title, then runs the beats in order, each once it is ready and at
	// least a few ticks after the one before. The number of beats run.
	size_t run(std::vector<Beat> beats, std::function<void()> new_game_ready = {})
	{
		test::Fake_Clock clock(1000);
		Menu_Services services(clock, 6000);
		size_t done = 0;
		bool begun = false;
		std::int64_t last = 0;
		std::vector<Beat> all;
		all.push_back({[] { return velk::globals->title_gui_is_top(); },
			[&] {
				Title_GUI *title = dynamic_cast<Title_GUI *>(tav::sprock::guis.back());
				ASSERT_NE(title, nullptr);
				title->go(-1, false, false);
				if (new_game_ready)
					new_game_ready();
				begun = true;
			}});
		all.push_back({area_plays, [] {}});
		all.insert(all.end(), beats.begin(), beats.end());
		services.every_tick = [&] {
			const std::int64_t now = velk::get_running_loop()->get_ticks_run();
			if (done == all.size())
				return true;
			if (now - last < 3 || !all[done].ready())
				return false;
			all[done].act();
			last = now;
			done++;
			return false;
		};
		on_frame_hook = &services.on_frame;
		velk::go(services);
		on_frame_hook = nullptr;
		EXPECT_TRUE(begun);
		return done < 2 ? 0 : done - 2;
	}

	// Beats: press a key once the condition holds; then wait until a page is settled.
	static Beat press(SDL_Keycode key, std::function<bool()> when = page_settled)
	{
		return {std::move(when), [key] { test::push_key(key); }};
	}
	static Beat wait_settled(std::function<void()> then)
	{
		return {page_settled, std::move(then)};
	}
	// Waits this many ticks with nothing else to do.
	Beat pause_ticks(int ticks)
	{
		auto until = std::make_shared<std::int64_t>(-1);
		return {[until, ticks] {
					const std::int64_t now = velk::get_running_loop()->get_ticks_run();
					if (*until < 0)
						*until = now + ticks;
					return now >= *until;
				},
			[] {}};
	}

	// Adds the second member to the new game's party.
	static void add_second_member()
	{
		velk::Player_Stats brann = velk::globals->instance->players.at(0);
		brann.name = "Brann";
		brann.base.set_name("Brann");
		velk::globals->instance->players.push_back(brann);
	}

	test_support::Temp_Dir home;
	test_support::Scoped_Env home_env{"HOME", home.path()};
	test_support::Scoped_Cwd cwd{fs::path(FERROWYN_ARCHIVE).parent_path().string()};
	std::vector<std::string> args = {"ferrowyn", "-custom-cursor", "+windowed", "+width", "288", "+height", "162"};
	std::vector<char *> argv;
	bool started = false;
	Ferrowyn_Globals *game = nullptr;
	std::function<void()> *on_frame_hook = nullptr;
};

struct Seen {
	int page = -2;
	int character = -2;
	bool operator==(const Seen &) const = default;
};

std::ostream &operator<<(std::ostream &out, const Seen &s)
{
	return out << menu_name(s.page) << "(" << s.page << ") of member " << s.character;
}

Seen seen_now()
{
	Main_Menu_GUI *page = top_page();
	if (page == nullptr)
		return {};
	return {page->get_page(), page->get_character()};
}

} // namespace

TEST_F(Menu_GL, OpensFromTheAreaOnTheFirstMembersStatsAndBackLetsTheAreaGoOn)
{
	Seen opened;
	bool paused_in_menu = false, menu_slot_in_menu = false;
	bool closed_menu_gone = false, closed_area_plays = false;
	const size_t beats = run({
		press(SDLK_ESCAPE, area_plays),
		wait_settled([&] {
			opened = seen_now();
			paused_in_menu = velk::globals->area_game->is_paused();
			menu_slot_in_menu = velk::globals->menu_game != nullptr;
		}),
		press(SDLK_ESCAPE),
		pause_ticks(10),
		{[] { return true; },
			[&] {
				closed_menu_gone = velk::globals->menu_game == nullptr && tav::sprock::guis.empty();
				closed_area_plays = area_plays();
			}},
	});
	ASSERT_EQ(beats, 5u) << "the script stopped early";
	EXPECT_EQ(opened, (Seen{PAGE_STATS, 0}));
	EXPECT_TRUE(paused_in_menu);
	EXPECT_TRUE(menu_slot_in_menu);
	EXPECT_TRUE(closed_menu_gone);
	EXPECT_TRUE(closed_area_plays);
}

TEST_F(Menu_GL, LeftAndRightSlideThroughThePageOrder)
{
	struct Case {
		const char *what;
		bool spells, vampires;
		std::vector<SDL_Keycode> keys;
		std::vector<int> pages; // after each key
	};
	const std::vector<Case> cases = {
		{"nothing to cast", false, false,
			{SDLK_RIGHT, SDLK_RIGHT, SDLK_RIGHT, SDLK_RIGHT, SDLK_RIGHT, SDLK_LEFT, SDLK_LEFT, SDLK_LEFT, SDLK_LEFT,
				SDLK_LEFT, SDLK_LEFT, SDLK_LEFT},
			{PAGE_ITEMS, PAGE_WEAPONS, PAGE_ARMOUR, PAGE_DISCARD, PAGE_DISCARD, PAGE_ARMOUR, PAGE_WEAPONS,
				PAGE_ITEMS, PAGE_STATS, PAGE_PROGRESS, PAGE_MAP, PAGE_MAP}},
		{"a spell and a vampire ability", true, true,
			{SDLK_RIGHT, SDLK_RIGHT, SDLK_RIGHT, SDLK_RIGHT, SDLK_RIGHT, SDLK_RIGHT, SDLK_LEFT},
			{PAGE_ITEMS, PAGE_SPELLS, PAGE_WEAPONS, PAGE_ARMOUR, PAGE_VAMPIRES, PAGE_DISCARD, PAGE_VAMPIRES}},
	};
	// One game: each case opens the menu, walks its keys and closes it again.
	std::vector<std::vector<Seen>> seen(cases.size());
	std::vector<Beat> beats;
	for (size_t n = 0; n < cases.size(); n++) {
		const Case &c = cases[n];
		beats.push_back({area_plays, [&c, this] {
							 if (c.spells)
								 velk::globals->instance->players.at(0).base.add_spell("Fire");
							 if (c.vampires)
								 game->game_instance()->add_vampire("vBolt", true);
						 }});
		beats.push_back(press(SDLK_ESCAPE, area_plays));
		for (SDL_Keycode key : c.keys) {
			beats.push_back(press(key));
			beats.push_back(pause_ticks(2));
			beats.push_back(wait_settled([&seen, n] { seen[n].push_back(seen_now()); }));
		}
		beats.push_back(press(SDLK_ESCAPE));
	}
	const size_t ran = run(beats);
	ASSERT_EQ(ran, beats.size()) << "the script stopped early";
	for (size_t n = 0; n < cases.size(); n++) {
		SCOPED_TRACE(cases[n].what);
		ASSERT_EQ(seen[n].size(), cases[n].pages.size());
		for (size_t i = 0; i < seen[n].size(); i++) {
			SCOPED_TRACE(i);
			EXPECT_EQ(seen[n][i], (Seen{cases[n].pages[i], 0}));
		}
	}
}
