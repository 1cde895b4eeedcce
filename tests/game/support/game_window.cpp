// The game's window tests' fixture: the engine started on the built data, and the game's globals.
#include "game_window.h"

#include <cstdlib>
#include <filesystem>

#include "gl_window.h"
#include "skip.h"
#include "sprock/error.h"
#include "sprock/sprock.h"
#include "sprock/util.h"
#include "temp_dir.h"
#include "velk/globals.h"
#include "velk/main.h"
#include "build_paths.h"

namespace game_test {

Game_Window::Game_Window(std::vector<std::string> args) : args(std::move(args)) {}

void Game_Window::SetUp()
{
	home_env = std::make_unique<test_support::Scoped_Env>("HOME", home.path());
	// The archive is found in the working folder, as beside the program.
	cwd = std::make_unique<test_support::Scoped_Cwd>(std::filesystem::path(test_support::game_archive()).parent_path().string());
	tav::sprock::static_start_all(0);
	tav::sprock::tile_size = 12;
	argv = test_support::make_argv(args);
	tav::sprock::argc = static_cast<int>(args.size());
	tav::sprock::argv = argv.data();
	try {
		started = velk::start({144, 81});
	}
	catch (const tav::util::Error &e) {
		ADD_FAILURE() << e.error_message;
	}
	if (!started) {
		if (std::getenv("DISPLAY") == nullptr) {
			SKIP_OR_FAIL("no display");
		}
		GTEST_FAIL() << "the engine did not start";
	}
	test_support::pin_loaded_libraries();
}

void Game_Window::TearDown()
{
	if (started) {
		velk::end();
	}
	tav::sprock::static_end();
	cwd.reset();
	home_env.reset();
}

std::string log_text()
{
	return test_support::read_file(tav::util::get_appdata_dir() + "/log.txt").value_or("");
}

} // namespace game_test
