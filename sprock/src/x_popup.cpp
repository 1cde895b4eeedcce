// The native message box: a modal X11 window with up to five lines of text and
// one or two buttons, for fatal errors and failed starts.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <memory>

#include "links.h"
#include "sprock/gui.h"
#include "sprock/sprock.h"
#include "sprock/tokenizer.h"
#include "sprock/util.h"

namespace tav::gui {

namespace internal {

// Splits the text on '^', trims each piece and keeps at most five. An empty piece from the
// tokenizer ends the loop, while a piece that becomes empty only after trimming is skipped.
std::vector<std::string> popup_lines(const std::string &text)
{
	std::vector<std::string> lines;
	util::Tokenizer t(text, '^');
	while (lines.size() < 5) {
		std::string piece = t.next();
		if (piece.empty()) {
			break;
		}
		util::trim(piece);
		if (!piece.empty()) {
			lines.push_back(piece);
		}
	}
	return lines;
}

Popup_Layout popup_layout(const std::vector<int> &text_widths, const std::vector<int> &label_widths, int ascent,
	int descent)
{
	constexpr int button_w = 50, button_h = 25, button_gap = 10;
	Popup_Layout l;
	int lines = static_cast<int>(text_widths.size());
	l.line_height = ascent + descent + 2;
	int widest = text_widths.empty() ? 0 : *std::max_element(text_widths.begin(), text_widths.end());
	l.width = widest + 100;
	l.height = lines * l.line_height + 175;
	for (int i = 0; i < lines; i++) {
		l.text_positions.push_back({(l.width - text_widths[i]) / 2, 50 + (ascent + descent) + i * l.line_height});
	}
	int count = static_cast<int>(label_widths.size());
	int row_w = count * button_w + (count - 1) * button_gap;
	int left = (l.width - row_w) / 2;
	int top = lines * l.line_height + 100;
	for (int i = 0; i < count; i++) {
		int x = left + i * (button_w + button_gap);
		l.buttons.push_back({x, top, button_w, button_h});
		l.label_positions.push_back({x + 25 - label_widths[i] / 2, top + 12 + (ascent - descent) / 2});
	}
	return l;
}

// Rectangles are half-open, so a click on the right or bottom edge misses; -1 means no button was
// hit.
int popup_button_at(const Popup_Layout &layout, int x, int y)
{
	for (size_t i = 0; i < layout.buttons.size(); i++) {
		const auto &b = layout.buttons[i];
		if (x >= b.x && x < b.x + b.w && y >= b.y && y < b.y + b.h) {
			return static_cast<int>(i);
		}
	}
	return -1;
}

} // namespace internal

namespace {

// Lets unique_ptr close the display on every return path of x_popup.
struct Display_Closer {
	void operator()(Display *d) const { XCloseDisplay(d); }
};

// Returns the first pattern the server can load, or null when none loads.
XFontStruct *load_font(Display *display)
{
	const char *const patterns[] = {
		"-*-clean-*-*-*-*-16-*-*-*-*-*-*-*",
		"-bitstream-charter-medium-r-*-*-16-*-*-*-*-*-*-*",
		// Built into every X server: the box appears even where neither font is installed.
		"fixed",
	};
	for (const char *pattern : patterns) {
		if (XFontStruct *font = XLoadQueryFont(display, pattern)) {
			return font;
		}
	}
	return nullptr;
}

int text_width(XFontStruct *font, const std::string &s)
{
	return XTextWidth(font, s.c_str(), static_cast<int>(s.size()));
}

// The window's top-left corner: centred on display 0, a quarter of the margin above the middle.
tav::util::Point<int> window_position(int w, int h)
{
	// Falls back to (10,10) when SDL video is not initialised or the mode query fails. With a
	// 1920x1080 mode and a 300x211 box the corner is (810, 325).
	SDL_DisplayMode mode;
	if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_GetCurrentDisplayMode(0, &mode) != 0) {
		return {10, 10};
	}
	return {(mode.w - w) / 2, static_cast<int>(0.75f * static_cast<float>((mode.h - h) / 2))};
}

// Replaces the window's _NET_WM_STATE with the single modal atom; the constructor calls it before
// mapping the window.
void set_modal(Display *display, Window window)
{
	Atom state = XInternAtom(display, "_NET_WM_STATE", False);
	Atom modal = XInternAtom(display, "_NET_WM_STATE_MODAL", False);
	XChangeProperty(display, window, state, XA_ATOM, 32, PropModeReplace,
		reinterpret_cast<unsigned char *>(&modal), 1);
}

// Lets SDL pump its events and throws them away, all but a stop request, which stays queued for
// the program's loop; true when one is waiting.
bool drop_events_but_stop_request()
{
	SDL_PumpEvents();
	// Flushing the two ranges on either side of SDL_QUIT removes every other event while leaving a
	// quit queued.
	SDL_FlushEvents(SDL_FIRSTEVENT, SDL_QUIT - 1);
	SDL_FlushEvents(SDL_QUIT + 1, SDL_LASTEVENT);
	return SDL_HasEvent(SDL_QUIT);
}

// Owns the X window and graphics context from construction to destruction; copying is deleted so
// each is freed once. It must be destroyed while its display is still open, which the scope in
// x_popup ensures.
class Box {
public:
	Box(Display *display, int screen, XFontStruct *font, const std::string &title, std::vector<std::string> lines,
		std::vector<std::string> labels)
		: display(display), lines(std::move(lines)), labels(std::move(labels))
	{
		std::vector<int> text_widths, label_widths;
		for (const std::string &s : this->lines) {
			text_widths.push_back(text_width(font, s));
		}
		for (const std::string &s : this->labels) {
			label_widths.push_back(text_width(font, s));
		}
		// The layout is computed first because the window size comes from it.
		layout = internal::popup_layout(text_widths, label_widths, font->ascent, font->descent);

		auto pos = window_position(layout.width, layout.height);
		unsigned long white = WhitePixel(display, screen);
		unsigned long black = BlackPixel(display, screen);
		window = XCreateSimpleWindow(display, RootWindow(display, screen), pos.x, pos.y,
			static_cast<unsigned>(layout.width), static_cast<unsigned>(layout.height), 1, black, white);
		XStoreName(display, window, title.c_str());
		XSelectInput(display, window, KeyPressMask | ButtonPressMask | ExposureMask);
		Atom delete_window = XInternAtom(display, "WM_DELETE_WINDOW", False);
		XSetWMProtocols(display, window, &delete_window, 1);
		// While the game's window exists the box is marked transient for it, so the window manager
		// treats it as that window's dialog.
		if (sprock::links::gfx_inited() && sprock::links::x_window() != 0) {
			XSetTransientForHint(display, window, sprock::links::x_window());
		}
		set_modal(display, window);
		gc = XCreateGC(display, window, 0, nullptr);
		XSetFont(display, gc, font->fid);
		this->white = white;
		this->black = black;
		XMapWindow(display, window);
		XFlush(display);
	}

