// Palla, the vampire boss of the dark house: she hurls her sword, bites, or sends four bats, and
// every bite and every swarm of bats heals her by the damage it dealt.
#pragma once

#include <memory>
#include <vector>

#include "battle/enemy.h"
#include "velk/clock.h"

namespace tav::audio {
class MML;
}
namespace tav::gfx {
class Sprite;
}
namespace velk {
class Battle_Player;
}

// ---- the rules, open to tests ----

// Whether her turn number `counter` (from 0) is a sword throw: every turn but each third one from
// the second on (1, 4, 7, ...), on which she bites or calls her bats.
bool palla_throws_sword(int counter);

// One bat of a swarm: whom it flies at and when it sets out (ms after the turn began).
struct Bat_Plan {
	bool targets_first; // the first party member, else the second
	int delay;
	bool operator==(const Bat_Plan &) const = default;
};

// The four bats of one swarm. With both members standing, pick_first(k) says whether bat k flies
// at the first; otherwise all fly at the first member if it stands, else at the second. A bat
// sets out 100 ms after the one before, and 500 ms later for each earlier bat with its target.
template <typename Pick_First>
std::vector<Bat_Plan> plan_bats(bool first_standing, bool second_standing, Pick_First pick_first)
{
	std::vector<Bat_Plan> bats;
	int on_first = 0;
	int on_second = 0;
	for (int k = 0; k < 4; k++) {
		bool first = first_standing && second_standing ? pick_first(k) : first_standing;
		int &earlier = first ? on_first : on_second;
		bats.push_back({first, 100 * k + 500 * earlier});
		earlier++;
	}
	return bats;
}

class Enemy_Palla : public Ferrowyn_Battle_Enemy {
public:
	enum Mode { choose = 0, bite = 1, bats = 2, sword = 3 };

	// How long a sword throw lasts; the sword is back in her hand by then.
	static constexpr velk::Ticks sword_time = 1500;
	static constexpr velk::Ticks bite_time = 2000;
	// A swarm's turn: the last bat's delay plus this.
	static constexpr velk::Ticks bats_time = 4999;

	Enemy_Palla();
	~Enemy_Palla() override;
	bool start() override;
	// Sword (x1.0), bite (x0.75, healing her by the damage) or bats (x0.333 a bat on its target,
	// healing her by the damage), chosen by her turn counter.
	bool take_turn() override;
	// The flying sword, the vampire's face over the battle while she bites, the bats.
	void draw_fore() override;

	Mode get_mode() const { return mode; }
	int get_turn_counter() const { return turn_counter; }
	const std::vector<Bat_Plan> &get_bat_plan() const { return bat_plan; }

private:
	struct Bat {
		Bat_Plan plan;
		std::unique_ptr<tav::gfx::Sprite> sprite;
		int vertical_offset = 0;
		int phase = -1; // -1 until first drawn; 0 flying in, 1 biting, 2 flying off
	};

	void choose_turn();
	bool turn_sword();
	bool turn_bite();
	bool turn_bats();
	void end_turn();
	// The sword leaves her hand when the throw shows its last frame.
	void check_release();
	velk::Battle_Entity *party_member(size_t index) const;
	void draw_sword();
	void draw_bats();

	Mode mode = choose;
	velk::Ticks turn_start = 0;
	int turn_counter = 0;
	velk::Battle_Player *target = nullptr;
	velk::Ticks release_time = 0; // 0 until the sword leaves her hand
	bool hit_dealt = false;
	std::vector<Bat_Plan> bat_plan;
	std::vector<Bat> bat_sprites;
	std::unique_ptr<tav::gfx::Sprite> sword_sprite;
	std::unique_ptr<tav::gfx::Sprite> vamp_sprite;
	std::unique_ptr<tav::gfx::Sprite> vamp_small_sprite;
	std::unique_ptr<tav::audio::MML> throw_sound;
	std::unique_ptr<tav::audio::MML> vampire_sound;
	std::unique_ptr<tav::audio::MML> vampire_small_sound;
	std::unique_ptr<tav::audio::MML> bats_sound;
};
