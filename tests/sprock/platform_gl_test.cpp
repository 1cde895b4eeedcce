// The whole platform started in a window: real key and mouse events through the
// event path to the top screen, pushed events, screens drawn through their
// transitions, the full-screen key, and the end in order.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "skip.h"
#include "fake_display.h"
#include "gl_window.h"
#include "platform_clock.h"
#include "sprock/gfx.h"
#include "sprock/image.h"
#include "sprock/gui.h"
#include "sprock/input.h"
#include "sprock/primitives.h"
#include "sprock/sprock.h"
#include "sprock/util.h"
#include "temp_dir.h"
#include "wulx3/wulx3.h"

namespace {

namespace gfx = tav::gfx;
namespace gui = tav::gui;
namespace sprock = tav::sprock;
namespace util = tav::util;
using std::chrono_literals::operator""ms;
using std::chrono_literals::operator""s;
using test_support::blue_colour;
using test_support::red_colour;
using test_support::RGBA;

// A screen that paints the whole virtual screen in one colour and records its events.
class Painted_Screen : public gui::GUI {
public:
	explicit Painted_Screen(SDL_Color colour) : colour(colour) {}

	void handle_event(WULX_Event *event) override
	{
		events.push_back(*event);
		GUI::handle_event(event);
	}
	void draw() override
	{
		gfx::draw_filled_rectangle(colour, {0.0f, 0.0f},
			{static_cast<float>(sprock::screen_size.w), static_cast<float>(sprock::screen_size.h)});
	}
	bool is_fullscreen() override { return covers; }

	using GUI::set_transition;
	std::vector<WULX_Event> events;
	SDL_Color colour;
	bool covers = false;
};

// Window 576 x 324 showing a 144 x 81 virtual screen at scale 4.
class Platform_GL : public ::testing::Test {
protected:
	void SetUp() override
	{
		if (getenv("DISPLAY") == nullptr) {
			SKIP_OR_FAIL("no DISPLAY: run the GL tests under xvfb-run");
		}
		sprock::static_start_all(0);
		sprock::game_name = "Platform Test";
		sprock::organization_name = "Ferrowyn Tests";
		sprock::window_title = "Platform test";
		args = {"ferrowyn_test", "+width", "576", "+height", "324"};
		argv = test_support::make_argv(args);
		sprock::argc = static_cast<int>(args.size());
		sprock::argv = argv.data();
		sprock::start_all(144, 81, true, -1, -1);
		started = true;
		test_support::pin_loaded_libraries();
		x = XOpenDisplay(nullptr);
		ASSERT_NE(x, nullptr);
		drain();
	}

	void TearDown() override
	{
		if (x != nullptr) {
			XCloseDisplay(x);
		}
		if (started) {
			sprock::end_all();
			sprock::static_end();
		}
	}

	unsigned long window() const { return gfx::internal::gfx_context.x_window; }

	// Sends an X key press or release to the game window, as the X server would.
	void send_key(KeySym sym, bool press)
	{
		XEvent e{};
		e.xkey.type = press ? KeyPress : KeyRelease;
		e.xkey.display = x;
		e.xkey.window = window();
		e.xkey.root = DefaultRootWindow(x);
		e.xkey.keycode = XKeysymToKeycode(x, sym);
		e.xkey.time = CurrentTime;
		e.xkey.same_screen = True;
		XSendEvent(x, window(), True, press ? KeyPressMask : KeyReleaseMask, &e);
		XFlush(x);
	}

	// Moves the pointer to a window position and presses or releases the button there. The
	// events go to the game window itself: other windows on the same server cannot take them.
	void send_click(int wx, int wy, bool press)
	{
		XEvent enter{};
		enter.xcrossing.type = EnterNotify;
		enter.xcrossing.display = x;
		enter.xcrossing.window = window();
		enter.xcrossing.root = DefaultRootWindow(x);
		enter.xcrossing.x = wx;
		enter.xcrossing.y = wy;
		enter.xcrossing.mode = NotifyNormal;
		enter.xcrossing.same_screen = True;
		XSendEvent(x, window(), True, EnterWindowMask, &enter);

		XEvent motion{};
		motion.xmotion.type = MotionNotify;
		motion.xmotion.display = x;
		motion.xmotion.window = window();
		motion.xmotion.root = DefaultRootWindow(x);
		motion.xmotion.x = wx;
		motion.xmotion.y = wy;
		motion.xmotion.same_screen = True;
		XSendEvent(x, window(), True, PointerMotionMask, &motion);

		XEvent e{};
		e.xbutton.type = press ? ButtonPress : ButtonRelease;
		e.xbutton.display = x;
		e.xbutton.window = window();
		e.xbutton.root = DefaultRootWindow(x);
		e.xbutton.button = Button1;
		e.xbutton.x = wx;
		e.xbutton.y = wy;
		e.xbutton.same_screen = True;
		XSendEvent(x, window(), True, press ? ButtonPressMask : ButtonReleaseMask, &e);
		XFlush(x);
	}

