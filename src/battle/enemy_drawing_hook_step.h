// Lets an enemy draw over everything, the screens included: in each frame the enemy wants it, it
// hooks this step into the always-present game's drawing, whose foreground pass calls the enemy's
// draw_fore. Never run in a Task; the enemy that makes it owns it.
#pragma once

#include "velk/step.h"

class Ferrowyn_Battle_Enemy;

class Enemy_Drawing_Hook_Step : public velk::Step {
public:
	// The enemy is not owned. last: after the always-present game's screen fade, else before it.
	Enemy_Drawing_Hook_Step(Ferrowyn_Battle_Enemy *enemy, bool last);
	~Enemy_Drawing_Hook_Step() override;

	// Asks for one call of the enemy's draw_fore in this frame's pass.
	void hook();
	void draw_fore() override;

private:
	Ferrowyn_Battle_Enemy *enemy;
	bool last;
};
