// model_convert: reads a .X text model and writes it as a vqm file through the library's own writer.
#include <cstdio>
#include <string>

#include "sprock/error.h"
#include "sprock/model.h"

int main(int argc, char **argv)
{
	if (argc != 3) {
		std::fprintf(stderr, "usage: model_convert IN.x OUT.vqm\n"
				     "Converts a .X text model (or a vqm file) into the binary vqm form.\n");
		return 2;
	}
	const std::string in = argv[1], out = argv[2];
	try {
		// Only the texture names go into the file: no images, so no window is needed.
		tav::gfx::Model::load_textures = false;
		tav::gfx::Model model(in, true);
		if (!model.save_binary_model(out)) {
			std::fprintf(stderr, "model_convert: cannot write %s\n", out.c_str());
			return 1;
		}
	}
	catch (const tav::util::Error &error) {
		std::fprintf(stderr, "model_convert: %s: %s\n", in.c_str(), error.error_message.c_str());
		return 1;
	}
	return 0;
}