	// Runs SDL's events through the platform the way the main loop does until the
	// screen has seen `count` events of `type` (or ten seconds pass).
	bool deliver_until(Painted_Screen *screen, int type, size_t count)
	{
		for (auto end = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < end;) {
			drain();
			size_t seen = 0;
			for (const WULX_Event &e : screen->events) {
				seen += e.type == type ? 1 : 0;
			}
			if (seen >= count) {
				return true;
			}
			std::this_thread::sleep_for(5ms);
		}
		return false;
	}

	void drain()
	{
		SDL_Event e;
		while (SDL_PollEvent(&e)) {
			if (e.type == SDL_MOUSEBUTTONDOWN) {
				presses.push_back({e.button.x, e.button.y});
			}
			sprock::handle_event(&e);
			while (sprock::pop_pushed_event() != nullptr) {
			}
		}
	}

	// Draws the screen stack over black into the back buffer.
	void draw_frame()
	{
		gfx::clear(sprock::black);
		gfx::draw_guis();
		gfx::internal::flush_font_batches();
	}

	template<typename T = Painted_Screen>
	T *push(SDL_Color colour)
	{
		auto *s = new T(colour);
		sprock::guis.push_back(s);
		return s;
	}

	test_support::Temp_Dir home;
	test_support::Scoped_Env home_env{"HOME", home.path()};
	std::vector<std::string> args;
	std::vector<char *> argv;
	bool started = false;
	Display *x = nullptr;
	// Where SDL reported each button press, in window pixels.
	std::vector<util::Point<int>> presses;
};

TEST_F(Platform_GL, real_keys_and_clicks_reach_the_top_screen_scaled_onto_the_virtual_screen)
{
	ASSERT_EQ(sprock::real_screen_size, (util::Size<int>{576, 324}));
	ASSERT_FLOAT_EQ(sprock::scale, 4.0f);
	Painted_Screen *below = push(blue_colour);
	Painted_Screen *top = push(red_colour);

	send_key(XK_a, true);
	send_key(XK_a, false);
	deliver_until(top, WULX_KEY_UP, 1);
	// Other windows on a shared X server can move the pointer between our events: send
	// again until a click lands.
	for (int attempt = 0; attempt < 5; attempt++) {
		send_click(200, 100, true);
		send_click(200, 100, false);
		if (deliver_until(top, WULX_MOUSE_UP, 1)) {
			break;
		}
	}

	std::vector<int> types;
	const WULX_Event *press = nullptr;
	for (const WULX_Event &e : top->events) {
		if (e.type != WULX_MOUSE_AXIS) {
			types.push_back(e.type);
		}
		if (e.type == WULX_MOUSE_DOWN && press == nullptr) {
			press = &e;
		}
	}
	ASSERT_GE(types.size(), 4u) << ::testing::PrintToString(types);
	EXPECT_EQ(std::vector<int>(types.begin(), types.begin() + 3),
		(std::vector<int>{WULX_KEY_DOWN, WULX_KEY_UP, WULX_MOUSE_DOWN}));
	EXPECT_EQ(types.back(), WULX_MOUSE_UP);
	EXPECT_EQ(top->events[0].keyboard.code, SDLK_a);
	// Window pixels at scale 4: (200, 100) is (50, 25) on the virtual screen.
	ASSERT_FALSE(presses.empty());
	EXPECT_FALSE(press->mouse.is_repeat);
	EXPECT_FLOAT_EQ(press->mouse.x, static_cast<float>(presses[0].x) / 4.0f);
	EXPECT_FLOAT_EQ(press->mouse.y, static_cast<float>(presses[0].y) / 4.0f);
	EXPECT_TRUE(below->events.empty());

	// Events the program pushes come back through the same path, in order.
	for (int code : {SDLK_1, SDLK_2, SDLK_3}) {
		WULX_Event e;
		e.type = WULX_KEY_DOWN;
		e.keyboard.code = code;
		sprock::push_event(e);
	}
	top->events.clear();
	while (sprock::pop_pushed_event() != nullptr) {
	}
	ASSERT_EQ(top->events.size(), 3u);
	EXPECT_EQ(top->events[0].keyboard.code, SDLK_1);
	EXPECT_EQ(top->events[2].keyboard.code, SDLK_3);
}

TEST_F(Platform_GL, the_stack_is_drawn_bottom_up_unless_the_top_covers_everything)
{
	push(blue_colour);
	Painted_Screen *top = push(red_colour);
	// The top screen paints only its left half.
	struct Half : Painted_Screen {
		using Painted_Screen::Painted_Screen;
		void draw() override
		{
			gfx::draw_filled_rectangle(colour, {0.0f, 0.0f},
				{static_cast<float>(sprock::screen_size.w / 2), static_cast<float>(sprock::screen_size.h)});
		}
	};
	sprock::guis.pop_back();
	delete top;
	Half *half = push<Half>(red_colour);

	draw_frame();
	EXPECT_EQ(test_support::target_pixel(100, 160), (RGBA{255, 0, 0, 255}));
	EXPECT_EQ(test_support::target_pixel(476, 160), (RGBA{0, 0, 255, 255}));

	half->covers = true;
	draw_frame();
	EXPECT_EQ(test_support::target_pixel(100, 160), (RGBA{255, 0, 0, 255}));
	EXPECT_EQ(test_support::target_pixel(476, 160), (RGBA{0, 0, 0, 255}));
}

TEST_F(Platform_GL, a_fading_screen_is_drawn_at_the_opacity_of_its_progress)
{
	test::Fake_Platform_Clock clock(5000);
	Painted_Screen *screen = push(sprock::white);
	screen->set_transition(true);

	struct Case {
		Uint32 at;
		int grey;
	};
	// Opening from the first draw, 200 ms, then plain.
	for (Case c : {Case{0, 0}, Case{50, 63}, Case{100, 127}, Case{150, 191}, Case{250, 255}}) {
		clock.set(5000 + c.at);
		draw_frame();
		RGBA p = test_support::target_pixel(288, 162);
		EXPECT_NEAR(p.r, c.grey, 2) << "opening, " << c.at << " ms";
		EXPECT_EQ(p.a, 255);
	}
	EXPECT_FALSE(screen->is_transitioning_in());

	// Closing from exit: half way it is half gone; after 200 ms the tick removes it.
	clock.set(6000);
	screen->exit();
	clock.set(6100);
	draw_frame();
	EXPECT_NEAR(test_support::target_pixel(288, 162).r, 127, 2);
	EXPECT_TRUE(sprock::update());
	EXPECT_EQ(sprock::guis.size(), 1u);
	clock.set(6200);
	sprock::update();
	EXPECT_TRUE(sprock::guis.empty());
}

TEST_F(Platform_GL, a_shrinking_screen_is_drawn_at_half_size_half_way_in_and_half_way_out)
{
	test::Fake_Platform_Clock clock(5000);
	Painted_Screen *screen = push(red_colour);
	screen->set_transition(true);
	screen->use_shrink_transition(true);

	auto check_half_size = [](const char *when) {
		// Half of 576 x 324, centred: from (144, 81) to (432, 243).
		EXPECT_EQ(test_support::target_pixel(150, 90), (RGBA{255, 0, 0, 255})) << when;
		EXPECT_EQ(test_support::target_pixel(425, 236), (RGBA{255, 0, 0, 255})) << when;
		EXPECT_EQ(test_support::target_pixel(138, 162), (RGBA{0, 0, 0, 255})) << when;
		EXPECT_EQ(test_support::target_pixel(438, 162), (RGBA{0, 0, 0, 255})) << when;
		EXPECT_EQ(test_support::target_pixel(288, 75), (RGBA{0, 0, 0, 255})) << when;
	};
	draw_frame(); // the first draw starts the opening
	clock.set(5100);
	draw_frame();
	check_half_size("opening");
	clock.set(5300);
	draw_frame();
	EXPECT_EQ(test_support::target_pixel(2, 2), (RGBA{255, 0, 0, 255}));

	screen->exit();
	clock.set(5400);
	draw_frame();
	check_half_size("closing");

	// The zoom leaves the matrices as they were.
	glm::mat4 mv, proj;
	gfx::get_matrices(mv, proj);
	EXPECT_FLOAT_EQ(mv[0][0], 4.0f);
	EXPECT_FLOAT_EQ(mv[3][0], 0.0f);
}

TEST_F(Platform_GL, an_enlarging_screen_opens_from_ten_times_its_size)
{
	test::Fake_Platform_Clock clock(5000);
	// A 4 x 4 virtual-pixel red square in the middle of the virtual screen.
	struct Dot : Painted_Screen {
		using Painted_Screen::Painted_Screen;
		void draw() override { gfx::draw_filled_rectangle(colour, {70.0f, 38.5f}, {4.0f, 4.0f}); }
	};
	Dot *dot = push<Dot>(red_colour);
	dot->set_transition(true);
	dot->use_enlarge_transition(true);
	draw_frame();
	// At the start the zoom is 10: the square covers 160 x 160 window pixels about the middle.
	EXPECT_EQ(test_support::target_pixel(288 - 70, 162), (RGBA{255, 0, 0, 255}));
	clock.set(5250);
	draw_frame();
	EXPECT_EQ(test_support::target_pixel(288 - 70, 162), (RGBA{0, 0, 0, 255}));
	EXPECT_EQ(test_support::target_pixel(288, 162), (RGBA{255, 0, 0, 255}));
}

TEST_F(Platform_GL, the_fullscreen_key_switches_the_window_and_the_ticks_go_on)
{
	test::Fake_Platform_Clock clock(5000);
	sprock::fullscreen_key = SDLK_f;
	Painted_Screen *screen = push(red_colour);
	ASSERT_FALSE(gfx::is_fullscreen_window());

	SDL_Event f{};
	f.type = SDL_KEYDOWN;
	f.key.keysym.sym = SDLK_f;
	sprock::handle_event(&f);
	EXPECT_TRUE(gfx::is_fullscreen_window());
	EXPECT_EQ(screen->events.size(), 1u);
	// Whether or not the window manager resizes the window, the logic goes on.
	clock.advance(sprock::internal::fullscreen_change_timeout);
	drain();
	EXPECT_TRUE(sprock::update());

	sprock::handle_event(&f);
	EXPECT_FALSE(gfx::is_fullscreen_window());
	clock.advance(sprock::internal::fullscreen_change_timeout);
	drain();
	EXPECT_TRUE(sprock::update());
}

TEST_F(Platform_GL, a_resize_event_rescales_the_virtual_screen_and_resizes_the_screens)
{
	struct Sized : Painted_Screen {
		using Painted_Screen::Painted_Screen;
		void resize(util::Size<int> size) override { sizes.push_back(size); }
		std::vector<util::Size<int>> sizes;
	};
	Sized *screen = push<Sized>(red_colour);
	screen->gui = new WULX(new WULX_Widget(1.0f, 1.0f), 144, 81);

	// The picture follows the size the window has on the display: the window is resized first.
	SDL_SetWindowSize(gfx::internal::gfx_context.window, 1152, 648);
	SDL_Event e{};
	e.type = SDL_WINDOWEVENT;
	e.window.event = SDL_WINDOWEVENT_RESIZED;
	e.window.windowID = gfx::internal::gfx_context.window_id;
	e.window.data1 = 1152;
	e.window.data2 = 648;
	EXPECT_EQ(sprock::handle_event(&e)->type, WULX_UNKNOWN);
	EXPECT_TRUE(screen->events.empty());
	EXPECT_EQ(sprock::real_screen_size, (util::Size<int>{1152, 648}));
	EXPECT_FLOAT_EQ(sprock::scale, 8.0f);
	ASSERT_NE(gfx::internal::gfx_context.work_image, nullptr);
	EXPECT_EQ(gfx::internal::gfx_context.work_image->size, (util::Size<int>{1152, 648}));
	// The virtual screen kept its size, so the screens were not told.
	EXPECT_TRUE(screen->sizes.empty());

	// A 4:3 window shows more of the world: the screens get the new virtual size.
	SDL_SetWindowSize(gfx::internal::gfx_context.window, 864, 648);
	e.window.data1 = 864;
	e.window.data2 = 648;
	sprock::handle_event(&e);
	EXPECT_EQ(sprock::screen_size, (util::Size<int>{144, 108}));
	EXPECT_EQ(screen->sizes, (std::vector<util::Size<int>>{sprock::screen_size}));
}

TEST_F(Platform_GL, a_minimised_window_keeps_its_screen_and_work_image_until_it_has_a_size_again)
{
	struct Noting : Painted_Screen {
		using Painted_Screen::Painted_Screen;
		void lost_device() override { calls.push_back("lost"); }
		void found_device() override { calls.push_back("found"); }
		std::vector<std::string> calls;
	};
	Noting *screen = push<Noting>(red_colour);
	SDL_Event e{};
	e.type = SDL_WINDOWEVENT;
	e.window.event = SDL_WINDOWEVENT_RESIZED;
	e.window.windowID = gfx::internal::gfx_context.window_id;
	struct Size_Case {
		int w, h;
	};
	for (Size_Case minimised : {Size_Case{0, 0}, Size_Case{0, 324}, Size_Case{576, 0}}) {
		SCOPED_TRACE(std::to_string(minimised.w) + "x" + std::to_string(minimised.h));
		e.window.data1 = minimised.w;
		e.window.data2 = minimised.h;
		EXPECT_NO_THROW(sprock::handle_event(&e));
		EXPECT_EQ(sprock::real_screen_size, (util::Size<int>{576, 324}));
		EXPECT_EQ(sprock::screen_size, (util::Size<int>{144, 81}));
		ASSERT_NE(gfx::internal::gfx_context.work_image, nullptr);
		EXPECT_EQ(gfx::internal::gfx_context.work_image->size, (util::Size<int>{576, 324}));
		EXPECT_NO_THROW(EXPECT_TRUE(sprock::update()));
		EXPECT_TRUE(screen->calls.empty());
	}
	draw_frame();
	EXPECT_EQ(test_support::target_pixel(300, 160), (RGBA{255, 0, 0, 255}));

	// Back from the task bar at another size: the device is lost and found once, in order.
	SDL_SetWindowSize(gfx::internal::gfx_context.window, 1152, 648);
	e.window.data1 = 1152;
	e.window.data2 = 648;
	sprock::handle_event(&e);
	EXPECT_EQ(screen->calls, (std::vector<std::string>{"lost", "found"}));
	ASSERT_NE(gfx::internal::gfx_context.work_image, nullptr);
	EXPECT_EQ(gfx::internal::gfx_context.work_image->size, (util::Size<int>{1152, 648}));
}

// The platform started on a display of 144 Hz whose rate the test changes.
class Display_Rate_GL : public Platform_GL {
protected:
	test::Fake_Display display{144};
};

TEST_F(Display_Rate_GL, the_rate_is_read_again_when_the_window_may_have_come_to_another_display_or_mode)
{
	ASSERT_EQ(sprock::refresh_rate, 144);
	struct Case {
		const char *change;
		std::function<void()> happen;
		int hz;
	};
	const Case cases[] = {
		{"moved to another display", [] { test::push_window_event(SDL_WINDOWEVENT_DISPLAY_CHANGED); }, 75},
		{"a new size (in full screen, a new mode)", [] { test::push_window_event(SDL_WINDOWEVENT_SIZE_CHANGED); },
			120},
		{"a display came, went or turned", [] { test::push_display_event(); }, 50},
		{"the window and context made again", [] { gfx::restart(144, 81, true, 576, 324); }, 100},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.change);
		display.set_refresh_rate(c.hz);
		c.happen();
		drain();
		EXPECT_EQ(sprock::refresh_rate, c.hz);
	}
}

TEST_F(Display_Rate_GL, a_rate_outside_20_to_500_hz_is_unknown)
{
	struct Case {
		int reported, taken;
	};
	const Case cases[] = {{0, 0}, {1, 0}, {19, 0}, {20, 20}, {59, 59}, {60, 60}, {144, 144}, {500, 500}, {501, 0},
		{1000, 0}, {-60, 0}};
	for (const Case &c : cases) {
		display.set_refresh_rate(c.reported);
		test::push_window_event(SDL_WINDOWEVENT_DISPLAY_CHANGED);
		drain();
		EXPECT_EQ(sprock::refresh_rate, c.taken) << c.reported << " Hz reported";
	}
}

} // namespace
