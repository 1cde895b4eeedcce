// Drawing an area's random encounters from its bag.
#include "world/encounter_bags.h"

#include "battle/encounters.h"
#include "core/story/area_script.h"
#include "sprock/tilemap.h"
#include "sprock/util.h"
#include "velk/area.h"
#include "velk/area_game.h"
#include "velk/globals.h"
#include "velk/map_entity.h"
#include "world/area_hooks.h"

using tav::util::Point;

namespace {

// Half-open test: x runs from r.x to r.x + r.w - 1, so a rectangle {2, 3, 4, 1} holds columns 2 to
// 5 of row 3 only.
bool rectangle_holds(const tav::util::Rectangle<int> &r, Point<int> p)
{
	return p.x >= r.x && p.x < r.x + r.w && p.y >= r.y && p.y < r.y + r.h;
}

// The first layer from 0 up whose sheet tile under the leader lies in a battle-ground rectangle.
bool on_battle_ground(const world::Area_Table &table, velk::Area *area, Point<int> tile)
{
	// A table that names no battle ground lets every tile through.
	if (table.battle_ground.empty()) {
		return true;
	}
	tav::gfx::Tilemap *map = area ? area->get_tilemap() : nullptr;
	if (!map) {
		return false;
	}
	for (int layer = 0; layer < map->get_num_layers(); layer++) {
		Point<int> sheet;
		bool solid = false;
		// A layer with no tile there is skipped; it does not count as a refusal.
		if (!map->get_tile(layer, tile, sheet, solid)) {
			continue;
		}
		for (const tav::util::Rectangle<int> &r : table.battle_ground) {
			if (rectangle_holds(r, sheet)) {
				return true;
			}
		}
	}
	return false;
}

} // namespace

bool battle_ground_allows(Area_Hooks_Ferrowyn &hooks, int x, int y)
{
	const world::Area_Table &table = hooks.get_table();
	// Calm rectangles are in map tiles and win over battle ground: a tile inside one refuses even
	// where the ground below would allow a battle.
	for (const tav::util::Rectangle<int> &calm : table.calm) {
		if (rectangle_holds(calm, {x, y})) {
			return false;
		}
	}
	return on_battle_ground(table, hooks.get_area(), {x, y});
}

int draw_encounter_index(Area_Hooks_Ferrowyn &hooks)
{
	const world::Area_Table &table = hooks.get_table();
	if (table.battles.empty()) {
		return -1;
	}
	velk::Map_Entity *leader = party_leader();
	if (!leader) {
		return -1;
	}
	const Point<int> tile = leader->get_position();
	if (!battle_ground_allows(hooks, tile.x, tile.y)) {
		return -1;
	}
	if (table.calm_while_saving && hooks.can_save()) {
		return -1;
	}
	if (!hooks.battles_allowed_now()) {
		return -1;
	}
	// The bag is refilled only when it is empty and only after every check has passed, so a
	// refused draw neither refills the bag nor takes from it.
	std::vector<int> &bag = hooks.get_rand_battle_bag();
	if (bag.empty()) {
		hooks.gen_rand_battle_table(static_cast<int>(table.battles.size()));
	}
	if (bag.empty()) {
		return -1;
	}
	// Taking from the back pops the last entry, so each successful call removes exactly one index.
	int index = bag.back();
	bag.pop_back();
	// An index the table does not hold stands for the first encounter.
	if (index < 0 || index >= static_cast<int>(table.battles.size())) {
		index = 0;
	}
	return index;
}

velk::Battle_Game *draw_random_battle(Area_Hooks_Ferrowyn &hooks)
{
	const int index = draw_encounter_index(hooks);
	if (index < 0) {
		return nullptr;
	}
	const std::string &name = hooks.get_table().battles[index];
	// A name that makes no battle is logged and null is returned; by then its index is already
	// gone from the bag.
	velk::Battle_Game *battle = make_encounter(name);
	if (!battle) {
		tav::util::errormsg("Area %s lists the encounter %s, which does not exist\n",
		                    hooks.get_area() ? hooks.get_area()->get_name().c_str() : "?", name.c_str());
	}
	return battle;
}
