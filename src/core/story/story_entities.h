// The game's own kinds of map entity that come back from an area's save text: revive spots, the
// sail ship, sailors and sailor characters.
#pragma once

#include <string>

#include "sprock/json.h"

namespace velk {
class Map_Entity;
}

// A new entity of the stored "type" ("revive", "sailship", "sailor", "sailor_npc") read from the
// node; null for any other type (the engine's own kinds). For the area game's create_entity.
velk::Map_Entity *create_story_entity(const std::string &type, tav::util::JSON::Node *node);
