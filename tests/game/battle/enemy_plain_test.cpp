// The plain enemy kinds fought in a battle: their attacks, the Wave's strike on the whole party
// and the Goo's split into two MiniGoos.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/enemy_plain.h"
#include "enemy_fixture.h"
#include "sprock/mml.h"
#include "sprock/mt19937ar.h"
#include "sprock/sprite.h"
#include "sprock/sprock.h"

namespace {

using Plain_Enemy = enemy_test::Enemy_Battle_Test;

// A blow that kills the Goo leaves two MiniGoos a tile apart diagonally where it stood; the
// MiniGoos' rewards join the battle's; later blows on the dying Goo split nothing more.
TEST_F(Plain_Enemy, goo_splits_into_two_minigoos_once)
{
	const struct {
		int screen_h;
		tav::util::Point<int> goo_at;
		std::vector<tav::util::Point<int>> minis_at; // on the screen, with the vertical offset
	} cases[] = {
		{81, {36, 18}, {{36, 18}, {48, 30}}},
		{108, {36, 18}, {{36, 31}, {48, 43}}},
		{81, {12, 12}, {{12, 12}, {24, 24}}},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.screen_h);
		tav::sprock::screen_size = {144, c.screen_h};
		g().instance->players.clear();
		add_member("Wren", 100);
		start_battle({});
		Enemy_Goo *goo = join<Enemy_Goo>(c.goo_at);
		battle->fighter(0)->target = goo;
		battle->fighter(0)->damage = 85;

		ASSERT_TRUE(tick_until([&] { return all_enemies().size() == 3; }));
		std::vector<velk::Battle_Enemy *> list = all_enemies();
		EXPECT_EQ(list[0], goo);
		EXPECT_EQ(goo->get_stats()->hp, 0);
		ASSERT_EQ(battle->get_enemies().size(), 2u);
		for (size_t i = 0; i < 2; i++) {
			auto *mini = dynamic_cast<Enemy_MiniGoo *>(list[i + 1]);
			ASSERT_NE(mini, nullptr);
			EXPECT_EQ(mini->get_position(), c.minis_at[i]);
			EXPECT_EQ(mini->get_stats()->hp, 20);
			EXPECT_EQ(mini->get_name(), "MiniGoo");
		}
		EXPECT_EQ(battle->get_gold(), 15);
		EXPECT_EQ(battle->get_experience(), 12);
		EXPECT_EQ(times_played("sfx/goo_die.mml"), 1);

		// Another blow on the dying Goo: still two MiniGoos.
		goo->take_damage(5, velk::Battle_Entity::DAMAGE_HIT, 0);
		EXPECT_EQ(all_enemies().size(), 3u);
		EXPECT_EQ(battle->get_gold(), 15);

		end_battle();
	}
}

// The whole fight: the Goo dies, both MiniGoos die, and the victory pays 15 gold and 12
// experience.
TEST_F(Plain_Enemy, beating_a_goo_and_its_minigoos_pays_both)
{
	add_member("Wren", 100);
	start_battle({});
	Enemy_Goo *goo = join<Enemy_Goo>({36, 18});
	velk_test::Test_Fighter *wren = battle->fighter(0);
	wren->damage = 500;
	wren->target = goo;
	battle->fixed_damage = 1; // the enemies' blows barely scratch
	int gold_before = g().instance->get_gold();
	for (int i = 0; i < 4000 && !battle->is_done(); i++) {
		std::vector<velk::Battle_Entity *> living = battle->get_enemies();
		wren->target = living.empty() ? nullptr : living.front();
		if (!g().dialogues.empty()) {
			close_dialogue();
		}
		step();
	}
	EXPECT_TRUE(battle->is_done());
	EXPECT_EQ(battle->get_experience(), 12);
	EXPECT_EQ(g().instance->get_gold() - gold_before, 15);
}

// Each plain kind attacks a living member at the end of its "attack" animation with its own
// sound; the Mushroom's hits poison one time in four; the Wave names its attack and hits
// everyone.
TEST_F(Plain_Enemy, plain_kinds_attack_a_living_member)
{
	struct Case {
		const char *kind;
		const char *sound; // the attack sound, empty for the engine's
		float poison_odds;
	};
	const Case cases[] = {
		{"goo", "", 0.0f},
		{"minigoo", "sfx/mini_enemy_attack.mml", 0.0f},
		{"mushroom", "", 0.25f},
		{"tentacle", "sfx/growl.mml", 0.0f},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.kind);
		g().instance->players.clear();
		add_member("Wren", 0);
		add_member("Brann", 100);
		start_battle({});
		battle->fixed_damage = 7;
		velk::Battle_Enemy *enemy = nullptr;
		std::string kind = c.kind;
		if (kind == "goo") {
			enemy = join<Enemy_Goo>({36, 18});
		} else if (kind == "minigoo") {
			enemy = join<Enemy_MiniGoo>({36, 18});
		} else if (kind == "mushroom") {
			enemy = join<Enemy_Mushroom>({12, 18});
		} else {
			enemy = join<Enemy_Tentacle>({3, 6});
		}
		EXPECT_FLOAT_EQ(enemy->get_poison_odds(), c.poison_odds);
		tav::util::srand(77);
		ASSERT_TRUE(tick_until([&] { return battle->get_players()[1]->get_stats()->hp < 100; }));
		EXPECT_EQ(battle->get_players()[1]->get_stats()->hp, 93);
		EXPECT_EQ(battle->get_players()[0]->get_stats()->hp, 0);
		EXPECT_EQ(enemy->get_sprite()->get_animation(), "idle");
		if (*c.sound) {
			EXPECT_EQ(times_played(c.sound), 1);
		} else {
			EXPECT_EQ(sounds.count(g().enemy_attack_sound.get()), 1);
		}
		end_battle();
	}
}

TEST_F(Plain_Enemy, wave_names_its_attack_floods_the_deck_and_hits_every_member)
{
	add_member("Wren", 100);
	add_member("Brann", 100);
	start_battle({});
	battle->fixed_damage = 9;
	Enemy_Wave *wave = join<Enemy_Wave>({0, -16});
	EXPECT_EQ(wave->get_position(), (tav::util::Point<int>{0, -16}));
	ASSERT_TRUE(tick_until([&] { return battle->get_acting() == 2 || battle->get_turn() == 2; }));
	ASSERT_TRUE(tick_until([&] { return !battle->get_indicator().empty(); }));
	EXPECT_EQ(battle->get_indicator(), "Tidal wave");
	EXPECT_EQ(times_played("sfx/wave.mml"), 1);
	ASSERT_TRUE(tick_until([&] { return battle->get_players()[1]->get_stats()->hp < 100; }));
	EXPECT_EQ(battle->get_players()[0]->get_stats()->hp, 91);
	EXPECT_EQ(battle->get_players()[1]->get_stats()->hp, 91);
	// The deck flooded on the way, with its one big splash, though no frame was drawn.
	EXPECT_EQ(times_played("sfx/big_splash.mml"), 1);
}

TEST(Wave_Flood, deck_floods_during_frames_six_to_ten)
{
	const struct {
		int frame;
		int flood;
	} cases[] = {{0, -1}, {5, -1}, {6, 0}, {8, 2}, {10, 4}, {11, -1}, {-1, -1}};
	for (const auto &c : cases) {
		EXPECT_EQ(Enemy_Wave::flood_frame(c.frame), c.flood) << c.frame;
	}
}

} // namespace
