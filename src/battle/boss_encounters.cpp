// The boss encounters with behaviour of their own.
#include "battle/boss_encounters.h"

#include "velk/area.h"
#include "velk/area_game.h"
#include "velk/globals.h"
#include "velk/map_entity.h"

Battle_Fiddler::Battle_Fiddler() : Encounter_Battle(Encounter::fiddler) {}

Battle_Fiddler::~Battle_Fiddler()
{
	remove_first_map_entity("fiddler");
}

Battle_Palla::Battle_Palla() : Encounter_Battle(Encounter::palla) {}

Battle_Monster::Battle_Monster() : Encounter_Battle(Encounter::monster) {}

Battle_Gayan::Battle_Gayan() : Encounter_Battle(Encounter::gayan) {}

bool remove_first_map_entity(const char *name)
{
	velk::Area_Game *area_game = velk::globals ? velk::globals->area_game : nullptr;
	velk::Area *area = area_game ? area_game->get_current_area() : nullptr;
	if (area == nullptr) {
		return false;
	}
	for (velk::Map_Entity *entity : area->get_entities()) {
		if (entity->get_name() == name) {
			area->remove_entity(entity, true);
			return true;
		}
	}
	return false;
}
