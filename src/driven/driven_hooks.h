// The game's hooks as the test interface fills them (core/game_hooks.h): the switches that change
// what the game does, each doing nothing unless given:
//
//   +strong-party     each party member joins with ten times the hit points, attack and defence
//                     (so a scripted run can fight every battle with the first command and still
//                     reach the end).
//   +b-for-battle     in area mode the key b starts a test battle (Battle_1Reaper1Wraith), when
//                     nothing else is going on: no battle, menu, shop, screen, dialogue box,
//                     scene holding the party's presses, pause or area change.
//   +encounter <name> opens that battle in place of the first title (driven/encounter_launch.h).
//
// and, while the state dump is on, the saves and loads are timed for its figures.
//
// The switches are read from the platform's argument list when they are needed, so one given in
// the settings' extra arguments counts too.
#pragma once

// Installs the hooks for the rest of the program's life (the program's entry does so before the
// game starts; tests that use the switches do so too).
void install_driven_hooks();
