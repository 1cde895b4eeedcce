// Switches that let a program outside the game drive and watch a whole game, as the scripted
// playthrough does:
//
//   +fast-clock <n>   the game clock moves on by one logic tick every loop iteration, so logic runs
//                     back to back as fast as the machine allows; only every nth frame is shown.
//   +state-dump <file> ten times a second of game time (and when the game ends) the state a driver
//                     checks is written to the file, whole or not at all: the area, the leader's
//                     tile, the milestones, the party, gold and bag, the battle and the screen on top
//                     and the dialogue box showing. The format is in state_dump_text.
//   +strong-party     a test switch: each party member joins with ten times the hit points,
//                     attack and defence (so a scripted run can fight every battle with the
//                     first command and still reach the end).
#pragma once

#include <string>
#include <vector>

namespace velk {
class Player_Stats;
}

struct Playthrough_Switches {
	int fast_frames = 0; // 0: the real clock; n: one frame shown in n loop iterations
	std::string dump_path;
	std::string error; // a switch given wrongly
};

Playthrough_Switches read_playthrough_switches(const std::vector<std::string> &args);

// Runs the game's loop under the switches (the platform's loop alone when none is given).
bool run_loop(const Playthrough_Switches &switches);

// The state as lines "key: value", in this order:
//   time: <game clock in ms>
//   area: <name>            or "-" outside area mode
//   tile: <x> <y> <facing>  the leader's tile and direction (1 N, 2 E, 3 S, 4 W), or "-"
//   moving: <1 while the leader is between two tiles, else 0>
//   milestones: <n> ...      the complete ones
//   gold: <n>
//   party: <name> <hp>/<max hp> <mp>/<max mp> <level>; ...
//   bag: <type>:<id>x<quantity> ...
//   battle: <class> or "-"
//   screen: <class of the screen on top> or "-"
//   dialogue: <text of the first box shown> or "-"
std::string state_dump_text();

// Writes the dump to the file through a temporary file and a rename; false (logged) on failure.
bool write_state_dump(const std::string &path);

// A member joining the party, strengthened when the program runs with +strong-party.
void strengthen_when_asked(velk::Player_Stats &member);
