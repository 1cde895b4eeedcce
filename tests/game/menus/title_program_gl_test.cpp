// The real program's title screen driven with keys and clicks sent to its window, as a player's
// X server delivers them to SDL's queue: the back key or the Quit button ends the program with
// status 0 and a written config.ini; a right click leaves the title up.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "temp_dir.h"

extern char **environ;

namespace {

using namespace std::chrono_literals;
using test_support::read_file;
using test_support::Temp_Dir;

const char *const default_settings =
	"windowed=0\nfullscreen=1\nscreen_w=-1\nscreen_h=-1\nsfx_volume=1.000000\nmusic_volume=1.000000\n"
	"key_b1=13\nkey_b2=27\nkey_b3=101\nkey_b4=1073741882\nkey_switch=44\nkey_fs=102\nkey_l=1073741904\n"
	"key_r=1073741903\nkey_u=1073741906\nkey_d=1073741905\njoy_b1=0\njoy_b2=1\njoy_b3=2\njoy_b4=3\n"
	"joy_switch=5\ntv_safe_mode=0\nhide_onscreen_settings_button=0\nrumble_enabled=1\n"
	"use_onscreen_controller=0\nuse_hires_font=0\nlanguage=English\nextra_args=\nprompt_to_install_desktop=1\n";

// One input a player gives: a key (pressed, held a moment, released) or a mouse button.
struct Input {
	KeySym key = NoSymbol;
	unsigned mouse_button = 0;
};
Input key(KeySym k)
{
	return {k, 0};
}
Input mouse(unsigned button)
{
	return {NoSymbol, button};
}

// The program's window on the display, found by its title.
class Program_Window {
public:
	// Windows of other tests come and go while the tree is searched: a window gone in between is
	// an X error that must not end this test (Xlib's own handler exits the process).
	Program_Window() : display(XOpenDisplay(nullptr)) { XSetErrorHandler(ignore_x_error); }
	static int ignore_x_error(Display *, XErrorEvent *) { return 0; }
	~Program_Window()
	{
		if (display) {
			XCloseDisplay(display);
		}
	}
	Program_Window(const Program_Window &) = delete;
	Program_Window &operator=(const Program_Window &) = delete;

	// The window of the program started as `pid` (other tests may show windows of the same name).
	bool find(pid_t pid)
	{
		program = pid;
		window = display ? search(DefaultRootWindow(display)) : 0;
		return window != 0;
	}

	void send(const Input &input)
	{
		if (input.key != NoSymbol) {
			send_key(input.key, KeyPress);
			// Held a moment, as a finger does: press and release reach the game in different frames.
			std::this_thread::sleep_for(100ms);
			send_key(input.key, KeyRelease);
		}
		else {
			send_button(input.mouse_button, ButtonPress);
			std::this_thread::sleep_for(100ms);
			send_button(input.mouse_button, ButtonRelease);
		}
		std::this_thread::sleep_for(150ms);
	}

	// Something has been drawn on the display (it is black until the first frame is shown).
	bool shows_a_frame()
	{
		Window root = DefaultRootWindow(display);
		XWindowAttributes attributes;
		if (!XGetWindowAttributes(display, root, &attributes)) {
			return false;
		}
		XImage *image = XGetImage(display, root, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
		if (image == nullptr) {
			return false;
		}
		bool drawn = false;
		for (int y = 0; y < attributes.height && !drawn; y += 8) {
			for (int x = 0; x < attributes.width && !drawn; x += 8) {
				drawn = (XGetPixel(image, x, y) & 0xffffff) != 0;
			}
		}
		XDestroyImage(image);
		return drawn;
	}

private:
	// The process a window says it belongs to (_NET_WM_PID), or 0.
	pid_t owner(Window w)
	{
		Atom wm_pid = XInternAtom(display, "_NET_WM_PID", True);
		if (wm_pid == None) {
			return 0;
		}
		Atom type = None;
		int format = 0;
		unsigned long items = 0, after = 0;
		unsigned char *data = nullptr;
		pid_t result = 0;
		if (XGetWindowProperty(display, w, wm_pid, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after, &data) ==
				Success &&
			data != nullptr) {
			if (format == 32 && items == 1) {
				result = static_cast<pid_t>(*reinterpret_cast<unsigned long *>(data));
			}
			XFree(data);
		}
		return result;
	}

	Window search(Window parent)
	{
		Window root_return = 0, parent_return = 0;
		Window *children = nullptr;
		unsigned count = 0;
		if (!XQueryTree(display, parent, &root_return, &parent_return, &children, &count)) {
			return 0;
		}
		Window found = 0;
		for (unsigned i = 0; i < count && found == 0; i++) {
			char *name = nullptr;
			if (XFetchName(display, children[i], &name) && name) {
				if (std::strcmp(name, "Ferrowyn") == 0 && owner(children[i]) == program) {
					found = children[i];
				}
				XFree(name);
			}
			if (found == 0) {
				found = search(children[i]);
			}
		}
		if (children) {
			XFree(children);
		}
		return found;
	}

	void send_key(KeySym sym, int type)
	{
		XKeyEvent e;
		std::memset(&e, 0, sizeof e);
		e.type = type;
		e.display = display;
		e.window = window;
		e.root = DefaultRootWindow(display);
		e.time = CurrentTime;
		e.same_screen = True;
		e.keycode = XKeysymToKeycode(display, sym);
		XSendEvent(display, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask,
			reinterpret_cast<XEvent *>(&e));
		XFlush(display);
	}

	void send_button(unsigned button, int type)
	{
		XButtonEvent e;
		std::memset(&e, 0, sizeof e);
		e.type = type;
		e.display = display;
		e.window = window;
		e.root = DefaultRootWindow(display);
		e.time = CurrentTime;
		e.same_screen = True;
		e.button = button;
		e.x = e.y = 40;
		XSendEvent(display, window, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask,
			reinterpret_cast<XEvent *>(&e));
		XFlush(display);
	}

	Display *display;
	Window window = 0;
	pid_t program = 0;
};

class Title_Program_GL : public ::testing::Test {
protected:
	void SetUp() override
	{
		if (!std::getenv("DISPLAY")) {
			GTEST_SKIP() << "no display";
		}
	}

