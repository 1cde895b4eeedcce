// The stored types of the game's special entities.
#include "core/story/story_entities.h"

#include "core/story/revive_spot.h"
#include "core/story/ship.h"

// Rebuilds a special entity from the type its save wrote first; null without a node, or for any
// other type.
velk::Map_Entity *create_story_entity(const std::string &type, tav::util::JSON::Node *node)
{
	if (node == nullptr)
		return nullptr;
	if (type == "revive")
		return new Revive_Entity(node);
	if (type == "sailship")
		return new Sail_Ship(node);
	if (type == "sailor")
		return new Sailor(node);
	if (type == "sailor_npc")
		return new Sailor_NPC(node);
	return nullptr;
}
