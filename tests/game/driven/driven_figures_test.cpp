// The figures a driven run reads from the state dump: saves and loads noted from any thread, the
// longest kept, and nothing timed unless the run asks for it.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/game_hooks.h"
#include "driven/driven_mode.h"
#include "driven_hooks_scope.h"

namespace {

struct Work_Line {
	long long count = -1;
	double longest_ms = -1;
};

// The dump's "saves" or "loads" line.
Work_Line work_line(const std::string &name)
{
	std::istringstream lines(state_dump_text());
	Work_Line read;
	for (std::string line; std::getline(lines, line);)
		if (line.rfind(name + ": ", 0) == 0)
			std::istringstream(line.substr(name.size() + 2)) >> read.count >> read.longest_ms;
	return read;
}

TEST(Playthrough_Figures, SavesNotedFromSeveralThreadsAreAllCountedAndTheLongestIsKept)
{
	using std::chrono::milliseconds;
	const Work_Line before = work_line("saves");
	ASSERT_GE(before.count, 0) << state_dump_text();
	const long long base = static_cast<long long>(before.longest_ms) + 1;
	std::vector<std::thread> threads;
	for (int t = 0; t < 4; t++)
		threads.emplace_back([&, t] {
			for (int i = 0; i < 100; i++)
				note_work_time(Timed_Work::save, milliseconds(base + (t == 2 && i == 57 ? 40 : i % 7)));
		});
	for (std::thread &thread : threads)
		thread.join();
	const Work_Line after = work_line("saves");
	EXPECT_EQ(after.count, before.count + 400);
	EXPECT_DOUBLE_EQ(after.longest_ms, static_cast<double>(base + 40));
}

TEST(Playthrough_Figures, NothingIsTimedWhenTheRunDoesNotAskForTheDump)
{
	// As the program runs: the hooks installed, the loop not running with the dump.
	const game_test::Driven_Hooks_Scope hooks;
	ASSERT_FALSE(timing_work());
	const Work_Line before = work_line("loads");
	{
		Work_Timer timer(Timed_Work::load);
	}
	EXPECT_EQ(work_line("loads").count, before.count);
}

} // namespace
