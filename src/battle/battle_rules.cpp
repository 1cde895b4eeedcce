// The arithmetic of a physical hit: lucky misses, critical hits, elements, defending and running away.
#include "battle/battle_rules.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace battle_rules {

namespace {

const velk::Fixed_Stats no_equipment;

const velk::Fixed_Stats &weapon_of(const Fighter &fighter)
{
	return fighter.weapon ? *fighter.weapon : no_equipment;
}

const velk::Fixed_Stats &armour_of(const Fighter &fighter)
{
	return fighter.armour ? *fighter.armour : no_equipment;
}

int own_luck(const Fighter &fighter)
{
	return fighter.base ? luck_of(fighter.base->fixed) : 0;
}

const velk::Fixed_Stats &own_stats(const Fighter &fighter)
{
	return fighter.base ? fighter.base->fixed : no_equipment;
}

// Luck a party member's weapon adds; enemies carry none.
std::int64_t luck_with_weapon(const Fighter &fighter)
{
	return std::int64_t{own_luck(fighter)} + (fighter.is_party_member() ? luck_of(weapon_of(fighter)) : 0);
}

// A luck of 0 below the line stands for an endless ratio, which the cap then bounds.
float capped_ratio(std::int64_t numerator, int denominator, float cap)
{
	if (denominator == 0)
		return cap;
	return std::min(cap, static_cast<float>(numerator) / static_cast<float>(denominator));
}

// Huge defenses (a kind that cannot be hurt) push the sum far below the int range; the sum is kept wide and
// clamped so the conversions stay defined.
std::int64_t clamp_wide(double value)
{
	constexpr double low = -4.0e18;
	constexpr double high = 4.0e18;
	return static_cast<std::int64_t>(std::clamp(std::trunc(value), low, high));
}

std::int64_t times_one_and_half(std::int64_t value)
{
	return clamp_wide(static_cast<double>(value) * 1.5);
}

struct Element_Tally {
	int state = 0;
	bool strong = false;

	void weak() { state = (state == 0 || state == 1) ? 1 : -1; }
	void resisted()
	{
		state = (state == 0 || state == 2) ? 2 : -1;
		strong = true;
	}
};

// One element check of the hit against stats that may be weak to it or resist it.
void apply_element(std::int64_t &damage, Element_Tally &tally, const velk::Fixed_Stats &defender, int element)
{
	if (defender.weakness != element_none && defender.weakness == element) {
		damage = times_one_and_half(damage);
		tally.weak();
	}
	if (defender.strength == element_guard_all) {
		damage = 1;
	} else if (defender.strength != element_none && defender.strength == element) {
		damage = -(damage / 2);
		tally.resisted();
	}
}

} // namespace

int luck_of(const velk::Fixed_Stats &stats)
{
	return stats.get_extra(luck_extra);
}

Luck_Odds luck_odds(const Fighter &attacker, const Fighter &target)
{
	const int attacker_luck = own_luck(attacker);
	const std::int64_t target_luck = luck_with_weapon(target);
	const bool blind = attacker.is_party_member() && attacker.base && attacker.base->status == status_blind;

	const std::int64_t diff = blind ? -(1000000 + target_luck) : luck_with_weapon(attacker) - target_luck;
	const float cap = blind ? 0.333f : 0.1f;

	if (diff < 0)
		return {Luck_Kind::miss, capped_ratio(-diff, attacker_luck, cap)};
	if (diff > 0)
		return {Luck_Kind::critical, capped_ratio(diff, own_luck(target), 0.1f)};
	return {};
}

Luck_Outcome decide_luck(const Luck_Odds &odds, int draw)
{
	Luck_Outcome outcome;
	if (odds.kind == Luck_Kind::none)
		return outcome;
	const bool lucky = static_cast<float>(draw) / 1000.0f < odds.chance;
	outcome.miss = lucky && odds.kind == Luck_Kind::miss;
	outcome.critical = lucky && odds.kind == Luck_Kind::critical;
	return outcome;
}

Damage physical_damage(const Fighter &attacker, const Fighter &target, bool critical, int spread_draw)
{
	const velk::Fixed_Stats &attacker_stats = own_stats(attacker);
	const velk::Fixed_Stats &target_stats = own_stats(target);

	std::int64_t damage = attacker_stats.attack;
	if (attacker.is_party_member())
		damage += std::int64_t{weapon_of(attacker).attack} + armour_of(attacker).attack;

	Element_Tally tally;
	// A party member strikes with the weapon's element.
	if (attacker.is_party_member())
		apply_element(damage, tally, target_stats, weapon_of(attacker).strength);

	damage -= target_stats.defense;

	// A party member's armour meets the element of whatever attacks.
	if (target.is_party_member()) {
		damage -= std::int64_t{armour_of(target).defense} + weapon_of(target).defense;
		apply_element(damage, tally, armour_of(target), attacker_stats.strength);
	}

	const float spread = static_cast<float>(spread_draw) / 5000.0f + 1.0f;
	damage = clamp_wide(static_cast<double>(spread * static_cast<float>(damage)));

	if (target.defending)
		damage /= 2;
	if (critical)
		damage = times_one_and_half(damage);
	if (!tally.strong && damage <= 0)
		damage = 1;

	return {clamp_to_int(damage), tally.state};
}

int element_notice_text_id(int element_state)
{
	switch (element_state) {
	case -1:
		return mixed_element_text_id;
	case 1:
		return weak_element_text_id;
	case 2:
		return strong_element_text_id;
	default:
		return 0;
	}
}

bool critical_earns_achievement(int lucky_hits)
{
	return lucky_hits > 9;
}

int run_away_cost(int gold)
{
	if (gold <= 0)
		return 0;
	return static_cast<int>(static_cast<float>(gold) * 0.05f);
}

bool run_away_fails(int draw)
{
	return draw == 1;
}

int tint_palette_index(const std::string &background)
{
	if (background == "at_sea" || background == "hh")
		return 25;
	if (background == "desert")
		return 4;
	if (background == "forest")
		return 15;
	return 23;
}

int clamp_to_int(std::int64_t value)
{
	return static_cast<int>(
		std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace battle_rules
