// The real program started as a player starts it, and its window driven with keys sent through
// the X server, as a player's keyboard reaches SDL's queue. For tests of the whole program.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <sys/types.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace test_support {

using namespace std::chrono_literals;

// One input a player gives: a key (pressed, held a moment, released) or a mouse button.
struct Input {
	KeySym key = NoSymbol;
	unsigned mouse_button = 0;
};
inline Input key(KeySym k)
{
	return {k, 0};
}
inline Input mouse(unsigned button)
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

	// find(pid), tried until the window is on the display; false when none shows within a minute.
	bool wait_to_find(pid_t pid)
	{
		const auto deadline = std::chrono::steady_clock::now() + 60s;
		while (!find(pid)) {
			if (std::chrono::steady_clock::now() > deadline) {
				return false;
			}
			std::this_thread::sleep_for(50ms);
		}
		return true;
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

	// The window's size on the display as the X server has it, or (0, 0) when it is unknown.
	std::pair<int, int> size() { return window ? size_of(window) : std::pair<int, int>(0, 0); }
	// The size of the display (its root window).
	std::pair<int, int> display_size()
	{
		return display ? size_of(DefaultRootWindow(display)) : std::pair<int, int>(0, 0);
	}

	// A key pressed or released alone, for a driver that decides itself how long a key is held.
	void press(KeySym key) { send_key(key, KeyPress); }
	void release(KeySym key) { send_key(key, KeyRelease); }

	// The display as a binary PPM picture; false when it cannot be read or written.
	bool screenshot(const std::string &path)
	{
		Window root = DefaultRootWindow(display);
		XWindowAttributes attributes;
		if (!display || !XGetWindowAttributes(display, root, &attributes)) {
			return false;
		}
		XImage *image = XGetImage(display, root, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
		if (image == nullptr) {
			return false;
		}
		std::string ppm = "P6\n" + std::to_string(attributes.width) + " " + std::to_string(attributes.height) + "\n255\n";
		for (int y = 0; y < attributes.height; y++) {
			for (int x = 0; x < attributes.width; x++) {
				const unsigned long pixel = XGetPixel(image, x, y);
				ppm += static_cast<char>((pixel >> 16) & 0xff);
				ppm += static_cast<char>((pixel >> 8) & 0xff);
				ppm += static_cast<char>(pixel & 0xff);
			}
		}
		XDestroyImage(image);
		FILE *file = std::fopen(path.c_str(), "wb");
		if (file == nullptr) {
			return false;
		}
		const bool written = std::fwrite(ppm.data(), 1, ppm.size(), file) == ppm.size();
		return std::fclose(file) == 0 && written;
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
	std::pair<int, int> size_of(Window w)
	{
		XWindowAttributes attributes;
		if (!XGetWindowAttributes(display, w, &attributes)) {
			return {0, 0};
		}
		return {attributes.width, attributes.height};
	}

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
		e.keycode = XKeysymToKeycode(display, sym);
		send_to_window(e, type, type == KeyPress ? KeyPressMask : KeyReleaseMask);
	}

	void send_button(unsigned button, int type)
	{
		XButtonEvent e;
		std::memset(&e, 0, sizeof e);
		e.button = button;
		e.x = e.y = 40;
		send_to_window(e, type, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask);
	}

	// A key or button event of the type, addressed to the program's window and sent now.
	template <class Event> void send_to_window(Event &e, int type, long mask)
	{
		e.type = type;
		e.display = display;
		e.window = window;
		e.root = DefaultRootWindow(display);
		e.time = CurrentTime;
		e.same_screen = True;
		XSendEvent(display, window, True, mask, reinterpret_cast<XEvent *>(&e));
		XFlush(display);
	}

	Display *display;
	Window window = 0;
	pid_t program = 0;
};

} // namespace test_support
