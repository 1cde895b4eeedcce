// The battle's pure rules as tables: damage and elements, scaled hits, poison, first strike,
// level-ups and the found-object and level-up messages.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "velk/battle_rules.h"
#include "velk_fixture.h"

namespace {

using velk::apply_level_ups;
using velk::Damage;
using velk::Damage_Side;
using velk::Element_Effect;
using velk::ELEMENT_MIXED;
using velk::element_notice;
using velk::ELEMENT_PLAIN;
using velk::ELEMENT_RESISTED;
using velk::ELEMENT_WEAK;
using velk::enemies_strike_first;
using velk::Fixed_Stats;
using velk::found_object_message;
using velk::Globals;
using velk::Inventory;
using velk::level_up_message;
using velk::Object;
using velk::OBJECT_ITEM;
using velk::OBJECT_WEAPON;
using velk::offer_to_inventory;
using velk::Player_Stats;
using velk::poison_damage;
using velk::poison_takes;
using velk::scaled_hit;
using velk_test::Engine_Test;

// One attack: the attacker's attack and element, its gear (a party member), the target's
// numbers and gear, the draw, and what must come out.
struct Damage_Case {
	const char *what;
	Fixed_Stats attacker;
	// When false, the loop hands base_damage null gear pointers, so a non-member's weapon and
	// armour fields never enter the sum.
	bool attacker_is_member;
	Fixed_Stats attacker_weapon;
	Fixed_Stats attacker_armour;
	Fixed_Stats target;
	// Only a member target defends with its weapon and armour; for an enemy target these fields
	// are ignored.
	bool target_is_member;
	Fixed_Stats target_weapon;
	Fixed_Stats target_armour;
	// A random draw. In these cases, 0 adds nothing and 1000 adds a fifth, truncated: 7 becomes 8
	// and 18 becomes 21.
	int draw;
	int amount;
	Element_Effect effect;
};

// On the attacker's side, strength carries the attack's element. On the target's side, weakness is
// the element it is weak to and strength the one it resists. So weapon strength 1 against target
// weakness 1 gives ELEMENT_WEAK, and against target strength 1 gives ELEMENT_RESISTED.
Fixed_Stats numbers(int attack, int defense, int weakness = 0, int strength = 0)
{
	Fixed_Stats s;
	s.attack = attack;
	s.defense = defense;
	s.weakness = weakness;
	s.strength = strength;
	return s;
}

// Default stats, used as gear for non-members, whose gear is never read.
const Fixed_Stats none;

TEST(Battle_Rules, base_damage_follows_gear_elements_defense_and_the_draw)
{
	// Traced: attack 10 plus weapon 5 is 15, and weakness gives 15 x 1.5 = 22.5, truncated to 22,
	// minus defense 4 is 18. A member target defends with body, weapon and armour: 20 - (3 + 1 +
	// 2) = 14. Attack sums past INT_MAX stop at INT_MAX, and so does attack minus defenses summed
	// below INT_MIN.
	const std::vector<Damage_Case> cases = {
		{"plain enemy on enemy, no draw", numbers(10, 0), false, none, none, numbers(0, 3), false, none, none, 0,
			7, ELEMENT_PLAIN},
		{"plain, the full fifth added", numbers(10, 0), false, none, none, numbers(0, 3), false, none, none, 1000,
			8, ELEMENT_PLAIN},
		{"weapon and armour attack add up", numbers(10, 0), true, numbers(5, 0), numbers(2, 0), numbers(0, 0),
			false, none, none, 0, 17, ELEMENT_PLAIN},
		{"weakness: 15 x 1.5 truncated, then defense", numbers(10, 0), true, numbers(5, 0, 0, 1), none,
			numbers(0, 4, 1, 0), false, none, none, 0, 18, ELEMENT_WEAK},
		{"weakness with the whole draw: 1.2 x 18", numbers(10, 0), true, numbers(5, 0, 0, 1), none,
			numbers(0, 4, 1, 0), false, none, none, 1000, 21, ELEMENT_WEAK},
		{"resisted: negated half, at least 1", numbers(10, 0), true, numbers(5, 0, 0, 1), none,
			numbers(0, 0, 0, 1), false, none, none, 1000, 1, ELEMENT_RESISTED},
		{"weak and resisting at once", numbers(10, 0), true, numbers(5, 0, 0, 1), none, numbers(0, 0, 1, 1),
			false, none, none, 0, 1, ELEMENT_MIXED},
		{"another element leaves the target alone", numbers(10, 0), true, numbers(5, 0, 0, 2), none,
			numbers(0, 4, 1, 1), false, none, none, 0, 11, ELEMENT_PLAIN},
		{"an enemy's element means nothing against an enemy", numbers(10, 0, 0, 1), false, none, none,
			numbers(0, 4, 1, 1), false, none, none, 0, 6, ELEMENT_PLAIN},
		{"a member's armour and weapon defend", numbers(20, 0), false, none, none, numbers(0, 3), true,
			numbers(0, 1), numbers(0, 2), 0, 14, ELEMENT_PLAIN},
		{"armour weak to the enemy's element", numbers(20, 0, 0, 2), false, none, none, numbers(0, 3), true,
			numbers(0, 1), numbers(0, 2, 2, 0), 500, 23, ELEMENT_WEAK},
		{"armour resisting the enemy's element", numbers(20, 0, 0, 2), false, none, none, numbers(0, 3), true,
			numbers(0, 1), numbers(0, 2, 0, 2), 0, 1, ELEMENT_RESISTED},
		{"armour weak and resisting", numbers(20, 0, 0, 2), false, none, none, numbers(0, 3), true,
			numbers(0, 1), numbers(0, 2, 2, 2), 0, 1, ELEMENT_MIXED},
		{"a defense beyond any attack", numbers(10, 0), false, none, none, numbers(0, INT_MAX), false, none,
			none, 1000, 1, ELEMENT_PLAIN},
		{"attack sums beyond the int range stop at its end", numbers(INT_MAX, 0), true,
			numbers(INT_MAX, 0, 0, 1), numbers(INT_MAX, 0), numbers(0, 0, 1, 0), false, none, none, 1000,
			INT_MAX, ELEMENT_WEAK},
		{"defenses below the int range", numbers(0, 0), false, none, none, numbers(0, INT_MIN), true,
			numbers(0, INT_MIN), numbers(0, INT_MIN), 0, INT_MAX, ELEMENT_PLAIN},
	};
	for (const Damage_Case &c : cases) {
		// A non-member gets null weapon and armour pointers, so only its own stats count.
		Damage_Side attacker{&c.attacker, c.attacker_is_member ? &c.attacker_weapon : nullptr,
			c.attacker_is_member ? &c.attacker_armour : nullptr};
		Damage_Side target{&c.target, c.target_is_member ? &c.target_weapon : nullptr,
			c.target_is_member ? &c.target_armour : nullptr};
		Damage d = base_damage(attacker, target, c.draw);
		EXPECT_EQ(d.amount, c.amount) << c.what;
		EXPECT_EQ(d.effect, c.effect) << c.what;
	}
}

TEST(Battle_Rules, scaled_hits_truncate_but_a_positive_hit_deals_at_least_1)
{
	struct Case {
		int damage;
		float multiplier;
		int amount;
	};
	// Results truncate toward zero, then any positive damage gives at least 1, even with
	// multiplier 0. Negative damage is a heal and has no floor, so -3 x 0.1 = -0.3 becomes 0.
	// INT_MAX x 2 stops at INT_MAX.
	const std::vector<Case> cases = {
		{5, 1.0f, 5},
		{10, 0.5f, 5},
		{7, 1.5f, 10},
		{5, 0.2f, 1},
		{5, 0.1f, 1}, // not the unscaled 5
		{100, 0.0f, 1},
		{-30, 1.0f, -30}, // a heal
		{-3, 0.1f, 0},
		{INT_MAX, 2.0f, INT_MAX},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(scaled_hit(c.damage, c.multiplier), c.amount) << c.damage << " x " << c.multiplier;
	}
}

TEST(Battle_Rules, poison_odds_compare_the_draw_as_a_fraction)
{
	struct Case {
		int draw;
		float odds;
		bool poisons;
	};
	// The draw counts thousandths, and poison takes when draw / 1000 is below the odds. So 9
	// against 0.01 (0.009) poisons and 10 (exactly 0.01) does not, and odds of 0 never poison.
	const std::vector<Case> cases = {
		{0, 0.0f, false},
		{0, 0.01f, true},
		{9, 0.01f, true},
		{10, 0.01f, false},
		{999, 0.001f, false}, // an integer division would poison here
		{499, 0.5f, true},
		{500, 0.5f, false},
		{999, 1.0f, true},
		{1000, 1.0f, false},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(poison_takes(c.draw, c.odds), c.poisons) << c.draw << " against " << c.odds;
	}
}

TEST(Battle_Rules, poison_takes_a_twentieth_and_enemies_strike_first_on_5_or_less)
{
	// Pairs of max HP and the expected bite, a twentieth truncated: 250 gives 12, 19 gives 0.
	const std::vector<std::pair<int, int>> bites = {{100, 5}, {250, 12}, {19, 0}, {20, 1}, {0, 0}, {1000, 50}};
	for (auto [max_hp, bite] : bites) {
		EXPECT_EQ(poison_damage(max_hp), bite) << max_hp;
	}
	// Each draw from 1 to 100 is checked, and only 1 through 5 let the enemies strike first.
	for (int draw = 1; draw <= 100; draw++) {
		EXPECT_EQ(enemies_strike_first(draw), draw <= 5) << draw;
	}
}

// Stats holding only the growth of one level: HP, MP, attack, defense, and luck in extra slot 0.
Fixed_Stats gain(int hp, int mp, int attack, int defense, int luck)
{
	Fixed_Stats s;
	s.max_hp = hp;
	s.max_mp = mp;
	s.attack = attack;
	s.defense = defense;
	s.set_extra(0, luck);
	return s;
}

// Each entry pairs the experience needed to leave a level with the stats gained. A member at level
// n reads entry n - 1, so level 3 needs 2500, and level 7 lies past the end and never rises.
std::vector<Globals::Level> level_table()
{
	return {
		{250, gain(25, 10, 5, 0, 5)},
		{1000, gain(25, 15, 5, 5, 5)},
		{2500, gain(100, 50, 5, 5, 10)},
		{7500, gain(50, 25, 5, 5, 0)},
		{10000, gain(50, 25, 5, 5, 5)},
		{15000, gain(649, 100, 15, 15, 5)},
	};
}

TEST(Battle_Rules, level_ups_walk_the_table_and_may_gain_several_levels)
{
	struct Case {
		int level;
		int experience;
		int gained;
		int max_hp_after; // from 100
	};
	// From level 1 with 1000 experience, both the 250 and 1000 thresholds pass: two levels and 100
	// + 25 + 25 = 150 HP. 100000 walks all six entries, and negative experience down to INT_MIN
	// passes none.
	const std::vector<Case> cases = {
		{1, 0, 0, 100},
		{1, 249, 0, 100},
		{1, 250, 1, 125},
		{1, 1000, 2, 150},
		{3, 1000, 0, 100},
		{3, 2500, 1, 200},
		{1, 100000, 6, 100 + 25 + 25 + 100 + 50 + 50 + 649},
		{7, 100000, 0, 100},
		{1, -5, 0, 100}, // a damaged save's negative experience gains nothing
		{1, INT_MIN, 0, 100},
	};
	for (const Case &c : cases) {
		Player_Stats member;
		member.level = c.level;
		member.experience = c.experience;
		member.base.fixed.max_hp = 100;
		member.base.fixed.set_extra(0, 10);
		// Returns the number of levels gained and changes the member in place.
		EXPECT_EQ(apply_level_ups(member, level_table()), c.gained) << c.level << " with " << c.experience;
		EXPECT_EQ(member.level, c.level + c.gained);
		EXPECT_EQ(member.base.fixed.max_hp, c.max_hp_after);
	}

	// Every field of each gain is added to the base: MP 20 + 10 + 15 = 45, attack 25 + 5 + 5 = 35,
	// defense 25 + 0 + 5 = 30, luck 10 + 5 + 5 = 20.
	Player_Stats member;
	member.level = 1;
	member.experience = 1000;
	member.base.fixed = gain(100, 20, 25, 25, 10);
	apply_level_ups(member, level_table());
	EXPECT_EQ(member.base.fixed.max_mp, 45);
	EXPECT_EQ(member.base.fixed.attack, 35);
	EXPECT_EQ(member.base.fixed.defense, 30);
	EXPECT_EQ(member.base.fixed.get_extra(0), 20);
}

class Battle_Messages : public Engine_Test {
protected:
	void SetUp() override
	{
		Engine_Test::SetUp();
		// Each line pairs a text number with its format; the message functions fill the %d and %s
		// markers.
		g().set_translations("1003:No room for it.\n"
							 "1004:Found %d %s!\n"
							 "1005:Found %s!\n"
							 "1006:%s gained %d levels!\n"
							 "1007:%s gained a level!\n"
							 "1733:Mixed!\n"
							 "1736:is weak to it!\n"
							 "1737:resists it!\n",
			"");
	}
};

TEST_F(Battle_Messages, element_notices_name_the_target)
{
	// A plain hit has no notice. Weak and resisted notices put the target's name first, and an
	// empty name yields no notice at all.
	EXPECT_EQ(element_notice(ELEMENT_PLAIN, "Goo"), "");
	EXPECT_EQ(element_notice(ELEMENT_WEAK, "Goo"), "Goo is weak to it!");
	EXPECT_EQ(element_notice(ELEMENT_RESISTED, "Goo"), "Goo resists it!");
	EXPECT_EQ(element_notice(ELEMENT_MIXED, "Goo"), "Mixed!");
	EXPECT_EQ(element_notice(ELEMENT_WEAK, ""), "");
}

TEST_F(Battle_Messages, found_objects_are_announced_by_quantity_and_language)
{
	Object one;
	one.type = OBJECT_ITEM;
	one.quantity = 1;
	Object two = one;
	two.quantity = 2;
	// The flag says whether the object found room. Quantity 1 uses text 1005 without a number,
	// more uses 1004, and no room gives 1003.
	EXPECT_EQ(found_object_message(one, true, "Potion", "English"), "Found Potion!");
	EXPECT_EQ(found_object_message(two, true, "Potions", "English"), "Found 2 Potions!");
	EXPECT_EQ(found_object_message(two, false, "Potions", "English"), "No room for it.");

	// Spanish texts name the object before the quantity.
	g().set_translations("1004:Encontraste %s x%d\n", "");
	// Text 1004 now puts %s before %d, and with the language given as Spanish the name and
	// quantity fill it in that order.
	EXPECT_EQ(found_object_message(two, true, "Pociones", "Spanish"), "Encontraste Pociones x2");
}

TEST_F(Battle_Messages, level_ups_are_announced_by_count)
{
	EXPECT_EQ(level_up_message("Wren", 1), "Wren gained a level!");
	EXPECT_EQ(level_up_message("Wren", 2), "Wren gained 2 levels!");
}

TEST_F(Battle_Messages, an_offered_object_goes_in_whole_or_fills_its_slot)
{
	Inventory inventory;
	Object potions;
	potions.type = OBJECT_ITEM;
	potions.id = 1;
	potions.quantity = 97;
	// 97 of the 99 a slot holds, leaving room for 2.
	ASSERT_EQ(inventory.add(potions), 97);

	potions.quantity = 2;
	// Two more reach 99 exactly and are accepted whole.
	EXPECT_TRUE(offer_to_inventory(inventory, potions));
	EXPECT_EQ(inventory.get_all()[0].quantity, 99);

	Inventory nearly_full;
	potions.quantity = 97;
	nearly_full.add(potions);
	potions.quantity = 5;
	// Five do not fit: the offer is refused, yet the slot is still topped up to 99.
	EXPECT_FALSE(offer_to_inventory(nearly_full, potions));
	EXPECT_EQ(nearly_full.get_all()[0].quantity, 99);

	Inventory full;
	// Each slot gets a different item, so a new weapon has nowhere to go.
	for (int id = 1; id <= Inventory::num_slots; id++) {
		Object o;
		o.type = OBJECT_ITEM;
		o.id = id;
		o.quantity = 1;
		full.add(o);
	}
	Object other;
	other.type = OBJECT_WEAPON;
	other.id = 9;
	other.quantity = 1;
	EXPECT_FALSE(offer_to_inventory(full, other));
	// A refused object that found no slot is not added at all.
	EXPECT_EQ(full.find(other), -1);
}

} // namespace
