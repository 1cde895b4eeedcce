// The main loop's logic: events, logic ticks, the end test and the drawing order of a frame.
#include "velk/main_loop.h"

#include "sprock/sprock.h"
#include "velk/area_game.h"
#include "velk/battle_game.h"
#include "velk/general.h"
#include "velk/globals.h"
#include "velk/omnipresent.h"
#include "wulx3/event.h"

namespace velk {

namespace {

// This stays at (-1, -1) until the first mouse axis event arrives.
tav::util::Point<int> mouse_position{-1, -1};
// handle_event compares the current screen size with this one to detect a resize.
tav::util::Size<int> last_screen_size;

WULX_Event *quit_event()
{
	// One static event is built on the first call; only its type is set, and every later call
	// returns the same pointer.
	static WULX_Event event = [] {
		WULX_Event quit;
		quit.type = WULX_QUIT;
		return quit;
	}();
	return &event;
}

// The rate the platform last read from the window's display, 60 when it does not know it.
float current_display_rate()
{
	// A refresh rate of zero or below counts as unknown.
	return tav::sprock::refresh_rate > 0 ? static_cast<float>(tav::sprock::refresh_rate) : 60.0f;
}

bool is_mouse_event(const SDL_Event &event)
{
	return event.type == SDL_MOUSEMOTION || event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP;
}

// Runs the game in slot; a game that ends is deleted, unless it has already left its slot.
// True when the game's run returned false.
template<typename G>
bool run_slot(G *&slot)
{
	// run returning true means the game goes on, so its slot is left alone. When run returns false
	// but the game has already replaced or cleared its own slot, the game is not deleted here.
	G *game = slot;
	if (game->run()) {
		return false;
	}
	if (slot == game) {
		slot = nullptr;
		delete game;
	}
	return true;
}

} // namespace

// Double rather than float keeps whole-millisecond accuracy however long the game runs.
int ticks_due(Ticks elapsed, std::int64_t ticks_run, int logic_rate)
{
	// At the very start the elapsed time can be zero or negative; one tick runs then, and there is
	// no division by zero.
	if (elapsed <= 0) {
		return 1;
	}
	// tick_rate is the ticks per second reached since the start. For example, with 55 ticks in
	// 1000 ms and logic_rate 60, two values come out: 5 ticks are due; a rate of 59.5 is within 1
	// of the target, so 0 ticks are due. Because the count starts from the start time, a loop that
	// falls behind runs several ticks at once to catch up.
	const double tick_rate = ticks_run / (elapsed / 1000.0);
	return tick_rate > logic_rate - 1 ? 0 : static_cast<int>(logic_rate - tick_rate);
}

bool loop_is_slow(Ticks elapsed, std::int64_t iterations, float display_rate)
{
	if (elapsed <= 0) {
		return false;
	}
	// For example, with a display rate of 60, 110 iterations in 2000 ms give 55 per second, which
	// is below 58, so the loop counts as slow.
	return iterations / (elapsed / 1000.0) < display_rate - 2;
}

// For example, a rate of 60 gives 1000 / 60.5, about 16.53 ms, which is slightly shorter than the
// display's own period.
Frame_Pacer::Frame_Pacer(float display_rate) : frame_time(1000.0 / (display_rate + 0.5)) {}

Ticks Frame_Pacer::wait_after_frame(Ticks now)
{
	// On the first call, or when more than a whole frame behind, the schedule restarts from now
	// with no wait, instead of returning a run of frames with no wait at all.
	if (!started || now >= next_frame + frame_time) {
		started = true;
		next_frame = now + frame_time;
		return 0;
	}
	// Otherwise the schedule moves forward from its own previous target, not from now. For
	// example, with next_frame 100, frame_time 16.53 and now 95, the wait is 5 and the next target
	// becomes 116.53. Fractions of a tick are dropped from the wait.
	const double wait = next_frame - now;
	next_frame += frame_time;
	return wait > 0 ? static_cast<Ticks>(wait) : 0;
}

Event_Rewrite rewrite_event(SDL_Event &event, const Event_Context &context)
{
	Event_Rewrite rewrite;
	switch (event.type) {
	case SDL_QUIT:
		// With no area or battle game, a quit leaves the loop at once. During play it goes through
		// the engine's quit path.
		rewrite.leave_loop = !context.play_exists;
		rewrite.engine_quit = context.play_exists;
		break;
	case SDL_MOUSEBUTTONDOWN:
		// A right button press becomes an Escape key press everywhere except on the title GUI.
		// Only the press is rewritten, so no matching key release is produced.
		if (event.button.button == SDL_BUTTON_RIGHT && !context.title_gui_is_top) {
			SDL_Event key{};
			key.type = SDL_KEYDOWN;
			key.key.timestamp = event.button.timestamp;
			key.key.windowID = event.button.windowID;
			key.key.state = SDL_PRESSED;
			key.key.repeat = 0;
			key.key.keysym.sym = SDLK_ESCAPE;
			event = key;
		}
		break;
	case SDL_KEYDOWN:
	case SDL_KEYUP:
		// The Select key becomes key_b1, the Android back key becomes key_b2, and an F12 press
		// asks for the translation to be reloaded.
		if (event.key.keysym.sym == SDLK_SELECT) {
			event.key.keysym.sym = context.key_b1;
		}
		else if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_F12) {
			rewrite.reload_translation = true;
		}
		if (event.key.keysym.sym == SDLK_AC_BACK) {
			event.key.keysym.sym = context.key_b2;
		}
		break;
	case SDL_FINGERDOWN: {
		// Finger coordinates arrive as fractions of the real screen. They are turned into virtual
		// pixels: for example, x 0.5 on a 1920-wide screen with offset 0 and scale 4 gives 240.
		float x = (event.tfinger.x * context.real_screen_size.w - context.screen_offset.x) / context.scale;
		float y = (event.tfinger.y * context.real_screen_size.h - context.screen_offset.y) / context.scale;
		rewrite.corner_touch = Omnipresent_Game::in_corner_triangle(x, y, context.tile_size);
		break;
	}
	default:
		break;
	}
	return rewrite;
}

