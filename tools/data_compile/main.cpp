// data_compile: turns the readable sources under assets/ into the data folder the game
// reads (images, sprites, fonts, tile maps, texts, scores, shaders, samples, models).
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "tree.h"

namespace {

const char *usage_text = "usage: data_compile build ASSETS OUT   compile every source under ASSETS into the folder OUT\n"
                         "       data_compile check ASSETS       only check the sources\n";

} // namespace

int main(int argc, char **argv)
{
	std::string command = argc > 1 ? argv[1] : "";
	bool build = command == "build" && argc == 4;
	bool check = command == "check" && argc == 3;
	if (!build && !check) {
		std::fputs(usage_text, stderr);
		return 2;
	}
	try {
		data_compile::Tree_Result result = data_compile::compile_tree(argv[2]);
		for (const data_compile::Source_Error &e : result.errors)
			std::fprintf(stderr, "%s\n", e.what());
		if (!result.errors.empty()) {
			std::fprintf(stderr, "data_compile: %zu source%s rejected\n", result.errors.size(),
				result.errors.size() == 1 ? "" : "s");
			return 1;
		}
		if (build)
			data_compile::write_tree(argv[3], result.outputs);
		return 0;
	} catch (const std::exception &e) {
		std::fprintf(stderr, "data_compile: %s\n", e.what());
		return 1;
	}
}
