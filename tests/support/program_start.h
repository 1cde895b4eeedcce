// The game program started by a test as a player starts it: in a working folder, with a home folder
// of the test's own and the C language, and without a leak report at its end (the graphics driver's
// allocations at exit are not a test's subject).
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace test_support {

struct Program_Start {
	// argv[0] is the name the program is started as, then its switches.
	std::vector<std::string> argv;
	std::string home;
	std::string working_folder;
	// More "NAME=value" entries for its environment, each in place of the test's entry of that name.
	std::vector<std::string> environment = {};
	// The program file; the build's own game program when empty.
	std::string program = {};
};

// The started program's id, or -1 when it could not be started.
pid_t start_game_program(const Program_Start &start);

} // namespace test_support
