// A step that picks one of several branches of script by a choice read when it runs, and starts
// each step list of that branch as a thread of its own.
#pragma once

#include <vector>

#include "velk/step.h"

namespace velk {

class Game;

class Branch_Step : public Step {
public:
	using Step_List = std::vector<Step *>;
	using Branch = std::vector<Step_List>;

	// The steps in the branches belong to this step until it runs; choice and game are not owned.
	Branch_Step(int *choice, Game *game, std::vector<Branch> branches, Task *task);
	// Deletes the steps of branches that never ran.
	~Branch_Step() override;

	bool run() override;

private:
	void delete_branch(Branch &branch);
	// A System and Task of the game for one list, run once at once; kept only while it has work.
	void start_thread(Step_List &list);

	int *choice;
	Game *game;
	std::vector<Branch> branches;
};

} // namespace velk
