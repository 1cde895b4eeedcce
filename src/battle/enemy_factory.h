// Makes an enemy of a kind by its table entry, for the encounters.
#pragma once

#include "battle/encounters.h"
#include "battle/enemy_stats.h"

class Ferrowyn_Battle_Enemy;

// A new enemy of the kind (not yet started; the caller owns it), or null for a kind that has no
// class in this build.
Ferrowyn_Battle_Enemy *make_enemy(Enemy_Kind kind);

// The program's start: no enemy lives, so no kind holds shared resources.
void static_start_enemy_kinds();
