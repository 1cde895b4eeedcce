// The demo's area game.
#include "demo_area_game.h"

#include <memory>

#include "demo_area_hooks.h"
#include "marks.h"
#include "velk/area.h"
#include "velk/chest.h"
#include "velk/globals.h"
#include "velk/instance.h"
#include "velk/map_entity.h"

namespace demo {

void Demo_Area_Game::draw()
{
	if (area)
		area->draw(velk::Area::LAYERS_ALL);
	velk::Area_Game::draw();
}

Demo_Area_Game *start_meadow_game()
{
	velk::Globals &g = *velk::globals;
	g.instance = std::make_unique<velk::Globals::Instance>();
	velk::Globals::reset_mini_pause();
	g.instance->milestones.assign(num_milestones, false);
	struct Member {
		const char *name, *sprite, *mark;
	};
	const Member party[] = {{"Wren", "wren", "start"}, {"Brann", "brann", "start_brann"}};
	for (const Member &m : party) {
		velk::Player_Stats stats;
		stats.name = m.name;
		stats.base.hp = 30;
		stats.base.fixed.max_hp = 30;
		g.instance->players.push_back(stats);
	}

	Map_Marks marks = load_marks("start");
	auto game = std::make_unique<Demo_Area_Game>();
	std::vector<velk::Map_Entity *> members;
	for (size_t i = 0; i < std::size(party); i++) {
		auto *entity = new velk::Map_Entity(party[i].name);
		entity->set_sprite(velk::new_named_sprite(party[i].sprite));
		entity->set_position(marks.at(party[i].mark));
		game->set_player((int)i, entity);
		members.push_back(entity);
	}
	auto *area = new velk::Area("--start--");
	g.area_game = game.get();
	try {
		area->start();
	}
	catch (...) {
		g.area_game = nullptr;
		for (velk::Map_Entity *entity : members)
			delete entity;
		delete area;
		throw;
	}
	for (velk::Map_Entity *entity : members) {
		entity->start(area);
		entity->set_direction(velk::DIRECTION_NORTH, true, false);
		area->add_entity(entity);
	}
	area->set_hooks(make_area_hooks(area));
	game->start_area(area);
	return game.release();
}

} // namespace demo
