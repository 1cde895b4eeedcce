// Enemy kinds that throw something across the field: the Treant's acorn that drops on its target
// and bounces, the Bloated's spit and the Sludge's poisonous gunk, both lobbed in an arc.
#pragma once

#include <memory>

#include "battle/enemy.h"
#include "velk/clock.h"

namespace tav::audio {
class MML;
}
namespace tav::gfx {
class Image;
class Sprite;
} // namespace tav::gfx
namespace velk {
class Battle_Player;
}

// Where a lobbed object is at progress (0 to 1) on its way from start to target: along the
// straight line between them, raised by an arc 24 pixels high at the middle.
tav::util::Point<float> lob_point(tav::util::Point<float> start, tav::util::Point<float> target, float progress);

// The acorn's height in its phase (0 falling onto the target, 1 bouncing up a tile, 2 falling a
// tile below), elapsed ms after the throw, over a target drawn at target_y.
float acorn_y(int phase, velk::Ticks elapsed, float target_y, int tile_size);

class Enemy_Treant : public Ferrowyn_Battle_Enemy {
public:
	Enemy_Treant();
	~Enemy_Treant() override;
	bool start() override;
	// Half the time a plain attack, else an acorn dropped on a member (hit x1.25).
	bool take_turn() override;
	void draw_fore() override;

private:
	bool turn_acorn();

	enum Mode { choose, plain, acorn };
	Mode mode = choose;
	bool acorn_flying = false;
	velk::Battle_Player *target = nullptr;
	velk::Ticks acorn_start = 0;
	int phase = 0;
	float acorn_height = 0.0f;
	std::unique_ptr<tav::gfx::Image> acorn_image;
	std::unique_ptr<tav::audio::MML> acorn_sound;
};

// A kind that lobs something at a random member in an arc; it lands (hit x1.0) a second after it
// leaves the enemy's hand.
class Enemy_Lobber : public Ferrowyn_Battle_Enemy {
public:
	// Names the throw; winds up first when the kind does, then throws.
	bool take_turn() override;
	// The lobbed thing on its way.
	void draw_fore() override;

protected:
	// What one kind's throw is: its name (a text), the animation it winds up with before letting go
	// (null: none) and where the throw leaves the enemy, from its position.
	struct Lob {
		int text;
		const char *wind_up;
		tav::util::Point<int> hand;
	};
	Enemy_Lobber(Enemy_Kind kind, Lob lob);

	// The sound of the throw; null while the kind has none loaded.
	virtual tav::audio::MML *throw_sound() = 0;
	// Draws the lobbed thing at p, progress (0 to 1) along its way.
	virtual void draw_lobbed(tav::util::Point<float> p, float progress) = 0;

private:
	void throw_now();

	Lob lob;
	bool in_turn = false;
	bool thrown = false;
	velk::Battle_Player *target = nullptr;
	velk::Ticks throw_start = 0;
	float progress = 0.0f;
};

// What every live Bloated shares.
struct Bloated_Shared {
	std::unique_ptr<tav::gfx::Image> spit;
	std::unique_ptr<tav::audio::MML> sound;
};

// Spits at a random member at once.
class Enemy_Bloated : public Enemy_Lobber {
public:
	Enemy_Bloated();
	~Enemy_Bloated() override;
	bool start() override;

	// The program's start: no Bloated lives.
	static void static_start();
	static const Kind_Resources<Bloated_Shared> &shared_resources() { return shared; }

private:
	tav::audio::MML *throw_sound() override;
	void draw_lobbed(tav::util::Point<float> p, float progress) override;

	static Kind_Resources<Bloated_Shared> shared;
	Kind_Share<Bloated_Shared> share{shared};
};

// What every live Sludge shares.
struct Sludge_Shared {
	std::unique_ptr<tav::gfx::Sprite> gunk;
	std::unique_ptr<tav::audio::MML> sound;
};

// Winds up ("attack"), then lobs gunk at a random member.
class Enemy_Sludge : public Enemy_Lobber {
public:
	Enemy_Sludge();
	~Enemy_Sludge() override;
	bool start() override;
	// One hit in thirty poisons.
	float get_poison_odds() override;

	static void static_start();
	static const Kind_Resources<Sludge_Shared> &shared_resources() { return shared; }

private:
	tav::audio::MML *throw_sound() override;
	void draw_lobbed(tav::util::Point<float> p, float progress) override;

	static Kind_Resources<Sludge_Shared> shared;
	Kind_Share<Sludge_Shared> share{shared};
};

// What every live Bones shares: its two bones and the throw.
struct Bones_Shared {
	std::unique_ptr<tav::gfx::Image> big_bone;
	std::unique_ptr<tav::gfx::Image> small_bone;
	std::unique_ptr<tav::audio::MML> throw_sound;
};

class Enemy_Bones : public Ferrowyn_Battle_Enemy {
public:
	// Loads the kind's bones when it is the first live Bones.
	Enemy_Bones();
	~Enemy_Bones() override;
	bool start() override;
	// Throws its big bone (x1.25) or its small one (x1.0) at a member; it lands a second after
	// the turn starts and flies back; the turn lasts 1.5 seconds.
	bool take_turn() override;
	// The two bones it holds, and the one in flight.
	void draw_fore() override;

	static void static_start();
	static const Kind_Resources<Bones_Shared> &shared_resources() { return shared; }

private:
	bool in_turn = false;
	bool big_thrown = false;
	bool hit_done = false;
	bool throw_sound_played = false;
	velk::Ticks turn_start = 0;
	velk::Battle_Player *target = nullptr;
	int phase = 0;
	tav::util::Point<float> landing;
	static Kind_Resources<Bones_Shared> shared;
	Kind_Share<Bones_Shared> share{shared};
};

// What every live Knightly shares: its head, the head spinning back, and their sounds.
struct Knightly_Shared {
	std::unique_ptr<tav::gfx::Image> head_image;
	std::unique_ptr<tav::gfx::Sprite> head_spin_sprite;
	std::unique_ptr<tav::audio::MML> head_spin_sound;
	std::unique_ptr<tav::audio::MML> throw_sound;
};

class Enemy_Knightly : public Ferrowyn_Battle_Enemy {
public:
	Enemy_Knightly();
	~Enemy_Knightly() override;
	bool start() override;
	// Throws its own head at a member (x1.0, 1.2 seconds in flight); from the second turn on the
	// head first spins back onto its shoulders for 2 seconds. Until the first throw its armour
	// turns every blow into the least damage.
	bool take_turn() override;
	void draw() override;

	static void static_start();
	static const Kind_Resources<Knightly_Shared> &shared_resources() { return shared; }

private:
	void start_attack();
	void start_throw();

	bool head_on = true;
	bool attacking = false;
	bool spinning = false;
	bool thrown = false;
	velk::Ticks spin_start = 0;
	velk::Ticks throw_time = 0;
	velk::Battle_Player *target = nullptr;
	tav::util::Point<float> head_start;
	tav::util::Point<int> head_end;
	static Kind_Resources<Knightly_Shared> shared;
	Kind_Share<Knightly_Shared> share{shared};
};
