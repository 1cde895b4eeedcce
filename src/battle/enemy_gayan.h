// Gayan, the last boss: creeping tentacles, the darkness every third turn, one to three strikes in
// a row, and, once its hit points first fall below 10000, a scripted final blow that leaves the
// party standing at 1 hit point (milestone 34) so the story can go on to the last ability. A
// later final blow, or one struck while the party carries a Second Chance, is lethal.
#pragma once

#include <array>
#include <memory>

#include "battle/enemy_dark.h"
#include "velk/clock.h"

namespace tav::audio {
class MML;
class Sample;
} // namespace tav::audio
namespace velk {
class Battle_Player;
}
class Darkness_Overlay;
class Enemy_Drawing_Hook_Step;

// ---- the rules, open to tests ----

enum class Gayan_Move { tentacles = 0, darkness = 1, final_blow = 2, strikes = 3 };

// The move of a turn. Below 10000 hit points, or once milestone 34 (the final blow struck) is
// complete, the final blow; otherwise on turn number counter (from 0) the darkness on every third
// turn after the first, else draw() (the game's rand(0, 1), asked only then) chooses strikes (0)
// or tentacles (1).
template <typename Draw>
Gayan_Move gayan_move(int hp, bool final_blow_struck, int counter, Draw draw)
{
	if (hp < 10000 || final_blow_struck) {
		return Gayan_Move::final_blow;
	}
	if (counter > 0 && counter % 3 == 0) {
		return Gayan_Move::darkness;
	}
	return draw() == 0 ? Gayan_Move::strikes : Gayan_Move::tentacles;
}

// The damage the final blow deals a member with hp hit points: all of them when lethal, else all
// but one. 0 means the member is spared the blow (a member at 1 hp takes nothing).
int final_blow_damage(int hp, bool lethal);

class Enemy_Gayan : public Enemy_Does_Creepy {
public:
	static constexpr int final_blow_below = 10000;
	static constexpr velk::Ticks final_blow_time = 5000;

	Enemy_Gayan();
	~Enemy_Gayan() override;
	bool start() override;
	// A cry first for the tentacles, the darkness and the final blow; strikes come at once.
	bool take_turn() override;
	// The tentacles, the darkness, or the final blow's darkness over everything.
	void draw_fore() override;
	void lost_device() override;

	Gayan_Move get_move() const { return move; }
	bool is_in_turn() const { return in_turn; }
	int get_turn_counter() const { return turn_counter; }
	bool is_final_blow_lethal() const { return final_blow_lethal; }

private:
	void choose_turn();
	void start_cry();
	bool turn_final_blow();
	bool turn_strikes();
	// The story takes over after the first, merciful final blow.
	void after_final_blow();
	velk::Ticks cry_length() const;
	int &stacked_count(velk::Battle_Entity *member);

	Enemy_Does_Darkness darkness;
	bool in_turn = false;
	bool final_blow_lethal = false;
	bool has_second_chance = false;
	bool merciful_blow = false; // this turn's final blow set milestone 34
	Gayan_Move move = Gayan_Move::tentacles;
	int strikes_left = 0;
	bool striking = false;
	int turn_counter = 0;
	velk::Ticks cry_start = 0;
	bool cry_done = false;
	velk::Ticks final_blow_start = 0;
	std::array<int, 2> stacked{0, 0};
	velk::Battle_Player *strike_target = nullptr;
	int draw_counter = 0;
	std::unique_ptr<tav::audio::Sample> cry;
	std::unique_ptr<tav::audio::MML> darkness_sound;
	std::unique_ptr<Darkness_Overlay> overlay;
	std::unique_ptr<Enemy_Drawing_Hook_Step> drawing_hook;
};
