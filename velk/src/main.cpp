// The engine's start, main loop and end on the real platform.
#include "velk/main.h"

#include <memory>

#include "sprock/font.h"
#include "sprock/gfx.h"
#include "sprock/gui.h"
#include "sprock/image.h"
#include "sprock/image_base.h"
#include "sprock/notifications.h"
#include "sprock/pixel_font.h"
#include "sprock/qva.h"
#include "sprock/sprock.h"
#include "sprock/util.h"
#include "velk/area_game.h"
#include "velk/battle_game.h"
#include "velk/globals.h"
#include "velk/omnipresent.h"
#include "velk/onscreen_controller.h"
#include "wulx3/wulx3.h"

namespace velk {

namespace {

// The loop's needs, met by the platform.
class Platform_Services : public Loop_Services {
public:
	// The loop calls this until it returns false, so one iteration takes every event that is
	// already queued.
	bool poll_event(SDL_Event &event) override { return SDL_PollEvent(&event) != 0; }
	WULX_Event *deliver(SDL_Event &event) override { return tav::sprock::handle_event(&event); }
	WULX_Event *pop_pushed_event() override { return tav::sprock::pop_pushed_event(); }
	bool update() override { return tav::sprock::update(); }
	WULX_Event *deliver_timer_event() override
	{
		// This builds a zeroed event with only the engine's timer type set, so handle_event treats
		// it like a queued timer event; the loop calls this once for each logic tick.
		SDL_Event timer{};
		timer.type = static_cast<Uint32>(tav::sprock::timer_event_id);
		return tav::sprock::handle_event(&timer);
	}
	void update_animations() override { tav::gfx::update_animations(); }
	bool has_screens() override { return !tav::sprock::guis.empty(); }
	void check_work_image() override
	{
		// The work image is rebuilt only when it exists and its size differs from the real screen
		// size, for example after a window resize; a missing work image is not created here.
		if (globals->work_image && globals->work_image->size != tav::sprock::real_screen_size) {
			globals->work_image.reset();
			globals->create_work_image();
		}
	}
	bool controller_enabled() override { return is_onscreen_controller_enabled(); }
	void enable_controller(bool on) override { enable_onscreen_controller(on); }
	bool controller_event(SDL_Event &event) override { return handle_onscreen_controller(&event); }
	void update_controller() override { update_onscreen_controller(); }
	void clear_frame() override { tav::gfx::clear_buffers(); }
	void draw_screens() override { tav::gfx::draw_guis(); }
	void draw_notifications() override { tav::gfx::draw_notifications(); }
	void draw_controller() override { draw_onscreen_controller(); }
	void present() override { tav::gfx::flip(); }
};

// The same instance backs both go() and get_platform_loop_services.
Platform_Services platform_services;
// The loop that draw_all draws for.
Main_Loop *running_loop = nullptr;

// This is installed as user_render in start. It draws only while go has a loop running, because go
// sets running_loop and clears it again.
void draw_all()
{
	if (running_loop) {
		running_loop->draw_frame();
	}
}

// This releases each game's device resources, then the work and noise images and the fonts.
// found_device rebuilds them in the opposite order. It does nothing before globals exists or after
// end clears it.
void lost_device()
{
	if (!globals) {
		return;
	}
	// Any of these slots may be null, and the loop skips null slots.
	Game *games[] = {globals->omnipresent_game, globals->battle_game, globals->menu_game, globals->shop_game,
		globals->area_game};
	for (Game *game : games) {
		if (game) {
			game->lost_device();
		}
	}
	globals->work_image.reset();
	globals->noise_image.reset();
	tav::gfx::destroy_fonts();
	globals->bold_font.reset();
}

void found_device()
{
	if (!globals) {
		return;
	}
	tav::gfx::load_fonts();
	// The main font is started again only after load_fonts has reloaded the font set.
	internal::start_main_font();
	try {
		globals->make_bold_font();
	}
	catch (const tav::util::Error &e) {
		// It loaded before the context went; the game draws without it rather than end here.
		tav::util::errormsg("The bold font did not come back: %s\n", e.error_message.c_str());
	}
	// The work and noise images are recreated before any game is told the device is back.
	globals->create_work_image();
	globals->create_noise();
	Game *games[] = {globals->omnipresent_game, globals->battle_game, globals->menu_game, globals->shop_game,
		globals->area_game};
	for (Game *game : games) {
		if (game) {
			game->found_device();
		}
	}
}

// Every archived TGA image written under "out/", for the "dump-images" switch. Names that
// would lead out of "out/" are skipped.
void dump_images()
{
	// When there is no archive, the list stays empty and nothing is written.
	std::vector<std::string> names;
	if (tav::sprock::qva) {
		names = tav::sprock::qva->get_all_filenames();
	}
	int written = tav::gfx::internal::dump_images(names);
	tav::util::infomsg("%d images written under out/.\n", written);
}

} // namespace

bool start(tav::util::Size<int> virtual_screen)
{
	tav::gfx::register_lost_device_callbacks(lost_device, found_device);
	tav::gfx::set_min_aspect_ratio(1.32f);
	tav::gfx::set_max_aspect_ratio(1.78f);

	int argc = tav::sprock::argc;
	char **argv = tav::sprock::argv;
	if (tav::util::bool_arg(false, argc, argv, "logging")) {
		tav::sprock::logging = true;
	}
	// These image flags are set before start_all, so they are in force before anything loads.
	bool dump = tav::util::bool_arg(false, argc, argv, "dump-images");
	if (dump) {
		tav::gfx::Image_Base::keep_data = true;
		tav::gfx::Image_Base::save_rle = true;
		tav::gfx::Image_Base::save_rgba = false;
		tav::gfx::Image_Base::premultiply_alpha = false;
		tav::gfx::Image_Base::save_palettes = tav::util::bool_arg(false, argc, argv, "save-palettes");
	}
	// The minimum window is four times the virtual screen in each dimension. For example, a
	// 320x180 virtual screen gives a 1280x720 minimum.
	tav::gfx::set_minimum_window_size(virtual_screen * 4);
	tav::gfx::set_maximum_window_size(tav::gfx::get_desktop_resolution());

	// On failure the user sees a popup and the caller gets false; nothing started so far is ended
	// here.
	if (!tav::sprock::start_all(virtual_screen.w, virtual_screen.h, true, -1, -1)) {
		tav::gui::popup("sprock::start failed", "Initialization failed.", tav::gui::OK);
		return false;
	}
	if (!tav::sprock::font) {
		// Without its data the game has no font either: the cause is the archive's, when it has one.
		std::string problem = tav::sprock::data_source_problem();
		std::string message =
		    (problem.empty() ? "data/gfx/fonts/font.ttf not found!" : problem) + " Aborting.";
		tav::util::errormsg("%s\n", message.c_str());
		tav::gui::popup("Fatal Error", message, tav::gui::OK);
		return false;
	}
	internal::start_main_font();
	if (dump) {
		dump_images();
		// The process exits right after dumping, so the main loop never runs and end is never
		// called.
		exit(0);
	}
	tav::sprock::fullscreen_key = SDLK_f;
	WULX::set_focus_sloppiness(0);
	// end clears this hook before it tears anything down.
	tav::sprock::user_render = draw_all;
	start_onscreen_controller(false);
	return true;
}

bool go()
{
	// Runs the loop with the real platform services.
	return go(platform_services);
}

bool go(Loop_Services &services)
{
	// Globals must exist before the loop starts, because every step of the loop reads it.
	if (!globals) {
		throw tav::util::Error("The game made no globals before the main loop.");
	}
	globals->load_resources();
	Main_Loop loop(services);
	// running_loop points at a local object. It is cleared on a normal return and before an
	// exception is rethrown, so draw_all never uses a loop that no longer exists.
	running_loop = &loop;
	try {
		loop.run();
	}
	catch (...) {
		running_loop = nullptr;
		throw;
	}
	running_loop = nullptr;
	return true;
}

Loop_Services &get_platform_loop_services()
{
	return platform_services;
}

const Main_Loop *get_running_loop()
{
	return running_loop;
}

void end()
{
	// The render hook is cleared first, so no frame is drawn while the games are being deleted.
	tav::sprock::user_render = nullptr;
	if (globals) {
		// Each slot is set to null right after its delete, so later teardown code never sees a
		// deleted game. The omnipresent game is deleted last.
		delete globals->battle_game;
		globals->battle_game = nullptr;
		delete globals->menu_game;
		globals->menu_game = nullptr;
		delete globals->shop_game;
		globals->shop_game = nullptr;
		delete globals->area_game;
		globals->area_game = nullptr;
		delete globals->omnipresent_game;
		globals->omnipresent_game = nullptr;
	}
	// Each GUI is removed from the list before it is deleted, so the list never holds a deleted
	// pointer.
	while (!tav::sprock::guis.empty()) {
		tav::gui::GUI *gui = tav::sprock::guis.front();
		tav::sprock::guis.erase(tav::sprock::guis.begin());
		delete gui;
	}
	// globals is set to null before the delete, so functions here that test it, such as
	// lost_device and found_device, do nothing while it is being destroyed.
	Globals *old = globals;
	globals = nullptr;
	delete old;
	// The platform is ended last, after every game, GUI and global that used it is gone.
	tav::sprock::end_all();
}

} // namespace velk
