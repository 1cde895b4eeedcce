// Objects, the party's 50-slot inventory and the game's object rules.
#pragma once

#include <array>
#include <string>

#include "sprock/json.h"
#include "velk/stats.h"

namespace tav::gfx {
class Sprite;
}

namespace velk {

enum Object_Type {
	OBJECT_NONE = 0, // an empty slot
	OBJECT_ITEM = 1, // usable
	OBJECT_WEAPON = 2,
	OBJECT_ARMOUR = 3,
	OBJECT_SPECIAL = 4,
};

// True for the five kinds above.
bool is_object_type(int type);

// An object stack known by kind, id and quantity; the game's table supplies the rest.
class Object {
public:
	// Type none, id 0, quantity 0, value 0, the default description text.
	Object();
	Object(const Object &other) = default;
	virtual ~Object() = default;
	virtual Object &operator=(const Object &other);

	// Only type, id and quantity are saved; the rest comes back from make_object.
	std::string save() const;

	Object_Type type = OBJECT_NONE;
	int id = 0;
	int quantity = 0;
	std::string name; // English; also the key of the translated name
	int value = 0;    // price
	std::string description;
};

// The object rule set. The game derives its item table from it; the globals own the one
// instance. Id 0 answers with weapon and armour numbers that add nothing.
class Object_Interface {
public:
	virtual ~Object_Interface() = default;
	// A default object with the three numbers; the game fills name, value and description.
	virtual Object make_object(Object_Type type, int id, int quantity);
	// Applies an item to the target and returns the amount to show: hit points healed,
	// negative for damage, 0 for none or an effect without a number. Plays no item sound:
	// Inventory::use plays it, so that it sounds once per use.
	virtual int use(Object object, Base_Stats *target);
	// A sprite showing the object, or null.
	virtual tav::gfx::Sprite *get_sprite(Object object);
	virtual Fixed_Stats get_weapon_stats(int id);
	virtual Fixed_Stats get_armour_stats(int id);
};

// The party's bag: 50 slots, at most 99 of one kind in a slot. Menus list it slot by slot,
// so its order is part of the game.
class Inventory {
public:
	static constexpr int num_slots = 50;
	static constexpr int max_quantity = 99;
	using Slots = std::array<Object, num_slots>;

	Inventory() = default;
	// Slots from the saved array, not sorted. Elements that name no valid object become empty slots.
	explicit Inventory(tav::util::JSON::Node *array);

	Slots &get_all();
	const Slots &get_all() const;

	// First slot of the same type and id, else -1.
	int find(const Object &object) const;
	int count(Object_Type type) const;
	// Everything or nothing: returns the quantity when it all went in (and sorts), else the
	// room left in the slot of that kind, or 0 when there is no slot for it.
	int add(const Object &object);
	// Lowers the quantity; unequips party members holding more copies than remain. Does not sort.
	void remove(int index, int amount);
	// Uses one item on the target through the object rules, plays the item's sound once and
	// removes one whatever the result; returns the rules' amount (negative = damage). Anything
	// but an item, or a bad index, does nothing and returns 0.
	int use(int index, Base_Stats *target);
	// Non-empty slots first; items, weapons and armour by translated name, then the specials.
	void sort();

	// The 50 slot texts joined by ",", without brackets.
	std::string save() const;

private:
	Slots slots;
};

// Plays the use sound the globals keep for item id, if there is one. Inventory::use calls it;
// object rules call it only for a sound other than the used item's own.
void play_item_sound(int id);

} // namespace velk