	~Box()
	{
		XFreeGC(display, gc);
		XDestroyWindow(display, window);
		XFlush(display);
	}

	Box(const Box &) = delete;
	Box &operator=(const Box &) = delete;

	// Waits for a choice and returns it. A stop request (SIGTERM, SIGINT, the session ending)
	// closes the box as its last button does: "OK", or "No".
	int run()
	{
		int selected = 0;
		int count = static_cast<int>(labels.size());
		for (;;) {
			XEvent event;
			// Polls without blocking, so the loop can keep pumping SDL between X events.
			if (XCheckWindowEvent(display, window, KeyPressMask | ButtonPressMask | ExposureMask, &event)) {
				if (event.type == KeyPress) {
					KeySym key = XLookupKeysym(&event.xkey, 0);
					if (key == XK_Left || key == XK_Right) {
						// Left and Right move the highlight, clamped to the buttons; with one
						// button it stays 0.
						selected = std::clamp(selected + (key == XK_Left ? -1 : 1), 0, count - 1);
						request_redraw();
					} else if (key == XK_Return) {
						return selected;
					} else if (key == XK_Escape && count == 2) {
						return 1;
					}
				} else if (event.type == ButtonPress) {
					int chosen = internal::popup_button_at(layout, event.xbutton.x, event.xbutton.y);
					if (chosen >= 0) {
						return chosen;
					}
				} else if (event.type == Expose) {
					draw(selected);
				}
				continue;
			}
			// The game window keeps answering the desktop but gets no input meanwhile.
			SDL_Delay(1);
			if (drop_events_but_stop_request()) {
				return count - 1;
			}
		}
	}

private:
	// Sends an Expose to the box itself, so the next pass of run() repaints with the new
	// highlight.
	void request_redraw()
	{
		XEvent expose{};
		expose.type = Expose;
		expose.xexpose.window = window;
		XSendEvent(display, window, False, ExposureMask, &expose);
		XFlush(display);
	}

