// The installed game hooks.
#include "core/game_hooks.h"

#include <atomic>

namespace {

Game_Hooks no_hooks;
// Read from the autosave thread too.
std::atomic<Game_Hooks *> installed{&no_hooks};

} // namespace

Game_Hooks &game_hooks()
{
	return *installed.load();
}

void install_game_hooks(Game_Hooks *hooks)
{
	installed = hooks ? hooks : &no_hooks;
}
