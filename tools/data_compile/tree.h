// Compiling the whole asset tree into the data folder the game reads.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "source.h"

namespace data_compile {

// Data files by their name under the data root ("gfx/images/ui/mouse_cursor.tga").
using Outputs = std::map<std::string, std::string>;

// Compiles every source under `assets`. Each malformed source adds one error (its file,
// line and reason) and the others are still compiled, so one run reports them all.
struct Tree_Result {
	Outputs outputs;
	std::vector<Source_Error> errors;
};
Tree_Result compile_tree(const std::string &assets);

// Replaces the folder `out` with exactly the given files (written beside it first, then
// renamed into place), so a build never leaves a half-written or stale data folder.
void write_tree(const std::string &out, const Outputs &outputs);

} // namespace data_compile
