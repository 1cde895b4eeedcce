// The plain enemy kinds: Goo (splits into two MiniGoos when it dies), MiniGoo, Mushroom (its
// hits may poison), Tentacle and Wave (floods the deck and hits the whole party).
#pragma once

#include <memory>

#include "battle/enemy.h"

namespace tav::audio {
class Sound;
}
namespace tav::gfx {
class Sprite;
}

class Enemy_Goo : public Ferrowyn_Battle_Enemy {
public:
	Enemy_Goo();
	bool start() override;
	// A plain attack on a random member.
	bool take_turn() override;
	// The Goo splits: two MiniGoos join the battle where it stood, one a tile down and right.
	void set_dead() override;

private:
	bool split = false;
};

class Enemy_MiniGoo : public Ferrowyn_Battle_Enemy {
public:
	Enemy_MiniGoo();
	bool start() override;
	bool take_turn() override;
};

class Enemy_Mushroom : public Ferrowyn_Battle_Enemy {
public:
	Enemy_Mushroom();
	bool start() override;
	bool take_turn() override;
	// One hit in four poisons.
	float get_poison_odds() override;
};

class Enemy_Tentacle : public Ferrowyn_Battle_Enemy {
public:
	Enemy_Tentacle();
	bool start() override;
	bool take_turn() override;
};

class Enemy_Wave : public Ferrowyn_Battle_Enemy {
public:
	Enemy_Wave();
	~Enemy_Wave() override;
	bool start() override;
	// Names its attack, then crashes down on every party member at the end of "attack"; the big
	// splash sounds once as the deck floods, on the logic, whether or not a frame is drawn.
	bool take_turn() override;
	// While the wave breaks (frames 6 to 10 of "attack") the deck floods.
	void draw_back() override;

	// The image of "deck_water" that floods the deck at frame of "attack", or -1 for none.
	static int flood_frame(int attack_frame);

private:
	// The image of "deck_water" showing now, or -1 while the deck is dry.
	int current_flood_frame() const;

	std::unique_ptr<tav::gfx::Sprite> deck_water;
	std::unique_ptr<tav::audio::Sound> big_splash;
	bool big_splash_played = false;
};
