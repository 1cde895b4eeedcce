// The battle base: the transition into a battle.
#include "velk/battle_game.h"

#include "velk/general.h"

namespace velk {

void Battle_Game::start_transition_in()
{
	rumble(1000);
}

} // namespace velk
