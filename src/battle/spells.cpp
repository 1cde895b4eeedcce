// The spell table, the vampire-ability costs and the spell effects' placement.
#include "battle/spells.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

#include "battle/battle_rules.h"
#include "battle/spell_effects.h"
#include "core/general.h"
#include "sprock/audio.h"
#include "sprock/image.h"
#include "sprock/notifications.h"
#include "sprock/sprite.h"
#include "sprock/sprock.h"
#include "velk/battle_enemy.h"
#include "velk/battle_game.h"
#include "velk/battle_player.h"
#include "velk/generic_immediate_callback_step.h"
#include "velk/globals.h"
#include "velk/stats.h"
#include "velk/system.h"
#include "velk/task.h"

namespace spells {

namespace {

using battle_rules::element_bolt;
using battle_rules::element_fire;
using battle_rules::element_ice;
using battle_rules::element_none;

// For each spell, base is the total amount for one target and step what each further target adds,
// before it is split among them in share.
constexpr std::array<Spell, 10> table = {{
	{"Heal", Kind::heal, false, 5, 100.0f, 10.0f, element_none},
	{"Heal Plus", Kind::heal, false, 15, 250.0f, 25.0f, element_none},
	{"Heal Omega", Kind::heal, false, 40, 999.0f, 99.9f, element_none},
	{"Cure", Kind::cure, false, 10, 0.0f, 0.0f, element_none},
	{"Fire", Kind::damage, false, 5, 80.0f, 8.0f, element_fire},
	{"Bolt", Kind::damage, false, 10, 150.0f, 15.0f, element_bolt},
	{"Ice", Kind::damage, false, 20, 400.0f, 40.0f, element_ice},
	{"vBolt", Kind::damage, true, 0, 300.0f, 30.0f, element_bolt},
	{"vIce", Kind::damage, true, 0, 800.0f, 80.0f, element_ice},
	{"vFire", Kind::kill, true, 0, 0.0f, 0.0f, element_none},
}};

struct Ability_Cost {
	const char *name;
	Vampire_Cost cost;
};

// vampire_cost matches these names exactly; any other name gets a default cost.
constexpr std::array<Ability_Cost, 3> ability_costs = {{
	{"vBolt", {50, 10}},
	{"vIce", {200, 50}},
	{"vFire", {9999, 9999}},
}};

constexpr int several_weak_text_id = 1734;
constexpr int several_resisted_text_id = 1735;
// The amount reported for every target of a kill spell, whose hit points go straight to 0.
constexpr int kill_result = 9999;

int clamp_to_int(double value)
{
	constexpr double low = std::numeric_limits<int>::min();
	constexpr double high = std::numeric_limits<int>::max();
	// Truncates towards zero before clamping, so 2.9 gives 2 and -2.9 gives -2.
	return static_cast<int>(std::clamp(std::trunc(value), low, high));
}

using battle_rules::clamp_to_int;

// Weakness and resistance over all targets of one cast, as for a physical hit: the first noted name is kept,
// another name makes it "several targets"; weak and resisted together cancel out.
struct Element_Tally {
	// 0 means nothing noted, 1 weak, 2 resisted and -1 both; once -1 it stays -1.
	int state = 0;
	std::string who;

	void note(const std::string &name)
	{
		// The first name is kept; "-" stands for several different names.
		if (who.empty())
			who = name;
		else if (who != name)
			who = "-";
	}
	void weak(const std::string &name)
	{
		state = (state == 0 || state == 1) ? 1 : -1;
		note(name);
	}
	void resisted(const std::string &name)
	{
		state = (state == 0 || state == 2) ? 2 : -1;
		note(name);
	}

