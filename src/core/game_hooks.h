// The few points where the program can add to the game what the game itself does not know of: a
// member joining, a save or a load done, the title about to show, and an event of area mode. The
// program's entry installs hooks there (the test interface's switches, src/driven/); the game
// only calls them, and each does nothing until hooks are installed.
#pragma once

#include <chrono>

class WULX_Event;

namespace velk {
class Area_Game;
class Player_Stats;
} // namespace velk

enum class Timed_Work { save, load };

class Game_Hooks {
public:
	virtual ~Game_Hooks() = default;

	// A member made to join the party (a new game's first member, the second member joining),
	// before the party holds it.
	virtual void member_made(velk::Player_Stats &) {}
	// A save file written or a saved game loaded (read and the game built), and how long it took.
	// Called from the autosave thread too.
	virtual void work_done(Timed_Work, std::chrono::steady_clock::duration) {}
	// The title is about to be shown: true when something else was opened in its place.
	virtual bool replaces_title() { return false; }
	// Every event given to area mode while it is the game on top (no battle, menu or shop), whether it
	// took it or held it back for a screen or a question; only the settings key or button, which opens
	// the settings, does not come.
	virtual void area_event(velk::Area_Game &, WULX_Event *) {}
};

// The installed hooks, or hooks that do nothing.
Game_Hooks &game_hooks();
// Installs hooks that outlive every call of the game's; null puts back the ones that do nothing.
// Safe while the autosave thread runs.
void install_game_hooks(Game_Hooks *hooks);

// Times its own life as one save or load and tells the hooks at its end.
class Work_Timer {
public:
	explicit Work_Timer(Timed_Work work) : work(work) {}
	~Work_Timer() { game_hooks().work_done(work, std::chrono::steady_clock::now() - began); }
	Work_Timer(const Work_Timer &) = delete;
	Work_Timer &operator=(const Work_Timer &) = delete;

private:
	Timed_Work work;
	std::chrono::steady_clock::time_point began = std::chrono::steady_clock::now();
};
