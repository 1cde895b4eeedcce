// The list pages' rows from the inventory and the party.
#include "menus/menu/page_rows.h"

#include <algorithm>

#include "core/items.h"
#include "velk/spells.h"
#include "velk/stats.h"

namespace {

// Copies only what the list needs. disabled and highlighted stay false for the caller to set.
Object_Row row_of(const velk::Object &object, int slot)
{
	Object_Row row;
	row.slot = slot;
	row.quantity = object.quantity;
	row.name = object.name;
	row.description = object.description;
	return row;
}

// Weapon rows are checked against the weapon id. Every other type is checked against the armour
// id.
int equipped_id(const velk::Player_Stats &member, velk::Object_Type type)
{
	return type == velk::OBJECT_WEAPON ? member.weapon.id : member.armour.id;
}

bool worn_by_anyone(const std::vector<velk::Player_Stats> &party, velk::Object_Type type, int id)
{
	return std::any_of(party.begin(), party.end(),
		[type, id](const velk::Player_Stats &member) { return equipped_id(member, type) == id; });
}

// Skips only the member at index character. With an out-of-range character, every member counts as
// another.
bool worn_by_another(const std::vector<velk::Player_Stats> &party, int character, velk::Object_Type type, int id)
{
	for (size_t i = 0; i < party.size(); i++) {
		if (static_cast<int>(i) != character && equipped_id(party[i], type) == id) {
			return true;
		}
	}
	return false;
}

bool valid_member(const std::vector<velk::Player_Stats> &party, int character)
{
	return character >= 0 && static_cast<size_t>(character) < party.size();
}

} // namespace

// Walks every inventory slot and keeps each row's slot index, so rows still map back to their
// slots when other types are skipped.
std::vector<Object_Row> item_page_rows(const velk::Inventory::Slots &slots)
{
	std::vector<Object_Row> rows;
	for (int slot = 0; slot < velk::Inventory::num_slots; slot++) {
		const velk::Object &object = slots[static_cast<size_t>(slot)];
		if (object.type != velk::OBJECT_ITEM && object.type != velk::OBJECT_SPECIAL) {
			continue;
		}
		Object_Row row = row_of(object, slot);
		row.disabled = object.type == velk::OBJECT_SPECIAL;
		rows.push_back(row);
	}
	return rows;
}

std::vector<Object_Row> discard_page_rows(const velk::Inventory::Slots &slots,
	const std::vector<velk::Player_Stats> &party)
{
	std::vector<Object_Row> rows;
	for (int slot = 0; slot < velk::Inventory::num_slots; slot++) {
		const velk::Object &object = slots[static_cast<size_t>(slot)];
		// Scrolls are kept off this page. Items are never highlighted, since only weapons and
		// armour can be worn.
		const bool item = object.type == velk::OBJECT_ITEM && !is_scroll(object.id);
		const bool equipment = object.type == velk::OBJECT_WEAPON || object.type == velk::OBJECT_ARMOUR;
		if (!item && !equipment) {
			continue;
		}
		Object_Row row = row_of(object, slot);
		row.highlighted = equipment && worn_by_anyone(party, object.type, object.id);
		rows.push_back(row);
	}
	return rows;
}

std::vector<Object_Row> equipment_page_rows(velk::Object_Type type, const velk::Inventory::Slots &slots,
	const std::vector<velk::Player_Stats> &party, int character)
{
	std::vector<Object_Row> rows;
	const bool member = valid_member(party, character);
	for (int slot = 0; slot < velk::Inventory::num_slots; slot++) {
		const velk::Object &object = slots[static_cast<size_t>(slot)];
		if (object.type != type) {
			continue;
		}
		Object_Row row = row_of(object, slot);
		// The only copy is in the other member's hands.
		if (object.quantity == 1 && worn_by_another(party, character, type, object.id)) {
			row.disabled = true;
		}
		else if (member && equipped_id(party[static_cast<size_t>(character)], type) == object.id) {
			row.highlighted = true;
		}
		rows.push_back(row);
	}
	return rows;
}

// The colour code sits between the arrow and the candidate, so only the new value is tinted. Equal
// values get no code.
std::string comparison_text(int current, int candidate)
{
	std::string colour;
	if (candidate < current) {
		colour = "|09";
	}
	else if (candidate > current) {
		colour = "|0d";
	}
	return std::to_string(current) + " \u2192 " + colour + std::to_string(candidate);
}

// Example: a member with 4 MP gets a disabled row for a spell costing 5, but an enabled row if the
// cost is exactly 4.
std::vector<Spell_Row> spell_page_rows(const velk::Base_Stats &member, velk::Spell_Interface &spells)
{
	std::vector<Spell_Row> rows;
	for (int i = 0; i < member.num_spells(); i++) {
		Spell_Row row;
		row.name = member.spell(i);
		row.cost = spells.get_cost(row.name);
		row.disabled = !spells.can_cast_in_menus(row.name) || member.mp < row.cost;
		rows.push_back(row);
	}
	return rows;
}
