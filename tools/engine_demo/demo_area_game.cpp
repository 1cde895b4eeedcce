// The demo's area game.
#include "demo_area_game.h"

#include <memory>

#include "demo_area_hooks.h"
#include "demo_globals.h"
#include "marks.h"
#include "sprock/error.h"
#include "sprock/notifications.h"
#include "velk/area.h"
#include "velk/chest.h"
#include "velk/globals.h"
#include "velk/instance.h"
#include "velk/map_entity.h"
#include "velk/save.h"
#include "wulx3/event.h"

namespace demo {

void Demo_Area_Game::draw()
{
	// The area is drawn with all its layers before the base class draws over it.
	if (area)
		area->draw(velk::Area::LAYERS_ALL);
	velk::Area_Game::draw();
}

void Demo_Area_Game::handle_event(WULX_Event *event)
{
	// F5 saves only while the party can walk, and the key then stops here without reaching the
	// base class.
	if (event->type == WULX_KEY_DOWN && event->keyboard.code == SDLK_F5 && velk::globals->can_walk()) {
		bool saved = velk::save(save_slot_path());
		tav::gfx::add_notification(velk::translate(saved ? text_saved : text_not_saved));
		return;
	}
	velk::Area_Game::handle_event(event);
}

std::string Demo_Area_Game::get_first_area_name() const
{
	// The demo's maps have names of their own beside the game's.
	return meadow;
}

velk::Area_Hooks *Demo_Area_Game::get_area_hooks(const std::string &, velk::Area *area)
{
	return make_area_hooks(area);
}

velk::Map_Entity *Demo_Area_Game::create_player(const std::string &name)
{
	auto *entity = new velk::Map_Entity(name);
	// Only "Brann" gets his own sprite; any other name is drawn as "wren".
	entity->set_sprite(velk::new_named_sprite(name == "Brann" ? "brann" : "wren"));
	return entity;
}

Demo_Area_Game *start_meadow_game()
{
	velk::Globals &g = *velk::globals;
	g.instance = std::make_unique<velk::Globals::Instance>();
	velk::Globals::reset_mini_pause();
	// One flag per milestone, all false, so a new game starts with none reached.
	g.instance->milestones.assign(num_milestones, false);
	for (const char *name : {"Wren", "Brann"}) {
		velk::Player_Stats stats;
		stats.name = name;
		stats.base.hp = 30;
		stats.base.fixed.max_hp = 30;
		stats.base.fixed.attack = 10;
		g.instance->players.push_back(stats);
	}

	// The engine's new game puts the party on the globals' start tiles.
	Map_Marks marks = load_marks(meadow);
	// marks.at throws if the meadow lacks either mark, before any game object exists.
	g.player_start_positions = {marks.at("start"), marks.at("start_brann")};
	g.player_start_directions = {velk::DIRECTION_NORTH, velk::DIRECTION_NORTH};
	auto game = std::make_unique<Demo_Area_Game>();
	// The globals point at the game while start_area runs and are cleared if it fails. The
	// unique_ptr then deletes the game as the exception leaves.
	g.area_game = game.get();
	if (!game->start_area(nullptr)) {
		g.area_game = nullptr;
		throw tav::util::Error("The meadow cannot be started");
	}
	// The caller takes ownership of the game.
	return game.release();
}

} // namespace demo
