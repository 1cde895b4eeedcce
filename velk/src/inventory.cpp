// Objects, the inventory and the base object rules.
#include "velk/inventory.h"

#include <algorithm>
#include <climits>
#include <locale>
#include <optional>

#include "sprock/audio.h"
#include "sprock/util.h"
#include "velk/globals.h"
#include "velk/instance.h"
#include "velk/save.h"

using tav::util::JSON;

namespace velk {

namespace {

// Text 12 of the current language: the description of an object the game has not described.
const int default_description_id = 12;

// A bare object with no name or value set; its description comes from Object().
Object default_object(Object_Type type, int id, int quantity)
{
	Object object;
	object.type = type;
	object.id = id;
	object.quantity = quantity;
	return object;
}

// The object interface fills in the game's data; without it the bare object is used.
Object make_object(Object_Type type, int id, int quantity)
{
	if (globals && globals->object_interface) {
		return globals->object_interface->make_object(type, id, quantity);
	}
	return default_object(type, id, quantity);
}

// One saved slot, or an empty slot when the numbers name no object the game could have saved.
Object read_slot(JSON::Node *element, int index)
{
	int type = json_to_integer(element->find("\"type\""));
	int id = json_to_integer(element->find("\"id\""));
	int quantity = json_to_integer(element->find("\"quantity\""));
	// An empty slot keeps its id, raised to 0 if negative, with quantity 0.
	if (type == OBJECT_NONE) {
		return default_object(OBJECT_NONE, std::max(id, 0), 0);
	}
	// An unknown type, a negative id or a quantity of 0 or less empties the slot and logs an
	// error. A larger quantity than allowed is cut to max_quantity.
	if (!is_object_type(type) || id < 0 || quantity <= 0) {
		tav::util::errormsg("Inventory slot %d in save (type %d, id %d, quantity %d) emptied.\n", index, type,
		                    id, quantity);
		return Object();
	}
	if (quantity > Inventory::max_quantity) {
		tav::util::errormsg("Inventory slot %d in save holds %d, kept %d.\n", index, quantity,
		                    Inventory::max_quantity);
		quantity = Inventory::max_quantity;
	}
	return make_object(static_cast<Object_Type>(type), id, quantity);
}

// The locale of the user's environment for sorting names, if it can be made. Only its
// collation is used: numbers in save texts never depend on the locale.
const std::optional<std::locale> &environment_locale()
{
	// Made once, on first use. std::locale("") throws runtime_error when the environment names no
	// usable locale, and names are then compared byte by byte.
	static const std::optional<std::locale> locale = []() -> std::optional<std::locale> {
		try {
			return std::locale("");
		} catch (const std::runtime_error &) {
			return std::nullopt;
		}
	}();
	return locale;
}

bool name_greater(const std::string &left, const std::string &right, bool bytewise)
{
	const std::optional<std::locale> &locale = environment_locale();
	if (bytewise || !locale) {
		return left > right;
	}
	const auto &collate = std::use_facet<std::collate<char>>(*locale);
	return collate.compare(left.data(), left.data() + left.size(), right.data(),
	                       right.data() + right.size()) > 0;
}

// For one adjacent pair of the sort: true when the two change places.
bool should_exchange(const Object &left, const std::string &left_name, const Object &right,
                     const std::string &right_name, bool bytewise)
{
	// Empty slots sink to the end, special objects go after all other objects, and the rest rise
	// by name. Two adjacent empty slots always exchange, so with empties side by side the sort
	// ends at its pass limit.
	if (left.type == OBJECT_NONE) {
		return true;
	}
	if (right.type == OBJECT_NONE) {
		return false;
	}
	if (left.type == OBJECT_SPECIAL && right.type != OBJECT_SPECIAL) {
		return true;
	}
	if (right.type == OBJECT_SPECIAL && left.type != OBJECT_SPECIAL) {
		return false;
	}
	return name_greater(left_name, right_name, bytewise);
}

// Takes the object off the members who hold more copies than the inventory has left, last
// member first.
void unequip_surplus(Object_Type type, int id, long long left)
{
	if (!globals || !globals->instance) {
		return;
	}
	std::vector<Player_Stats> &players = globals->instance->players;
	// Any type other than a weapon is matched against armour.
	auto holds = [type, id](const Player_Stats &p) {
		return type == OBJECT_WEAPON ? p.weapon.id == id : p.armour.id == id;
	};
	long long holders = std::count_if(players.begin(), players.end(), holds);
	// left is what the inventory still holds after the removal. With 3 members holding the sword
	// and 1 left, surplus is 2 and the last two holders lose it. A negative left counts as 0, and
	// an unequipped member gets id 0 stats.
	long long surplus = holders - std::max(left, 0LL);
	for (auto it = players.rbegin(); it != players.rend() && surplus > 0; ++it) {
		if (!holds(*it)) {
			continue;
		}
		if (type == OBJECT_WEAPON) {
			it->weapon = Weapon_Stats(0);
		} else {
			it->armour = Armour_Stats(0);
		}
		surplus--;
	}
}

bool is_valid_index(int index)
{
	return index >= 0 && index < Inventory::num_slots;
}

} // namespace

void play_item_sound(int id)
{
	// An id outside item_sounds, or one with no sound, plays nothing.
	if (!globals || id < 0 || static_cast<size_t>(id) >= globals->item_sounds.size()) {
		return;
	}
	if (tav::audio::Sound *sound = globals->item_sounds[static_cast<size_t>(id)].get()) {
		sound->play(false);
	}
}

bool is_object_type(int type)
{
	// Takes object types as contiguous from OBJECT_NONE to OBJECT_SPECIAL.
	return type >= OBJECT_NONE && type <= OBJECT_SPECIAL;
}

// ---- Object ----

Object::Object() : description(translate(default_description_id)) {}

// Copies exactly these six fields.
Object &Object::operator=(const Object &other)
{
	type = other.type;
	id = other.id;
	quantity = other.quantity;
	name = other.name;
	value = other.value;
	description = other.description;
	return *this;
}

std::string Object::save() const
{
	return "{ \"type\": " + std::to_string(type) + ", \"id\": " + std::to_string(id) +
	       ", \"quantity\": " + std::to_string(quantity) + " }";
}

// ---- Object_Interface ----

Object Object_Interface::make_object(Object_Type type, int id, int quantity)
{
	return default_object(type, id, quantity);
}

int Object_Interface::use(Object, Base_Stats *)
{
	return 0;
}

tav::gfx::Sprite *Object_Interface::get_sprite(Object)
{
	return nullptr;
}

Fixed_Stats Object_Interface::get_weapon_stats(int)
{
	return Fixed_Stats();
}

Fixed_Stats Object_Interface::get_armour_stats(int)
{
	return Fixed_Stats();
}

// ---- Inventory ----

Inventory::Inventory(JSON::Node *array)
{
	if (!array) {
		return;
	}
	// At most num_slots slots are read. Extra entries are ignored, and slots with no entry keep
	// their default.
	int n = std::min<int>(num_slots, static_cast<int>(array->children.size()));
	for (int i = 0; i < n; i++) {
		slots[static_cast<size_t>(i)] = read_slot(array->children[static_cast<size_t>(i)], i);
	}
}

Inventory::Slots &Inventory::get_all()
{
	return slots;
}

const Inventory::Slots &Inventory::get_all() const
{
	return slots;
}

// Finds the first slot with the same type and id, or returns -1.
int Inventory::find(const Object &object) const
{
	for (int i = 0; i < num_slots; i++) {
		const Object &slot = slots[static_cast<size_t>(i)];
		if (slot.type == object.type && slot.id == object.id) {
			return i;
		}
	}
	return -1;
}

int Inventory::count(Object_Type type) const
{
	return static_cast<int>(
	    std::count_if(slots.begin(), slots.end(), [type](const Object &o) { return o.type == type; }));
}

int Inventory::add(const Object &object)
{
	// Nothing to add: no phantom slot of quantity 0.
	if (object.type == OBJECT_NONE || !is_object_type(object.type) || object.quantity <= 0) {
		return 0;
	}
	// A matching slot is topped up, or else the first empty slot is used. With neither, the result
	// is 0.
	int index = find(object);
	if (index < 0) {
		for (index = 0; index < num_slots && slots[static_cast<size_t>(index)].type != OBJECT_NONE; index++) {
		}
		if (index == num_slots) {
			return 0;
		}
	}
	Object &slot = slots[static_cast<size_t>(index)];
	int held = slot.type == OBJECT_NONE ? 0 : slot.quantity;
	// If the sum would pass max_quantity, nothing is added and the room left is returned instead:
	// holding max_quantity - 5 and adding 10 returns 5 with the slot unchanged.
	if (static_cast<long long>(held) + object.quantity > max_quantity) {
		return max_quantity - held;
	}
	// Copies the object's name, value and description, then sets quantity to the total. The result
	// is the amount added.
	slot = object;
	slot.quantity = held + object.quantity;
	sort();
	return object.quantity;
}

void Inventory::remove(int index, int amount)
{
	if (!is_valid_index(index)) {
		tav::util::errormsg("Inventory::remove index out of bounds!\n");
		return;
	}
	Object &slot = slots[static_cast<size_t>(index)];
	// left is kept in long long so a large amount cannot overflow. Equipped copies beyond left are
	// taken off, and a left of 0 or less empties the slot. There is no sort here, so the gap
	// stays.
	long long left = static_cast<long long>(slot.quantity) - amount;
	slot.quantity = static_cast<int>(std::clamp<long long>(left, INT_MIN, INT_MAX));
	if (slot.type == OBJECT_WEAPON || slot.type == OBJECT_ARMOUR) {
		unequip_surplus(slot.type, slot.id, left);
	}
	if (left <= 0) {
		slot.type = OBJECT_NONE;
		slot.quantity = 0;
	}
}

int Inventory::use(int index, Base_Stats *target)
{
	if (!is_valid_index(index)) {
		tav::util::errormsg("Inventory::use index out of bounds!\n");
		return 0;
	}
	// Copied first, because remove may empty the slot.
	Object object = slots[static_cast<size_t>(index)];
	// Anything that is not an item is neither used nor consumed.
	if (object.type != OBJECT_ITEM) {
		return 0;
	}
	int amount = globals && globals->object_interface ? globals->object_interface->use(object, target) : 0;
	play_item_sound(object.id);
	remove(index, 1);
	return amount;
}

void Inventory::sort()
{
	// For English, or without globals, names are compared byte by byte; other languages use the
	// environment's collation.
	bool bytewise = !globals || globals->language == "English";
	std::array<std::string, num_slots> names;
	// Names are translated once and swapped along with their slots, so no comparison translates
	// again.
	for (size_t i = 0; i < slots.size(); i++) {
		names[i] = translate_english(slots[i].name);
	}
	// A bubble sort of adjacent pairs, with at most num_slots - 1 passes, stopping early after a
	// pass with no exchange.
	for (int pass = 0; pass < num_slots - 1; pass++) {
		bool exchanged = false;
		for (size_t i = 1; i < slots.size(); i++) {
			if (should_exchange(slots[i - 1], names[i - 1], slots[i], names[i], bytewise)) {
				Object held = slots[i - 1];
				slots[i - 1] = slots[i];
				slots[i] = held;
				std::swap(names[i - 1], names[i]);
				exchanged = true;
			}
		}
		if (!exchanged) {
			break;
		}
	}
}

std::string Inventory::save() const
{
	// The slot objects are joined with commas and no brackets; Instance::save puts the brackets
	// around them.
	std::string text;
	for (size_t i = 0; i < slots.size(); i++) {
		if (i > 0) {
			text += ",";
		}
		text += slots[i].save();
	}
	return text;
}

} // namespace velk
