// Battle rules: lucky misses, critical hits, elements, defending and the cost of running away.
#include "battle/battle_rules.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>
#include <vector>

using battle_rules::Fighter;
using battle_rules::Luck_Kind;

namespace {

// Every field defaults to zero or an empty list, so a case names with designated initializers only
// what it needs; the first entry of extra is read as luck.
struct Stats_Spec {
	int attack = 0;
	int defense = 0;
	int weakness = 0;
	int strength = 0;
	std::vector<int> extra = {};
};

velk::Fixed_Stats fixed(const Stats_Spec &spec)
{
	velk::Fixed_Stats stats;
	stats.attack = spec.attack;
	stats.defense = spec.defense;
	stats.weakness = spec.weakness;
	stats.strength = spec.strength;
	stats.extra = spec.extra;
	return stats;
}

// Owns the records a Fighter points at.
struct Fighter_Record {
	velk::Base_Stats base;
	velk::Fixed_Stats weapon;
	velk::Fixed_Stats armour;
	bool party = false;
	bool defending = false;

	// The Fighter holds pointers into this record, so the record must outlive it; each use here
	// calls fighter() on a record that lives through the rule call. Only a party record lends its
	// weapon and armour, which is how the cases give enemies no gear.
	Fighter fighter() const
	{
		Fighter f;
		f.base = &base;
		if (party) {
			f.weapon = &weapon;
			f.armour = &armour;
		}
		f.defending = defending;
		return f;
	}
};

Fighter_Record enemy(Stats_Spec own, int status = 0)
{
	Fighter_Record record;
	record.base.fixed = fixed(own);
	record.base.status = status;
	return record;
}

// Built on enemy() and then given gear and the party flag, so a member and an enemy with the same
// stats differ only in those.
Fighter_Record member(Stats_Spec own, Stats_Spec weapon, Stats_Spec armour, int status = 0)
{
	Fighter_Record record = enemy(own, status);
	record.weapon = fixed(weapon);
	record.armour = fixed(armour);
	record.party = true;
	return record;
}

// Takes the record by value and returns the changed copy, so it can wrap a member() call inside a
// case's braces.
Fighter_Record defending(Fighter_Record record)
{
	record.defending = true;
	return record;
}

} // namespace

TEST(Battle_Rules, luck_is_the_first_extra_entry_and_zero_without_one)
{
	// An empty extra list gives 0; entries after the first are ignored.
	EXPECT_EQ(battle_rules::luck_of(fixed({})), 0);
	EXPECT_EQ(battle_rules::luck_of(fixed({.extra = {7}})), 7);
	EXPECT_EQ(battle_rules::luck_of(fixed({.extra = {7, 3}})), 7);
}

struct Luck_Case {
	std::string name;
	Fighter_Record attacker;
	Fighter_Record target;
	Luck_Kind kind;
	int last_lucky_draw; // -1: no draw is lucky
};

TEST(Battle_Rules, lucky_misses_and_critical_hits_happen_below_their_chance)
{
	const Stats_Spec none{};
	// Worked from the table: 30 against 20 gives criticals on draws 0 to 99, 100 of 1001; a lead
	// of 2 stops at 20 and a shortfall of 3 at 29. A member's weapon luck adds to its own, so 15
	// plus 5 meets 20 and nothing is lucky. Status 2 makes only a member blind, missing draws 0 to
	// 332 whatever either luck is; status 1 does nothing here.
	const std::vector<Luck_Case> cases = {
	    {"blind member against luck 50", member({.extra = {10}}, {.extra = {5}}, none, 2),
	     enemy({.extra = {50}}), Luck_Kind::miss, 332},
	    {"blind member even with far more luck", member({.extra = {900}}, none, none, 2),
	     enemy({.extra = {1}}), Luck_Kind::miss, 332},
	    {"luck 30 against 20", member({.extra = {30}}, none, none), enemy({.extra = {20}}),
	     Luck_Kind::critical, 99},
	    {"equal luck", member({.extra = {20}}, none, none), enemy({.extra = {20}}), Luck_Kind::none, -1},
	    {"the weapon's luck counts for a member", member({.extra = {15}}, {.extra = {5}}, none),
	     enemy({.extra = {20}}), Luck_Kind::none, -1},
	    {"a target member's weapon luck counts", enemy({.extra = {10}}),
	     member({.extra = {10}}, {.extra = {10}}, none), Luck_Kind::miss, 99},
	    {"a small lead gives a small chance", member({.extra = {100}}, none, none), enemy({.extra = {98}}),
	     Luck_Kind::critical, 20},
	    {"a small shortfall gives a small chance", enemy({.extra = {100}}), enemy({.extra = {103}}),
	     Luck_Kind::miss, 29},
	    {"an attacker without luck misses at the cap", enemy({}), enemy({.extra = {5}}), Luck_Kind::miss, 99},
	    {"a target without luck takes criticals at the cap", member({.extra = {25}}, none, none), enemy({}),
	     Luck_Kind::critical, 99},
	    {"a blind enemy is not hindered", enemy({.extra = {20}}, 2), enemy({.extra = {20}}), Luck_Kind::none,
	     -1},
	    {"a poisoned member is not blind", member({.extra = {20}}, none, none, 1), enemy({.extra = {20}}),
	     Luck_Kind::none, -1},
	    {"nobody with any luck", member({}, none, none), enemy({}), Luck_Kind::none, -1},
	};
	for (const Luck_Case &c : cases) {
		SCOPED_TRACE(c.name);
		const battle_rules::Luck_Odds odds =
		    battle_rules::luck_odds(c.attacker.fighter(), c.target.fighter());
		EXPECT_EQ(odds.kind, c.kind);
		// Every draw from 0 to 1000 is tried, so each case pins its boundary exactly:
		// last_lucky_draw is the last lucky one and the next is plain.
		for (int draw = 0; draw <= 1000; ++draw) {
			const battle_rules::Luck_Outcome outcome = battle_rules::decide_luck(odds, draw);
			const bool lucky = draw <= c.last_lucky_draw;
			ASSERT_EQ(outcome.miss, lucky && c.kind == Luck_Kind::miss) << "draw " << draw;
			ASSERT_EQ(outcome.critical, lucky && c.kind == Luck_Kind::critical) << "draw " << draw;
		}
	}
}

