// The ship and its crew: making them from the area's table and swaying them with the ship.
#include "world/regions/ship_crew.h"

#include <string>
#include <vector>

#include "core/story/area_script.h"
#include "core/story/ship.h"
#include "sprock/error.h"
#include "sprock/sprite.h"
#include "sprock/util.h"
#include "velk/area.h"
#include "velk/area_game.h"
#include "velk/chest.h"
#include "velk/globals.h"
#include "velk/map_entity.h"
#include "world/area_hooks.h"
#include "world/script_kit.h"

using tav::util::Point;

namespace ship_crew {

namespace {

// One row of the crew table that add_ship_and_crew walks in order. never_faces is handed to
// set_looks_around, and only when looks_around is set.
struct Crew_Member {
	const char *name;
	const char *sprite;
	bool talks; // a Sailor_NPC with its own dialogue file, else a plain Sailor
	velk::Direction facing;
	bool looks_around;
	std::vector<velk::Direction> never_faces;
};

// The crew in the order they come aboard: the captain first.
const std::vector<Crew_Member> &crew()
{
	using D = velk::Direction;
	// Built once on the first call. The captain row must stay first, because add_ship_and_crew
	// returns the first entity it makes.
	static const std::vector<Crew_Member> members = {
		{"captain", "captain", false, D::DIRECTION_EAST, false, {}},
		{"sailor1", "sailor", false, D::DIRECTION_EAST, true, {}},
		{"sailor2", "sailor", false, D::DIRECTION_EAST, true, {}},
		{"sailor3", "sailor", true, D::DIRECTION_WEST, true, {D::DIRECTION_EAST}},
		{"sailor4", "sailor", true, D::DIRECTION_WEST, true, {D::DIRECTION_EAST}},
		{"sailor5", "sailor", false, D::DIRECTION_SOUTH, true, {D::DIRECTION_EAST, D::DIRECTION_NORTH}},
		{"sailor6", "sailor", true, D::DIRECTION_NORTH, true, {}},
	};
	return members;
}

// Both halves are Sail_Ship entities on the same "ship" tile; they differ only in name, sprite and
// layer.
void add_ship_half(velk::Area *area, const char *name, Point<int> tile, int layer)
{
	auto *half = new Sail_Ship(name);
	script_kit::set_sprite(half, name);
	script_kit::put_on_map(area, half, tile, velk::DIRECTION_NONE, layer);
}

// Works for any type with get_position, set_use_pivot and set_pivot; sway_crew calls it for Sailor
// and Sailor_NPC. A member counts as on board only when its row is greater than shore_row. With
// shore_row -1 every row from 0 up is on board. An entity off board has its pivot turned off but
// keeps its last pivot point.
template <typename Kind> void sway(Kind *member, int shore_row, Point<float> pivot)
{
	const bool on_board = member->get_position().y > shore_row;
	member->set_use_pivot(on_board);
	if (on_board)
		member->set_pivot(pivot);
}

} // namespace

// Returns null without creating anything when the script has no area.
velk::Map_Entity *add_ship_and_crew(Area_Hooks_Ferrowyn &script)
{
	velk::Area *area = script.get_area();
	if (area == nullptr)
		return nullptr;
	const Point<int> ship = script.place("ship");
	add_ship_half(area, "sailship_low", ship, 1);
	add_ship_half(area, "sailship_high", ship, 3);
	velk::Map_Entity *captain = nullptr;
	for (const Crew_Member &member : crew()) {
		velk::Map_Entity *entity = nullptr;
		// Talking members get their sprite through the Sailor_NPC constructor, so the set_sprite
		// call below is made only for plain Sailors.
		if (member.talks) {
			entity = new Sailor_NPC(member.name, "Sailor", member.sprite, member.name);
		}
		else {
			entity = new Sailor(member.name);
		}
		if (member.looks_around)
			entity->set_looks_around(member.never_faces);
		if (!member.talks)
			script_kit::set_sprite(entity, member.sprite);
		script_kit::put_on_map(area, entity, script.place(member.name), member.facing);
		// The first entity made is kept as the captain; with the table's order that is the
		// "captain" row.
		if (captain == nullptr)
			captain = entity;
	}
	return captain;
}

void sway_crew(velk::Area *area, int shore_row)
{
	// The low half's rotation centre is the pivot for everyone. With no area, or no "sailship_low"
	// in it, nobody's pivot changes.
	velk::Map_Entity *ship = area ? area->find_entity("sailship_low") : nullptr;
	if (ship == nullptr)
		return;
	const Point<float> pivot = ship_rotation_centre(ship);
	for (velk::Map_Entity *entity : area->get_entities()) {
		// Only Sailor and Sailor_NPC entities are touched; the ship halves and everything else
		// keep their state.
		if (auto *sailor = dynamic_cast<Sailor *>(entity))
			sway(sailor, shore_row, pivot);
		else if (auto *talker = dynamic_cast<Sailor_NPC *>(entity))
			sway(talker, shore_row, pivot);
	}
}

void stop_party_swaying()
{
	velk::Area_Game *game = velk::globals ? velk::globals->area_game : nullptr;
	if (game == nullptr)
		return;
	// Walks player indices from 0 until get_player returns null. Only members that are Sailors
	// have their pivot turned off.
	for (int i = 0; velk::Map_Entity *member = game->get_player(i); i++)
		if (auto *sailor = dynamic_cast<Sailor *>(member))
			sailor->set_use_pivot(false);
}

} // namespace ship_crew
