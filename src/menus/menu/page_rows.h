// Which rows the menu's list pages show for an inventory and a party, and which of them are
// disabled or highlighted. The pages build their lists from these; nothing here draws.
#pragma once

#include <string>
#include <vector>

#include "velk/inventory.h"

namespace velk {
class Base_Stats;
class Player_Stats;
class Spell_Interface;
} // namespace velk

// One row of an inventory page: the slot it shows and what the list needs of it. Names and
// descriptions are English (the list translates them).
struct Object_Row {
	int slot = -1;
	int quantity = 0;
	std::string name;
	std::string description;
	bool disabled = false;
	bool highlighted = false;
};

// Items and special objects, in slot order; the specials are disabled.
std::vector<Object_Row> item_page_rows(const velk::Inventory::Slots &slots);

// What may be thrown away: items other than scrolls, weapons and armour, in slot order. Weapons
// and armour someone in the party wears are highlighted.
std::vector<Object_Row> discard_page_rows(const velk::Inventory::Slots &slots,
	const std::vector<velk::Player_Stats> &party);

// The weapons (type OBJECT_WEAPON) or armour (OBJECT_ARMOUR) for party member `character`: the
// only copy worn by another member is disabled; the one the member wears is highlighted.
std::vector<Object_Row> equipment_page_rows(velk::Object_Type type, const velk::Inventory::Slots &slots,
	const std::vector<velk::Player_Stats> &party, int character);

// "15 → |0d17": the current total, an arrow and the total with another piece, in the worse
// colour (palette 9) when lower and the better one (palette 13) when higher, plain when equal.
std::string comparison_text(int current, int candidate);

// One row of the Spells page: the cost and the English name.
struct Spell_Row {
	int cost = 0;
	std::string name;
	bool disabled = false;
};

// The member's spells in stored order; a spell is disabled when it cannot be cast outside
// battle or costs more MP than the member has.
std::vector<Spell_Row> spell_page_rows(const velk::Base_Stats &member, velk::Spell_Interface &spells);