TEST(Battle_Rules, seeded_draws_miss_a_third_of_a_blind_members_blows_and_never_crit)
{
	const Fighter_Record blind = member({.extra = {10}}, {}, {}, 2);
	const Fighter_Record target = enemy({.extra = {50}});
	const battle_rules::Luck_Odds odds = battle_rules::luck_odds(blind.fighter(), target.fighter());
	// A fixed seed keeps the count repeatable; % 1001 gives the same 0 to 1000 range as the sweep
	// above, where 333 of the 1001 draws miss.
	std::mt19937 generator(20261214);
	int misses = 0;
	int criticals = 0;
	for (int i = 0; i < 10000; ++i) {
		const battle_rules::Luck_Outcome outcome =
		    battle_rules::decide_luck(odds, static_cast<int>(generator() % 1001));
		misses += outcome.miss;
		criticals += outcome.critical;
	}
	EXPECT_NEAR(misses / 10000.0, 0.333, 0.015);
	EXPECT_EQ(criticals, 0);
}

// amount is the hp taken, negative when the blow heals; the cases use spread draws from 0 to 1000.
struct Damage_Case {
	std::string name;
	Fighter_Record attacker;
	Fighter_Record target;
	bool critical;
	int spread_draw;
	int amount;
	int element_state;
};

