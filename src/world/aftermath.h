// What follows a won battle in area mode: the short talks after the first battles of the game
// and after the first battle in the house's wings and in the mountains, the signal that lets
// the basement's scene with Palla go on, and the autosave after a battle.
//
// The boss battles are told apart before any talk is chosen: a talk that took the place of
// Palla's signal would leave the basement's scene waiting for ever (and with it every save),
// and the battle with Gayan always leads to the end of the game, never to a talk.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace velk {
class Battle_Game;
}

namespace aftermath {

// Set to 0 by the basement's scene before it starts the battle with Palla; 1 once that battle
// is won and the area game has taken it back. The scene waits on its address.
extern int palla_battle_done;

enum class Battle_Kind { none, fiddler, palla, gayan, other };
Battle_Kind kind_of(velk::Battle_Game *battle);

// One line of a talk: the speaker's text id and the line's text id.
struct Line {
	int speaker;
	int text;
	bool operator==(const Line &) const = default;
};

// A talk after a battle, played once: its milestone is set when it starts.
struct Conversation {
	int milestone = -1;
	std::vector<Line> lines;
};

// What a won battle leads to.
struct Plan {
	bool conversation = false;
	Conversation talk;		   // when conversation
	bool release_palla = false; // palla_battle_done becomes 1
	bool gayan_ending = false;  // the ending after Gayan: no talk, no autosave here
	bool autosave = false;	   // an autosave, when allowed, once the rest is under way
};

// The plan for a battle of this kind won in the named area, given which milestones are complete.
Plan plan_for(Battle_Kind kind, const std::string &area_name, const std::function<bool(int)> &milestone_complete);

// Carries out the plan for a battle just won in the current area (the area-mode game calls this
// after the engine has told the area and its script).
void battle_won(velk::Battle_Game *battle);

// Plays a talk: the two party members turn to each other, the milestone is set, an autosave
// when allowed, then the lines with the leader's presses paused until the last is closed.
void play_conversation(const Conversation &talk);

} // namespace aftermath