Game *get_top_game()
{
	// Only one game is on top, in this order: battle, menu, shop, then area. The result is null
	// when none of them exists, or when globals is missing.
	if (!globals) {
		return nullptr;
	}
	if (globals->battle_game) {
		return globals->battle_game;
	}
	if (globals->menu_game) {
		return globals->menu_game;
	}
	if (globals->shop_game) {
		return globals->shop_game;
	}
	return globals->area_game;
}

tav::util::Point<int> get_mouse_position()
{
	return mouse_position;
}

void handle_event(WULX_Event *event)
{
	// Null events, unknown events, and any event that arrives while globals is missing are all
	// ignored.
	if (!event || event->type == WULX_UNKNOWN || !globals) {
		return;
	}
	if (event->type == WULX_QUIT) {
		quit_all();
		// iterate reads quit_requested and ends the loop once no screens and no play remain.
		globals->quit_requested = true;
	}
	else if (event->type == WULX_MOUSE_AXIS) {
		mouse_position = {static_cast<int>(event->mouse.x), static_cast<int>(event->mouse.y)};
	}
	// The top game gets the event first, then the omnipresent game. A size change is passed on to
	// both of them, once for each change.
	if (Game *top = get_top_game()) {
		top->handle_event(event);
	}
	if (globals->omnipresent_game) {
		globals->omnipresent_game->handle_event(event);
	}
	if (tav::sprock::screen_size != last_screen_size) {
		last_screen_size = tav::sprock::screen_size;
		if (Game *top = get_top_game()) {
			top->resize(last_screen_size);
		}
		if (globals->omnipresent_game) {
			globals->omnipresent_game->resize(last_screen_size);
		}
	}
}

Main_Loop::Main_Loop(Loop_Services &services) : services(services) {}

void Main_Loop::begin()
{
	auto *omnipresent = new Omnipresent_Game();
	globals->omnipresent_game = omnipresent;
	// The qualified call runs Game's start, not any override that Omnipresent_Game has.
	omnipresent->Game::start();
	globals->add_title_gui();

	// Every counter starts again from zero, and last_update starts true so that the first
	// iteration may draw.
	display_rate = current_display_rate();
	pacer = Frame_Pacer(display_rate);
	start_time = real_ticks();
	rate_start_time = start_time;
	rate_start_iterations = 0;
	iterations = 0;
	ticks_run = 0;
	frames_drawn = 0;
	last_update = true;
	// The size is recorded now, so the first event handled does not count as a resize.
	last_screen_size = tav::sprock::screen_size;
}

void Main_Loop::run()
{
	begin();
	while (iterate()) {
	}
}

Event_Context Main_Loop::event_context() const
{
	Event_Context context;
	context.play_exists = globals->area_game || globals->battle_game;
	context.title_gui_is_top = globals->title_gui_is_top();
	context.key_b1 = globals->key_b1;
	context.key_b2 = globals->key_b2;
	context.real_screen_size = tav::sprock::real_screen_size;
	context.screen_offset = tav::sprock::screen_offset;
	context.scale = tav::sprock::scale;
	context.tile_size = tav::sprock::tile_size;
	return context;
}

