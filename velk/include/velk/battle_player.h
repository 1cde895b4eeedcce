// A party member fighting: bound to its member of the saved game, whose stats and sprite it uses.
#pragma once

#include "velk/battle_entity.h"

namespace velk {

class Player_Stats;

class Battle_Player : public Battle_Entity {
public:
	// Member index of the saved party; its sprite shows "dead" at 0 hp or less, else "stand_w".
	Battle_Player(std::string name, int index);

	bool start() override;
	void handle_event(WULX_Event *event) override = 0;
	void draw() override = 0;
	void draw_fore() override;
	void run() override = 0;
	bool take_turn() override = 0;
	// Party fighters stay in the battle, down or not.
	bool is_dead() override;
	// The base rule; then a rumble, the "dead" animation when the member falls, and game over
	// when the whole party is down.
	void take_damage(int amount, int kind, int number_offset) override;
	// The fighter's place on the screen: a column two tiles from the right edge.
	virtual tav::util::Point<float> get_draw_pos();

	Player_Stats *get_player_stats() const { return player_stats; }
	int get_index() const { return index; }

	// The draw position rule for a member index, tile size and virtual screen width.
	static tav::util::Point<float> draw_pos(int index, int tile_size, int screen_width);

protected:
	tav::util::Point<float> get_anchor() override;

	Player_Stats *player_stats = nullptr;
	int index;
};

} // namespace velk
