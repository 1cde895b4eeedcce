// Party statistics: writers, readers and the spell order.
#include "velk/stats.h"

#include "sprock/util.h"
#include "velk/globals.h"
#include "velk/inventory.h"
#include "velk/save.h"
#include "velk/spells.h"

using tav::util::JSON;

namespace velk {

namespace {

// Any index without a stored value reads as 0, so an extra that was never set behaves like a zero
// one.
int get_extra_of(const std::vector<int> &extra, int index)
{
	if (index < 0 || static_cast<size_t>(index) >= extra.size()) {
		return 0;
	}
	return extra[static_cast<size_t>(index)];
}

void set_extra_of(std::vector<int> &extra, int index, int value)
{
	if (index < 0) {
		tav::util::errormsg("set_extra with negative index %d ignored.\n", index);
		return;
	}
	// Grows the list with zeros up to index: a size of 2 and an index of 4 give a size of 5, with
	// indices 2 and 3 set to 0.
	if (static_cast<size_t>(index) >= extra.size()) {
		extra.resize(static_cast<size_t>(index) + 1, 0);
	}
	extra[static_cast<size_t>(index)] = value;
}

std::string join_integers(const std::vector<int> &values)
{
	// Writes the numbers comma-separated with no brackets, so {3,-1,7} becomes "3,-1,7" and an
	// empty list becomes "".
	std::string text;
	for (size_t i = 0; i < values.size(); i++) {
		if (i > 0) {
			text += ",";
		}
		text += std::to_string(values[i]);
	}
	return text;
}

void read_integers(JSON::Node *array, std::vector<int> &values)
{
	// Appends to values without clearing it first. A missing array leaves values as they were.
	if (!array) {
		return;
	}
	for (JSON::Node *element : array->children) {
		values.push_back(json_to_integer(element));
	}
}

int spell_cost(const std::string &name)
{
	// Without a spell interface every spell costs 0, so add_spell then orders spells by name
	// alone.
	return globals && globals->spell_interface ? globals->spell_interface->get_cost(name) : 0;
}

Fixed_Stats weapon_stats(int id)
{
	return globals && globals->object_interface ? globals->object_interface->get_weapon_stats(id)
	                                            : Fixed_Stats();
}

Fixed_Stats armour_stats(int id)
{
	return globals && globals->object_interface ? globals->object_interface->get_armour_stats(id)
	                                            : Fixed_Stats();
}

// An equipment id from a save: ids are never negative.
int read_equipment_id(JSON::Node *node)
{
	// A null node gives id 0, the same id that replaces a negative one.
	int id = node ? json_to_integer(node->find("\"id\"")) : 0;
	if (id < 0) {
		tav::util::errormsg("Equipment id %d in save replaced by none.\n", id);
		return 0;
	}
	return id;
}

} // namespace

// ---- Fixed_Stats ----

Fixed_Stats::Fixed_Stats(JSON::Node *node)
{
	// Keys are looked up with their quotes, in the same form that save writes them.
	if (!node) {
		return;
	}
	read_json_integer(node, "\"max_hp\"", max_hp);
	read_json_integer(node, "\"max_mp\"", max_mp);
	read_json_integer(node, "\"attack\"", attack);
	read_json_integer(node, "\"defense\"", defense);
	read_json_integer(node, "\"weakness\"", weakness);
	read_json_integer(node, "\"strength\"", strength);
	read_integers(node->find("\"extra\""), extra);
}

// Writes the text that the JSON constructor reads back, key for key, with extra as a plain array.
std::string Fixed_Stats::save() const
{
	return "{\"max_hp\": " + std::to_string(max_hp) + ", \"max_mp\": " + std::to_string(max_mp) +
	       ", \"attack\": " + std::to_string(attack) + ", \"defense\": " + std::to_string(defense) +
	       ", \"weakness\": " + std::to_string(weakness) + ", \"strength\": " + std::to_string(strength) +
	       ",\"extra\": [" + join_integers(extra) + "]}";
}

int Fixed_Stats::get_extra(int index) const
{
	return get_extra_of(extra, index);
}

void Fixed_Stats::set_extra(int index, int value)
{
	set_extra_of(extra, index, value);
}

Fixed_Stats &Fixed_Stats::operator+=(const Fixed_Stats &other)
{
	max_hp += other.max_hp;
	max_mp += other.max_mp;
	attack += other.attack;
	defense += other.defense;
	// Extras are added only at the indices both lists have. {1,2,3} += {10} gives {11,2,3}, and
	// any longer tail of other is dropped.
	size_t n = std::min(extra.size(), other.extra.size());
	for (size_t i = 0; i < n; i++) {
		extra[i] += other.extra[i];
	}
	return *this;
}

// ---- Base_Stats ----

Base_Stats::Base_Stats(JSON::Node *node)
{
	if (!node) {
		return;
	}
	read_json_integer(node, "\"status\"", status);
	read_json_integer(node, "\"hp\"", hp);
	read_json_integer(node, "\"mp\"", mp);
	if (JSON::Node *f = node->find("\"fixed\"")) {
		fixed = Fixed_Stats(f);
	}
	if (JSON::Node *list = node->find("\"spells\"")) {
		for (JSON::Node *element : list->children) {
			// Each spell is passed through add_spell, so the list is sorted again whatever its
			// order in the save.
			add_spell(sanitise_save_string(tav::util::trim_quotes(element->value)));
		}
	}
	read_integers(node->find("\"extra\""), extra);
}

std::string Base_Stats::save() const
{
	std::string text = "{\"status\": " + std::to_string(status) + ", \"hp\": " + std::to_string(hp) +
	                   ", \"mp\": " + std::to_string(mp) + ", \"fixed\": " + fixed.save() + ",\"spells\": [";
	for (size_t i = 0; i < spells.size(); i++) {
		if (i > 0) {
			text += ",";
		}
		// Names are sanitised on writing as well as on reading, so what is written reads back
		// unchanged.
		text += "\"" + sanitise_save_string(spells[i]) + "\"";
	}
	text += "],\"extra\": [" + join_integers(extra) + "]}";
	return text;
}

std::string Base_Stats::spell(int index) const
{
	// An out-of-range index gives an empty name instead of failing.
	if (index < 0 || static_cast<size_t>(index) >= spells.size()) {
		return "";
	}
	return spells[static_cast<size_t>(index)];
}

int Base_Stats::num_spells() const
{
	return static_cast<int>(spells.size());
}

std::vector<std::string> Base_Stats::get_spells() const
{
	return spells;
}

// Keeps spells by cost, highest first, and by name when costs tie. With [Fire 5, Cure 3], adding
// Bolt 3 passes Fire, stops at Cure because "Cure" > "Bolt", and gives [Fire, Bolt, Cure]. A
// duplicate name goes after its equal, because equal names do not stop the scan.
void Base_Stats::add_spell(std::string name)
{
	int cost = spell_cost(name);
	auto it = spells.begin();
	for (; it != spells.end(); ++it) {
		int other = spell_cost(*it);
		if (other < cost || (other == cost && *it > name)) {
			break;
		}
	}
	spells.insert(it, std::move(name));
}

int Base_Stats::get_extra(int index) const
{
	return get_extra_of(extra, index);
}

void Base_Stats::set_extra(int index, int value)
{
	set_extra_of(extra, index, value);
}

void Base_Stats::set_name(std::string name)
{
	this->name = std::move(name);
}

std::string Base_Stats::get_name() const
{
	return name;
}

// ---- Weapon_Stats and Armour_Stats ----

Weapon_Stats::Weapon_Stats() : Weapon_Stats(0) {}

// The stats always come from the object interface for this id. Only the id is saved, so loading
// rebuilds the stats from the current tables.
Weapon_Stats::Weapon_Stats(int id) : id(id), stats(weapon_stats(id)) {}

Weapon_Stats::Weapon_Stats(JSON::Node *node) : Weapon_Stats(read_equipment_id(node)) {}

std::string Weapon_Stats::save() const
{
	return "{ \"id\": " + std::to_string(id) + " }";
}

Armour_Stats::Armour_Stats() : Armour_Stats(0) {}

Armour_Stats::Armour_Stats(int id) : id(id), stats(armour_stats(id)) {}

Armour_Stats::Armour_Stats(JSON::Node *node) : Armour_Stats(read_equipment_id(node)) {}

std::string Armour_Stats::save() const
{
	return "{ \"id\": " + std::to_string(id) + " }";
}

// ---- Player_Stats ----

Player_Stats::Player_Stats(JSON::Node *node)
{
	if (!node) {
		return;
	}
	// A missing key keeps the member's default.
	if (JSON::Node *n = node->find("\"name\"")) {
		name = sanitise_save_string(tav::util::trim_quotes(n->value));
	}
	read_json_integer(node, "\"level\"", level);
	read_json_integer(node, "\"experience\"", experience);
	// Level-ups compare experience with the level table's unsigned numbers.
	if (experience < 0) {
		tav::util::errormsg("Negative experience of %s in save set to 0.\n", name.c_str());
		experience = 0;
	}
	if (JSON::Node *b = node->find("\"stats\"")) {
		base = Base_Stats(b);
	}
	if (JSON::Node *w = node->find("\"weapon\"")) {
		weapon = Weapon_Stats(w);
	}
	if (JSON::Node *a = node->find("\"armour\"")) {
		armour = Armour_Stats(a);
	}
	// Last, so that nothing after it can throw and leak the new sprite.
	sprite = json_to_sprite(node->find("\"sprite\""));
}

std::string Player_Stats::save() const
{
	std::string text = "{\"name\": \"" + sanitise_save_string(name) +
	                   "\",\"level\": " + std::to_string(level) +
	                   ",\"experience\": " + std::to_string(experience) + ",\"stats\": " + base.save() +
	                   ",\"weapon\": " + weapon.save() + ",\"armour\": " + armour.save();
	// A member without a sprite is written without one, and reads back without one.
	if (sprite) {
		text += ",\"sprite\": " + sprite_to_string(sprite);
	}
	text += "}";
	return text;
}

} // namespace velk
