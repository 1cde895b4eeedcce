// The game's battle on the map: a battle won through its closing messages returns to the map with the area's
// music; the opening dialogues play one at a time; a lucky miss floats the miss word and holds the turns
// until it has gone; the game's damage rule decides blows with the gear members wear; the retry answer
// reaches the engine.
#include "battle/battle_game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "battle_world.h"
#include "core/items.h"
#include "playing_music.h"
#include "sprock/mt19937ar.h"
#include "sprock/notifications.h"
#include "sprock/mml.h"
#include "sprock/sprock.h"
#include "sprock/translation.h"
#include "velk/globals.h"

using battle_world::Harness_Battle;
using velk_test::Dummy_Enemy;

namespace {

using game_test::music_name;

class Battle_Game_On_Map : public battle_world::Battle_World {
protected:
	void SetUp() override
	{
		Battle_World::SetUp();
		g->translation = std::make_unique<tav::util::Translation>(
			"1001:Found %d gold!\n1002:Gained %d experience!\n1329:Missed\n1330:Lucky hit!\n");
		g->english_translation = std::make_unique<tav::util::Translation>("");
		make_map();
		g->instance->set_milestone_complete(7, true);
	}

	Dummy_Enemy *passive_enemy(const std::string &name, int hp, int gold = 0, int experience = 0)
	{
		auto *enemy = new Dummy_Enemy(name, hp, 5, gold, experience);
		enemy->passive = true;
		return enemy;
	}

	// Starts the battle from the map and runs until it is in the slot with its panels up.
	void enter(Harness_Battle *battle)
	{
		battle->start_transition_in();
		ASSERT_GE(loop_until([&] { return g->battle_game == battle && battle->are_panels_seen(); }), 0);
	}
};

} // namespace

TEST_F(Battle_Game_On_Map, won_battle_gives_its_rewards_and_returns_to_the_map_with_the_area_music)
{
	tav::audio::play_music("music/forest.mml");
	tav::audio::MML *area_music = tav::sprock::music;
	const int gold_before = g->instance->gold;

	auto *battle = new Harness_Battle(log, {passive_enemy("Goo", 10, 11, 8), passive_enemy("Goo", 10, 4, 4)});
	battle->start_transition_in();
	loop_until([&] { return g->battle_game == battle; });
	EXPECT_EQ(music_name(), "music/battle.mml");

	// The party strikes each Goo down; then the gold, then the experience message.
	ASSERT_GE(loop_until([&] { return g->dialogues.size() == 1; }), 0);
	EXPECT_EQ(g->dialogues[0].text, "Found 15 gold!");
	EXPECT_EQ(music_name(), "music/victory.mml");
	close_dialogue();
	ASSERT_GE(loop_until([&] { return g->dialogues.size() == 2; }), 0);
	EXPECT_EQ(g->dialogues[1].text, "Gained 12 experience!");
	close_dialogue();

	ASSERT_GE(loop_until([&] { return g->battle_game == nullptr; }), 0);
	loop_tick();
	EXPECT_EQ(g->instance->gold, gold_before + 15);
	EXPECT_EQ(g->instance->players[0].experience, 12);
	EXPECT_EQ(tav::sprock::music, area_music);
	EXPECT_EQ(music_name(), "music/forest.mml");
}

TEST_F(Battle_Game_On_Map, opening_dialogues_play_one_at_a_time_and_hold_the_turns)
{
	auto *battle = new Harness_Battle(log, {passive_enemy("Goo", 10)});
	battle->add_dialogue("Monster: ", "First line", velk::DIALOGUE_SPEECH, velk::DIALOGUE_BOTTOM);
	battle->add_dialogue("Wren: ", "Second line", velk::DIALOGUE_SPEECH, velk::DIALOGUE_BOTTOM);
	enter(battle);
	ASSERT_EQ(g->dialogues.size(), 1u);
	EXPECT_EQ(g->dialogues[0].text, "First line");
	EXPECT_EQ(g->dialogues[0].tag, "Monster: ");
	EXPECT_EQ(battle->queued_dialogues(), 1u);
	for (int i = 0; i < 30; i++)
		loop_tick();
	EXPECT_EQ(g->dialogues.size(), 1u);
	EXPECT_EQ(battle->get_players()[0]->get_stats()->hp, 100);
	EXPECT_EQ(static_cast<velk_test::Test_Fighter *>(battle->get_players()[0])->turns, 0);

	close_dialogue();
	loop_until([&] { return g->dialogues.size() == 2; }, 10);
	ASSERT_EQ(g->dialogues.size(), 2u);
	EXPECT_EQ(g->dialogues[1].text, "Second line");
	EXPECT_EQ(static_cast<velk_test::Test_Fighter *>(battle->get_players()[0])->turns, 0);
	close_dialogue();
	ASSERT_GE(loop_until([&] { return static_cast<velk_test::Test_Fighter *>(battle->get_players()[0])->turns > 0; },
				  120),
		0);
}

