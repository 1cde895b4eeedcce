// The game's battle on the map: a battle won through its closing messages returns to the map with the area's
// music; the opening dialogues play one at a time; a lucky miss floats the miss word and holds the turns
// until it has gone; the game's damage rule decides hits; the retry answer reaches the engine.
#include "battle/battle_game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "battle_world.h"
#include "sprock/mml.h"
#include "sprock/sprock.h"
#include "sprock/translation.h"
#include "velk/globals.h"

using battle_world::Harness_Battle;
using velk_test::Dummy_Enemy;

namespace {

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

std::string music_name()
{
	return tav::sprock::music ? tav::sprock::music->get_name() : "";
}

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

TEST_F(Battle_Game_On_Map, game_damage_rule_decides_the_party_hits)
{
	struct Case {
		int enemy_strength;
		int enemy_defense;
		int expected_min, expected_max;
	};
	// Wren's attack 10 against defense 0: 10 to 12 by the spread; an enemy that takes 1 from every blow.
	const std::vector<Case> cases = {{0, 0, 10, 12}, {4, 0, 1, 1}, {0, 50, 1, 1}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.enemy_strength * 100 + c.enemy_defense);
		g->instance->players[0].base.fixed.attack = 10;
		Dummy_Enemy *target = passive_enemy("Rock", 500);
		target->get_stats()->fixed.strength = c.enemy_strength;
		target->get_stats()->fixed.defense = c.enemy_defense;
		Harness_Battle battle(log, {target});
		battle.party_damage = 0;
		g->battle_game = &battle;
		battle.start();
		velk::Battle_Entity *wren = battle.get_players()[0];
		const int damage = battle.get_damage(wren, battle.get_enemies()[0], 0);
		EXPECT_GE(damage, c.expected_min);
		EXPECT_LE(damage, c.expected_max);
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
