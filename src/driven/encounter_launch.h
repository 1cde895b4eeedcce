// Fighting one encounter straight from the command line: `ferrowyn +encounter Battle_3Shocker`
// opens that battle in the window instead of the title, with a new game's party (both members),
// and comes back to the title when it is over.
//
// The program entry reads the switch before anything starts, so a wrong name is refused with a
// message and never opens a window; the battle opens where the game would first show the title,
// through the game's hooks (driven_hooks.h).
#pragma once

#include <string>
#include <vector>

// What the command line asks for.
struct Encounter_Request {
	bool given = false;     // the switch "+encounter" is there
	std::string class_name; // the encounter to open
	std::string error;      // why it cannot be opened; empty when it can
};

// Reads "+encounter <class name>" from the program's arguments (argument 0 is the program). Any
// encounter can be opened this way, the boss battles too (a lost one asks the retry question, but
// with no map behind it there is nothing to fight again from, and the title comes back).
Encounter_Request read_encounter_request(const std::vector<std::string> &args);

// The encounter to open in place of the first title (empty: none).
void set_pending_encounter(std::string class_name);
const std::string &get_pending_encounter();

// Opens the pending encounter, once: a new game's party with both members, a bare area game to
// come back to, and the wipe into the battle. False when nothing was pending or the battle could
// not be made (the title shows instead).
bool open_pending_encounter();
