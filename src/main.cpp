// Ferrowyn's program entry: the save-file tool, or the whole life of the game in its fixed order.
#include <cstdio>
#include <string>
#include <vector>

#include "battle/effects/healing_effects.h"
#include "battle/effects/lightning_effect.h"
#include "battle/effects/vbolt_effect.h"
#include "battle/effects/vfire_effect.h"
#include "battle/effects/vice_effect.h"
#include "battle/enemy_factory.h"
#include "core/globals.h"
#include "core/launcher.h"
#include "core/save_tool.h"
#include "core/saves.h"
#include "core/settings.h"
#include "driven/driven_hooks.h"
#include "driven/driven_mode.h"
#include "driven/encounter_launch.h"
#include "menus/description_notice.h"
#include "menus/settings/settings_gui.h"
#include "menus/widgets/list.h"
#include "menus/widgets/quantity_list.h"
#include "menus/widgets/widget.h"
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

// The widgets' class-wide colours from the palette (which exists once the graphics run); then the
// palette's white and black become the platform's.
void set_widget_colours()
{
	const SDL_Color *palette = tav::sprock::palette;
	Widget::static_start();
	Widget_List::set_default_focussed_bar_colour(palette[14]);
	Widget_List::set_default_bar_colour(palette[14]);
	Widget_List::set_default_normal_text_colour(palette[20]);
	Widget_List::set_default_selected_text_colour(palette[20]);
	Widget_List::set_default_text_shadow_colour(palette[24]);
	Widget_List::set_default_selected_text_shadow_colour(palette[15]);
	Widget_List::set_default_unfocussed_selected_text_shadow_colour(palette[15]);
	Widget_List::set_default_highlight_text_colour(palette[19]);
	Widget_List::set_default_highlight_text_shadow_colour(palette[24]);
	Widget_List::set_default_disabled_text_colour(tav::sprock::black);
	Widget_Label::set_default_text_colour(palette[20]);
	Widget_Label::set_default_shadow_colour(palette[24]);
	tav::sprock::white = palette[20];
	tav::sprock::black = palette[27];
	// Lists of objects show a row's description on request.
	Widget_Quantity_List::set_description_shower(show_description_notice);
}

// Ends the autosave thread on every way out, before the engine's state goes away.
struct Autosave_Thread_Scope {
	Autosave_Thread_Scope() { start_autosave_thread(); }
	~Autosave_Thread_Scope() { end_autosave_thread(); }
};

int run_game(int argc, char **argv)
{
	// A wrong encounter name or switch value is refused before a window opens.
	Encounter_Request encounter = read_encounter_request(std::vector<std::string>(argv, argv + argc));
	if (!encounter.error.empty()) {
		std::fprintf(stderr, "%s\n", encounter.error.c_str());
		return 1;
	}
	set_pending_encounter(encounter.class_name);
	const Driven_Switches playthrough = read_driven_switches(std::vector<std::string>(argv, argv + argc));
	if (!playthrough.error.empty()) {
		std::fprintf(stderr, "%s\n", playthrough.error.c_str());
		return 1;
	}
	// The test interface's switches reach the game through its hooks, from before the autosave
	// thread starts.
	install_driven_hooks();

	tav::sprock::static_start_all(0);
	Autosave_Thread_Scope autosave_thread;
	Settings_GUI::static_start();
	static_start_enemy_kinds();
	Bolt_Step::static_start();
	Cure_Step::static_start();
	vBolt_Step::static_start();
	vIce_Step::static_start();
	vFire_Step::static_start();
	install_settings_menu();

	configure_platform();
	prepare_settings();
	keep_original_args(argc, argv);
	set_sprock_args(true);

	if (!velk::start({144, 81})) {
		tav::util::errormsg("velk::start failed.\n");
		return 1;
	}
	set_widget_colours();

	velk::globals = new Ferrowyn_Globals();
	apply_staged_settings();
	velk::globals->load_translation();

	if (tav::util::bool_arg(false, tav::sprock::argc, tav::sprock::argv, "install")) {
		settings().prompt_to_install_desktop = true;
	}

	if (!run_loop(playthrough)) {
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
