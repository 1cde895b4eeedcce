// What the region scripts of the desert and the castle build on their maps: chests, plain
// characters and talking characters placed as the engine's areas place them, and the story's
// milestones.
#pragma once

#include "world/script_kit.h"

#include <string>

#include "sprock/geometry.h"
#include "velk/general.h"
#include "velk/inventory.h"

namespace velk {
class Area;
class Map_Entity;
} // namespace velk

namespace regions {

using script_kit::milestone;
using script_kit::set_milestone;
// Whether the entity is the party's leader.
using script_kit::is_leader;
using script_kit::make_object;
using script_kit::add_chest;
using script_kit::put_on_map;

// A plain map entity drawn with the sprite (none for an empty name), turned with its stand
// animation unless facing is none.
velk::Map_Entity *add_figure(velk::Area *area, const std::string &name, const std::string &sprite,
	tav::util::Point<int> tile, velk::Direction facing);

} // namespace regions
