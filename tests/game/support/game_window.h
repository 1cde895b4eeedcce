// The game's window tests' fixture: the real engine started on the built data in a window of the
// given size, a settings folder of the test's own as HOME, and the game's globals made as the
// program makes them. Without a display the test is skipped (a failure where skips are failures);
// an engine that does not start fails it.
//
//     class Title_GL : public game_test::Game_Window {
//     protected:
//         Title_GL() : Game_Window({"ferrowyn", "+windowed", "+width", "288", "+height", "162"}) {}
//     };
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/globals.h"
#include "sprock/error.h"
#include "temp_dir.h"
#include "velk/globals.h"

namespace game_test {

class Game_Window : public ::testing::Test {
protected:
	// args: the program's name and window switches.
	explicit Game_Window(std::vector<std::string> args = {"ferrowyn", "-custom-cursor", "+windowed", "+width", "576",
							 "+height", "324"});

	void SetUp() override;
	void TearDown() override;

	// The game's globals (or a test's kind of them) made the engine's, as the program makes them;
	// null (and a failure naming the cause) when they cannot be made.
	template <class Globals = Ferrowyn_Globals> Globals *make_globals()
	{
		try {
			auto *made = new Globals();
			velk::globals = made;
			return made;
		}
		catch (const tav::util::Error &e) {
			ADD_FAILURE() << "the globals were not made: " << e.error_message;
			return nullptr;
		}
	}

	test_support::Temp_Dir home;
	std::unique_ptr<test_support::Scoped_Env> home_env;
	std::unique_ptr<test_support::Scoped_Cwd> cwd;
	std::vector<std::string> args;
	std::vector<char *> argv;
	bool started = false;
};

// What the game has written to its log (log.txt of the settings folder; empty without "+logging").
std::string log_text();

} // namespace game_test