// One blow through the battle's own hit, with what Wren wears from the game's item table: the hp left on the one
// struck, and whether the lucky-hit notice came up. The seeds fix the luck draw (the first draw of the blow):
// seed 7 draws 76, seed 5 draws 222, seed 1 draws 417, seed 4 draws 967. Every blow but the first is small
// enough that the spread (up to a fifth more) cannot change it.
TEST_F(Battle_Game_On_Map, game_damage_rule_decides_blows_with_the_gear_members_wear)
{
	constexpr int axe = 1;        // attack 5, fire
	constexpr int jade_sword = 10; // attack 300, luck 10
	constexpr int helmet = 1;     // defense 5
	constexpr int fire = 1;
	constexpr int blind = 2;
	struct Foe {
		int attack, element, weakness, defense, luck;
	};
	struct Case {
		const char *what;
		int weapon, armour, wren_luck, wren_status;
		Foe foe;
		bool wren_strikes;
		unsigned seed;
		int hp_left;
		bool lucky_hit;
	};
	const std::vector<Case> cases = {
		// Unarmed attack 10 on defense 0, spread by the draw 967: 10 x 1.19 = 11.
		{"unarmed", 0, 0, 0, 0, {0, 0, 0, 0, 0}, true, 4, 489, false},
		{"a foe that takes 1 from every blow", 0, 0, 0, 0, {0, 4, 0, 0, 0}, true, 4, 499, false},
		{"a foe whose defense outweighs the blow", 0, 0, 0, 0, {0, 0, 0, 50, 0}, true, 4, 499, false},
		// The axe's 5 in fire on a foe weak to fire: 7, less its defense 4.
		{"the axe's fire on a fire-weak foe", axe, helmet, 0, 0, {0, 0, fire, 4, 0}, true, 4, 497, false},
		// A fire blow of 9 on the helmet's defense 5; the axe in the hand resists nothing.
		{"a foe's fire blow on the helmet", axe, helmet, 0, 0, {9, fire, 0, 0, 0}, false, 4, 96, false},
		// The jade sword's luck 10 over the foe's 5: one blow in ten is lucky; 300 less 297 is 3, lucky 4.
		{"the jade sword's lucky blow", jade_sword, helmet, 0, 0, {0, 0, 0, 297, 5}, true, 7, 496, true},
		{"the jade sword's plain blow", jade_sword, helmet, 0, 0, {0, 0, 0, 297, 5}, true, 4, 497, false},
		// Blind, a member misses a third of its blows (draws below 333), whatever the luck.
		{"blind, draw 222", axe, helmet, 0, blind, {0, 0, 0, 4, 0}, true, 5, 500, false},
		{"blind, draw 417", axe, helmet, 0, blind, {0, 0, 0, 4, 0}, true, 1, 499, false},
		{"blind and lucky, draw 76", axe, helmet, 50, blind, {0, 0, 0, 4, 0}, true, 7, 500, false},
		// Seeing, against a luckier foe, a member misses one blow in ten.
		{"a luckier foe, draw 222", axe, helmet, 0, 0, {0, 0, 0, 4, 10}, true, 5, 499, false},
		{"a luckier foe, draw 76", axe, helmet, 0, 0, {0, 0, 0, 4, 10}, true, 7, 500, false},
	};
	Ferrowyn_Object_Interface items;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		velk::Player_Stats &wren = g->instance->players[0];
		wren.base.hp = 100;
		wren.base.status = c.wren_status;
		wren.base.fixed.attack = c.weapon == 0 ? 10 : 0;
		wren.base.fixed.set_extra(0, c.wren_luck);
		wren.weapon.id = c.weapon;
		wren.weapon.stats = items.get_weapon_stats(c.weapon);
		wren.armour.id = c.armour;
		wren.armour.stats = items.get_armour_stats(c.armour);
		Dummy_Enemy *foe = passive_enemy("Rock", 500);
		velk::Fixed_Stats &foe_stats = foe->get_stats()->fixed;
		foe_stats.attack = c.foe.attack;
		foe_stats.strength = c.foe.element;
		foe_stats.weakness = c.foe.weakness;
		foe_stats.defense = c.foe.defense;
		foe_stats.set_extra(0, c.foe.luck);
		Harness_Battle battle(log, {foe});
		g->battle_game = &battle;
		battle.start();
		tav::gfx::internal::clear_notifications();
		velk::Battle_Entity *wren_fighter = battle.get_players()[0];
		velk::Battle_Entity *rock = battle.get_enemies()[0];

		tav::util::srand(c.seed);
		if (c.wren_strikes) {
			battle.hit(wren_fighter, rock);
			EXPECT_EQ(rock->get_stats()->hp, c.hp_left);
		} else {
			battle.hit(rock, wren_fighter);
			EXPECT_EQ(wren.base.hp, c.hp_left);
		}
		EXPECT_EQ(tav::gfx::get_current_notification() == "Lucky hit!", c.lucky_hit);
		g->battle_game = nullptr;
	}
}