	Notice notice() const
	{
		Notice result;
		// Nothing noted yields the empty notice, which use treats as no message.
		if (who.empty() || state == 0)
			return result;
		if (state == -1)
			result.text_id = battle_rules::mixed_element_text_id;
		else if (who == "-")
			result.text_id = state == 1 ? several_weak_text_id : several_resisted_text_id;
		else {
			result.text_id = state == 1 ? battle_rules::weak_element_text_id : battle_rules::strong_element_text_id;
			result.name = who;
		}
		return result;
	}
};

int heal(velk::Base_Stats &target, int amount)
{
	// A target healed past its maximum by a resisted element keeps what it has.
	const std::int64_t raised = std::int64_t{target.hp} + amount;
	const std::int64_t capped = std::min<std::int64_t>(raised, target.fixed.max_hp);
	// With maximum 100: hp 50 plus 30 gives 80; hp 120 plus 30 keeps 120; a negative amount such
	// as -20 on 50 lowers it to 30. The requested amount is returned, not the hit points gained.
	target.hp = clamp_to_int(std::max<std::int64_t>(capped, std::min<std::int64_t>(target.hp, raised)));
	return amount;
}

int damage(velk::Base_Stats &target, int amount, int element, Element_Tally &tally)
{
	if (target.fixed.weakness == element) {
		// Weakness multiplies by 1.5 first, so a target both weak and strong to the element has
		// the raised amount halved and negated.
		amount = clamp_to_int(static_cast<double>(static_cast<float>(amount) * 1.5f));
		tally.weak(target.get_name());
	}
	if (target.fixed.strength == element) {
		// Integer division truncates: 150 resisted becomes -75, which raises hit points by 75.
		amount = -(amount / 2);
		tally.resisted(target.get_name());
	}
	// A negative amount heals and is not capped.
	target.hp = clamp_to_int(std::max<std::int64_t>(0, std::int64_t{target.hp} - amount));
	return amount;
}

} // namespace

const Spell *find(const std::string &name)
{
	for (const Spell &spell : table)
		if (name == spell.name)
			return &spell;
	return nullptr;
}

bool is_white_magic(const std::string &name)
{
	const Spell *spell = find(name);
	return spell && (spell->kind == Kind::heal || spell->kind == Kind::cure);
}

int cost_of(const std::string &name)
{
	const Spell *spell = find(name);
	return spell ? spell->cost : 0;
}

// The total base + step × (n − 1) is split evenly: Fire on three targets gives (80 + 16) / 3 = 32
// each at multiplier 1; fewer than one target gives 0.
int share(const Spell &spell, int targets, float multiplier)
{
	if (targets < 1)
		return 0;
	const float n = static_cast<float>(targets);
	const float each = (spell.base + spell.step * (n - 1.0f)) / n;
	return clamp_to_int(static_cast<double>(each * multiplier));
}

Outcome apply(const std::string &name, const std::vector<velk::Base_Stats *> &targets, float multiplier)
{
	Outcome outcome;
	const Spell *spell = find(name);
	if (!spell)
		return outcome;
	// The share is worked out once for the whole cast; each target then adjusts it for its own
	// weakness or strength.
	const int amount = share(*spell, static_cast<int>(targets.size()), multiplier);
	Element_Tally tally;
	for (velk::Base_Stats *target : targets) {
		if (!target) {
			// A null target still gets an entry, so amounts always line up with targets by
			// position.
			outcome.amounts.push_back(0);
			continue;
		}
		switch (spell->kind) {
		case Kind::heal:
			outcome.amounts.push_back(heal(*target, amount));
			break;
		case Kind::cure:
			// Cure clears the whole status value at once.
			target->status = 0;
			outcome.amounts.push_back(0);
			break;
		case Kind::damage:
			outcome.amounts.push_back(damage(*target, amount, spell->element, tally));
			break;
		case Kind::kill:
			target->hp = 0;
			outcome.amounts.push_back(kill_result);
			break;
		}
	}
	outcome.notice = tally.notice();
	return outcome;
}

Vampire_Cost vampire_cost(const std::string &name)
{
	for (const Ability_Cost &ability : ability_costs)
		if (name == ability.name)
			return ability.cost;
	return {};
}

std::string vampire_cost_text(const std::string &name)
{
	const Vampire_Cost cost = vampire_cost(name);
	// Hit point cost first, then magic point cost, joined by a slash.
	return std::to_string(cost.hp) + "/" + std::to_string(cost.mp);
}

tav::util::Point<int> effect_ground(const Effect_Place &place)
{
	// One pixel below the bottom of the target's height, under the anchor.
	return {place.anchor.x, place.anchor.y + place.height + 1};
}

tav::util::Point<int> bolt_origin(const Effect_Place &place)
{
	const tav::util::Point<int> ground = effect_ground(place);
	// The bolt starts 60 pixels right of and 60 above where it lands.
	return {ground.x + 60, ground.y - 60};
}

tav::util::Point<int> ice_spike_point(const Effect_Place &place)
{
	return {place.anchor.x, place.anchor.y + place.height - 2};
}

tav::util::Rectangle<int> healing_area(const Effect_Place &place)
{
	// Centred horizontally on the anchor and reaching from its top down to the ground row.
	return {place.anchor.x - place.area_width / 2, place.anchor.y, place.area_width, place.height + 1};
}

int heal_pulse_ms(const std::string &name)
{
	// Stronger heals pulse faster; 0 for any other name also tells make_spell_effect it is no
	// heal.
	if (name == "Heal")
		return 250;
	if (name == "Heal Plus")
		return 100;
	if (name == "Heal Omega")
		return 50;
	return 0;
}

} // namespace spells

