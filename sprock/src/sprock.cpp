// The platform core: the settings block and its defaults, the start and end of
// every platform module, the event path and the logic tick of input and screens.
#include "sprock/sprock.h"

#include <deque>
#include <memory>

#include "links.h"
#include "sprock/crash.h"
#include "sprock/error.h"
#include "sprock/gui.h"
#include "sprock/input.h"
#include "sprock/notifications.h"
#include "sprock/qva.h"
#include "sprock/util.h"
#include "wulx3/wulx3.h"
#include "wulx3/wulx3_sdl.h"

namespace tav::sprock {

// The screen stack: the back element is the top, which gets events and the full update.
std::vector<tav::gui::GUI *> guis;
int argc;
char **argv;
std::string window_title;
std::string organization_name;
std::string game_name;
SDL_Color black;
SDL_Color white;
SDL_Color magenta;
SDL_Color transparent;
bool opengl;
int fullscreen_key;
bool convert_xbox_dpad_to_arrows;
bool convert_directions_to_focus_events;
int key_l, key_r, key_u, key_d;
int xbox_l, xbox_r, xbox_u, xbox_d;
bool ignore_hat_diagonals;
bool mouse_button_repeats;
int mouse_button_repeat_max_movement;
float joystick_activate_threshold;
float joystick_deactivate_threshold;
int joy_index;
bool create_depth_buffer;
bool create_stencil_buffer;
float black_bar_percent;
float z_add;
void (*user_render)();
int refresh_rate;
bool hide_window;
bool use_hires_font;
int adapter;
tav::gfx::Font *font;
tav::audio::MML *music;
tav::audio::MML *widget_mml;
float music_volume;
float sfx_volume;
int samplerate;
bool dpad_below;
bool allow_dpad_below;
bool dpad_enabled;
tav::util::QVA *qva;
unsigned char *qva_pointer_to_data;
int qva_data_size;
int qva_extra_bytes_after_exe_data;
bool use_cwd;
int notification_duration;
int notification_fade_duration;
int timer_event_id;
bool logging;
bool log_tags;
int error_level;
int logic_rate;
tav::util::Size<int> screen_size;
tav::util::Size<int> real_screen_size;
tav::util::Point<int> screen_offset;
float scale;
int tile_size;
tav::gfx::Shader *default_shader;
tav::gfx::Shader *current_shader;
tav::gfx::Shader *model_shader;
SDL_Color palette[256];

// Globals not set here, such as the screen sizes, scale, tile size, shaders, joystick thresholds,
// dpad_enabled and palette, keep their values.
void set_default_settings()
{
	guis.clear();
	argc = 0;
	argv = nullptr;
	window_title = "";
	organization_name = "";
	game_name = "";
	black = {0, 0, 0, 255};
	white = {255, 255, 255, 255};
	magenta = {255, 0, 255, 255};
	transparent = {0, 0, 0, 0};
	opengl = false;
	fullscreen_key = 0;
	convert_xbox_dpad_to_arrows = false;
	convert_directions_to_focus_events = false;
	key_l = SDLK_LEFT;
	key_r = SDLK_RIGHT;
	key_u = SDLK_UP;
	key_d = SDLK_DOWN;
	// convert_dpad_to_axis uses the literals 11 to 14 rather than these settings.
	xbox_l = 11;
	xbox_r = 12;
	xbox_u = 13;
	xbox_d = 14;
	ignore_hat_diagonals = false;
	mouse_button_repeats = true;
	mouse_button_repeat_max_movement = 1;
	joy_index = 0;
	create_depth_buffer = false;
	create_stencil_buffer = false;
	black_bar_percent = 0.0f;
	z_add = 0.0f;
	user_render = nullptr;
	refresh_rate = 0;
	hide_window = false;
	use_hires_font = false;
	adapter = 0;
	font = nullptr;
	music = nullptr;
	widget_mml = nullptr;
	music_volume = 1.0f;
	sfx_volume = 1.0f;
	samplerate = 0;
	dpad_below = false;
	allow_dpad_below = false;
	qva = nullptr;
	qva_pointer_to_data = nullptr;
	qva_data_size = 0;
	qva_extra_bytes_after_exe_data = 0;
	use_cwd = false;
	notification_duration = 3000;
	notification_fade_duration = 500;
	// -1 means no SDL user event has been registered; start() registers one.
	timer_event_id = -1;
	logging = false;
	log_tags = true;
	error_level = 1;
	// 60 makes Sprite::update_all advance 16 per tick.
	logic_rate = 60;
}

// ---- the platform core ----

namespace {

// Used when static_start is given 0; the assertion pins the combined value.
constexpr int default_sdl_init_flags =
	SDL_INIT_TIMER | SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_JOYSTICK | SDL_INIT_HAPTIC;
static_assert(default_sdl_init_flags == 0x1231);

// The one current event record and the one focus-event record. Every delivery
// writes into them; callers that keep an event copy it.
WULX_Event wulx_event;
tav::input::Focus_Event focus_event;
// First in, first out: push_event adds, pop_pushed_event takes, event_in_queue searches.
std::deque<WULX_Event> pushed_events;
// Set when a toggle starts. A resize or size-change event, a failed toggle or the timeout in
// update clears it; while set, update returns false.
bool waiting_for_fullscreen_change = false;
Uint32 fullscreen_change_start = 0;
bool quitting = false;

Uint32 sdl_ticks()
{
	return SDL_GetTicks();
}
// set_tick_source may replace it, and null restores SDL.
internal::Tick_Source tick_source = sdl_ticks;

// Controller d-pad buttons as stick-axis events of the same controller.
void convert_dpad_to_axis(WULX_Event *e)
{
	if (e->type != WULX_JOY_DOWN && e->type != WULX_JOY_UP) {
		return;
	}
	int button = e->joystick.button;
	if (button < 11 || button > 14) {
		return;
	}
	bool down = e->type == WULX_JOY_DOWN;
	e->type = WULX_JOY_AXIS;
	e->joystick.button = -1;
	e->joystick.axis = button <= 12 ? 0 : 1;
	e->joystick.value = !down ? 0.0f : (button == 11 || button == 13) ? -1.0f : 1.0f;
}

// The start time lets update give up waiting. The screen is cleared to black before and after the
// switch.
void toggle_fullscreen_window()
{
	waiting_for_fullscreen_change = true;
	fullscreen_change_start = get_ticks();
	links::clear_and_present(black);
	bool on = !links::is_fullscreen_window();
	links::set_fullscreen_window(on);
	SDL_Window *window = links::window();
	if (window == nullptr ||
	    SDL_SetWindowFullscreen(window, on ? static_cast<Uint32>(SDL_WINDOW_FULLSCREEN_DESKTOP) : 0u) != 0) {
		// No resize will come to end the wait.
		util::infomsg("Full-screen toggle failed: %s\n", SDL_GetError());
		waiting_for_fullscreen_change = false;
	}
	links::clear_and_present(black);
}

// The common path of every delivery: e is the current record.
WULX_Event *real_handle_wulx_event(WULX_Event *e)
{
	if (e->type == WULX_UNKNOWN) {
		return e;
	}
	if (convert_xbox_dpad_to_arrows) {
		convert_dpad_to_axis(e);
	}
	if (convert_directions_to_focus_events && tav::input::convert_to_focus_event(e, &focus_event)) {
		e = &focus_event;
	}
	if (e->type == WULX_MOUSE_DOWN || e->type == WULX_MOUSE_UP || e->type == WULX_MOUSE_AXIS) {
		links::apply_mouse_cursor();
	}
	bool outside = links::scale_mouse_event(e);
	tav::input::handle_event(e);
	if (outside) {
		return e;
	}
	if (!guis.empty()) {
		tav::gui::GUI *top = guis.back();
		if (!top->is_transitioning_out()) {
			top->handle_event(e);
		}
	}
	// Key code 0 is no key at all: a "no key set" full-screen key never toggles.
	if (!links::is_real_fullscreen() && e->type == WULX_KEY_DOWN && fullscreen_key != 0 &&
	    e->keyboard.code == fullscreen_key && !e->keyboard.is_repeat) {
		toggle_fullscreen_window();
	}
	return e;
}

bool same_mouse(const WULX_Event &a, const WULX_Event &b)
{
	return a.mouse.button == b.mouse.button && a.mouse.x == b.mouse.x && a.mouse.y == b.mouse.y &&
	       a.mouse.normalised == b.mouse.normalised && a.mouse.is_touch == b.mouse.is_touch &&
	       a.mouse.finger == b.mouse.finger && a.mouse.is_repeat == b.mouse.is_repeat;
}

bool same_joystick(const WULX_Event &a, const WULX_Event &b)
{
	return a.joystick.id == b.joystick.id && a.joystick.button == b.joystick.button &&
	       a.joystick.axis == b.joystick.axis && a.joystick.hat_x == b.joystick.hat_x &&
	       a.joystick.hat_y == b.joystick.hat_y && a.joystick.value == b.joystick.value &&
	       a.joystick.is_repeat == b.joystick.is_repeat;
}

// Types must agree. Then keys compare code and repeat, mouse and joystick events compare their
// fields exactly, focus compares its kind, and any other type matches on type alone.
bool pushed_matches(const WULX_Event &q, const WULX_Event &e)
{
	if (q.type != e.type) {
		return false;
	}
	switch (e.type) {
	case WULX_KEY_DOWN:
	case WULX_KEY_UP:
		return q.keyboard.code == e.keyboard.code && q.keyboard.is_repeat == e.keyboard.is_repeat;
	case WULX_MOUSE_DOWN:
	case WULX_MOUSE_UP:
	case WULX_MOUSE_AXIS:
	case WULX_MOUSE_WHEEL:
		return same_mouse(q, e);
	case WULX_JOY_DOWN:
	case WULX_JOY_UP:
	case WULX_JOY_AXIS:
	case WULX_JOY_HAT:
		return same_joystick(q, e);
	case WULX_FOCUS:
		return q.focus.type == e.focus.type;
	default:
		return true;
	}
}

// The hat position of an SDL hat value as the queue query reads it: a value
// that is no hat position matches nothing.
void queue_hat_direction(int value, int &x, int &y)
{
	if (!wulx_sdl_hat_direction(value, &x, &y)) {
		x = y = -2;
	}
}

// Compares a raw SDL event with a converted one: ints become floats and must be exactly equal, and
// the registered timer type matches any WULX_TICK.
bool sdl_matches(const SDL_Event &s, const WULX_Event &e)
{
	switch (s.type) {
	case SDL_KEYDOWN:
	case SDL_KEYUP:
		return e.type == (s.type == SDL_KEYDOWN ? WULX_KEY_DOWN : WULX_KEY_UP) &&
		       s.key.keysym.sym == e.keyboard.code && (s.key.repeat != 0) == e.keyboard.is_repeat;
	case SDL_MOUSEMOTION:
		return e.type == WULX_MOUSE_AXIS && static_cast<float>(s.motion.x) == e.mouse.x &&
		       static_cast<float>(s.motion.y) == e.mouse.y;
	case SDL_MOUSEBUTTONDOWN:
	case SDL_MOUSEBUTTONUP:
		return e.type == (s.type == SDL_MOUSEBUTTONDOWN ? WULX_MOUSE_DOWN : WULX_MOUSE_UP) &&
		       s.button.button == e.mouse.button && static_cast<float>(s.button.x) == e.mouse.x &&
		       static_cast<float>(s.button.y) == e.mouse.y;
	case SDL_MOUSEWHEEL:
		return e.type == WULX_MOUSE_WHEEL && static_cast<float>(s.wheel.x) == e.mouse.x &&
		       static_cast<float>(s.wheel.y) == e.mouse.y;
	case SDL_JOYAXISMOTION:
		return e.type == WULX_JOY_AXIS && s.jaxis.which == e.joystick.id && s.jaxis.axis == e.joystick.axis &&
		       wulx_sdl_axis_value(s.jaxis.value) == e.joystick.value;
	case SDL_JOYHATMOTION: {
		int x, y;
		queue_hat_direction(s.jhat.value, x, y);
		return e.type == WULX_JOY_HAT && s.jhat.which == e.joystick.id && x == e.joystick.hat_x &&
		       y == e.joystick.hat_y;
	}
	case SDL_JOYBUTTONDOWN:
	case SDL_JOYBUTTONUP:
		return e.type == (s.type == SDL_JOYBUTTONDOWN ? WULX_JOY_DOWN : WULX_JOY_UP) &&
		       s.jbutton.which == e.joystick.id && s.jbutton.button == e.joystick.button;
	default:
		return timer_event_id != -1 && s.type == static_cast<Uint32>(timer_event_id) && e.type == WULX_TICK;
	}
}

// A resize ends the full-screen wait. It resizes only this window, and not in real full screen.
void handle_window_event(const SDL_WindowEvent &w)
{
	switch (w.event) {
	case SDL_WINDOWEVENT_RESIZED:
		waiting_for_fullscreen_change = false;
		if (w.windowID == links::window_id() && !links::is_real_fullscreen()) {
			links::resize_window(w.data1, w.data2);
		}
		break;
	case SDL_WINDOWEVENT_SIZE_CHANGED:
		waiting_for_fullscreen_change = false;
		// In full screen a new size is a new display mode, which may have another rate.
		links::read_display_rate();
		break;
	case SDL_WINDOWEVENT_DISPLAY_CHANGED:
		links::read_display_rate();
		break;
	case SDL_WINDOWEVENT_ENTER:
		links::set_mouse_in_window(true);
		break;
	case SDL_WINDOWEVENT_LEAVE:
		links::set_mouse_in_window(false);
		break;
	default:
		break;
	}
}

// Out of the stack before deletion, as in end().
void remove_screen(tav::gui::GUI *screen)
{
	std::erase(guis, screen);
	delete screen;
}

void end_data_source_and_audio()
{
	links::delete_widget_sound();
	links::audio_end();
	links::delete_data_source();
}

} // namespace

Uint32 get_ticks()
{
	return tick_source();
}

namespace internal {

void set_tick_source(Tick_Source source)
{
	tick_source = source != nullptr ? source : sdl_ticks;
}

bool is_waiting_for_fullscreen_change()
{
	return waiting_for_fullscreen_change;
}

bool is_quitting()
{
	return quitting;
}

// The caller's event is copied into the record, so the conversions never change it.
WULX_Event *handle_wulx_event(WULX_Event *event)
{
	wulx_event = *event;
	return real_handle_wulx_event(&wulx_event);
}

} // namespace internal

// Every event is kept.
int event_filter(void *, SDL_Event *)
{
	return 1;
}

bool static_start_all(int sdl_init_flags)
{
	links::audio_static_start();
	links::gfx_static_start();
	return static_start(sdl_init_flags);
}

// Settings and event state are reset before SDL starts, and 0 selects the default flags. Failure
// throws rather than returning false.
bool static_start(int sdl_init_flags)
{
	set_default_settings();
	pushed_events.clear();
	waiting_for_fullscreen_change = false;
	quitting = false;
	Uint32 flags = sdl_init_flags == 0 ? default_sdl_init_flags : static_cast<Uint32>(sdl_init_flags);
	if (SDL_Init(flags) != 0) {
		throw util::Error(util::string_printf("SDL_Init failed: %s.", SDL_GetError()));
	}
	SDL_SetEventFilter(event_filter, nullptr);
	return true;
}

void static_end()
{
	links::gfx_static_end();
	SDL_Quit();
}

bool start()
{
	// Registered once. When SDL has no type left it returns (Uint32)-1, timer_event_id stays -1,
	// and no event becomes a tick.
	if (timer_event_id == -1) {
		Uint32 id = SDL_RegisterEvents(1);
		if (id != static_cast<Uint32>(-1)) {
			timer_event_id = static_cast<int>(id);
		}
	}
	links::make_data_source();
	links::load_widget_sound();
	wulx_event = WULX_Event();
	focus_event = tav::input::Focus_Event();
	return true;
}

std::string data_source_problem()
{
	return links::data_source_problem();
}

// Started in order: utilities, crash dumps, audio, core, graphics, input. A graphics failure ends
// the data source and audio; an input failure also ends graphics.
bool start_all(int scaled_w, int scaled_h, bool force_integer_scaling, int window_w, int window_h)
{
	util::start();
	// Once the settings folder and log.txt are known: the handler needs both.
	util::start_crashdumps();
	links::audio_start();
	start();
	bool gfx_ok;
	try {
		gfx_ok = links::gfx_start(scaled_w, scaled_h, force_integer_scaling, window_w, window_h);
	} catch (util::Error &) {
		end_data_source_and_audio();
		throw;
	}
	if (!gfx_ok) {
		end_data_source_and_audio();
		throw util::Error("gfx::start failed.");
	}
	if (!tav::input::start()) {
		links::gfx_end();
		end_data_source_and_audio();
		throw util::Error("input::start failed.");
	}
	return true;
}

void end()
{
	// Out of the stack first: a screen's destructor must not find itself there.
	std::vector<tav::gui::GUI *> screens;
	screens.swap(guis);
	// Deleted bottom to top.
	for (tav::gui::GUI *screen : screens) {
		delete screen;
	}
	links::delete_widget_sound();
	links::delete_data_source();
	pushed_events.clear();
	util::infomsg("%d unfreed images.\n", links::unfreed_images());
}

void end_all()
{
	tav::input::end();
	links::gfx_end();
	end();
	links::audio_end();
	util::end();
}

// Window, display and quit events have their side effects before conversion; quitting makes update
// return false.
WULX_Event *handle_event(SDL_Event *event)
{
	if (event->type == SDL_WINDOWEVENT) {
		handle_window_event(event->window);
	} else if (event->type == SDL_DISPLAYEVENT) {
		// A display came, went or turned: the window may be on another one now.
		links::read_display_rate();
	} else if (event->type == SDL_QUIT) {
		quitting = true;
	}
	if (timer_event_id != -1 && event->type == static_cast<Uint32>(timer_event_id)) {
		// A tick keeps what the previous event left in the record.
		wulx_event.type = WULX_TICK;
	} else {
		wulx_event = wulx_sdl_convert_event(event);
	}
	return real_handle_wulx_event(&wulx_event);
}

void push_event(WULX_Event event)
{
	pushed_events.push_back(event);
}

// The front is copied into the record before it is popped.
WULX_Event *pop_pushed_event()
{
	if (pushed_events.empty()) {
		return nullptr;
	}
	wulx_event = pushed_events.front();
	pushed_events.pop_front();
	return real_handle_wulx_event(&wulx_event);
}

bool event_in_queue(WULX_Event event)
{
	for (const WULX_Event &q : pushed_events) {
		if (pushed_matches(q, event)) {
			return true;
		}
	}
	// At most 100 waiting SDL events are peeked, without taking them off the queue.
	SDL_Event waiting[100];
	int n = SDL_PeepEvents(waiting, 100, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
	for (int i = 0; i < n; i++) {
		if (sdl_matches(waiting[i], event)) {
			return true;
		}
	}
	return false;
}

// Only the top is checked: with three screens and a full-screen top the result is 2, otherwise 0.
size_t first_drawn_screen()
{
	// A screen covering the whole screen hides everything below it.
	return !guis.empty() && guis.back() != nullptr && guis.back()->is_fullscreen() ? guis.size() - 1 : 0;
}

// While waiting for full screen or quitting, returns false and updates nothing.
bool update()
{
	if (waiting_for_fullscreen_change &&
	    get_ticks() - fullscreen_change_start >= internal::fullscreen_change_timeout) {
		// The window kept its size, so no resize event ends the wait.
		waiting_for_fullscreen_change = false;
	}
	if (waiting_for_fullscreen_change || quitting) {
		return false;
	}
	if (links::work_image_size_differs()) {
		links::recreate_work_image();
	}
	tav::input::update();
	tav::gfx::expire_notifications();
	if (guis.empty()) {
		return true;
	}
	tav::gui::GUI *top = guis.back();
	// This tick's walk: screens pushed or removed meanwhile wait for the next one.
	std::vector<tav::gui::GUI *> below(guis.begin(), guis.end() - 1);

	// The top gets back the focus it saved while it was lower down.
	if (top->gui != nullptr && top->gui->get_focus() == nullptr) {
		top->gui->set_focus(top->saved_focus);
	}
	if (!top->is_transitioning_out()) {
		top->update();
	}
	// remove_screen deletes top; only the copies in below are used after this.
	if (top->is_transitioning_out() && top->is_transition_out_finished()) {
		remove_screen(top);
	}
	// Screens below lose their focus, saved for when they are on top again, so only the top holds
	// focus.
	for (tav::gui::GUI *screen : below) {
		if (screen->gui != nullptr && screen->gui->get_focus() != nullptr) {
			screen->saved_focus = screen->gui->get_focus();
			screen->gui->set_focus(nullptr);
		}
		if (!screen->is_transitioning_out()) {
			screen->update_background();
		}
		if (screen->is_transitioning_out() && screen->is_transition_out_finished()) {
			remove_screen(screen);
		}
	}
	// The screens a frame would draw open on the tick, drawn or not.
	for (size_t i = first_drawn_screen(); i < guis.size(); i++) {
		if (guis[i] != nullptr) {
			guis[i]->advance_opening();
		}
	}
	return true;
}

} // namespace tav::sprock
