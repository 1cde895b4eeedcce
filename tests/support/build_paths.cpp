/*
 * Each function returns, unchanged, the string that the build defines as a macro for this file, so
 * callers get the folders and programs at run time without seeing the macros.
 */
#include "build_paths.h"

namespace test_support {

const char *test_data_dir() { return FERROWYN_TEST_DATA_DIR; }
const char *shared_testdata_dir() { return FERROWYN_SHARED_TESTDATA_DIR; }
const char *binary_dir() { return FERROWYN_BINARY_DIR; }
const char *game_data_dir() { return FERROWYN_DATA_DIR; }
const char *game_archive() { return FERROWYN_ARCHIVE; }
const char *assets_dir() { return FERROWYN_ASSETS_DIR; }
const char *game_program() { return FERROWYN_PROGRAM; }

} // namespace test_support