// ---- the engine's spell interface ----

bool Ferrowyn_Spell_Interface::is_white_magic(std::string name)
{
	return spells::is_white_magic(name);
}

bool Ferrowyn_Spell_Interface::can_cast_in_menus(std::string name)
{
	return spells::is_white_magic(name);
}

bool Ferrowyn_Spell_Interface::can_multi(std::string name)
{
	return name != "FIXME";
}

int Ferrowyn_Spell_Interface::get_cost(std::string name)
{
	return spells::cost_of(name);
}

std::vector<int> Ferrowyn_Spell_Interface::use(std::string name, std::vector<velk::Base_Stats *> targets,
	float multiplier)
{
	spells::Outcome outcome = spells::apply(name, targets, multiplier);
	if (outcome.notice.text_id != 0) {
		std::string text = velk::translate(outcome.notice.text_id);
		if (!outcome.notice.name.empty())
			text = outcome.notice.name + " " + text;
		tav::gfx::add_notification(text);
	}
	return outcome.amounts;
}

void Ferrowyn_Spell_Interface::play_sound(std::string name)
{
	// Without globals or a loaded sound for the name, nothing plays.
	if (!velk::globals)
		return;
	auto found = velk::globals->spell_sounds.find(name);
	if (found != velk::globals->spell_sounds.end() && found->second)
		found->second->play(false);
}

std::vector<velk::Step *> Ferrowyn_Spell_Interface::start_effect(std::string name,
	std::vector<velk::Battle_Entity *> targets, void (*callback)(void *), void *data)
{
	std::vector<velk::Step *> started;
	velk::Battle_Game *battle = velk::globals ? velk::globals->battle_game : nullptr;
	if (!battle)
		return started;
	// The sort works on the copied list, so effects are queued in the order the fighters are
	// drawn, from the top of the screen down.
	std::stable_sort(targets.begin(), targets.end(), y_sort_battle_entity);
	for (velk::Battle_Entity *target : targets) {
		// Each target gets its own task, so the effects on different targets run side by side.
		velk::Task *task = new_task_in(battle);
		if (velk::Step *effect = target ? make_spell_effect(name, target, task) : nullptr) {
			task->get_steps().push_back(effect);
			started.push_back(effect);
		}
		// The callback step follows even when there is no effect, so the callback runs once for
		// every target, null ones included; only the effect steps are returned.
		task->get_steps().push_back(new velk::Generic_Immediate_Callback_Step(callback, data, task));
	}
	return started;
}

int Ferrowyn_Spell_Interface::get_vampire_cost(std::string name, int &hp_cost, int &mp_cost)
{
	const spells::Vampire_Cost cost = spells::vampire_cost(name);
	hp_cost = cost.hp;
	mp_cost = cost.mp;
	// Both costs go out through the references; the return value repeats the magic point cost.
	return cost.mp;
}

namespace {

// The line a fighter stands on, for drawing order; false when the entity has none.
bool foot_line(velk::Battle_Entity *entity, int &line)
{
	if (!entity)
		return false;
	if (entity->get_type() == velk::Battle_Entity::PLAYER) {
		// A member's line is the bottom of its tile at the drawn position.
		line = static_cast<int>(static_cast<velk::Battle_Player *>(entity)->get_draw_pos().y +
								static_cast<float>(tav::sprock::tile_size));
		return true;
	}
	if (entity->get_type() == velk::Battle_Entity::ENEMY) {
		int bottom = 0;
		if (tav::gfx::Sprite *sprite = entity->get_sprite()) {
			tav::util::Point<int> tl, br;
			sprite->get_bounds(tl, br);
			bottom = br.y;
		}
		// An enemy's line is its position plus its sprite's bottom bound, or its position alone
		// without a sprite.
		line = static_cast<velk::Battle_Enemy *>(entity)->get_position().y + bottom;
		return true;
	}
	return false;
}

} // namespace

bool y_sort_battle_entity(velk::Battle_Entity *a, velk::Battle_Entity *b)
{
	int line_a = 0;
	int line_b = 0;
	// An entity with no line never sorts before another, and nothing sorts before it.
	if (!foot_line(a, line_a) || !foot_line(b, line_b))
		return false;
	return line_a < line_b;
}

Ferrowyn_Spell_Interface *spell_interface()
{
	if (!velk::globals)
		return nullptr;
	// Null when there are no globals or the installed interface is of another type.
	return dynamic_cast<Ferrowyn_Spell_Interface *>(velk::globals->spell_interface.get());
}
