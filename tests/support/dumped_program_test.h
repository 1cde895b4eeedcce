// The fixture of a test of the real program: a home folder of the test's own (holding the state dump
// a test waits on, when the program is started with it on), the program's window to send keys to,
// and the program ended with the test, however the test ends. Without a display the test is skipped
// (a failure where skips are failures).
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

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

	// The exit status of the program started as pid once it has ended by itself, or -1 when none was
	// started, it still runs after the limit (it is then ended) or a signal ended it.
	int wait_for_exit(std::chrono::milliseconds limit)
	{
		if (pid <= 0)
			return -1;
		const auto deadline = std::chrono::steady_clock::now() + limit;
		int status = 0;
		pid_t ended = 0;
		while ((ended = waitpid(pid, &status, WNOHANG)) == 0) {
			if (std::chrono::steady_clock::now() > deadline) {
				end_program();
				return -1;
			}
			std::this_thread::sleep_for(std::chrono::milliseconds(20));
		}
		pid = -1;
		return ended > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