bool Main_Loop::take_sdl_event(SDL_Event &event)
{
	// The result is false only for a quit with no play in progress; that event still reaches the
	// platform before the loop leaves.
	Event_Rewrite rewrite = rewrite_event(event, event_context());
	if (rewrite.leave_loop) {
		services.deliver(event);
		return false;
	}
	if (rewrite.reload_translation) {
		globals->load_translation();
	}
	// While the on-screen controller is on, mouse events and any event it consumes stop here.
	// Touches in the corner triangle always continue.
	if (!rewrite.corner_touch && services.controller_enabled()) {
		if (is_mouse_event(event) || services.controller_event(event)) {
			return true;
		}
	}
	if (rewrite.engine_quit) {
		// A stop request from the system ends the game even while the quit question is open:
		// the question closes first, so that the games run again and can end.
		if (globals->is_mini_paused()) {
			globals->quit(false);
		}
		handle_event(quit_event());
		return true;
	}
	// The platform always gets the event, but the games miss it while the mini-pause is on.
	WULX_Event *delivered = services.deliver(event);
	if (!globals->is_mini_paused()) {
		handle_event(delivered);
	}
	return true;
}

void Main_Loop::run_logic_tick()
{
	// Only the top slot runs, in the same order as get_top_game. When a battle ends, the
	// omnipresent game's fade is ended. The omnipresent game runs on every tick, after the top
	// game.
	services.update_animations();
	if (globals->battle_game) {
		if (run_slot(globals->battle_game) && globals->omnipresent_game) {
			globals->omnipresent_game->end_fade();
		}
	}
	else if (globals->menu_game) {
		run_slot(globals->menu_game);
	}
	else if (globals->shop_game) {
		run_slot(globals->shop_game);
	}
	else if (globals->area_game) {
		run_slot(globals->area_game);
	}
	if (globals->omnipresent_game) {
		globals->omnipresent_game->run();
	}
}

bool Main_Loop::iterate()
{
	globals->loop();
	services.check_work_image();
	// The on-screen controller is shown only when the setting is on and the player can walk.
	services.enable_controller(globals->use_onscreen_controller && globals->can_walk());

	SDL_Event event;
	while (services.poll_event(event)) {
		if (!take_sdl_event(event)) {
			return false;
		}
	}
	// Pushed events reach the engine even during the mini-pause.
	while (WULX_Event *pushed = services.pop_pushed_event()) {
		handle_event(pushed);
	}

	const Ticks now = real_ticks();
	follow_display_rate(now);
	// The tick count is measured from the start of the loop, but slowness is measured from the
	// last change of display rate.
	const int due = ticks_due(now - start_time, ticks_run, tav::sprock::logic_rate);
	const bool slow = loop_is_slow(now - rate_start_time, iterations - rate_start_iterations, display_rate);
	if (due > 0) {
		services.logic_begins();
	}
	// Platform updates and timer events run for every due tick even during the mini-pause; game
	// logic does not. last_update keeps only the result of the last update.
	for (int i = 0; i < due; i++) {
		last_update = services.update();
		handle_event(services.deliver_timer_event());
		if (services.controller_enabled()) {
			services.update_controller();
		}
	}
	ticks_run += due;
	if (!globals->is_mini_paused()) {
		for (int i = 0; i < due; i++) {
			run_logic_tick();
		}
	}
	if (due > 0) {
		services.logic_ends(due);
	}

	// With no screens and no area or battle game, the loop ends if a quit was requested or if the
	// title GUI cannot be added; otherwise the title GUI comes back.
	if (!services.has_screens() && !globals->area_game && !globals->battle_game) {
		if (globals->quit_requested || !globals->add_title_gui()) {
			return false;
		}
	}

	// No frame is drawn when the last update returned false, when the loop is slow, or when the
	// services decline a frame. The pacing wait happens only after a drawn frame.
	if (last_update && !slow && services.wants_frame()) {
		draw_frame();
		wait_ticks(pacer.wait_after_frame(real_ticks()));
	}
	iterations++;
	return true;
}

void Main_Loop::follow_display_rate(Ticks now)
{
	const float rate = current_display_rate();
	// Both values come from current_display_rate, so an exact comparison finds every change.
	if (rate == display_rate) {
		return;
	}
	display_rate = rate;
	pacer = Frame_Pacer(rate);
	// The average since the start was reached at the old rate: on a faster display it would call
	// the loop slow and skip frames until the iterations caught up.
	rate_start_time = now;
	rate_start_iterations = iterations;
}

void Main_Loop::draw_frame()
{
	// The omnipresent game draws above the top game's base layer but below its fore layer. The
	// screens lie between the two fore layers, and the notifications and controller are drawn
	// above everything.
	services.clear_frame();
	Game *top = get_top_game();
	Omnipresent_Game *omnipresent = globals->omnipresent_game;
	if (top) {
		top->draw();
	}
	if (omnipresent) {
		omnipresent->draw();
	}
	if (top) {
		top->draw_fore();
	}
	services.draw_screens();
	if (omnipresent) {
		omnipresent->draw_fore();
	}
	services.draw_notifications();
	if (services.controller_enabled()) {
		services.draw_controller();
	}
	services.present();
	frames_drawn++;
}

} // namespace velk