	void draw_string(int x, int y, const std::string &s)
	{
		XDrawString(display, window, gc, x, y, s.c_str(), static_cast<int>(s.size()));
	}

	// Repaints everything from a white clear; the highlighted button is inverted, with a black
	// fill and a white label.
	void draw(int selected)
	{
		XSetForeground(display, gc, white);
		XFillRectangle(display, window, gc, 0, 0, static_cast<unsigned>(layout.width),
			static_cast<unsigned>(layout.height));
		XSetForeground(display, gc, black);
		for (size_t i = 0; i < lines.size(); i++) {
			draw_string(layout.text_positions[i].x, layout.text_positions[i].y, lines[i]);
		}
		for (size_t i = 0; i < labels.size(); i++) {
			const auto &b = layout.buttons[i];
			bool chosen = static_cast<int>(i) == selected;
			XSetForeground(display, gc, chosen ? black : white);
			XFillRectangle(display, window, gc, b.x, b.y, static_cast<unsigned>(b.w), static_cast<unsigned>(b.h));
			XSetForeground(display, gc, black);
			XDrawRectangle(display, window, gc, b.x, b.y, static_cast<unsigned>(b.w), static_cast<unsigned>(b.h));
			XSetForeground(display, gc, chosen ? white : black);
			draw_string(layout.label_positions[i].x, layout.label_positions[i].y, labels[i]);
		}
		XFlush(display);
	}

	Display *display;
	std::vector<std::string> lines;
	std::vector<std::string> labels;
	internal::Popup_Layout layout;
	Window window = 0;
	GC gc = nullptr;
	unsigned long white = 0, black = 0;
};

} // namespace

// Returns the chosen button index (0 for OK or Yes, 1 for No), or -1 for an unknown type or when
// no display or font is available. The Box lives in its own block so its window and context are
// freed before the font and the display. Afterwards it waits 100 ms and drops SDL's queued events
// again, keeping only a stop request.
int x_popup(std::string title, std::string text, Popup_Type type)
{
	std::vector<std::string> labels;
	if (type == OK) {
		labels = {"OK"};
	} else if (type == YESNO) {
		labels = {"Yes", "No"};
	} else {
		return -1;
	}
	// Without a display or a font the text still reaches the log and the terminal.
	std::unique_ptr<Display, Display_Closer> display(XOpenDisplay(nullptr));
	XFontStruct *font = display ? load_font(display.get()) : nullptr;
	if (font == nullptr) {
		util::errormsg("%s: %s\n", title.c_str(), text.c_str());
		return -1;
	}
	util::infomsg("%s: %s\n", title.c_str(), text.c_str());
	// A display index beyond the X screens falls back to the default screen.
	int screen = sprock::adapter >= 0 && sprock::adapter < ScreenCount(display.get()) ? sprock::adapter
	                                                                                   : DefaultScreen(display.get());
	int choice;
	{
		Box box(display.get(), screen, font, title, internal::popup_lines(text), labels);
		choice = box.run();
	}
	XFreeFont(display.get(), font);
	display.reset();
	SDL_Delay(100);
	drop_events_but_stop_request();
	return choice;
}

} // namespace tav::gui
