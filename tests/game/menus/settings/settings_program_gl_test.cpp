// The real program's settings menu reached from the title's gear with keys sent to its window: the
// notices row starts the desktop's opener (a stand-in first in PATH) with exactly one argument,
// the absolute path of the notices page beside the program, whatever folder it was started from.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "build_paths.h"
#include "dumped_program_test.h"
#include "program_start.h"
#include "title_gear.h"

namespace {

namespace fs = std::filesystem;
using std::chrono_literals::operator""ms;
using std::chrono_literals::operator""s;
using test_support::key;
using test_support::read_file;
using test_support::Temp_Dir;

class Settings_Program_GL : public test_support::Dumped_Program_Test {
protected:
	void SetUp() override
	{
		Dumped_Program_Test::SetUp();
		if (IsSkipped() || HasFatalFailure())
			return;
		fs::create_directories(tools / "bin");
		test_support::write_file(tools / "bin/xdg-open",
			"#!/bin/sh\n{ printf '%s\\n' \"$#\"; for a; do printf '%s\\n' \"$a\"; done; } > \"$0.tmp\"\n"
			"mv \"$0.tmp\" \"$0.out\"\n");
		chmod((tools / "bin/xdg-open").c_str(), 0755);
	}

	// Started from the data's folder by a relative name, so its argv[0] names no absolute folder;
	// it dumps its state (the screen on top, its clocks) for the test to wait on.
	bool start()
	{
		const char *path = std::getenv("PATH");
		const std::string program = fs::relative(test_support::game_program(), test_support::binary_dir()).string();
		pid = test_support::start_game_program({{program, "+state-dump", dump}, home.path(),
			test_support::binary_dir(), {"PATH=" + tools.path() + "/bin:" + (path ? path : "/usr/bin:/bin")}});
		return pid > 0;
	}

	// What the stand-in opener wrote, once it has run.
	std::optional<std::string> opener_output() const
	{
		const auto deadline = std::chrono::steady_clock::now() + 30s;
		while (std::chrono::steady_clock::now() < deadline) {
			if (auto text = read_file(tools / "bin/xdg-open.out")) {
				return text;
			}
			std::this_thread::sleep_for(50ms);
		}
		return std::nullopt;
	}

	Temp_Dir tools;
};

TEST_F(Settings_Program_GL, TheNoticesRowOpensThePageBesideTheProgramWithOneArgument)
{
	ASSERT_TRUE(fs::exists(fs::path(test_support::game_program()).parent_path() / "3rd_party.html"));
	ASSERT_TRUE(start());
	ASSERT_TRUE(wait_for_title()) << "no window";
	// The settings menu from the title's gear; then the bar goes down to the last row, where more
	// Downs leave it. Each key waits until the program has taken the one before.
	ASSERT_TRUE(game_test::open_settings_from_the_gear(window, state));
	for (int i = 0; i < 9; i++) {
		window.send(key(XK_Down));
		ASSERT_TRUE(state.wait_game_ms(100)) << "the menu stopped taking keys";
	}
	window.send(key(XK_Return));
	const std::string page =
		fs::canonical(fs::path(test_support::game_program()).parent_path()).string() + "/3rd_party.html";
	EXPECT_EQ(opener_output(), std::optional<std::string>("1\n" + page + "\n"));
}

} // namespace
