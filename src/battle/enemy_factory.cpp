// The kinds an encounter can create.
#include "battle/enemy_factory.h"

#include "battle/enemy_beasts.h"
#include "battle/enemy_casters.h"
#include "battle/enemy_bosses.h"
#include "battle/enemy_dark.h"
#include "battle/enemy_gayan.h"
#include "battle/enemy_monster.h"
#include "battle/enemy_movers.h"
#include "battle/enemy_palla.h"
#include "battle/enemy_plain.h"
#include "battle/enemy_thrown.h"

// Each kind yields a fresh heap object that has not been started; the caller calls start on it and
// deletes it.
Ferrowyn_Battle_Enemy *make_enemy(Enemy_Kind kind)
{
	switch (kind) {
	case Enemy_Kind::goo:
		return new Enemy_Goo();
	case Enemy_Kind::minigoo:
		return new Enemy_MiniGoo();
	case Enemy_Kind::mushroom:
		return new Enemy_Mushroom();
	case Enemy_Kind::tentacle:
		return new Enemy_Tentacle();
	case Enemy_Kind::wave:
		return new Enemy_Wave();
	case Enemy_Kind::treant:
		return new Enemy_Treant();
	case Enemy_Kind::bloated:
		return new Enemy_Bloated();
	case Enemy_Kind::sludge:
		return new Enemy_Sludge();
	case Enemy_Kind::werewolf:
		return new Enemy_Werewolf();
	case Enemy_Kind::rocky:
		return new Enemy_Rocky();
	case Enemy_Kind::cyclone:
		return new Enemy_Cyclone();
	case Enemy_Kind::bones:
		return new Enemy_Bones();
	case Enemy_Kind::shadow:
		return new Enemy_Shadow();
	case Enemy_Kind::knightly:
		return new Enemy_Knightly();
	case Enemy_Kind::sandworm:
		return new Enemy_Sandworm();
	case Enemy_Kind::fiddler:
		return new Enemy_Fiddler();
	case Enemy_Kind::ghastly:
		return new Enemy_Ghastly();
	case Enemy_Kind::reaper:
		return new Enemy_Reaper();
	case Enemy_Kind::shocker:
		return new Enemy_Shocker();
	case Enemy_Kind::flare:
		return new Enemy_Flare();
	case Enemy_Kind::wraith:
		return new Enemy_Wraith();
	case Enemy_Kind::palla:
		return new Enemy_Palla();
	case Enemy_Kind::monster:
		return new Enemy_Monster();
	case Enemy_Kind::gayan:
		return new Enemy_Gayan();
	// Any kind not listed here, including any kind added to Enemy_Kind later, gives null, so
	// callers must check the result before use.
	default:
		return nullptr;
	}
}

// Only the listed classes get their static_start. Enemy_Does_Creepy is started once for the tips
// and sound its instances share, and Enemy_Ghastly and Enemy_Gayan both use these through
// inheritance. Kinds not listed here have no static_start called at the program's start.
void static_start_enemy_kinds()
{
	Enemy_Bloated::static_start();
	Enemy_Sludge::static_start();
	Enemy_Does_Creepy::static_start();
	Enemy_Werewolf::static_start();
	Enemy_Knightly::static_start();
	Enemy_Shocker::static_start();
	Enemy_Cyclone::static_start();
	Enemy_Bones::static_start();
	Enemy_Shadow::static_start();
}
