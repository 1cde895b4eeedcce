// What a shop allows, apart from its screens: which rows a page lists, which wares can be bought
// and how many, how many of a held object the purse can take in, what a trade does to the bag,
// the gold and the party's equipment, and the totals the weapon and armour pages compare
// (the comparison text itself is the menu pages' comparison_text).
//
// A ware is an object whose quantity field holds its unit price; an object's selling price is its
// value field as the bag holds it. Everything here takes the bag, the gold and the party as
// arguments, so the rules can be checked over any of them.
#pragma once

#include <string>
#include <vector>

#include "velk/inventory.h"
#include "velk/stats.h"

namespace velk {
class Player_Stats;
}

// How many more of the ware's kind the bag can take: 99 less the number held, 99 for a new kind
// while a slot is free, 0 when no slot is free. The bag is not changed.
int shop_room(const velk::Inventory &bag, const velk::Object &ware);

// A ware row is shown disabled when the party cannot pay one or has no room for one.
bool ware_disabled(int price, int gold, int room);

// The most the chooser offers when buying: what the gold pays for and the bag holds (a free ware
// only by the room). Never negative.
int most_to_buy(int gold, int price, int room);

// The most the chooser offers when selling: the number held, and no more than the purse can take
// in below max_gold (a sale never pays into a full purse). Never negative.
int most_to_sell(int held, int value, int gold, int max_gold);

// The bag slots the sell page lists, in slot order: every slot of the shop's type, except scrolls
// in an item shop.
std::vector<int> sell_slots(const velk::Inventory &bag, velk::Object_Type type);

// True when some member has the weapon (type 2) or armour (type 3) of this id equipped.
bool anyone_equips(const std::vector<velk::Player_Stats> &party, velk::Object_Type type, int id);

// Takes off whatever weapon or armour the bag no longer holds, for every member.
void unequip_unowned(std::vector<velk::Player_Stats> &party, const velk::Inventory &bag);

// The member's attack (weapon shops) or defence (armour shops) with the equipment counted.
int equipped_total(const velk::Player_Stats &member, velk::Object_Type type);
// The same with the weapon or armour of this id in place of the equipped one.
int total_with(const velk::Player_Stats &member, velk::Object_Type type, int id);

// What became of a trade.
enum class Trade_Result {
	DONE,
	NO_ROOM,	  // the bag could not take the whole quantity: nothing changed
	SHORT_OF_GOLD, // the total is more than the gold: nothing changed
	PURSE_FULL,	  // the sale would pay past the most gold the party can carry: nothing changed
	NOTHING,	  // a quantity of 0 or less, or a slot that no longer holds enough: nothing changed
};

// The state a trade changes.
struct Shop_Purse {
	velk::Inventory &bag;
	int &gold;
	std::vector<velk::Player_Stats> &party;
	int max_gold;
};

// Buys count of the ware at its price: the bag takes them all and the gold pays, or nothing
// happens.
Trade_Result buy_ware(Shop_Purse purse, const velk::Object &ware, int count);

// Sells count of what bag slot holds at its value: the gold grows, the bag loses them and
// whatever the party no longer owns is unequipped, or nothing happens.
Trade_Result sell_slot(Shop_Purse purse, int slot, int count);
