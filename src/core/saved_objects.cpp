// Dropping a save's unknown objects.
#include "core/saved_objects.h"

#include "sprock/util.h"
#include "velk/inventory.h"
#include "velk/stats.h"

namespace {

// An object counts as known when the table gives it a name; types and ids outside the table get
// the empty name.
bool known(velk::Object_Interface &table, velk::Object_Type type, int id)
{
	return !table.make_object(type, id, 1).name.empty();
}

} // namespace

int drop_unknown_objects(velk::Globals::Instance &instance, velk::Object_Interface &table)
{
	int dropped = 0;
	bool emptied = false;
	velk::Inventory::Slots &slots = instance.inventory.get_all();
	for (size_t i = 0; i < slots.size(); i++) {
		velk::Object &object = slots[i];
		// Empty slots are skipped, so only real objects are checked.
		if (object.type == velk::OBJECT_NONE || known(table, object.type, object.id)) {
			continue;
		}
		tav::util::errormsg("Save holds an unknown object (slot %d, type %d, id %d); left out.\n", static_cast<int>(i),
			static_cast<int>(object.type), object.id);
		// A default object empties the slot.
		object = velk::Object();
		emptied = true;
		dropped++;
	}
	if (emptied) {
		// The bag is sorted once, after all the removals, to close the gaps; when nothing was
		// removed its order stays as it was.
		instance.inventory.sort();
	}
	for (velk::Player_Stats &member : instance.players) {
		// Id 0 means nothing is equipped, so it is never checked.
		if (member.weapon.id != 0 && !known(table, velk::OBJECT_WEAPON, member.weapon.id)) {
			tav::util::errormsg("Save arms a member with an unknown weapon (id %d); taken off.\n", member.weapon.id);
			member.weapon = velk::Weapon_Stats();
			dropped++;
		}
		if (member.armour.id != 0 && !known(table, velk::OBJECT_ARMOUR, member.armour.id)) {
			tav::util::errormsg("Save dresses a member in unknown armour (id %d); taken off.\n", member.armour.id);
			member.armour = velk::Armour_Stats();
			dropped++;
		}
	}
	return dropped;
}
