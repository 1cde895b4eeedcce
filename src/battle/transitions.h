// The black wipe between the map and a battle, its four halves, and the two small steps around battles:
// Start_Battle_Step (a script starts a prepared battle) and Ran_Away_Step (ends a battle after the escape
// message).
//
// A battle changes hands under full black: the In step (map) puts it into the battle slot and starts it, the
// In2 step (battle) uncovers it and shows the stat panels; the Out step (battle) takes it out of the slot
// and hands it to the Out2 step (map), which tells the area, deletes the battle and uncovers the map.
#pragma once

#include <memory>

#include "velk/battle_game.h"
#include "velk/clock.h"
#include "velk/stats.h"
#include "velk/step.h"

// How long each half of the wipe lasts on the game clock, in ms.
constexpr int wipe_duration = 333;
// Width of the soft edge of the black, in pixels.
constexpr int wipe_gradient_width = 32;

// Where the black's edge stands after elapsed ms of a wipe across a screen screen_w wide: from -32 (off the
// left border) to screen_w, accelerating.
int wipe_edge(velk::Ticks elapsed, int screen_w);

// The second member as the first battle brings him in: his saved stats.
velk::Player_Stats new_second_member();

// An area whose name starts with "desert" has the wind sounding over its battles.
bool is_desert_area(const std::string &name);

class Transition_Step : public velk::Step {
public:
	// out: the black grows until it covers the screen; else the screen starts black and is uncovered.
	Transition_Step(bool out, velk::Task *task);
	bool run() override;
	void draw_fore() override;
	void start() override;

	velk::Ticks elapsed() const;
	bool is_out() const { return out; }

protected:
	bool out;
	velk::Ticks start_time = 0;
};

class Battle_Transition_In_Step : public Transition_Step {
public:
	// The battle is owned by this step until it takes the slot.
	Battle_Transition_In_Step(velk::Battle_Game *battle, velk::Task *task);
	~Battle_Transition_In_Step() override;
	bool run() override;
	// True from the battle's making until the wipe has put it into the slot.
	bool holds_battle() const { return battle != nullptr; }

private:
	// The second member joins at the end of the first battle's wipe.
	void first_battle_joins();

	velk::Battle_Game *battle;
};

class Battle_Transition_In2_Step : public Transition_Step {
public:
	explicit Battle_Transition_In2_Step(velk::Task *task);
	void start() override;
	bool run() override;
};

class Battle_Transition_Out_Step : public Transition_Step {
public:
	explicit Battle_Transition_Out_Step(velk::Task *task);
	void start() override;
	bool run() override;
};

class Battle_Transition_Out2_Step : public Transition_Step {
public:
	// Owns the ended battle until start deletes it.
	Battle_Transition_Out2_Step(velk::Battle_Game *battle, velk::Task *task);
	~Battle_Transition_Out2_Step() override;
	void start() override;
	bool run() override;

private:
	std::unique_ptr<velk::Battle_Game> battle;
};

// Starts the wipe into the held battle on its first tick (boss battles after their scenes).
class Start_Battle_Step : public velk::Step {
public:
	Start_Battle_Step(velk::Battle_Game *battle, velk::Task *task);
	~Start_Battle_Step() override;
	bool run() override;

private:
	velk::Battle_Game *battle; // owned until handed to the wipe
};

// Watches the escape message: when it closes the battle in the slot is done.
class Ran_Away_Step : public velk::Step {
public:
	explicit Ran_Away_Step(velk::Task *task);
	bool run() override;
	void done_signal(velk::Step *step) override;

private:
	bool done = false;
};
