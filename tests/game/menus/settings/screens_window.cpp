// The controls and video screen tests' window fixture.
#include "screens_window.h"

#include "core/launcher.h"
#include "core/settings.h"
#include "gl_window.h"
#include "sprock/error.h"
#include "sprock/font.h"
#include "sprock/gfx.h"
#include "sprock/sprock.h"
#include "test_files.h"
#include "velk/globals.h"
#include "velk/main.h"
#include "velk/main_loop.h"

namespace settings_test {

// Starts the game windowed at 576 by 324, which gives the 144 by 81 view that the tests' pixel and
// click positions are reckoned in.
Screens_Window::Screens_Window() : Game_Window({"ferrowyn", "+windowed", "+width", "576", "+height", "324"}) {}

void Screens_Window::SetUp()
{
	// The two conversion switches are kept before anything touches them, so TearDown can restore
	// them whatever state a screen left them in.
	kept_focus_conversion = tav::sprock::convert_directions_to_focus_events;
	kept_dpad_conversion = tav::sprock::convert_xbox_dpad_to_arrows;
	// Settings go back to their defaults before the base SetUp, so a test never starts from what
	// an earlier test applied.
	settings() = Settings();
	Game_Window::SetUp();
	// A skipped or fatally failed base setup leaves nothing to build on, so the rest is left out.
	if (IsSkipped() || HasFatalFailure()) {
		return;
	}
	// The window's own switches are those the settings start from, as the program's are.
	keep_original_args(tav::sprock::argc, tav::sprock::argv);
	// Both fake clocks start at fixed times, and advance moves them by the same amount, so
	// transitions and slides stay in step.
	platform_clock = std::make_unique<test::Fake_Platform_Clock>(10000);
	game_clock = std::make_unique<test::Fake_Clock>(100000);
	game = make_globals();
	ASSERT_NE(game, nullptr);
	// An error thrown while loading the translation or applying settings becomes a test failure
	// carrying its message.
	try {
		velk::globals->load_translation();
		apply_staged_settings();
	}
	catch (const tav::util::Error &e) {
		GTEST_FAIL() << e.error_message;
	}
	// Arrows start out moving the focus, and the queue is emptied so events left from opening the
	// window never reach the first screen.
	tav::sprock::convert_directions_to_focus_events = true;
	SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

void Screens_Window::TearDown()
{
	game_clock.reset();
	platform_clock.reset();
	delete_sprock_args();
	Game_Window::TearDown();
	settings() = Settings();
	tav::sprock::convert_directions_to_focus_events = kept_focus_conversion;
	tav::sprock::convert_xbox_dpad_to_arrows = kept_dpad_conversion;
}

void Screens_Window::push(tav::gui::GUI *screen)
{
	tav::sprock::guis.push_back(screen);
}

void Screens_Window::frame()
{
	// The font batches are ended and flushed so this frame's text is drawn before a test reads a
	// pixel.
	tav::gfx::clear({0, 0, 0, 255});
	tav::gfx::draw_guis();
	tav::gfx::Font::end_batches();
	tav::gfx::internal::flush_font_batches();
}

void Screens_Window::advance(Uint32 ms)
{
	platform_clock->advance(ms);
	game_clock->advance(ms);
}

void Screens_Window::settle()
{
	frame();
	// The 250 ms jump between two frames is what ends opening and closing transitions and slides;
	// the tick then lets the screens act on the new state.
	advance(250);
	frame();
	tick();
}

void Screens_Window::tick()
{
	SDL_Event e{};
	// The timer event goes through the same queue and event path as input, so it is handled after
	// any events already queued.
	e.type = static_cast<Uint32>(tav::sprock::timer_event_id);
	SDL_PushEvent(&e);
	pump();
	tav::sprock::update();
}

void Screens_Window::pump()
{
	SDL_Event event;
	while (SDL_PollEvent(&event)) {
		// Each event passes through the platform's handler first, and what that returns is then
		// handled by the game.
		velk::handle_event(tav::sprock::handle_event(&event));
	}
}

void Screens_Window::key_down(SDL_Keycode key, bool repeat)
{
	SDL_Event e{};
	e.type = SDL_KEYDOWN;
	e.key.state = SDL_PRESSED;
	e.key.repeat = repeat ? 1 : 0;
	e.key.keysym.sym = key;
	SDL_PushEvent(&e);
	pump();
}

void Screens_Window::key_up(SDL_Keycode key)
{
	SDL_Event e{};
	e.type = SDL_KEYUP;
	e.key.state = SDL_RELEASED;
	e.key.keysym.sym = key;
	SDL_PushEvent(&e);
	pump();
}

void Screens_Window::press_key(SDL_Keycode key)
{
	key_down(key);
	// The release matters because widgets act on release; the tick lets polled widgets see it.
	key_up(key);
	tick();
}

namespace {

void push_pad(Uint32 type, SDL_JoystickID pad, int button)
{
	SDL_Event e{};
	e.type = type;
	e.jbutton.which = pad;
	e.jbutton.button = static_cast<Uint8>(button);
	e.jbutton.state = type == SDL_JOYBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
	SDL_PushEvent(&e);
}

void push_mouse(Uint32 type, int x, int y)
{
	SDL_Event e{};
	e.type = type;
	e.button.button = SDL_BUTTON_LEFT;
	e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
	// Aims at the centre of a view pixel: for example, (72, 40) at scale 4 with no offset lands at
	// (290, 162).
	e.button.x = static_cast<int>(tav::sprock::screen_offset.x + (x + 0.5f) * tav::sprock::scale);
	e.button.y = static_cast<int>(tav::sprock::screen_offset.y + (y + 0.5f) * tav::sprock::scale);
	SDL_PushEvent(&e);
}

} // namespace

void Screens_Window::pad_down(int button)
{
	// pad_id stays -1 until a test opens a virtual pad and sets it.
	push_pad(SDL_JOYBUTTONDOWN, pad_id, button);
	pump();
}

void Screens_Window::pad_up(int button)
{
	push_pad(SDL_JOYBUTTONUP, pad_id, button);
	pump();
}

void Screens_Window::press_pad(int button)
{
	pad_down(button);
	pad_up(button);
	tick();
}

void Screens_Window::mouse_down(int x, int y)
{
	push_mouse(SDL_MOUSEBUTTONDOWN, x, y);
	pump();
}

void Screens_Window::mouse_up(int x, int y)
{
	push_mouse(SDL_MOUSEBUTTONUP, x, y);
	pump();
}

tav::gui::GUI *Screens_Window::top() const
{
	// An empty stack gives null, so question() reports no dialog instead of reading past the end.
	return tav::sprock::guis.empty() ? nullptr : tav::sprock::guis.back();
}

std::string Screens_Window::config_text() const
{
	return test_support::read_file(cfg_filename()).value_or("");
}

std::string Screens_Window::config_value(const std::string &key) const
{
	const std::string text = config_text();
	const std::string start = key + "=";
	size_t at = 0;
	while (at < text.size()) {
		size_t end = text.find('\n', at);
		// A last line with no newline still ends at the text's end.
		if (end == std::string::npos) {
			end = text.size();
		}
		// Only a line that starts with the key followed by '=' matches, so "key_b1" never matches
		// a "key_b10=" line; "key_b1=120" gives "120".
		if (text.compare(at, start.size(), start) == 0) {
			return text.substr(at + start.size(), end - at - start.size());
		}
		at = end + 1;
	}
	return "";
}

} // namespace settings_test