	void TearDown() override
	{
		if (pid > 0) {
			kill(pid, SIGKILL);
			waitpid(pid, nullptr, 0);
		}
	}

	std::string settings_folder() const { return home / ".config/Tavrosk/Ferrowyn"; }

	bool start()
	{
		std::vector<std::string> env;
		for (char **e = environ; *e; e++) {
			std::string entry = *e;
			if (entry.rfind("HOME=", 0) != 0 && entry.rfind("ASAN_OPTIONS=", 0) != 0 && entry.rfind("LANG=", 0) != 0) {
				env.push_back(entry);
			}
		}
		env.push_back("HOME=" + home.path());
		env.push_back("LANG=C");
		// The GL driver's own allocations at exit are not this test's subject.
		env.push_back("ASAN_OPTIONS=detect_leaks=0");
		std::string program = FERROWYN_PROGRAM;
		std::vector<char *> argv = {program.data(), nullptr};
		std::vector<char *> envp;
		for (auto &s : env) {
			envp.push_back(s.data());
		}
		envp.push_back(nullptr);
		test_support::Scoped_Cwd cwd(FERROWYN_BINARY_DIR);
		return posix_spawn(&pid, FERROWYN_PROGRAM, nullptr, nullptr, argv.data(), envp.data()) == 0;
	}

	// The window is there and shows its first frame (the title fading in), or a few seconds
	// have passed without one (a loaded machine draws no frames); then a second more.
	bool wait_for_title()
	{
		const auto deadline = std::chrono::steady_clock::now() + 60s;
		std::optional<std::chrono::steady_clock::time_point> found;
		while (std::chrono::steady_clock::now() < deadline) {
			if (!found && window.find(pid)) {
				found = std::chrono::steady_clock::now();
			}
			if (found && (window.shows_a_frame() || std::chrono::steady_clock::now() > *found + 3s)) {
				std::this_thread::sleep_for(1s);
				return true;
			}
			std::this_thread::sleep_for(50ms);
		}
		return false;
	}

	// The exit status once the program has ended, or -1 when it still runs after the limit.
	int wait_for_exit(std::chrono::milliseconds limit)
	{
		const auto deadline = std::chrono::steady_clock::now() + limit;
		int status = 0;
		while (waitpid(pid, &status, WNOHANG) == 0) {
			if (std::chrono::steady_clock::now() > deadline) {
				return -1;
			}
			std::this_thread::sleep_for(20ms);
		}
		pid = -1;
		return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
	}

	Temp_Dir home;
	Program_Window window;
	pid_t pid = -1;
};

struct Quit_Case {
	const char *name;
	std::vector<Input> inputs;
};

TEST_F(Title_Program_GL, TheBackKeyOrTheQuitButtonEndsTheProgramWithItsSettingsWritten)
{
	const Quit_Case cases[] = {
		{"escape", {key(XK_Escape)}},
		// The focus starts on New game; two steps right, past Load, is Quit.
		{"quit button", {key(XK_Right), key(XK_Right), key(XK_Return)}},
	};
	for (const Quit_Case &c : cases) {
		SCOPED_TRACE(c.name);
		std::filesystem::remove_all(settings_folder());
		ASSERT_TRUE(start());
		ASSERT_TRUE(wait_for_title()) << "no window";
		for (const Input &input : c.inputs) {
			window.send(input);
			// A loaded machine may run the program's logic late: each key lands on the title as
			// the previous one left it.
			std::this_thread::sleep_for(700ms);
		}
		EXPECT_EQ(wait_for_exit(30s), 0);
		EXPECT_EQ(read_file(settings_folder() + "/config.ini"), std::optional<std::string>(default_settings));
		if (pid > 0) {
			kill(pid, SIGKILL);
			waitpid(pid, nullptr, 0);
			pid = -1;
		}
	}
}

TEST_F(Title_Program_GL, ARightClickLeavesTheTitleUp)
{
	ASSERT_TRUE(start());
	ASSERT_TRUE(wait_for_title()) << "no window";
	// Off the title a right click is the back key; on it, it does nothing.
	window.send(mouse(Button3));
	EXPECT_EQ(wait_for_exit(2s), -1);
	// The title is still there and still takes the back key.
	window.send(key(XK_Escape));
	EXPECT_EQ(wait_for_exit(30s), 0);
}

} // namespace