TEST_F(Battle_Game_On_Map, lucky_miss_floats_the_miss_word_and_holds_the_turns_until_it_has_gone)
{
	// A target far luckier than the attacker: a miss on most draws.
	g->instance->players[0].base.fixed.set_extra(0, 1);
	Dummy_Enemy *target = passive_enemy("Goo", 500);
	target->get_stats()->fixed.set_extra(0, 1000);
	Harness_Battle battle(log, {target});
	g->battle_game = &battle;
	battle.start();
	velk::Battle_Entity *wren = battle.get_players()[0];
	int misses = 0;
	int tries = 0;
	while (misses == 0 && tries < 50) {
		tries++;
		if (battle.get_damage(wren, battle.get_enemies()[0], 0) == 0)
			misses++;
	}
	ASSERT_EQ(misses, 1);
	EXPECT_EQ(battle.get_waiting_for_hit(), 1);
	// The word floats for a second, then the count comes down.
	for (int i = 0; i < 70 && battle.get_waiting_for_hit() > 0; i++) {
		clock.set(clock.now() + 16);
		battle.run();
	}
	EXPECT_EQ(battle.get_waiting_for_hit(), 0);
	g->battle_game = nullptr;
}

TEST_F(Battle_Game_On_Map, retry_answer_reaches_the_engine)
{
	struct Case {
		bool yes, cancelled, retry;
	};
	const std::vector<Case> cases = {{true, false, true}, {false, false, false}, {true, true, false}};
	for (const Case &c : cases) {
		Harness_Battle battle(log, {});
		g->battle_game = &battle;
		g->retry_boss_answer = !c.retry;
		velk::Yes_No_Result answer;
		answer.yes = c.yes;
		answer.cancelled = c.cancelled;
		Ferrowyn_Battle_Game::retry_boss_callback(&answer);
		EXPECT_EQ(g->retry_boss_answer, c.retry);
		g->battle_game = nullptr;
	}
}

TEST(Battle_Game_Background, tint_follows_the_background_and_no_frames_means_no_background)
{
	struct Case {
		std::string background;
		int palette_index;
	};
	const std::vector<Case> cases = {{"at_sea", 25}, {"desert", 4}, {"forest", 15}, {"hh", 25}, {"caves", 23}, {"", 23}};
	std::vector<SDL_Color> saved(tav::sprock::palette, tav::sprock::palette + 256);
	for (int i = 0; i < 256; i++)
		tav::sprock::palette[i] = {static_cast<Uint8>(i), 0, 0, 255};
	for (const Case &c : cases) {
		Ferrowyn_Battle_Game battle(c.background, 500);
		EXPECT_EQ(battle.get_tint().r, c.palette_index) << c.background;
		EXPECT_EQ(battle.get_background(), nullptr);
	}
	std::copy(saved.begin(), saved.end(), tav::sprock::palette);
}
