// The demo's random battle: one dummy enemy on the meadow background, and party fighters that
// strike it when the action button is pressed on their turn.
#pragma once

#include "velk/battle_enemy.h"
#include "velk/battle_game.h"
#include "velk/battle_player.h"

namespace demo {

// What the dummy is worth and how hard it hits.
constexpr int dummy_hp = 20;
constexpr int dummy_attack = 4;
constexpr int dummy_gold = 5;
constexpr int dummy_experience = 3;

// A party member in battle: on its turn the action button makes it hit the first enemy standing.
class Demo_Fighter : public velk::Battle_Player {
public:
	using velk::Battle_Player::Battle_Player;
	void handle_event(WULX_Event *event) override;
	void draw() override;
	void run() override {}
	bool take_turn() override;

private:
	bool attack_pressed = false;
};

// The training dummy: the default attack on a party member at random.
class Dummy_Enemy : public velk::Battle_Enemy {
public:
	Dummy_Enemy();
	bool take_turn() override { return turn_attack(); }
};

class Demo_Battle : public velk::Battle_Game {
public:
	Demo_Battle();

	// Takes the globals' battle slot, starts and brings in the dummy.
	void start_transition_in() override;
	// False once the battle is won, so the engine deletes it and the area plays on.
	bool run() override;
	void draw() override;
	velk::Battle_Player *create_player(int index) override;
	void start_transition_out() override { leaving = true; }
	void start_hit_effect(velk::Battle_Entity *) override {}
	// The demo has no boss battles.
	void show_retry_boss_gui() override {}

	bool is_leaving() const { return leaving; }

private:
	bool leaving = false;
};

} // namespace demo
