// The battle's damage rule through its hits, with a party member's weapon and armour on the
// attacking and on the defending side, element effects and the notices they show.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "battle_fixture.h"
#include "sprock/mt19937ar.h"
#include "sprock/notifications.h"
#include "velk/battle_game.h"

namespace {

using velk_test::Battle_Test;
using velk_test::Dummy_Enemy;
using velk_test::Test_Battle;
using Battle_Damage = Battle_Test;

// The draw of rand(0, 1000) that seed 4 gives first is 967: every amount below is the rule's D
// times 1.1934, truncated, and at least 1.
constexpr std::uint32_t seed = 4;

TEST_F(Battle_Damage, a_hit_counts_both_sides_gear_and_elements)
{
	struct Case {
		const char *name;
		bool member_attacks;
		int enemy_weakness, enemy_strength; // the enemy's element (its attacks' and what it resists)
		int damage;
		const char *notice; // "" when none
	};
	// Wren: attack 10, defense 2; weapon attack 5, defense 1, element 1; armour attack 2,
	// defense 3, weak to element 2, resists element 3. Goo: attack 20, defense 4.
	const Case cases[] = {
		// 10 + 5 + 2 - 4 = 13
		{"member hits", true, 0, 0, 15, ""},
		// (10 + 5 + 2) * 1.5 = 25, - 4 = 21
		{"member hits a weak enemy", true, 1, 0, 25, "Goo is weak to it!"},
		// -(17 / 2) - 4 = -12: at least 1
		{"member hits a resisting enemy", true, 0, 1, 1, "Goo resists it!"},
		// (17 * 1.5 = 25), then -(25 / 2) = -12, - 4 = -16: at least 1
		{"member hits an enemy weak to the element and resisting it", true, 1, 1, 1, "Elements mixed!"},
		// 20 - 2 - (3 + 1) = 14
		{"enemy hits", false, 0, 0, 16, ""},
		// (20 - 2 - 4) * 1.5 = 21
		{"enemy of the element the armour is weak to", false, 0, 2, 25, "Wren is weak to it!"},
		// -(14 / 2) = -7: at least 1
		{"enemy of the element the armour resists", false, 0, 3, 1, "Wren resists it!"},
	};
	velk::Player_Stats &wren = add_member("Wren", 500, 500);
	wren.base.fixed.defense = 2;
	wren.weapon.stats.attack = 5;
	wren.weapon.stats.defense = 1;
	wren.weapon.stats.strength = 1;
	wren.armour.stats.attack = 2;
	wren.armour.stats.defense = 3;
	wren.armour.stats.weakness = 2;
	wren.armour.stats.strength = 3;
	Test_Battle &b = start_battle({new Dummy_Enemy("Goo", 500, 20)});
	velk::Battle_Entity *member = b.get_players()[0];
	velk::Battle_Entity *goo = b.get_enemies()[0];
	goo->get_stats()->fixed.defense = 4;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		goo->get_stats()->fixed.weakness = c.enemy_weakness;
		goo->get_stats()->fixed.strength = c.enemy_strength;
		velk::Battle_Entity *attacker = c.member_attacks ? member : goo;
		velk::Battle_Entity *target = c.member_attacks ? goo : member;
		target->get_stats()->hp = 500;
		tav::gfx::internal::clear_notifications();
		tav::util::srand(seed);
		EXPECT_EQ(b.hit(attacker, target, 1.0f, 0, 0), c.damage);
		EXPECT_EQ(target->get_stats()->hp, 500 - c.damage);
		if (std::string(c.notice).empty()) {
			EXPECT_EQ(tav::gfx::get_current_notification(), "");
		}
		else {
			EXPECT_EQ(tav::gfx::get_current_notification(), c.notice);
		}
	}
}

} // namespace
