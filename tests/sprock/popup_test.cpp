// The native message box: its lines and layout, and the real X11 box driven
// with key presses and clicks sent to its window, and closed by a stop request.
#include <gtest/gtest.h>

#include <SDL.h>
#include <signal.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "skip.h"
#include "sprock/gui.h"
#include "util_fixture.h"

namespace {

using std::chrono_literals::operator""ms;
using std::chrono_literals::operator""s;
using tav::gui::Popup_Type;

TEST(Popup_Lines, split_at_carets_trimmed_ending_at_an_empty_piece_at_most_five)
{
	struct Case {
		const char *text;
		std::vector<std::string> lines;
	};
	const Case cases[] = {
		{"one^two^ ^three", {"one", "two", "three"}},
		{"1^2^3^4^5^6^7", {"1", "2", "3", "4", "5"}},
		{"before^^after", {"before"}},
		{"  padded  ^\tline\t", {"padded", "line"}},
		{"", {}},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(tav::gui::internal::popup_lines(c.text), c.lines) << c.text;
	}
}

TEST(Popup_Layout, lines_and_buttons_are_centred_and_stacked)
{
	// Lines 100 and 60 wide, labels 20 and 16, ascent 12, descent 3.
	auto l = tav::gui::internal::popup_layout({100, 60}, {20, 16}, 12, 3);
	EXPECT_EQ(l.line_height, 17);
	EXPECT_EQ(l.width, 200);
	EXPECT_EQ(l.height, 2 * 17 + 175);
	ASSERT_EQ(l.text_positions.size(), 2u);
	EXPECT_EQ(l.text_positions[0].x, 50);
	EXPECT_EQ(l.text_positions[0].y, 65);
	EXPECT_EQ(l.text_positions[1].x, 70);
	EXPECT_EQ(l.text_positions[1].y, 82);
	ASSERT_EQ(l.buttons.size(), 2u);
	EXPECT_EQ(l.buttons[0].x, 45);
	EXPECT_EQ(l.buttons[1].x, 105);
	EXPECT_EQ(l.buttons[0].y, 134);
	EXPECT_EQ(l.label_positions[0].x, 60);
	EXPECT_EQ(l.label_positions[1].x, 122);
	EXPECT_EQ(l.label_positions[0].y, 150);

	// Inside a button from its left and top edge, up to but not including the far edges.
	EXPECT_EQ(tav::gui::internal::popup_button_at(l, 45, 134), 0);
	EXPECT_EQ(tav::gui::internal::popup_button_at(l, 94, 158), 0);
	EXPECT_EQ(tav::gui::internal::popup_button_at(l, 95, 140), -1); // the gap
	EXPECT_EQ(tav::gui::internal::popup_button_at(l, 154, 140), 1);
	EXPECT_EQ(tav::gui::internal::popup_button_at(l, 60, 159), -1);

	auto empty = tav::gui::internal::popup_layout({}, {10}, 12, 3);
	EXPECT_EQ(empty.width, 100);
	EXPECT_EQ(empty.height, 175);
	EXPECT_EQ(empty.buttons[0].x, 25);
}

class Popup_Test : public Util_Test {
protected:
	void SetUp() override
	{
		Util_Test::SetUp();
		tav::sprock::game_name = "G";
		tav::sprock::logging = true;
		tav::util::start();
	}

	std::string log_text() { return test_support::read_file(tav::util::get_appdata_dir() + "/log.txt").value_or(""); }
};

TEST_F(Popup_Test, without_a_display_the_text_goes_to_the_error_log)
{
	test_support::Scoped_Env no_display("DISPLAY", std::nullopt);
	EXPECT_EQ(tav::gui::popup("T", "x", tav::gui::OK), -1);
	EXPECT_NE(log_text().find("G (ERROR): T: x\n"), std::string::npos) << log_text();
}

TEST_F(Popup_Test, an_unknown_box_type_shows_nothing)
{
	EXPECT_EQ(tav::gui::popup("T", "x", static_cast<Popup_Type>(2)), -1);
	EXPECT_EQ(log_text().find("T: x"), std::string::npos);
}

// A second X client that finds a message box by its title and sends it input.
class Box_Driver {
public:
	Box_Driver() : display(XOpenDisplay(nullptr)) {}
	~Box_Driver()
	{
		if (display != nullptr) {
			XCloseDisplay(display);
		}
	}
	Box_Driver(const Box_Driver &) = delete;
	Box_Driver &operator=(const Box_Driver &) = delete;

	bool connected() const { return display != nullptr; }

