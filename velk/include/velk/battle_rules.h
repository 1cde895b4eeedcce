// The rules of a battle that need no battle: damage with elements, scaled hits, poison, first
// strike, level-ups and the closing messages, each random draw passed in by the caller.
#pragma once

#include <string>
#include <vector>

#include "velk/globals.h"
#include "velk/inventory.h"
#include "velk/stats.h"

namespace velk {

// What the elements did to one attack.
enum Element_Effect {
	ELEMENT_MIXED = -1,   // weakness and resistance both took part
	ELEMENT_PLAIN = 0,    // no element mattered
	ELEMENT_WEAK = 1,     // the target is weak to it
	ELEMENT_RESISTED = 2, // the target resists it
};

// One side of an attack as the damage rule sees it: the fighter's numbers and, for a party
// member, its weapon's and armour's (null for an enemy).
struct Damage_Side {
	const Fixed_Stats *stats = nullptr;
	const Fixed_Stats *weapon = nullptr;
	const Fixed_Stats *armour = nullptr;
};

struct Damage {
	int amount = 0;
	Element_Effect effect = ELEMENT_PLAIN;
};

// The base damage of one attack for a draw of rand(0, 1000): attack and gear against defense
// and gear, elements at one and a half or a negated half, then a random factor of 1 to 1.2.
// At least 1, so the base rule never misses.
Damage base_damage(const Damage_Side &attacker, const Damage_Side &target, int draw);

// The notice shown for an element effect on a target of that name; "" when none is shown.
std::string element_notice(Element_Effect effect, const std::string &target_name);

// The amount a hit deals: damage scaled by multiplier, truncated toward zero. Positive damage
// that the scaling brings to 0 or below still deals 1.
int scaled_hit(int damage, float multiplier);

// Whether a hit poisons, for a draw of rand(0, 1000) and the attacker's odds (0 to 1).
bool poison_takes(int draw, float odds);

// What poison takes from a fighter after its turn: 5 % of its maximum hp, truncated.
int poison_damage(int max_hp);

// Whether the enemies strike first, for a draw of rand(1, 100) (a 5 % chance).
bool enemies_strike_first(int draw);

// Raises the member's level for every row of the level table (row i is level i + 2) that it
// has not reached and has the experience for, adding the row's numbers to its base numbers.
// Returns the number of levels gained.
int apply_level_ups(Player_Stats &member, const std::vector<Globals::Level> &levels);

// Offers the object to the inventory: all of it when it fits, else as many as the slot of its
// kind still takes. True when all of it went in.
bool offer_to_inventory(Inventory &inventory, const Object &object);

// The message that announces an object found or given: "one found" (1005) or "several found"
// (1004, the quantity first except in Spanish) when all of it went in; "no room" (1003) when
// not. name is the object's translated name.
std::string found_object_message(const Object &object, bool all_went_in, const std::string &name,
	const std::string &language);

// The message of a member's level-up: 1007 for one level, 1006 with the count for more.
std::string level_up_message(const std::string &name, int levels);

} // namespace velk
