// Chests and characters of the desert and castle scripts, and the story's milestones.
#include "world/regions/region_entities.h"
#include "world/script_kit.h"

#include "sprock/error.h"
#include "sprock/sprite.h"
#include "sprock/util.h"
#include "velk/area.h"
#include "velk/area_game.h"
#include "velk/globals.h"
#include "velk/instance.h"
#include "velk/map_entity.h"

using tav::util::Point;

namespace regions {

// Creates the entity, tries to give it the named sprite (only when the sprite name is not empty)
// and places it on the map. It returns the new entity in every case, including when the sprite
// cannot be loaded.
velk::Map_Entity *add_figure(velk::Area *area, const std::string &name, const std::string &sprite, Point<int> tile,
	velk::Direction facing)
{
	auto *figure = new velk::Map_Entity(name);
	if (!sprite.empty()) {
		try {
			figure->set_sprite(velk::new_named_sprite(sprite));
		}
		catch (const tav::util::Error &e) {
			// A failed load is only reported; the figure keeps no sprite, so the placement below
			// uses DIRECTION_NONE instead of the requested facing.
			tav::util::errormsg("The sprite %s cannot be loaded: %s\n", sprite.c_str(), e.error_message.c_str());
		}
	}
	put_on_map(area, figure, tile, figure->get_sprite() ? facing : velk::DIRECTION_NONE);
	return figure;
}


} // namespace regions
