// The game's item table and the effects of using items.
#include "core/items.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "battle/battle_rules.h"
#include "core/general.h"
#include "core/globals.h"
#include "sprock/error.h"
#include "sprock/mml.h"
#include "sprock/mt19937ar.h"
#include "sprock/sprite.h"
#include "sprock/sprock.h"
#include "sprock/util.h"
#include "velk/globals.h"
#include "velk/instance.h"
#include "velk/output.h"
#include "velk/text_format.h"

namespace {

// One row of a table. find_by_id matches it by id, and make_object copies name, value and
// description into the object.
struct Entry {
	int id;
	const char *name;
	int value;
	const char *description;
};

// Every scroll shares this text; the spell a scroll teaches comes from scrolls, by id.
constexpr const char *scroll_description = "A dusty Magic Scroll.";

// Item ids run from 1 to 17, each appearing once. Item_Id and scrolls refer to rows here by id.
constexpr std::array<Entry, 17> item_table = {{
	{1, "Potion", 5, "A small vial.$Heals 100 HP."},
	{2, "Cure", 8, "Special tonic.$Cures status ailments."},
	{3, "Holy Water", 25, "Blessed water.$Revives KO'd party member."},
	{4, "Elixir", 25, "A potent mix.$Restores MP."},
	{5, "Fire Scroll", 0, scroll_description},
	{6, "Heal Scroll", 0, scroll_description},
	{7, "Cure Scroll", 0, scroll_description},
	{8, "Bolt Scroll", 0, scroll_description},
	{9, "Apple", 20, "Fresh fruit.$Heals all HP."},
	{10, "Bait", 1, "A large nightcrawler."},
	{11, "Potion Plus", 25, "A flask full of liquid.$Heals 250 HP."},
	{12, "Heal Plus Scroll", 0, scroll_description},
	{13, "Fish", 50, "A small tuna.$Restores all HP and MP."},
	{14, "Ice Scroll", 0, scroll_description},
	{15, "Heal Omega Scroll", 0, scroll_description},
	{16, "Potion Omega", 50, "A jug of glowing fluid.$Heals 999 HP."},
	{17, "Cactus Fruit", 5, "Yum! Or not!"},
}};

using battle_rules::element_fire;
using battle_rules::element_ice;

// In get_weapon_stats, attack goes to Fixed_Stats::attack, element to Fixed_Stats::strength and
// luck to the luck extra.
struct Weapon {
	Entry entry;
	const char *sprite;
	int attack;
	int element;
	int luck;
};


// Weapon ids run from 1 to 11; weapon_shank, weapon_spear and weapon_ice_sickle name three of
// them.
constexpr std::array<Weapon, 11> weapons = {{
	{{1, "Axe", 20, "A blunt axe.$Good for chopping wood."}, "axe", 5, element_fire, 0},
	{{2, "Short Sword", 25, "A small blade.$Could be a child's."}, "short_sword", 7, 0, 0},
	{{3, "Ghoul Sword", 40, "A green blade.$Was once a Ghoul's."}, "ghoul_sword", 10, 0, 0},
	{{4, "Shank", 50, "A sharpened spoon."}, "shank", 12, 0, 0},
	{{5, "Tomahawk", 75, "A sharp axe.$Nice find!"}, "tomahawk", 20, element_fire, 0},
	{{6, "Spear", 400, "A barbed fishing spear."}, "spear", 60, 0, 0},
	{{7, "Long Sword", 500, "A long blade.$Belonged to a Knight."}, "long_sword", 150, 0, 0},
	{{8, "Ice Sickle", 750, "Icy and sharp.$Never melts."}, "ice_sickle", 200, element_ice, 0},
	{{9, "Onyx Blade", 1500, "A sharp, dark blade.$Made from mountain rock."}, "onyx_blade", 300, 0, 0},
	{{10, "Jade Sword", 2000, "A shiny green weapon.$A real gem."}, "jade_sword", 300, 0, 10},
	{{11, "Flame Sword", 5000, "A molten blade.$Burns continuously."}, "flame_sword", 500, element_fire, 10},
}};

struct Armour {
	Entry entry;
	int defense;
};

// Armour ids run from 1 to 6; get_armour_stats copies defense and nothing else.
constexpr std::array<Armour, 6> armours = {{
	{{1, "Helmet", 25, "A bowl-like helmet for a big head."}, 5},
	{{2, "Chain Mail", 50, "Chain mail.$Never used."}, 10},
	{{3, "Rusty Mail", 35, "Rusty chain mail.$Good enough."}, 7},
	{{4, "Plate Mail", 250, "Tough plate mail.$Knight's insignia."}, 50},
	{{5, "Onyx Armour", 1000, "Tough black armour.$Nearly impenetrable."}, 100},
	{{6, "Jade Armour", 2000, "Rare armour.$Light and strong."}, 125},
}};

// Specials have value 0 and use() gives them no effect. second_chance_slot looks for
// second_chance_id among them.
constexpr std::array<Entry, 6> specials = {{
	{1, "Ring", 0, "A silver ring.$Engraved with initials."},
	{2, "Ring", 0, "A silver ring.$Engraved with initials."},
	{3, "Vampire Pendant", 0, "A jeweled medallion.$Shaped like a bat."},
	{4, "Vampire Pendant", 0, "A jeweled medallion.$Shaped like a bat."},
	{5, "Second Chance", 0, "Raises the dead.$Rare indeed!"},
	{6, "Rune", 0, "NNWNEEN"},
}};

constexpr const char *unknown_description = "Unknown...";

// spell is the name passed to learn_spell; white is what scroll_is_white reports.
struct Scroll {
	int id;
	const char *spell;
	bool white;
};

constexpr std::array<Scroll, 7> scrolls = {{
	{5, "Fire", false},
	{6, "Heal", true},
	{7, "Cure", true},
	{8, "Bolt", false},
	{12, "Heal Plus", true},
	{14, "Ice", false},
	{15, "Heal Omega", true},
}};

// These are the item ids use() handles in its switch; scroll ids are caught before it.
enum Item_Id {
	POTION = 1,
	CURE = 2,
	HOLY_WATER = 3,
	ELIXIR = 4,
	APPLE = 9,
	BAIT = 10,
	POTION_PLUS = 11,
	FISH = 13,
	POTION_OMEGA = 16,
	CACTUS_FRUIT = 17,
};

constexpr int weapon_shank = 4;
constexpr int weapon_spear = 6;
constexpr int weapon_ice_sickle = 8;

constexpr int learned_spell_text = 1727;
constexpr int cured_text = 1439;
constexpr int mp_restored_text = 1440;
constexpr int revived_text = 1441;
constexpr int cactus_achievement = 5;
constexpr int cactus_amount = 50;

// find_by_id calls row_id on each row, so each table's row type needs an overload.
int row_id(const Entry &entry)
{
	return entry.id;
}
int row_id(const Weapon &weapon)
{
	return weapon.entry.id;
}
int row_id(const Armour &armour)
{
	return armour.entry.id;
}
int row_id(const Scroll &scroll)
{
	return scroll.id;
}

// A linear search that returns a pointer into the table for the first row with a matching id, or
// null.
template<typename Table>
auto find_by_id(const Table &table, int id) -> decltype(&table[0])
{
	for (const auto &row : table)
		if (row_id(row) == id)
			return &row;
	return nullptr;
}

// Weapons and armour return their embedded Entry, so make_object reads all four kinds the same
// way.
const Entry *find_entry(velk::Object_Type type, int id)
{
	switch (type) {
	case velk::OBJECT_ITEM:
		return find_by_id(item_table, id);
	case velk::OBJECT_WEAPON: {
		const Weapon *weapon = find_by_id(weapons, id);
		return weapon ? &weapon->entry : nullptr;
	}
	case velk::OBJECT_ARMOUR: {
		const Armour *armour = find_by_id(armours, id);
		return armour ? &armour->entry : nullptr;
	}
	case velk::OBJECT_SPECIAL:
		return find_by_id(specials, id);
	default:
		return nullptr;
	}
}

// The inventory slot of the object, for the log only; -1 without a game in progress.
int slot_of(const velk::Object &object)
{
	if (!velk::globals || !velk::globals->instance)
		return -1;
	return velk::globals->instance->inventory.find(object);
}

void play_engine_sound(tav::audio::MML *sound)
{
	velk::play_sound(sound);
}

bool alive(const velk::Base_Stats &stats)
{
	return stats.hp > 0;
}

// Adds amount to the member's HP, never above the maximum (and never lowering HP that is
// above it already).
void heal(velk::Base_Stats &stats, int amount)
{
	// The sum is taken in long long so hp + amount cannot overflow int. For example, hp 950 with
	// max 999 and amount 100 gives 999, while hp 1200 over max 999 stays at 1200 because of the
	// max below.
	long long healed = std::min<long long>(static_cast<long long>(stats.hp) + amount, stats.fixed.max_hp);
	stats.hp = static_cast<int>(std::max<long long>(healed, stats.hp));
}

// Heals a living member by amount and returns the nominal amount; a fallen member is left alone.
int heal_living(velk::Base_Stats &stats, int amount)
{
	if (!alive(stats))
		return 0;
	heal(stats, amount);
	// Returns the full amount even when capped: a 100 potion at 990 of 999 HP still reports 100.
	return amount;
}

int eat_cactus_fruit(velk::Base_Stats &stats)
{
	// When rand(0, 3) gives 0 the fruit hurts: the achievement, the poison sound, and 50 HP lost
	// but never below 1. It reports -50 even when less was lost, and 0 on a fallen member.
	if (tav::util::rand(0, 3) == 0) {
		report_achievement(cactus_achievement);
		play_engine_sound(velk::globals ? velk::globals->poison_sound.get() : nullptr);
		if (!alive(stats))
			return 0;
		stats.hp = std::max(stats.hp - cactus_amount, 1);
		return -cactus_amount;
	}
	// Otherwise it heals a living member by 50, with the potion's sound.
	velk::play_item_sound(POTION);
	return heal_living(stats, cactus_amount);
}

} // namespace

