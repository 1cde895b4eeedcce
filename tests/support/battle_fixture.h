// A battle for tests: a party of members in the saved game, fighters whose turns the test
// scripts, a dummy enemy kind, recorded sounds and scores read from a temporary data folder.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "data_folder.h"
#include "sound_recorder.h"
#include "velk/battle_enemy.h"
#include "velk/battle_game.h"
#include "velk/battle_player.h"
#include "velk/stats.h"
#include "velk_fixture.h"

namespace velk_test {

// A party fighter whose turn lasts turn_ticks polls; with a target it hits it at the end.
class Test_Fighter : public velk::Battle_Player {
public:
	Test_Fighter(std::string name, int index) : Battle_Player(std::move(name), index) {}
	void handle_event(WULX_Event *) override { events++; }
	void draw() override {}
	void run() override {}
	bool take_turn() override;

	int turn_ticks = 1;
	int polls = 0;
	int turns = 0; // completed
	int events = 0;
	velk::Battle_Entity *target = nullptr;
	int damage = 0; // 0: the battle's damage rule
};

// The dummy enemy kind: numbers set by the test, the default attack on its turn.
class Dummy_Enemy : public velk::Battle_Enemy {
public:
	Dummy_Enemy(std::string name, int hp, int attack = 10, int gold = 0, int experience = 0);
	bool take_turn() override;

	int turns = 0;
	bool passive = false; // its turns do nothing
	using Battle_Enemy::attacks_all;
	using Battle_Enemy::die_time;
	using Battle_Enemy::remove_when_dead_flag;
	using Battle_Enemy::use_death_sound_flag;
	using Battle_Enemy::sprite;
};

class Test_Battle : public velk::Battle_Game {
public:
	explicit Test_Battle(bool boss = false) : Battle_Game("", 0) { boss_battle = boss; }
	void draw() override {}
	velk::Battle_Player *create_player(int index) override;
	void start_transition_out() override { transitions_out++; }
	void start_hit_effect(velk::Battle_Entity *target) override { hit_effects.push_back(target); }
	void show_retry_boss_gui() override { retry_questions++; }
	int get_damage(velk::Battle_Entity *attacker, velk::Battle_Entity *target, int number_offset) override;
	velk::Object get_found_object() override { return found; }

	Test_Fighter *fighter(int index) const;

	int transitions_out = 0;
	int retry_questions = 0;
	std::vector<velk::Battle_Entity *> hit_effects;
	// When set, the damage of every attack that asks the rule.
	int fixed_damage = -1;
	std::vector<int> asked_offsets;
	velk::Object found;
};

class Battle_Test : public Engine_Test {
protected:
	void SetUp() override;
	void TearDown() override;

	// A party member of the saved game.
	velk::Player_Stats &add_member(const std::string &name, int hp, int max_hp = 100);
	// A battle in the globals' slot, started, with its enemies added.
	Test_Battle &start_battle(std::vector<Dummy_Enemy *> enemies, bool boss = false, bool first_strike = false);
	// Seeds the random generator so that the battle's first-strike draw comes out as asked.
	void seed_first_strike(bool first_strike);
	// Closes the newest closing message, as the dialogue would.
	void close_dialogue();
	// Texts of the closing messages so far.
	std::vector<std::string> dialogue_texts() const;
	// One tick of the battle and its time.
	bool tick(velk::Ticks ms = 16);

	std::unique_ptr<tav::audio::MML> score(const std::string &name);

	test_support::Data_Folder data;
	test::Sound_Recorder sounds;
	Test_Battle *battle = nullptr;
};

} // namespace velk_test