	// Waits until a viewable top-level window with this title exists.
	bool find(const std::string &title)
	{
		for (auto end = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < end;) {
			if (std::optional<Window> w = find_once(title)) {
				window = *w;
				XWindowAttributes a;
				XGetWindowAttributes(display, window, &a);
				width = a.width;
				height = a.height;
				return true;
			}
			std::this_thread::sleep_for(10ms);
		}
		return false;
	}

	void key(KeySym sym)
	{
		XEvent e{};
		e.xkey.type = KeyPress;
		e.xkey.display = display;
		e.xkey.window = window;
		e.xkey.root = DefaultRootWindow(display);
		e.xkey.keycode = XKeysymToKeycode(display, sym);
		e.xkey.same_screen = True;
		XSendEvent(display, window, True, KeyPressMask, &e);
		XFlush(display);
	}

	void click(int x, int y)
	{
		XEvent e{};
		e.xbutton.type = ButtonPress;
		e.xbutton.display = display;
		e.xbutton.window = window;
		e.xbutton.root = DefaultRootWindow(display);
		e.xbutton.button = Button1;
		e.xbutton.x = x;
		e.xbutton.y = y;
		e.xbutton.same_screen = True;
		XSendEvent(display, window, True, ButtonPressMask, &e);
		XFlush(display);
	}

	// Where the buttons' row starts (two buttons 50 wide and 10 apart, centred) and its top edge.
	int row_left(int buttons) const { return (width - (buttons * 50 + (buttons - 1) * 10)) / 2; }
	int row_top() const { return height - 75; }

	// The index of the button drawn filled (selected), waiting for the box to draw it.
	int wait_for_selected(int buttons, int expected)
	{
		int seen = -1;
		for (auto end = std::chrono::steady_clock::now() + 5s; std::chrono::steady_clock::now() < end;) {
			seen = selected_once(buttons);
			if (seen == expected) {
				return seen;
			}
			std::this_thread::sleep_for(10ms);
		}
		return seen;
	}

private:
	// Windows of other processes may go while we look at them: their errors are ignored.
	static int ignore_error(Display *, XErrorEvent *) { return 0; }

	std::optional<Window> find_once(const std::string &title)
	{
		auto old_handler = XSetErrorHandler(ignore_error);
		std::optional<Window> found = find_among_top_level(title);
		XSync(display, False);
		XSetErrorHandler(old_handler);
		return found;
	}

	std::optional<Window> find_among_top_level(const std::string &title)
	{
		Window root_return, parent;
		Window *children = nullptr;
		unsigned count = 0;
		if (!XQueryTree(display, DefaultRootWindow(display), &root_return, &parent, &children, &count)) {
			return std::nullopt;
		}
		std::optional<Window> found;
		for (unsigned i = 0; i < count && !found; i++) {
			char *name = nullptr;
			if (XFetchName(display, children[i], &name) && name != nullptr) {
				XWindowAttributes a;
				if (title == name && XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable) {
					found = children[i];
				}
				XFree(name);
			}
		}
		if (children != nullptr) {
			XFree(children);
		}
		return found;
	}

	// Reads a row just inside the buttons' top edge: a selected button is filled black there.
	int selected_once(int buttons)
	{
		int y = row_top() + 3;
		XImage *image = XGetImage(display, window, 0, y, static_cast<unsigned>(width), 1, AllPlanes, ZPixmap);
		if (image == nullptr) {
			return -1;
		}
		unsigned long black = BlackPixel(display, DefaultScreen(display));
		int selected = -1;
		for (int b = 0; b < buttons; b++) {
			int left = row_left(buttons) + b * 60;
			int dark = 0;
			for (int x = left + 2; x < left + 48; x++) {
				dark += XGetPixel(image, x, 0) == black ? 1 : 0;
			}
			if (dark == 46) {
				selected = b;
			}
		}
		XDestroyImage(image);
		return selected;
	}

	Display *display;
	Window window = 0;
	int width = 0, height = 0;
};

class Popup_GL : public ::testing::Test {
protected:
	void SetUp() override
	{
		if (!driver.connected()) {
			if (getenv("DISPLAY") == nullptr) {
				SKIP_OR_FAIL("no X display");
			}
			GTEST_FAIL() << "the X display " << getenv("DISPLAY") << " does not answer";
		}
		tav::sprock::set_default_settings();
	}

	// Opens a box on another thread and waits for its window.
	void open(const std::string &text, Popup_Type type)
	{
		// Unique on an X server that other test processes share.
		title = "Box " + std::to_string(getpid()) + "." + std::to_string(++boxes);
		result = std::async(std::launch::async, [this, text, type] { return tav::gui::x_popup(title, text, type); });
		ASSERT_TRUE(driver.find(title)) << "the box never appeared";
	}