velk::Object Ferrowyn_Object_Interface::make_object(velk::Object_Type type, int id, int quantity)
{
	velk::Object object;
	object.type = type;
	object.id = id;
	object.quantity = quantity;
	// An unknown type or id gives an object with an empty name, value 0 and the unknown
	// description, keeping the given id and quantity.
	if (const Entry *entry = find_entry(type, id)) {
		object.name = entry->name;
		object.value = entry->value;
		object.description = entry->description;
	} else {
		object.name.clear();
		object.value = 0;
		object.description = unknown_description;
	}
	return object;
}

int Ferrowyn_Object_Interface::use(velk::Object object, velk::Base_Stats *stats)
{
	if (object.type == velk::OBJECT_NONE) {
		tav::util::errormsg("Tried to use an empty inventory slot (slot %d).\n", slot_of(object));
		return 0;
	}
	// Only items take effect, and only on a given member.
	if (object.type != velk::OBJECT_ITEM || !stats)
		return 0;
	// A scroll teaches its spell and reports 0, so get_use_item_info shows nothing for it.
	if (const Scroll *scroll = find_by_id(scrolls, object.id)) {
		learn_spell(scroll->spell, stats);
		return 0;
	}
	switch (object.id) {
	case POTION:
		return heal_living(*stats, 100);
	// Cure, Holy Water and Elixir report 0, so get_use_item_info shows their words rather than a
	// number.
	case CURE:
		stats->status = 0;
		return 0;
	case HOLY_WATER:
		// Holy Water works on a fallen member too, setting HP straight to the maximum.
		stats->hp = stats->fixed.max_hp;
		return 0;
	case ELIXIR:
		stats->mp = stats->fixed.max_mp;
		return 0;
	case APPLE:
		if (!alive(*stats))
			return 0;
		stats->hp = stats->fixed.max_hp;
		// Apple and Fish report max_hp, not the HP actually restored.
		return stats->fixed.max_hp;
	case BAIT:
		return heal_living(*stats, 1);
	case POTION_PLUS:
		return heal_living(*stats, 250);
	case FISH:
		if (!alive(*stats))
			return 0;
		stats->hp = stats->fixed.max_hp;
		stats->mp = stats->fixed.max_mp;
		return stats->fixed.max_hp;
	case POTION_OMEGA:
		return heal_living(*stats, 999);
	case CACTUS_FRUIT:
		return eat_cactus_fruit(*stats);
	default:
		tav::util::errormsg("Slot %d holds item %d, which the item table does not know.\n", slot_of(object),
			object.id);
		return 0;
	}
}

