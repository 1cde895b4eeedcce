// An enemy's drawing from the always-present game's pass.
#include "battle/enemy_drawing_hook_step.h"

#include "battle/enemy.h"
#include "velk/globals.h"
#include "velk/omnipresent.h"

Enemy_Drawing_Hook_Step::Enemy_Drawing_Hook_Step(Ferrowyn_Battle_Enemy *enemy, bool last)
    : velk::Step(nullptr), enemy(enemy), last(last)
{
}

// The guard lets this step be destroyed when no globals or no always-present game exist; otherwise
// this step is withdrawn from the game's hooks.
Enemy_Drawing_Hook_Step::~Enemy_Drawing_Hook_Step()
{
	if (velk::globals && velk::globals->omnipresent_game) {
		velk::globals->omnipresent_game->forget_hooks(this);
	}
}

void Enemy_Drawing_Hook_Step::hook()
{
	velk::Omnipresent_Game *game = velk::globals ? velk::globals->omnipresent_game : nullptr;
	if (!game) {
		return;
	}
	// Only the chosen pass gets the hook; the step does not hook itself again, so the enemy must
	// call hook() in every frame it wants drawn.
	if (last) {
		game->hook_draw_last(this);
	} else {
		game->hook_draw_fore(this);
	}
}

void Enemy_Drawing_Hook_Step::draw_fore()
{
	// With a null enemy the pass still calls here but draws nothing.
	if (enemy) {
		enemy->draw_fore();
	}
}
