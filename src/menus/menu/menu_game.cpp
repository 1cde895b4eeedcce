// The game that holds the in-game menu: opens on the first member's Stats page, ends with the last page.
#include "menus/menu/menu_game.h"

#include "core/general.h"
#include "menus/menu/stats_gui.h"
#include "sprock/sprock.h"
#include "velk/area_game.h"
#include "velk/globals.h"
#include "velk/onscreen_controller.h"

Menu_Game::Menu_Game()
{
	if (velk::is_onscreen_controller_enabled() && !can_show_settings(false, false, false, false)) {
		velk::set_onscreen_controller_b4_enabled(false, -1);
	}
}

Menu_Game::~Menu_Game()
{
	for (tav::gui::GUI *screen : tav::sprock::guis) {
		if (dynamic_cast<Menu_GUI *>(screen) != nullptr) {
			screen->exit();
		}
	}
}

bool Menu_Game::start()
{
	const bool started = velk::Game::start();
	if (started) {
		tav::sprock::guis.push_back(new Stats_GUI(0));
	}
	return started;
}

bool Menu_Game::run()
{
	velk::Game::run();
	if (tav::sprock::guis.empty() && velk::globals != nullptr && velk::globals->area_game != nullptr) {
		velk::globals->area_game->end_menu();
		return false;
	}
	return true;
}