tav::gfx::Sprite *Ferrowyn_Object_Interface::get_sprite(velk::Object object)
{
	if (object.type != velk::OBJECT_WEAPON)
		return nullptr;
	const Weapon *weapon = find_by_id(weapons, object.id);
	if (!weapon)
		return nullptr;
	// A sprite that fails to load is logged and gives null instead of the exception.
	try {
		return new tav::gfx::Sprite(weapon->sprite);
	}
	catch (const tav::util::Error &e) {
		tav::util::errormsg("Cannot load the weapon sprite %s: %s\n", weapon->sprite, e.error_message.c_str());
		return nullptr;
	}
}

velk::Fixed_Stats Ferrowyn_Object_Interface::get_weapon_stats(int id)
{
	velk::Fixed_Stats stats;
	// The luck extra is set before the lookup, so an unknown id still gives stats that carry it,
	// at 0.
	stats.set_extra(battle_rules::luck_extra, 0);
	if (const Weapon *weapon = find_by_id(weapons, id)) {
		stats.attack = weapon->attack;
		// The element is carried in the strength field.
		stats.strength = weapon->element;
		stats.set_extra(battle_rules::luck_extra, weapon->luck);
	}
	return stats;
}

velk::Fixed_Stats Ferrowyn_Object_Interface::get_armour_stats(int id)
{
	velk::Fixed_Stats stats;
	stats.set_extra(battle_rules::luck_extra, 0);
	if (const Armour *armour = find_by_id(armours, id))
		stats.defense = armour->defense;
	return stats;
}

