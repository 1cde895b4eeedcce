// The game's item table: every object's name, price and description, weapon and armour
// numbers, weapon sprites, and what using an item does to a party member.
#pragma once

#include <SDL.h>

#include <string>

#include "velk/inventory.h"
#include "velk/stats.h"

// The object rules the globals install for the engine's inventory, shops and battles.
class Ferrowyn_Object_Interface : public velk::Object_Interface {
public:
	// Any type or id outside the tables gives the empty name, value 0 and "Unknown...".
	velk::Object make_object(velk::Object_Type type, int id, int quantity) override;
	// Applies an item to a party member and returns the amount to show (negative = damage).
	// The item's own sound is played by the inventory; only the Cactus Fruit, whose sound
	// depends on its roll, plays one here.
	int use(velk::Object object, velk::Base_Stats *stats) override;
	// A new sprite of the weapon's swing (the caller owns it); null for anything else or
	// when the sprite cannot be loaded.
	tav::gfx::Sprite *get_sprite(velk::Object object) override;
	// Extra stat 0 (luck) is always present, so readers never look past the list.
	velk::Fixed_Stats get_weapon_stats(int id) override;
	velk::Fixed_Stats get_armour_stats(int id) override;
};

// Ids in the item table (objects of type item) that chests and battles hand out.
constexpr int potion_item = 1;
constexpr int cure_item = 2;
constexpr int holy_water_item = 3;
constexpr int elixir_item = 4;
constexpr int potion_plus_item = 11;
constexpr int potion_omega_item = 16;

// Item ids that teach a spell.
bool is_scroll(int id);
// Scrolls of white (healing) magic.
bool scroll_is_white(int id);
// Weapon ids that are knives (the shank and the spear).
bool is_knife(int id);
bool is_sickle(int id);

// The special object that raises a fallen member when the whole party is down.
constexpr int second_chance_id = 5;
// The bag slot holding a Second Chance, or -1 when the bag has none.
int second_chance_slot(const velk::Inventory &inventory);

// Whether using the item on a member with these stats changes anything: the items that heal
// or feed do nothing for a fallen member.
bool item_takes_effect(int item_id, const velk::Base_Stats &stats);
// The notice of an item used without effect, and of an item refused because it would have none
// (translation ids).
constexpr int text_item_had_no_effect = 1783;
constexpr int text_item_would_have_no_effect = 1784;

// Plays the level-up sound, adds the spell to the member and tells the player in a message box.
void learn_spell(const std::string &spell, velk::Base_Stats *stats);

// How the result of using an item is shown: its text and the colours it is drawn in.
void get_use_item_info(int amount, int item_id, SDL_Color &colour, SDL_Color &shadow, std::string &text);
