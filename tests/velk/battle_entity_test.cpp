// Battle fighters: where their numbers float and in what colour, the enemy's default attack and
// death, and a party member's fall up to game over.
#include <gtest/gtest.h>

#include <memory>

#include "battle_fixture.h"
#include "sprock/mml.h"
#include "sprock/mt19937ar.h"
#include "sprock/notifications.h"
#include "sprock/sprite.h"
#include "sprock/sprock.h"

namespace velk_test {

using Battle_Entities = Battle_Test;

// For kind 0, a positive or zero amount maps to palette entry 20 and a negative one (a heal) to
// 13. For kind 1, the entry is 29 whatever the sign.
TEST(Battle_Entity_Rules, numbers_float_in_damage_healing_or_poison_colours)
{
	struct Case {
		int amount, kind, entry;
	};
	const Case cases[] = {{12, 0, 20}, {-30, 0, 13}, {0, 0, 20}, {5, 1, 29}, {-5, 1, 29}};
	for (const Case &c : cases) {
		EXPECT_EQ(velk::damage_number_palette_entry(c.amount, c.kind), c.entry) << c.amount << " kind " << c.kind;
	}
}

TEST(Battle_Entity_Rules, the_party_stands_in_a_column_two_tiles_from_the_right_edge)
{
	struct Case {
		int index, tile, width;
		float x, y;
	};
	// Each case gives index, tile size and screen width. At tile 12 the column stays at x 12 * 18
	// = 216 for widths 240 and 245, and rows step 16 down from 18. At tile 16 and width 320,
	// member 1 stands at y 45.
	const Case cases[] = {
		{0, 12, 240, 12 * 18, 18}, {1, 12, 240, 12 * 18, 18 + 16}, {2, 12, 245, 12 * 18, 18 + 32}, {1, 16, 320, 16 * 18, 24 + 21},
	};
	for (const Case &c : cases) {
		tav::util::Point<float> p = velk::Battle_Player::draw_pos(c.index, c.tile, c.width);
		EXPECT_FLOAT_EQ(p.x, c.x) << c.index << " " << c.tile << " " << c.width;
		EXPECT_FLOAT_EQ(p.y, c.y) << c.index << " " << c.tile << " " << c.width;
	}
}

TEST_F(Battle_Entities, damage_takes_hp_down_to_0_a_heal_has_no_ceiling_and_the_enemy_starts_dying)
{
	add_member("Wren", 50);
	Test_Battle &b = start_battle({new Dummy_Enemy("Goo", 20)});
	auto *goo = static_cast<Dummy_Enemy *>(b.get_enemies()[0]);
	velk::Battle_Entity *wren = b.get_players()[0];

	// A negative amount heals: 50 + 30 = 80, then 80 + 80 = 160.
	wren->take_damage(-30, 0, 0);
	EXPECT_EQ(wren->get_stats()->hp, 80);
	wren->take_damage(-80, 0, 0);
	EXPECT_EQ(wren->get_stats()->hp, 160); // past the maximum of 100

	// Goo has 20 hp, so 50 takes it to 0 and no lower. Its die effect then runs for 1000 ms from
	// the latest hit.
	clock.set(3000);
	goo->take_damage(50, 0, 0);
	EXPECT_EQ(goo->get_stats()->hp, 0);
	clock.set(3999);
	EXPECT_FALSE(goo->is_dead()); // the die effect runs
	// The clock goes back to 3500 for the second hit, so the effect restarts there and ends at
	// 4500.
	clock.set(3500);
	goo->take_damage(5, 0, 0); // hit again: the effect starts over
	clock.set(4499);
	EXPECT_FALSE(goo->is_dead());
	clock.set(4500);
	EXPECT_TRUE(goo->is_dead());
	// Four numbers float, one for each take_damage call above, heals included; the dead enemy has
	// left the list.
	EXPECT_EQ(b.get_waiting_for_hit(), 4);
	EXPECT_TRUE(b.get_enemies().empty());
}

TEST_F(Battle_Entities, an_enemy_without_a_sprite_attacks_at_once_and_attacking_all_hits_the_fallen_too)
{
	add_member("Wren", 50);
	add_member("Tam", 0);
	Test_Battle &b = start_battle({new Dummy_Enemy("Goo", 20), new Dummy_Enemy("Wave", 20)});
	b.fixed_damage = 4;
	auto *goo = static_cast<Dummy_Enemy *>(b.get_enemies()[0]);
	auto *wave = static_cast<Dummy_Enemy *>(b.get_enemies()[1]);
	wave->attacks_all = true;

	sounds.played.clear();
	// With no sprite, turn_attack finishes in the same call and returns true. The fixed damage of
	// 4 lands on Wren alone, since Tam has 0 hp.
	EXPECT_TRUE(goo->turn_attack());
	EXPECT_EQ(sounds.count(g().enemy_attack_sound.get()), 1);
	EXPECT_EQ(g().instance->players[0].base.hp, 46); // the only one standing
	EXPECT_EQ(b.hit_effects.size(), 1u);

	// Wave hits every member, so Wren goes from 46 to 42. Its two hits add two effects, and the
	// second is on Tam even though Tam has 0 hp.
	EXPECT_TRUE(wave->turn_attack());
	EXPECT_EQ(g().instance->players[0].base.hp, 42);
	EXPECT_EQ(b.hit_effects.size(), 3u);
	EXPECT_EQ(b.hit_effects[2], b.get_players()[1]);
}

TEST_F(Battle_Entities, the_attack_waits_for_its_animation_and_picks_only_living_members)
{
	add_member("Wren", 50);
	add_member("Tam", 50);
	int old_rate = tav::sprock::logic_rate;
	tav::sprock::logic_rate = 100; // 10 ms a tick
	tav::gfx::Sprite::static_start();
	Test_Battle &b = start_battle({new Dummy_Enemy("Goo", 20)});
	b.fixed_damage = 4;
	auto *goo = static_cast<Dummy_Enemy *>(b.get_enemies()[0]);
	goo->sprite = new tav::gfx::Sprite("battle_entity_test",
		std::vector<tav::gfx::Sprite::Animation_Timing>{{"idle", {10}}, {"attack", {20, 20}}}, {4, 4});
	// With Tam down, Wren is the only target the attack may pick.
	g().instance->players[1].base.hp = 0;

	EXPECT_FALSE(goo->turn_attack());
	EXPECT_EQ(goo->get_sprite()->get_animation(), "attack");
	// The attack animation has two 20 ms frames and a tick is 10 ms, so after three updates the
	// attack is still waiting. The fourth update lets it land.
	for (int i = 0; i < 3; i++) {
		tav::gfx::Sprite::update_all();
		EXPECT_FALSE(goo->turn_attack());
	}
	tav::gfx::Sprite::update_all();
	EXPECT_TRUE(goo->turn_attack());
	EXPECT_EQ(goo->get_sprite()->get_animation(), "idle");
	EXPECT_EQ(g().instance->players[0].base.hp, 46);
	EXPECT_EQ(g().instance->players[1].base.hp, 0);

	g().instance->players[0].base.hp = 0;
	EXPECT_EQ(goo->rand_living_player(), nullptr);
	// The rate is restored so later tests run at their own logic rate.
	tav::sprock::logic_rate = old_rate;
}

TEST_F(Battle_Entities, a_falling_member_rumbles_and_the_last_one_down_starts_game_over_once)
{
	add_member("Wren", 10);
	add_member("Tam", 0);
	g().omnipresent_game = nullptr;
	Test_Battle &b = start_battle({new Dummy_Enemy("Goo", 20)});
	velk::Battle_Entity *wren = b.get_players()[0];
	// Status 1 is set here so the fall can be seen clearing it to 0.
	g().instance->players[0].base.status = 1;

	wren->take_damage(5, 0, 0);
	EXPECT_FALSE(b.is_gameover());
	sounds.played.clear();
	// Game over is stamped at 700, and run keeps the battle going until 10000 ms past that.
	clock.set(700);
	wren->take_damage(5, 0, 0);
	EXPECT_EQ(g().instance->players[0].base.status, 0);
	EXPECT_TRUE(b.is_gameover());
	EXPECT_EQ(tav::gfx::get_current_notification(), "The party has fallen.");
	ASSERT_EQ(sounds.count(g().gameover_music.get()), 1);
	// The game-over score is the first sound after the clear, and it plays looped while the music
	// stops.
	EXPECT_TRUE(sounds.played[0].loop);
	EXPECT_FALSE(tav::sprock::music->is_playing());

	// Hit again when down (an attack on everyone): game over does not start again.
	clock.set(900);
	wren->take_damage(5, 0, 0);
	EXPECT_EQ(sounds.count(g().gameover_music.get()), 1);
	clock.set(700 + 10000);
	EXPECT_FALSE(b.run());
}

TEST_F(Battle_Entities, a_member_is_shown_dead_or_standing_as_its_hp_says)
{
	// Each member gets its own sprite with the idle, dead and stand_w animations, so its state at
	// construction can be read back separately.
	auto make_sprite = [] {
		return new tav::gfx::Sprite("battle_player_test",
			std::vector<tav::gfx::Sprite::Animation_Timing>{{"idle", {10}}, {"dead", {10}}, {"stand_w", {10}}},
			tav::util::Size<int>{2, 2});
	};
	std::unique_ptr<tav::gfx::Sprite> down(make_sprite());
	std::unique_ptr<tav::gfx::Sprite> up(make_sprite());
	add_member("Wren", 0).sprite = down.get();
	add_member("Tam", 20).sprite = up.get();
	{
		Test_Fighter wren("Wren", 0);
		Test_Fighter tam("Tam", 1);
		EXPECT_EQ(down->get_animation(), "dead");
		EXPECT_EQ(up->get_animation(), "stand_w");
		EXPECT_FALSE(wren.is_dead()); // the battle never removes a member
	}
	// The saved game must not delete sprites it does not own here.
	for (auto &member : g().instance->players) {
		member.sprite = nullptr;
	}
}

TEST_F(Battle_Entities, a_fighter_for_a_member_outside_the_party_has_no_stats_and_takes_no_damage)
{
	add_member("Wren", 10);
	// Index 3 is past the one-member party, so the fighter finds no stats. take_damage on it
	// returns without a crash, and it still finds no member.
	Test_Fighter ghost("Ghost", 3);
	EXPECT_EQ(ghost.get_stats(), nullptr);
	ghost.take_damage(5, 0, 0);
	EXPECT_EQ(ghost.get_player_stats(), nullptr);
}

} // namespace velk_test
