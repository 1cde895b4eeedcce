// The shop's rules: rows, limits, trades and equipment totals, over any bag, gold and party.
#include "menus/shop_rules.h"

#include <algorithm>

#include "core/items.h"
#include "sprock/util.h"

namespace {

// True only for a slot of this type and id that still holds at least one, so a slot whose quantity
// has dropped to 0 counts as not held.
bool holds(const velk::Inventory &bag, velk::Object_Type type, int id)
{
	for (const velk::Object &slot : bag.get_all()) {
		if (slot.type == type && slot.id == id && slot.quantity > 0) {
			return true;
		}
	}
	return false;
}

} // namespace

int shop_room(const velk::Inventory &bag, const velk::Object &ware)
{
	// More than a slot ever holds never goes in: add only answers with the room.
	velk::Inventory probe = bag;
	// The copy asks for one more than max_quantity. The answer is then limited by the room alone:
	// for a max of 99 with 40 held, add takes 59.
	velk::Object query = ware;
	query.quantity = velk::Inventory::max_quantity + 1;
	// A negative answer from add is reported as no room.
	return std::max(probe.add(query), 0);
}

bool ware_disabled(int price, int gold, int room)
{
	// A disabled row can still have some room; one unpaid unit is enough to disable it.
	return price > gold || room < 1;
}

int most_to_buy(int gold, int price, int room)
{
	room = std::max(room, 0);
	// A price of 0 or less would divide by zero below, so only the room limits such a ware.
	if (price <= 0) {
		return room;
	}
	// gold 250, price 30, room 5: min(250 / 30 = 8, 5) gives 5.
	return std::max(std::min(gold / price, room), 0);
}

int most_to_sell(int held, int value, int gold, int max_gold)
{
	held = std::max(held, 0);
	// A value of 0 or less earns nothing, so the purse cannot limit it and all held can go.
	if (value <= 0) {
		return held;
	}
	const int purse_room = std::max(max_gold - gold, 0);
	// held 10, value 40, gold 9900, max_gold 9999: purse_room 99, 99 / 40 = 2, so 2.
	return std::min(held, purse_room / value);
}

std::vector<int> sell_slots(const velk::Inventory &bag, velk::Object_Type type)
{
	std::vector<int> rows;
	const velk::Inventory::Slots &slots = bag.get_all();
	// Walks by index so each row keeps its slot number, which a later sell_slot call takes.
	for (int i = 0; i < velk::Inventory::num_slots; i++) {
		const velk::Object &slot = slots[static_cast<size_t>(i)];
		if (slot.type != type || slot.quantity <= 0) {
			continue;
		}
		if (type == velk::OBJECT_ITEM && is_scroll(slot.id)) {
			continue;
		}
		rows.push_back(i);
	}
	return rows;
}

bool anyone_equips(const std::vector<velk::Player_Stats> &party, velk::Object_Type type, int id)
{
	// Only ids are compared; any type other than weapon or armour gives false for every member.
	return std::any_of(party.begin(), party.end(), [type, id](const velk::Player_Stats &member) {
		if (type == velk::OBJECT_WEAPON) {
			return member.weapon.id == id;
		}
		return type == velk::OBJECT_ARMOUR && member.armour.id == id;
	});
}

void unequip_unowned(std::vector<velk::Player_Stats> &party, const velk::Inventory &bag)
{
	for (velk::Player_Stats &member : party) {
		// Id 0 means nothing equipped and is never checked. A removed item is replaced by
		// default-constructed stats.
		if (member.weapon.id != 0 && !holds(bag, velk::OBJECT_WEAPON, member.weapon.id)) {
			member.weapon = velk::Weapon_Stats();
		}
		if (member.armour.id != 0 && !holds(bag, velk::OBJECT_ARMOUR, member.armour.id)) {
			member.armour = velk::Armour_Stats();
		}
	}
}

int equipped_total(const velk::Player_Stats &member, velk::Object_Type type)
{
	if (type == velk::OBJECT_ARMOUR) {
		return member.base.fixed.defense + member.weapon.stats.defense + member.armour.stats.defense;
	}
	// Every type other than armour gets the attack sum.
	return member.base.fixed.attack + member.weapon.stats.attack + member.armour.stats.attack;
}

int total_with(const velk::Player_Stats &member, velk::Object_Type type, int id)
{
	if (type == velk::OBJECT_ARMOUR) {
		// Only the piece of the shop's kind is swapped; the other piece and the base stay as
		// equipped.
		return member.base.fixed.defense + member.weapon.stats.defense + velk::Armour_Stats(id).stats.defense;
	}
	return member.base.fixed.attack + velk::Weapon_Stats(id).stats.attack + member.armour.stats.attack;
}

Trade_Result buy_ware(Shop_Purse purse, const velk::Object &ware, int count)
{
	if (count <= 0) {
		return Trade_Result::NOTHING;
	}
	// Computed in long long so a large price times count cannot overflow int before the
	// comparison; a negative price counts as 0.
	const long long total = static_cast<long long>(std::max(ware.quantity, 0)) * count;
	// Gold is checked before the bag is touched, and taken only after add reports all count
	// placed.
	if (total > purse.gold) {
		return Trade_Result::SHORT_OF_GOLD;
	}
	velk::Object bought = ware;
	bought.quantity = count;
	if (purse.bag.add(bought) != count) {
		return Trade_Result::NO_ROOM;
	}
	purse.gold = static_cast<int>(purse.gold - total);
	return Trade_Result::DONE;
}

Trade_Result sell_slot(Shop_Purse purse, int slot, int count)
{
	if (count <= 0 || slot < 0 || slot >= velk::Inventory::num_slots) {
		return Trade_Result::NOTHING;
	}
	// A copy, read before remove changes the slot.
	const velk::Object object = purse.bag.get_all()[static_cast<size_t>(slot)];
	if (object.type == velk::OBJECT_NONE || object.quantity < count) {
		return Trade_Result::NOTHING;
	}
	const long long paid = static_cast<long long>(std::max(object.value, 0)) * count;
	// gold 9950 plus 3 at value 20 gives 10010, past a max_gold of 9999, so PURSE_FULL.
	if (purse.gold + paid > purse.max_gold) {
		return Trade_Result::PURSE_FULL;
	}
	purse.gold = static_cast<int>(purse.gold + paid);
	purse.bag.remove(slot, count);
	// Runs after remove, so selling the last of an equipped weapon or armour takes it off its
	// wearer.
	unequip_unowned(purse.party, purse.bag);
	return Trade_Result::DONE;
}
