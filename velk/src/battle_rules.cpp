// The battle's pure rules: damage, hits, poison, first strike, level-ups and closing messages.
#include "velk/battle_rules.h"

#include <climits>
#include <cmath>
#include <cstdint>

#include "velk/text_format.h"

namespace velk {

namespace {

constexpr int text_full_inventory = 1003;
constexpr int text_several_found = 1004;
constexpr int text_one_found = 1005;
constexpr int text_levels_gained = 1006;
constexpr int text_level_gained = 1007;
constexpr int text_mixed_elements = 1733;
constexpr int text_weak_to_it = 1736;
constexpr int text_resists_it = 1737;

// Truncates toward zero into an int; values outside the range stop at its ends, NaN is 0.
int truncate_to_int(double value)
{
	if (std::isnan(value)) {
		return 0;
	}
	// Limits are checked in double, where both ends of int are exact, before the cast.
	if (value >= static_cast<double>(INT_MAX)) {
		return INT_MAX;
	}
	if (value <= static_cast<double>(INT_MIN)) {
		return INT_MIN;
	}
	return static_cast<int>(value);
}

// The single-precision product of the rules, in a range wide enough for any sum of stats.
std::int64_t times_one_and_a_half(std::int64_t d)
{
	// Multiplies in float, then truncates: 7 gives 10.5 and so 10. Past 2^24 the float drops low
	// digits.
	return static_cast<std::int64_t>(std::trunc(static_cast<float>(d) * 1.5f));
}

// Integer division truncates toward zero: 7 gives -3 and -7 gives 3.
std::int64_t negated_half(std::int64_t d)
{
	return -(d / 2);
}

} // namespace

// Take attack 10, weapon 5, armour 0, and a weapon element matching the target's weakness: 15
// becomes 22, defense 4 leaves 18, and draw 500 gives factor 1.1 and so 19.
Damage base_damage(const Damage_Side &attacker, const Damage_Side &target, int draw)
{
	const Fixed_Stats &a = *attacker.stats;
	const Fixed_Stats &t = *target.stats;
	// Stats come from save files and item tables: sums are kept in 64 bits so that no
	// combination of numbers overflows before the result is clamped.
	std::int64_t d = a.attack;
	int effect = ELEMENT_PLAIN;

	// Equipment counts only when both weapon and armour are given, and the weapon's strength is
	// the element of the blow.
	if (attacker.weapon && attacker.armour) {
		d += static_cast<std::int64_t>(attacker.weapon->attack) + attacker.armour->attack;
		int element = attacker.weapon->strength;
		if (t.weakness != 0 && t.weakness == element) {
			d = times_one_and_a_half(d);
			effect = ELEMENT_WEAK;
		}
		if (t.strength != 0 && t.strength == element) {
			d = negated_half(d);
			effect = effect == ELEMENT_PLAIN ? ELEMENT_RESISTED : ELEMENT_MIXED;
		}
	}

	d -= t.defense;

	if (target.weapon && target.armour) {
		d -= static_cast<std::int64_t>(target.armour->defense) + target.weapon->defense;
		// On defence the target's armour is checked against the attacker's own fixed strength, and
		// a match after a differing earlier effect gives ELEMENT_MIXED.
		if (target.armour->weakness != 0 && target.armour->weakness == a.strength) {
			d = times_one_and_a_half(d);
			effect = (effect == ELEMENT_PLAIN || effect == ELEMENT_WEAK) ? ELEMENT_WEAK : ELEMENT_MIXED;
		}
		if (target.armour->strength != 0 && target.armour->strength == a.strength) {
			d = negated_half(d);
			effect = (effect == ELEMENT_PLAIN || effect == ELEMENT_RESISTED) ? ELEMENT_RESISTED : ELEMENT_MIXED;
		}
	}

	// A draw from 0 to 1000 gives a factor from 1.0 to 1.2.
	float factor = static_cast<float>(draw) / 5000.0f + 1.0f;
	int amount = truncate_to_int(static_cast<double>(factor * static_cast<float>(d)));
	// Every hit deals at least 1, whatever defence and resistance leave.
	return {amount < 1 ? 1 : amount, static_cast<Element_Effect>(effect)};
}

std::string element_notice(Element_Effect effect, const std::string &target_name)
{
	if (effect == ELEMENT_PLAIN || target_name.empty()) {
		return "";
	}
	switch (effect) {
	case ELEMENT_MIXED:
		return translate(text_mixed_elements);
	case ELEMENT_WEAK:
		return target_name + " " + translate(text_weak_to_it);
	case ELEMENT_RESISTED:
		return target_name + " " + translate(text_resists_it);
	default:
		return "";
	}
}

int scaled_hit(int damage, float multiplier)
{
	int amount = truncate_to_int(static_cast<double>(multiplier * static_cast<float>(damage)));
	// Positive damage is never scaled down to nothing: 10 times 0.05 gives 0, returned as 1. Zero
	// or negative damage keeps its scaled value.
	if (damage > 0 && amount <= 0) {
		return 1;
	}
	return amount;
}

bool poison_takes(int draw, float odds)
{
	// With odds 0.25, draws 0 to 249 poison; odds of 0 never poison.
	return static_cast<float>(draw) / 1000.0f < odds;
}

int poison_damage(int max_hp)
{
	// Five percent of max hp, truncated: 90 gives 4, and anything below 20 gives 0.
	return truncate_to_int(static_cast<double>(static_cast<float>(max_hp) * 0.05f));
}

bool enemies_strike_first(int draw)
{
	// With the 1-to-100 draw that start uses, 5 draws in 100 let the enemies act first.
	return draw <= 5;
}

int apply_level_ups(Player_Stats &member, const std::vector<Globals::Level> &levels)
{
	int gained = 0;
	for (size_t i = 0; i < levels.size(); i++) {
		const Globals::Level &row = levels[i];
		// Row i is the row for level i+2. Rows are checked in order, so one call can grant several
		// levels. Level 1 with 250 experience and rows needing 100, 200 and 400 ends at level 3,
		// adding the stats of the first two rows and returning 2.
		long long row_level = static_cast<long long>(i) + 2;
		// Signed comparison: a negative experience from a damaged save never passes a row.
		if (member.level < row_level &&
			static_cast<long long>(member.experience) >= static_cast<long long>(row.experience)) {
			member.level++;
			member.base.fixed += row.stats;
			gained++;
		}
	}
	return gained;
}

bool offer_to_inventory(Inventory &inventory, const Object &object)
{
	int result = inventory.add(object);
	// A result equal to the quantity means everything went in. Any other positive result is added
	// again as a part of that size, and the call reports false.
	if (result == object.quantity) {
		return true;
	}
	if (result > 0) {
		Object part = object;
		part.quantity = result;
		inventory.add(part);
	}
	return false;
}

std::string found_object_message(const Object &object, bool all_went_in, const std::string &name,
	const std::string &language)
{
	// A full-inventory message overrides the count, and Spanish puts the name before the number.
	if (!all_went_in) {
		return translate(text_full_inventory);
	}
	if (object.quantity <= 1) {
		return format_text(translate(text_one_found), {name});
	}
	if (language == "Spanish") {
		return format_text(translate(text_several_found), {name, object.quantity});
	}
	return format_text(translate(text_several_found), {object.quantity, name});
}

std::string level_up_message(const std::string &name, int levels)
{
	// Exactly one level takes the singular text; any other count takes the plural.
	if (levels == 1) {
		return format_text(translate(text_level_gained), {name});
	}
	return format_text(translate(text_levels_gained), {name, levels});
}

} // namespace velk