bool is_scroll(int id)
{
	return find_by_id(scrolls, id) != nullptr;
}

bool scroll_is_white(int id)
{
	const Scroll *scroll = find_by_id(scrolls, id);
	return scroll && scroll->white;
}

bool is_knife(int id)
{
	return id == weapon_shank || id == weapon_spear;
}

bool is_sickle(int id)
{
	return id == weapon_ice_sickle;
}

void learn_spell(const std::string &spell, velk::Base_Stats *stats)
{
	if (!velk::globals || !stats)
		return;
	// The sound plays and the spell is added before the message box opens.
	play_engine_sound(velk::globals->levelup_sound.get());
	stats->add_spell(spell);
	// The translated text goes through the checked formatter: a translation with a wrong
	// conversion shows plainly instead of reading a missing argument.
	std::string text = velk::format_translation(learned_spell_text, {velk::translate_english(spell)});
	velk::globals->do_dialogue("", text, velk::DIALOGUE_MESSAGE, velk::DIALOGUE_BOTTOM, nullptr);
}

int second_chance_slot(const velk::Inventory &inventory)
{
	const velk::Inventory::Slots &slots = inventory.get_all();
	for (size_t i = 0; i < slots.size(); i++) {
		// The first slot holding at least one Second Chance wins; -1 means none.
		if (slots[i].type == velk::OBJECT_SPECIAL && slots[i].id == second_chance_id && slots[i].quantity > 0)
			return static_cast<int>(i);
	}
	return -1;
}

bool item_takes_effect(int item_id, const velk::Base_Stats &stats)
{
	// Healing items need a living member. Every other id, including Cure, Holy Water, Elixir,
	// scrolls and unknown ids, counts as taking effect.
	switch (item_id) {
	case POTION:
	case APPLE:
	case BAIT:
	case POTION_PLUS:
	case FISH:
	case POTION_OMEGA:
	case CACTUS_FRUIT:
		return alive(stats);
	default:
		return true;
	}
}

void get_use_item_info(int amount, int item_id, SDL_Color &colour, SDL_Color &shadow, std::string &text)
{
	constexpr int damage_ink = 9, heal_ink = 13, outline = 27, highlight = 19, gold = 11, elixir_shadow = 7;
	shadow = palette_colour(outline);
	if (amount != 0) {
		// The value is widened before negating so that negating the lowest int cannot overflow.
		// For example, -50 shows as 50 in damage ink and 100 shows as 100 in heal ink.
		long long shown = amount < 0 ? -static_cast<long long>(amount) : amount;
		text = std::to_string(shown);
		colour = palette_colour(amount < 0 ? damage_ink : heal_ink);
		return;
	}
	switch (item_id) {
	case CURE:
		text = velk::translate(cured_text);
		colour = palette_colour(highlight);
		return;
	case ELIXIR:
		text = velk::translate(mp_restored_text);
		colour = palette_colour(gold);
		shadow = palette_colour(elixir_shadow);
		return;
	case HOLY_WATER:
		text = velk::translate(revived_text);
		colour = palette_colour(heal_ink);
		return;
	// A zero from any other item shows nothing: empty text, with colour and shadow both white at
	// alpha 0.
	default:
		text.clear();
		colour = tav::sprock::white;
		colour.a = 0;
		shadow = colour;
		return;
	}
}
