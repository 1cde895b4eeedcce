// Where this checkout and its build folder keep what the tests read and start.
// Only build_paths.cpp is compiled with the folders' names, so every other test file compiles the
// same in any checkout and the compiler cache shares it between them.
#pragma once

namespace test_support {

const char *test_data_dir();       // tests/data
const char *shared_testdata_dir(); // real-world files beside the checkout
const char *binary_dir();          // the build folder
const char *game_data_dir();       // the compiled game data (<build>/data)
const char *game_archive();        // the packed game data (<build>/ferrowyn.qva)
const char *assets_dir();          // the game data's sources
const char *game_program();        // the game program

} // namespace test_support
