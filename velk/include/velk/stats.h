// Party statistics: the numbers of every fighter, with their save-text writers and readers.
#pragma once

#include <string>
#include <vector>

#include "sprock/json.h"

namespace tav::gfx {
class Sprite;
}

namespace velk {

// Numbers that do not change in a fight. The engine gives `extra` no meaning; the game keeps
// its own numbers there (luck, for example).
class Fixed_Stats {
public:
	Fixed_Stats() = default;
	explicit Fixed_Stats(tav::util::JSON::Node *node);

	std::string save() const;

	// 0 for an index outside the list.
	int get_extra(int index) const;
	// Grows the list with zeros up to index + 1 entries first; a negative index is ignored.
	void set_extra(int index, int value);

	// Adds max_hp, max_mp, attack, defense and the extras both records have; keeps
	// weakness, strength and the length of this record's extras.
	Fixed_Stats &operator+=(const Fixed_Stats &other);

	int max_hp = 0;
	int max_mp = 0;
	int attack = 0;
	int defense = 0;
	int weakness = 0; // element code that hurts this fighter more
	int strength = 0; // element of a weapon or an enemy's attacks; element an armour resists
	std::vector<int> extra;
};

// One fighter's living state.
class Base_Stats {
public:
	Base_Stats() = default;
	explicit Base_Stats(tav::util::JSON::Node *node);

	// The name is never saved.
	std::string save() const;

	// The empty string for an index outside the list.
	std::string spell(int index) const;
	int num_spells() const;
	std::vector<std::string> get_spells() const;
	// Keeps the list ordered by cost, dearest first, then by name; duplicates are kept.
	void add_spell(std::string name);

	int get_extra(int index) const;
	void set_extra(int index, int value);

	void set_name(std::string name);
	std::string get_name() const;

	Fixed_Stats fixed;
	int status = 0; // 0 normal, 1 poisoned; the game may use further codes
	int hp = 0;
	int mp = 0;
	std::vector<std::string> spells;
	std::vector<int> extra;
	std::string name;
};

// An equipped weapon: its object id and the numbers the game's item table gives it.
class Weapon_Stats {
public:
	Weapon_Stats();
	explicit Weapon_Stats(int id);
	explicit Weapon_Stats(tav::util::JSON::Node *node);

	// Only the id is saved; the numbers always come from the item table.
	std::string save() const;

	int id = 0; // 0: none
	Fixed_Stats stats;
};

// Equipped armour, as Weapon_Stats.
class Armour_Stats {
public:
	Armour_Stats();
	explicit Armour_Stats(int id);
	explicit Armour_Stats(tav::util::JSON::Node *node);

	std::string save() const;

	int id = 0;
	Fixed_Stats stats;
};

// One party member as the saved game keeps it.
class Player_Stats {
public:
	Player_Stats() = default;
	// Throws tav::util::LoadError when the record's sprite description is not acceptable.
	explicit Player_Stats(tav::util::JSON::Node *node);

	std::string save() const;

	std::string name; // English; also the key of the translated name
	int level = 0;
	int experience = 0;
	Base_Stats base;
	Weapon_Stats weapon;
	Armour_Stats armour;
	// The member's map sprite; not owned (the saved instance deletes the party's sprites).
	tav::gfx::Sprite *sprite = nullptr;
};

} // namespace velk