TEST(Battle_Rules, physical_damage_follows_elements_defense_spread_defending_and_criticals)
{
	const Stats_Spec none{};
	// Attack 10 + weapon 5 + armour 1 = 16 against a defense of 4.
	const auto swordsman = [](int element) {
		return member({.attack = 10}, {.attack = 5, .strength = element}, {.attack = 1});
	};
	// Worked: the swordsman's 16 less defense 4 is 12; a spread draw of 1000 adds a fifth (14.4 to
	// 14) and 500 a tenth (13.2 to 13); a critical gives 18. A weakness to the weapon's element
	// gives 20 (16 x 1.5 = 24, less 4). A member's defense adds armour and weapon: 30 less 5, 2
	// and 3 is 20, halved to 10 when defending, and 31 gives 10 as well.
	const std::vector<Damage_Case> cases = {
	    {"plain hit", swordsman(0), enemy({.defense = 4}), false, 0, 12, 0},
	    {"full spread adds a fifth", swordsman(0), enemy({.defense = 4}), false, 1000, 14, 0},
	    {"half spread", swordsman(0), enemy({.defense = 4}), false, 500, 13, 0},
	    {"critical", swordsman(0), enemy({.defense = 4}), true, 0, 18, 0},
	    {"weak to the weapon's fire", swordsman(1), enemy({.defense = 4, .weakness = 1}), false, 0, 20, 1},
	    {"weak to another element", swordsman(1), enemy({.defense = 4, .weakness = 3}), false, 0, 12, 0},
	    {"resists the weapon's fire and heals", swordsman(1), enemy({.defense = 4, .strength = 1}), false, 0,
	     -12, 2},
	    {"weak to and resisting fire", swordsman(1), enemy({.defense = 4, .weakness = 1, .strength = 1}),
	     false, 0, -16, -1},
	    {"resisting everything takes one point", swordsman(2), enemy({.defense = 4, .strength = 4}), true,
	     1000, 1, 0},
	    {"defense above the attack still hurts one point", swordsman(0), enemy({.defense = 30}), false, 1000,
	     1, 0},
	    {"an enemy's element means nothing to another enemy", enemy({.attack = 20, .strength = 1}),
	     enemy({.weakness = 1}), false, 0, 20, 0},
	    {"a member's own weakness is not the armour's", enemy({.attack = 20, .strength = 1}),
	     member({.weakness = 1}, none, none), false, 0, 20, 0},
	    {"armour and weapon defend a member", enemy({.attack = 30}),
	     member({.defense = 5}, {.defense = 2}, {.defense = 3}), false, 0, 20, 0},
	    {"defending halves", enemy({.attack = 30}),
	     defending(member({.defense = 5}, {.defense = 2}, {.defense = 3})), false, 0, 10, 0},
	    {"defending halves towards zero", enemy({.attack = 31}),
	     defending(member({.defense = 5}, {.defense = 2}, {.defense = 3})), false, 0, 10, 0},
	    {"defending never brings a hit to zero", enemy({.attack = 11}),
	     defending(member({.defense = 10}, none, none)), false, 0, 1, 0},
	    {"armour weak to the attacker's fire", enemy({.attack = 30, .strength = 1}),
	     member({.defense = 5}, {.defense = 2}, {.defense = 3, .weakness = 1}), false, 0, 30, 1},
	    {"armour resisting the attacker's fire", enemy({.attack = 30, .strength = 1}),
	     member({.defense = 5}, {.defense = 2}, {.defense = 3, .strength = 1}), false, 0, -10, 2},
	    {"armour guarding against everything", enemy({.attack = 300, .strength = 2}),
	     member({}, none, {.strength = 4}), true, 1000, 1, 0},
	    {"an unbreakable defense", swordsman(0), enemy({.defense = INT_MAX}), true, 1000, 1, 0},
	    {"an unbreakable defense resisting the weapon", swordsman(3),
	     enemy({.defense = INT_MAX, .strength = 3}), true, 1000, INT_MIN, 2},
	    {"an attack past the int range",
	     member({.attack = INT_MAX}, {.attack = INT_MAX}, {.attack = INT_MAX}), enemy({}), true, 1000,
	     INT_MAX, 0},
	};
	// element_state is 1 for a weakness struck, 2 for a resistance and -1 when the target is both;
	// the cases with 2 or -1 all come back negative.
	for (const Damage_Case &c : cases) {
		SCOPED_TRACE(c.name);
		// The last three cases reach the int limits: an INT_MAX defense leaves 1, or INT_MIN when
		// it also resists, and three INT_MAX attacks come to INT_MAX.
		const battle_rules::Damage damage = battle_rules::physical_damage(
		    c.attacker.fighter(), c.target.fighter(), c.critical, c.spread_draw);
		EXPECT_EQ(damage.amount, c.amount);
		EXPECT_EQ(damage.element_state, c.element_state);
	}
}

TEST(Battle_Rules, element_notices_name_the_right_text)
{
	// Each element_state from the damage rule maps to a text id; state 0, the plain blow, maps to
	// 0.
	const std::vector<std::pair<int, int>> cases = {{-1, 1733}, {0, 0}, {1, 1736}, {2, 1737}};
	for (const auto &[state, text] : cases)
		EXPECT_EQ(battle_rules::element_notice_text_id(state), text) << "state " << state;
}

TEST(Battle_Rules, the_tenth_critical_hit_and_every_later_one_earns_the_achievement)
{
	// Every count from 10 up earns it, so 11 and 250 do as well as 10, while 9 does not.
	const std::vector<std::pair<int, bool>> cases = {
	    {1, false}, {9, false}, {10, true}, {11, true}, {250, true}};
	for (const auto &[hits, earns] : cases)
		EXPECT_EQ(battle_rules::critical_earns_achievement(hits), earns) << hits << " critical hits";
}

TEST(Battle_Rules, running_away_costs_a_twentieth_of_the_gold_rounded_down)
{
	// A twentieth rounded down: 39 costs 1, 40 costs 2; gold below 20, and negative gold, costs 0.
	const std::vector<std::pair<int, int>> cases = {{0, 0},  {-5, 0}, {19, 0},    {20, 1},
	                                                {39, 1}, {40, 2}, {1000, 50}, {1000000, 50000}};
	for (const auto &[gold, lost] : cases)
		EXPECT_EQ(battle_rules::run_away_cost(gold), lost) << gold << " gold";
}

TEST(Battle_Rules, an_escape_fails_on_a_draw_of_one)
{
	// Takes the draw itself, not a chance: of the two values tried, only 1 makes the escape fail.
	EXPECT_FALSE(battle_rules::run_away_fails(0));
	EXPECT_TRUE(battle_rules::run_away_fails(1));
}

TEST(Battle_Rules, each_background_tints_the_battle_with_its_palette_colour)
{
	// Names are matched exactly: "Desert" and "cave" fall to 23 like the empty name, while "hh"
	// shares 25 with "at_sea".
	const std::vector<std::pair<std::string, int>> cases = {
	    {"at_sea", 25}, {"desert", 4}, {"forest", 15}, {"hh", 25}, {"cave", 23}, {"", 23}, {"Desert", 23}};
	for (const auto &[background, colour] : cases)
		EXPECT_EQ(battle_rules::tint_palette_index(background), colour) << "background " << background;
}
