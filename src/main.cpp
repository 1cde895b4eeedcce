// Ferrowyn's program entry: the save-file tool, or the whole life of the game in its fixed order.
#include <string>
#include <vector>

#include "core/globals.h"
#include "core/launcher.h"
#include "core/save_tool.h"
#include "core/saves.h"
#include "core/settings.h"
#include "sprock/image_base.h"
#include "sprock/sprock.h"
#include "sprock/util.h"
#include "velk/main.h"

namespace {

// The platform's configuration for this game, after the platform's static start reset it.
void configure_platform()
{
	tav::sprock::window_title = "Ferrowyn";
	tav::sprock::organization_name = "Tavrosk";
	tav::sprock::game_name = "Ferrowyn";
	tav::sprock::convert_xbox_dpad_to_arrows = true;
	tav::sprock::create_depth_buffer = true;
	tav::sprock::convert_directions_to_focus_events = true;
	tav::gfx::Image_Base::ignore_palette = true;
	tav::sprock::logging = true;
	tav::sprock::allow_dpad_below = true;
	tav::sprock::tile_size = 12;
	tav::sprock::notification_duration = 2500;
	tav::sprock::notification_fade_duration = 250;
	tav::sprock::black = {35, 30, 60, 255};
}

// From here on the palette holds the game's own white and black.
void use_palette_white_and_black()
{
	tav::sprock::white = tav::sprock::palette[20];
	tav::sprock::black = tav::sprock::palette[27];
}

// Ends the autosave thread on every way out, before the engine's state goes away.
struct Autosave_Thread_Scope {
	Autosave_Thread_Scope() { start_autosave_thread(); }
	~Autosave_Thread_Scope() { end_autosave_thread(); }
};

int run_game(int argc, char **argv)
{
	tav::sprock::static_start_all(0);
	Autosave_Thread_Scope autosave_thread;

	configure_platform();
	prepare_settings();
	keep_original_args(argc, argv);
	set_sprock_args(true);

	if (!velk::start({144, 81})) {
		tav::util::errormsg("velk::start failed.\n");
		return 1;
	}
	use_palette_white_and_black();

	velk::globals = new Ferrowyn_Globals();
	apply_staged_settings();
	velk::globals->load_translation();

	if (tav::util::bool_arg(false, tav::sprock::argc, tav::sprock::argv, "install")) {
		settings().prompt_to_install_desktop = true;
	}

	if (!velk::go()) {
		tav::util::debugmsg("velk::go return false.\n");
		return 1;
	}

	save_settings();
	// The autosave thread is joined before the engine deletes the game state it was given.
	end_autosave_thread();
	velk::end();
	delete_sprock_args();
	tav::sprock::static_end();
	return 0;
}

} // namespace

int main(int argc, char **argv)
{
	if (auto status = run_save_tool(std::vector<std::string>(argv, argv + argc))) {
		return *status;
	}
	return run_guarded([&] { return run_game(argc, argv); });
}
