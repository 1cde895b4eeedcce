// The sea monster: plain blows on odd turns; on even turns a whirlpool that rises from the sea,
// leaps onto one member and spins there, or from its seventh turn on a screech that strikes the
// whole party.
#pragma once

#include <memory>
#include <vector>

#include "battle/enemy.h"
#include "velk/clock.h"

namespace tav::audio {
class MML;
class Sample;
} // namespace tav::audio
namespace tav::gfx {
class Sprite;
}
namespace velk {
class Battle_Player;
}

// ---- the rules, open to tests ----

enum class Monster_Move { plain = 1, whirlpool = 2, screech = 3 };

// The move of turn number `counter` (from 0). draw() is the game's rand(0, 1), asked only for an
// even turn after the sixth: odd turns are plain blows, turn 6 always screeches, a later even one
// screeches when draw() is not 0, and every other even turn is a whirlpool.
template <typename Draw>
Monster_Move monster_move(int counter, Draw draw)
{
	if (counter % 2 == 1) {
		return Monster_Move::plain;
	}
	if (counter == 6 || (counter > 5 && draw() != 0)) {
		return Monster_Move::screech;
	}
	return Monster_Move::whirlpool;
}

// How many rows of the whirlpool's picture (h rows high) show elapsed ms after it began to rise:
// it rises over 500 ms in steps of a quarter of its height (at least one row a step), never
// fewer than one row.
int whirlpool_visible_rows(int h, velk::Ticks elapsed);

class Enemy_Monster : public Ferrowyn_Battle_Enemy {
public:
	enum Mode { choose = 0, plain = 1, whirlpool = 2, screech = 3 };

	static constexpr velk::Ticks screech_time = 3250;
	static constexpr velk::Ticks whirlpool_time = 3000;

	Enemy_Monster();
	~Enemy_Monster() override;
	bool start() override;
	// A plain blow, the whirlpool (x1.05 on one member) or the screech (x1.25 on every standing
	// member), by its turn counter.
	bool take_turn() override;
	// Its upper half over its body, fading with it when it dies.
	void draw() override;
	// The screech's gusts, the whirlpool on its way and its splash.
	void draw_fore() override;

	Mode get_mode() const { return mode; }
	int get_turn_counter() const { return turn_counter; }

	// The splash sprite's one-shot ended (data is the Monster).
	static void splash_callback(void *data);

private:
	struct Wind {
		int x = 0;
		int y = 0;
		float length = 0.0f;
		float shift = 0.0f;
	};

	void start_screech();
	void start_whirlpool();
	bool turn_screech();
	bool turn_whirlpool();
	void end_turn();
	void draw_winds();
	void draw_whirlpool();

	Mode mode = choose;
	velk::Ticks turn_start = 0;
	int turn_counter = 0;
	velk::Battle_Player *target = nullptr;
	std::unique_ptr<tav::audio::Sample> screech_sample;
	std::unique_ptr<tav::audio::MML> monster_sound;
	std::unique_ptr<tav::audio::MML> whirlpool_sound;
	std::unique_ptr<tav::gfx::Sprite> whirlpool_sprite;
	std::unique_ptr<tav::gfx::Sprite> splash_sprite;
	std::unique_ptr<tav::gfx::Sprite> top;
	int sound_stage = 0;
	int splash_stage = 0;
	bool splash_showing = false;
	std::vector<Wind> winds;
};
