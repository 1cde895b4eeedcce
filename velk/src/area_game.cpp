// The area game's party list, its pause for the menu, the game-over timer and the running of the
// current area.
#include "velk/area_game.h"

#include "sprock/mml.h"
#include "sprock/sprock.h"
#include "velk/area.h"
#include "velk/globals.h"
#include "velk/instance.h"

namespace velk {

Area_Game::~Area_Game()
{
	Area *current = area;
	area = nullptr;
	delete current;
}

bool Area_Game::start_area(Area *new_area)
{
	Game::start();
	area = new_area;
	if (area) {
		area->started();
	}
	return area != nullptr;
}

Map_Entity *Area_Game::get_player(int index) const
{
	if (index < 0 || index >= static_cast<int>(players.size())) {
		return nullptr;
	}
	return players[index];
}

void Area_Game::set_player(int index, Map_Entity *entity)
{
	if (index < 0) {
		return;
	}
	if (index >= static_cast<int>(players.size())) {
		players.resize(index + 1, nullptr);
	}
	players[index] = entity;
}

void Area_Game::handle_event(WULX_Event *event)
{
	if (!pausing && !paused) {
		Game::handle_event(event);
	}
	if (area) {
		area->handle_event(event);
	}
}

bool Area_Game::run()
{
	if (area) {
		area->run();
	}
	bool result = paused || pausing || Game::run();
	if (area && area->exit_gameplay()) {
		return false;
	}
	if (gameover && globals && Globals::get_ticks() >= gameover_time + globals->gameover_delay) {
		return false;
	}
	return result;
}

void Area_Game::start_menu()
{
	menu_requested = true;
	start_pause();
}

void Area_Game::start_pause()
{
	pausing = true;
	pause_start = Globals::get_ticks();
	if (tav::sprock::music) {
		tav::sprock::music->set_master_volume(tav::sprock::music_volume / 3.333f);
	}
	if (globals && globals->instance) {
		globals->instance->bank_play_time();
	}
	if (area) {
		area->set_entities_standing();
	}
}

void Area_Game::set_gameover(bool value)
{
	gameover = value;
	if (value) {
		gameover_time = Globals::get_ticks();
	}
}

} // namespace velk
