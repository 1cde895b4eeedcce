// The fixture of a test of the real program started with its state dump on: a home folder of the
// test's own holding the dump the test waits on, the program's window to send keys to, and the
// program ended with the test. Without a display the test is skipped (a failure where skips are
// failures).
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "program_state.h"
#include "program_window.h"
#include "skip.h"
#include "temp_dir.h"

namespace test_support {

class Dumped_Program_Test : public ::testing::Test {
protected:
	void SetUp() override
	{
		if (!std::getenv("DISPLAY")) {
			SKIP_OR_FAIL("no display");
		}
	}

	void TearDown() override { end_program(); }

	// Ends the program started as pid, if it still runs.
	void end_program()
	{
		if (pid > 0) {
			kill(pid, SIGKILL);
			waitpid(pid, nullptr, 0);
			pid = -1;
		}
	}

	// The title takes presses, and its window is found to send them to.
	bool wait_for_title()
	{
		return state.wait_for_screen("Title_GUI") &&
			   state.wait_for([&](const Program_State::Values &) { return window.find(pid); });
	}

	Temp_Dir home;
	std::string dump = home / "state.txt";
	Program_Window window;
	pid_t pid = -1;
	Program_State state{dump, pid};
};

} // namespace test_support
