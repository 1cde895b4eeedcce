// The boss kinds: the Fiddler, whose first two blows always poison.
#pragma once

#include <memory>

#include "battle/enemy.h"

namespace tav::gfx {
class Sprite;
}
namespace velk {
class Battle_Player;
}

class Enemy_Fiddler : public Ferrowyn_Battle_Enemy {
public:
	Enemy_Fiddler();
	~Enemy_Fiddler() override;
	bool start() override;
	// Its first attack goes to party member 0, its second to member 1 (fallen or not), later ones
	// to a random standing member.
	bool take_turn() override;
	// Its legs under it, fading with it when it dies, then its body.
	void draw() override;
	// Its first two attacks always poison a member they leave standing.
	float get_poison_odds() override;

	int get_turn_counter() const { return turn_counter; }

private:
	int turn_counter = 0;
	velk::Battle_Player *target = nullptr;
	std::unique_ptr<tav::gfx::Sprite> bottom;
};
