// Driven mode: the program's test interface, apart from the game's rules. Switches that let a
// program outside the game drive and watch a whole game, as the scripted playthrough does, without
// changing how the game runs (the switches that do change it, such as "+strong-party" and
// "+encounter", reach the game through its hooks: driven_hooks.h):
//
//   +fast-clock <n>   the game clock (and the platform's, which runs screen transitions) moves on
//                     by one logic tick every loop iteration, so logic runs back to back as fast
//                     as the machine allows. A frame is drawn only in every nth iteration, while
//                     a screen comes in (its transition runs as it is drawn), one in 30 while a
//                     battle runs or a dialogue box shows (they move on only when drawn), and when
//                     SIGUSR1 asks for one (a driver's screenshot). A key held holds the loop
//                     until its release arrives, so a press and its release are taken in the same
//                     game instant however late a loaded machine delivers the release.
//   +state-dump <file> ten times a second (of the loop's clock, which runs on while the quit question
//                     holds game time still), and when the game ends, the state a driver
//                     checks is written to the file, whole or not at all: the area, the leader's
//                     tile, the milestones, the party, gold and bag, the battle and the screen on top
//                     and the dialogue box showing. The format is in state_dump_text.
//                     With it the game also times its own work for the driver's figures (the dump's
//                     ticks, saves and loads lines); without it no figure is kept. On the real
//                     clock the game takes keys as it does for a player: a key held walks on.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "core/game_hooks.h"

namespace velk {
class Loop_Services;
} // namespace velk

struct Driven_Switches {
	int fast_frames = 0; // 0: the real clock; n: one frame shown in n loop iterations
	std::string dump_path;
	std::string error; // a switch given wrongly
};

Driven_Switches read_driven_switches(const std::vector<std::string> &args);

// Runs the game's loop under the switches (the platform's loop alone when none is given).
bool run_loop(const Driven_Switches &switches);

// The loop services of driven mode over other services (the platform's in the program, a test's
// own in tests): the fast clock, the dump, the keys taken and the frames drawn.
std::unique_ptr<velk::Loop_Services> make_driven_services(velk::Loop_Services &real, const Driven_Switches &switches);

// The state as lines "key: value", in this order. Screens and battles are named by the names the
// game gives them (menus/screen_names.h, the encounter table's names), which stay when a class is
// renamed; one the game gives no name is "unnamed".
//   time: <game clock in ms>
//   loop_time: <the loop's clock in ms: game time and the time the quit question was open>
//   area: <name>            or "-" outside area mode
//   tile: <x> <y> <facing>  the leader's tile and direction (1 N, 2 E, 3 S, 4 W), or "-"
//   moving: <1 while the leader is between two tiles, else 0>
//   area_change: <1 from the leader's arrival on an exit until the next area is in, else 0>
//   milestones: <n> ...      the complete ones
//   gold: <n>
//   party: <name> <hp>/<max hp> <mp>/<max mp> <level>; ...
//   equipment: <name> <weapon id> <armour id>; ...   what each member wears, 0 for nothing
//   bag: <type>:<id>x<quantity> ...
//   battle: <the encounter's name (Battle_2Goos, Battle_Fiddler)> or "-"
//   battle_coming: <1 from the making of a battle (a step's roll, a scene) until its wipe has put
//                  it in play, else 0>: a press then would reach the battle, not the map
//   battle_turn: <name> <hp> <acting> <action>   the fighter whose turn it is, 1 once its turn
//                            has begun, and a party member's action (0 choosing, 1 attack,
//                            2 item, 3 spell, 4 ability, 5 defend, 6 run, 7 browsing; "-" for
//                            an enemy); "-" outside a battle
//   battle_turns: <n>        turns begun in the battle, the one under way included (two turns of
//                            one member, in the same state, are told apart); "-" outside a battle
//   battle_waits: <hit effects> <delay ms> <closing messages read> <done>
//                            what the turn loop waits on: hit effects still showing, game time
//                            before the next turn may begin, and the battle's end
//   screen: <name of the screen on top (Title_GUI, Stats_GUI, Yes_No_GUI)> or "-"
//   screen_ready: <1 when the screen on top takes presses now, 0 while it comes in, slides,
//                 switches or goes, "-" with no screen>
//   row: <the row selected in the top screen's list, from 1 (the save slot, the battle's
//        command)> or "-"
//   dialogue: <text of the first box shown> or "-"
//   dialogue_paged: <characters of that text paged past> or "-": moves on with each page turned
//   keys: <presses> <not taken> <held>
//                            key presses taken off the queue, those the game could not take (a
//                            screen coming in or going, a scene holding the party, an area
//                            change), and keys down now
//   frames: <n>              frames drawn
//   ticks: <n> <mean ms> <worst ms>   logic ticks timed so far (drawing excluded)
//   saves: <n> <longest ms>           save files made (the text built and the file written)
//   loads: <n> <longest ms>           saved games loaded from a file (read and the game built)
std::string state_dump_text();

// ---- figures of a driven run: kept only while the state dump is on ----

// Whether the game's saves and loads are timed now (+state-dump given and the loop running).
bool timing_work();
// Adds one save or load that took so long; safe from any thread.
void note_work_time(Timed_Work work, std::chrono::steady_clock::duration took);

// Writes the dump to the file through a temporary file and a rename; false (logged) on failure.
bool write_state_dump(const std::string &path);
