// The part the two save targets share: engine globals for reading a saved game, and reading one.
#pragma once

#include <string>

namespace fuzz {

// Loads the save file at path and, when it parses, builds the saved game from it, reads its
// stored areas and writes its save text again.
void fuzz_save_file(const std::string &path);

} // namespace fuzz