	// The box's answer; fails (and gives up on it) when it is still open.
	int answer()
	{
		if (result.wait_for(5s) != std::future_status::ready) {
			ADD_FAILURE() << "the box is still open";
			// Let the process end with the box still waiting.
			new std::future<int>(std::move(result));
			return -2;
		}
		return result.get();
	}

	bool still_open() { return result.wait_for(200ms) == std::future_status::timeout; }

	Box_Driver driver;
	std::string title;
	std::future<int> result;
	int boxes = 0;
};

TEST_F(Popup_GL, a_yes_no_box_answers_the_arrow_keys_return_and_escape)
{
	struct Case {
		std::vector<KeySym> keys;
		int selected_before_last; // the button drawn selected before the last key
		int answer;
	};
	const Case cases[] = {
		{{XK_Return}, 0, 0},
		{{XK_Right, XK_Return}, 1, 1},
		{{XK_Right, XK_Right, XK_Left, XK_Return}, 0, 0},
		{{XK_Left, XK_Return}, 0, 0},
		{{XK_a, XK_Escape}, 0, 1},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(::testing::PrintToString(c.keys));
		open("Save the game?^It will replace the old one.", tav::gui::YESNO);
		EXPECT_EQ(driver.wait_for_selected(2, 0), 0);
		for (size_t i = 0; i + 1 < c.keys.size(); i++) {
			driver.key(c.keys[i]);
		}
		EXPECT_EQ(driver.wait_for_selected(2, c.selected_before_last), c.selected_before_last);
		driver.key(c.keys.back());
		EXPECT_EQ(answer(), c.answer);
	}
}

TEST_F(Popup_GL, an_ok_box_ignores_escape)
{
	open("Something went wrong.", tav::gui::OK);
	driver.key(XK_Escape);
	EXPECT_TRUE(still_open());
	driver.key(XK_Return);
	EXPECT_EQ(answer(), 0);
}

TEST_F(Popup_GL, a_click_chooses_the_button_under_it_and_nothing_between_them)
{
	open("Quit?", tav::gui::YESNO);
	int left = driver.row_left(2);
	int middle = driver.row_top() + 12;
	driver.click(left + 55, middle); // between the buttons
	driver.click(left + 25, driver.row_top() - 5); // above them
	EXPECT_TRUE(still_open());
	driver.click(left + 60 + 25, middle);
	EXPECT_EQ(answer(), 1);

	open("Done.", tav::gui::OK);
	driver.click(driver.row_left(1) + 49, driver.row_top() + 24);
	EXPECT_EQ(answer(), 0);
}

// SDL's events, whose start turns SIGTERM and SIGINT into a stop request in its queue.
class Sdl_Events {
public:
	Sdl_Events() : started(SDL_InitSubSystem(SDL_INIT_EVENTS) == 0) {}
	~Sdl_Events()
	{
		if (started) {
			SDL_QuitSubSystem(SDL_INIT_EVENTS);
		}
	}
	Sdl_Events(const Sdl_Events &) = delete;
	Sdl_Events &operator=(const Sdl_Events &) = delete;

	// SIGTERM is SDL's to catch: sending it cannot end this process.
	bool catch_stop_requests() const
	{
		struct sigaction now{};
		return started && sigaction(SIGTERM, nullptr, &now) == 0 && now.sa_handler != SIG_DFL &&
		       now.sa_handler != SIG_IGN;
	}

private:
	bool started;
};

TEST_F(Popup_GL, a_stop_request_answers_the_last_button_and_stays_queued_for_the_loop)
{
	struct Case {
		Popup_Type type;
		int buttons;
		int answer;
	};
	const Case cases[] = {
		{tav::gui::OK, 1, 0},    // "OK"
		{tav::gui::YESNO, 2, 1}, // "No", though "Yes" is the one selected
	};
	Sdl_Events events;
	ASSERT_TRUE(events.catch_stop_requests()) << SDL_GetError();
	for (const Case &c : cases) {
		SCOPED_TRACE(c.buttons);
		SDL_FlushEvent(SDL_QUIT);
		open("The data archive is damaged.", c.type);
		EXPECT_EQ(driver.wait_for_selected(c.buttons, 0), 0);
		kill(getpid(), SIGTERM);
		EXPECT_EQ(answer(), c.answer);
		SDL_PumpEvents();
		EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT), 1)
		    << "the stop request was taken";
	}
	SDL_FlushEvent(SDL_QUIT);
}

} // namespace
