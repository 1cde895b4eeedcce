// The fixed groups of enemies the party meets: for each, its background, whether it is a boss
// fight, which kinds stand where, the order they act in and what the party finds after winning.
//
// Area scripts and the random-battle bags create an encounter by its class name (make_encounter)
// and hand it to the transition into battle. The layout and the found objects are pure functions
// of the enemies' image sizes and the random draws, so they are tested without a window.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "battle/enemy_stats.h"
#include "sprock/geometry.h"

namespace velk {
class Battle_Game;
}

enum class Encounter {
	fiddler,
	two_goos,
	mushroom,
	three_bloated,
	two_treant,
	three_sludge,
	two_ghastly,
	one_ghastly_two_sludge,
	two_werewolf,
	two_knightly,
	palla,
	three_tentacle,
	wave,
	three_shocker,
	one_shocker_two_tentacle,
	monster,
	one_sandworm_two_flare,
	three_cyclone,
	two_bones,
	one_bones_two_flare,
	one_reaper_two_rocky,
	three_rocky,
	two_wraith,
	one_reaper_one_wraith,
	two_wraith_caves,
	one_reaper_one_wraith_caves,
	three_shadow,
	gayan,
};

constexpr int encounter_count = 28;

struct Encounter_Info {
	Encounter encounter;
	std::string_view class_name; // the name scripts create it by
	std::string_view background; // battle_bgs/<background><n>
	int frame_delay;			 // ms a background frame shows; 0 keeps it still
	bool boss;
	std::vector<Enemy_Kind> enemies; // in the order they are created
	std::vector<int> list_order;	 // indices into enemies: the order they act and are drawn in
};

const Encounter_Info &encounter_info(Encounter encounter);
// The encounter with that class name, or null.
const Encounter_Info *find_encounter(std::string_view class_name);

// What the image of one created enemy measures right after its start, and the top-left of its
// opaque part.
struct Enemy_Frame {
	tav::util::Size<int> size;
	tav::util::Point<int> opaque_top_left;
};

// Where each created enemy stands on the battle layout (before the vertical offset), in creation
// order, for the frames of the created enemies (one per enemy, in creation order).
std::vector<tav::util::Point<int>> encounter_positions(Encounter encounter, const std::vector<Enemy_Frame> &frames,
	int tile_size);

// An object found after a victory: the item table's type, id and quantity; type 0 is nothing.
struct Found_Object {
	int type = 0;
	int id = 0;
	int quantity = 0;
	bool operator==(const Found_Object &) const = default;
};

// What the party finds after beating the encounter. Random numbers are drawn from the game's
// generator only as the rule asks; poisoned_members counts the party's poisoned members.
Found_Object encounter_found_object(Encounter encounter, int poisoned_members);

// A new battle of the encounter with that class name, not yet started (the caller owns it), or
// null for a name no encounter has and for the boss encounters, which have classes of their own.
velk::Battle_Game *make_encounter(std::string_view class_name);
