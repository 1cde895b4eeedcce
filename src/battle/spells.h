// The spell table: every spell and vampire ability by its English name (also its translation key), what it
// costs, what it does to its targets, the notice it earns and the effect it plays on each target.
//
// The game globals install one Ferrowyn_Spell_Interface as the engine's spell rules; the party members in
// battle, the menu's spells page and the engine (ordering a member's spells by cost) ask it. The rules
// themselves are the free functions of namespace spells, which take every input as an argument so they are
// checked without a window.
#pragma once

#include <string>
#include <vector>

#include "sprock/geometry.h"
#include "velk/spells.h"

namespace velk {
class Base_Stats;
class Battle_Entity;
class Step;
class Task;
} // namespace velk

namespace spells {

enum class Kind {
	heal,	// white magic: hit points up to the maximum
	cure,	// white magic: the status (poison, blindness) goes
	damage, // an element's damage
	kill,	// the target's hit points drop to 0
};

struct Spell {
	const char *name;
	Kind kind;
	bool ability; // a vampire ability, paid by the partner instead of in magic points
	int cost;     // magic points
	float base;   // the amount on one target
	float step;   // what each further target adds to the total
	int element;  // battle_rules element code
};

// The row of the table for the name, or null for a name the table does not know.
const Spell *find(const std::string &name);

// Whether the name is white magic: the heals and Cure, which never miss, may target party members and are the
// only spells cast from the menu.
bool is_white_magic(const std::string &name);
// Magic points a cast costs; 0 for any name outside the table.
int cost_of(const std::string &name);

// The amount each of n targets receives before elements: the total grows by step for every extra target.
int share(const Spell &spell, int targets, float multiplier);

// The element notice a cast earns over all its targets.
struct Notice {
	int text_id = 0;  // 0: no notice
	std::string name; // put before the text (with a space) when not empty
};

struct Outcome {
	std::vector<int> amounts; // one per target, none for a name outside the table
	Notice notice;
};

// Applies the spell to each target (a null entry is a target the spell missed: 0, yet it counts in n).
// Damage resisted turns negative and heals without a cap; a heal never takes hit points away.
Outcome apply(const std::string &name, const std::vector<velk::Base_Stats *> &targets, float multiplier);

// What the partner of the member who uses a vampire ability pays: -1 and -1 for a name that is no ability.
struct Vampire_Cost {
	int hp = -1;
	int mp = -1;
};
Vampire_Cost vampire_cost(const std::string &name);
// The list's column for an ability: "hp/mp", e.g. "50/10".
std::string vampire_cost_text(const std::string &name);

// Where a target's effect plays, from the opaque bounds (tl, br) of the target's current frame with tl moved
// by the fighter's spell-effect offset, and the fighter's decoration point for those bounds.
struct Effect_Place {
	tav::util::Point<int> anchor; // about the middle of the top edge
	int width = 0;                // of the bounds
	int height = 0;
	int area_width = 0; // the bounds' width, at least one tile
};
// decoration_point(extra_x) is the fighter's decoration point for width 0 and the offset (extra_x, 0).
template<typename Decoration>
Effect_Place effect_place(tav::util::Point<int> tl, tav::util::Point<int> br, Decoration decoration_point,
	int tile_size)
{
	Effect_Place place;
	place.width = br.x - tl.x + 1;
	place.height = br.y - tl.y;
	place.anchor = decoration_point(-(place.width / 2));
	place.area_width = place.width > tile_size ? place.width : tile_size;
	return place;
}
// The foot of the target, where fire rises and a bolt strikes.
tav::util::Point<int> effect_ground(const Effect_Place &place);
// Where a bolt comes from: up and to the right of the ground point.
tav::util::Point<int> bolt_origin(const Effect_Place &place);
// Where the icicles of the stronger ice land.
tav::util::Point<int> ice_spike_point(const Effect_Place &place);
// The rectangle the healing curtain and the cure glow cover.
tav::util::Rectangle<int> healing_area(const Effect_Place &place);
// The pulse period of the healing curtain for a heal, in ms (0 for other names).
int heal_pulse_ms(const std::string &name);

} // namespace spells

class Ferrowyn_Spell_Interface : public velk::Spell_Interface {
public:
	bool is_white_magic(std::string name) override;
	bool can_cast_in_menus(std::string name) override;
	// Every spell may take several targets.
	bool can_multi(std::string name) override;
	int get_cost(std::string name) override;
	// Applies the spell and shows its element notice; one amount per target for the names in the table.
	std::vector<int> use(std::string name, std::vector<velk::Base_Stats *> targets, float multiplier) override;
	// The spell's sound once, when the globals have one registered under the name.
	void play_sound(std::string name) override;
	// One effect per target, those higher on the screen first; callback(data) once per target when its effect
	// has ended (at once for a name without an effect).
	std::vector<velk::Step *> start_effect(std::string name, std::vector<velk::Battle_Entity *> targets,
		void (*callback)(void *), void *data) override;

	// Fills both costs of a vampire ability and returns the magic-point one (-1 for other names).
	int get_vampire_cost(std::string name, int &hp_cost, int &mp_cost);
};

// The order effects start in: ascending by the fighters' foot lines (a party member's draw position one tile
// down; an enemy's position plus the bottom of its frame's opaque bounds). Null or other entities are not less.
bool y_sort_battle_entity(velk::Battle_Entity *a, velk::Battle_Entity *b);

// The spell rules installed in the engine globals, or null.
Ferrowyn_Spell_Interface *spell_interface();
