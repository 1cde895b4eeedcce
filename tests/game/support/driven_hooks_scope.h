// The test interface's hooks installed for as long as a test needs them, as the program installs
// them before the game starts; the game's own hooks, which do nothing, again after.
//
//     class Encounter_GL : public game_test::Game_Window {
//         game_test::Driven_Hooks_Scope hooks;
//     };
#pragma once

#include "core/game_hooks.h"
#include "driven/driven_hooks.h"

namespace game_test {

struct Driven_Hooks_Scope {
	Driven_Hooks_Scope() { install_driven_hooks(); }
	~Driven_Hooks_Scope() { install_game_hooks(nullptr); }
	Driven_Hooks_Scope(const Driven_Hooks_Scope &) = delete;
	Driven_Hooks_Scope &operator=(const Driven_Hooks_Scope &) = delete;
};

} // namespace game_test
