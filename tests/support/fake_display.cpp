// A display whose refresh rate the test sets, in place of SDL's display-mode query.
#include "fake_display.h"

#include "sprock/gfx.h"

namespace test {

namespace {

// This is a plain global because the query hook is a plain function pointer; every query reads it
// at the moment it is made.
int display_rate = 0;

// Any display but 0 fails with an SDL error. Display 0 gets SDL's real mode with only the refresh
// rate replaced. A failing real query passes its error code through and leaves the mode untouched.
int query_display_mode(int display, SDL_DisplayMode *mode)
{
	if (display != 0) {
		return SDL_SetError("no display %d", display);
	}
	const int result = SDL_GetCurrentDisplayMode(0, mode);
	if (result == 0) {
		mode->refresh_rate = display_rate;
	}
	return result;
}

} // namespace

Fake_Display::Fake_Display(int refresh_rate)
{
	display_rate = refresh_rate;
	tav::gfx::internal::set_display_mode_query(query_display_mode);
}

Fake_Display::~Fake_Display()
{
	tav::gfx::internal::set_display_mode_query(nullptr);
}

void Fake_Display::set_refresh_rate(int hz)
{
	display_rate = hz;
}

void push_window_event(SDL_WindowEventID kind)
{
	SDL_Event event{};
	event.type = SDL_WINDOWEVENT;
	event.window.event = static_cast<Uint8>(kind);
	// The window id is read from the graphics context when the event is pushed, so the event names
	// whichever window is open at that moment.
	event.window.windowID = tav::gfx::internal::gfx_context.window_id;
	SDL_PushEvent(&event);
}

void push_display_event()
{
	SDL_Event event{};
	event.type = SDL_DISPLAYEVENT;
	event.display.event = SDL_DISPLAYEVENT_CONNECTED;
	// Display 0 is the only display the fake query answers for.
	event.display.display = 0;
	SDL_PushEvent(&event);
}

} // namespace test
