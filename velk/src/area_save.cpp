// An area's entities as save text and back: the new game's party, the entities of a stored area,
// and the area's save text.
#include <algorithm>

#include "sprock/error.h"
#include "sprock/util.h"
#include "velk/area.h"
#include "velk/area_game.h"
#include "velk/area_hooks.h"
#include "velk/chest.h"
#include "velk/globals.h"
#include "velk/instance.h"
#include "velk/map_entity.h"
#include "velk/npc.h"
#include "velk/save.h"
#include "velk/system.h"

namespace velk {

using tav::util::JSON;
using tav::util::Point;

namespace {

// Entry i of a list the game fills per party member, or its last entry when the list is short.
template <typename T> T entry_or_last(const std::vector<T> &list, size_t i, T fallback)
{
	// Example: with start positions {(3,4),(3,5)}, member 2 gets (3,5). An empty list gives the
	// fallback.
	if (list.empty()) {
		return fallback;
	}
	return list[std::min(i, list.size() - 1)];
}

} // namespace

// Fills entities with a fresh party for a new game, or from stored_node for a loaded area. It does
// nothing without the area game and the saved instance, and nothing for an area that is neither
// new nor loaded.
void Area::build_entities(bool first_area)
{
	Area_Game *game = globals ? globals->area_game : nullptr;
	Globals::Instance *saved = globals ? globals->instance.get() : nullptr;
	if (!game || !saved) {
		return;
	}
	const std::vector<Player_Stats> &members = saved->players;
	if (new_game) {
		for (size_t i = 0; i < members.size(); i++) {
			Map_Entity *entity = game->create_player(members[i].name);
			game->set_player(static_cast<int>(i), entity);
			entity->start(this);
			// The party's map sprite, unless the game's factory gave the member one of its own.
			if (!entity->get_sprite()) {
				try {
					entity->set_sprite(new_named_sprite("wren"));
				} catch (const tav::util::Error &e) {
					tav::util::errormsg(std::string("The party's sprite cannot be loaded: ") + e.error_message +
					                    "\n");
				}
			}
			Point<int> start = entry_or_last(globals->player_start_positions, i, Point<int>{0, 0});
			// Members past the end of the list share its last entry, shifted down by their own
			// index. With the single start (5,5), member 2 lands at (5,7).
			if (i >= globals->player_start_positions.size() && i > 0) {
				start.y += static_cast<int>(i); // one row apart rather than on one tile
			}
			entity->set_position(start);
			entity->set_direction(entry_or_last(globals->player_start_directions, i, DIRECTION_SOUTH), true,
			                      false);
			entities.push_back(entity);
		}
		return;
	}
	if (!loaded) {
		return;
	}
	if (JSON::Node *list = stored_node->find("\"entities\"")) {
		for (JSON::Node *child : list->children) {
			JSON::Node *type_node = child->find("\"type\"");
			std::string type = type_node ? tav::util::trim_quotes(type_node->value) : std::string();
			// The game's factory gets the first try at each stored entity. Only when it returns
			// null does the "type" string choose a built-in class.
			Map_Entity *entity = game->create_entity(type, child);
			if (!entity) {
				if (type == "chest") {
					entity = new Chest(child);
				} else if (type == "npc") {
					entity = new NPC(child);
				} else {
					entity = new Map_Entity(child);
				}
			}
			entity->start(this);
			entities.push_back(entity);
			// A stored entity whose name matches a party member takes that member's player slot. A
			// later match replaces an earlier one.
			for (size_t i = 0; i < members.size(); i++) {
				if (members[i].name == entity->get_name()) {
					game->set_player(static_cast<int>(i), entity);
				}
			}
		}
	}
	if (JSON::Node *hook = stored_node->find("\"hook\"")) {
		hook_state = tav::util::trim_quotes(hook->value);
	}
	// In the first area, a member left without a player slot aborts the load.
	if (first_area) {
		for (size_t i = 0; i < members.size(); i++) {
			if (!game->get_player(static_cast<int>(i))) {
				throw tav::util::LoadError("The saved area \"" + name + "\" has no place for " +
				                           sanitise_save_string(members[i].name) + "!");
			}
		}
	}
}

// Writes each entity under its sanitised name, skipping party members unless include_party is set.
// The hook's text follows, quoted, and build_entities reads it back with trim_quotes.
std::string Area::save(bool include_party)
{
	std::string text = "{\"entities\": {";
	bool first = true;
	for (Map_Entity *entity : entities) {
		if (!include_party && party_index(entity) >= 0) {
			continue;
		}
		if (!first) {
			text += ",";
		}
		first = false;
		text += "\"" + sanitise_save_string(entity->get_name()) + "\": {" + entity->save() + "}";
	}
	std::string hook_text = hooks ? hooks->save() : std::string();
	text += "},\"hook\": \"" + sanitise_save_string(hook_text) + "\"}";
	return text;
}

// Forgets any requested area change and unpauses entity movement when a movement system exists.
void Area::clear_next_area()
{
	next_area_name.clear();
	next_area_positions.clear();
	next_area_directions.clear();
	next_area_scrolls_in = false;
	if (entity_movement_system) {
		entity_movement_system->set_paused(false);
	}
}

} // namespace velk
