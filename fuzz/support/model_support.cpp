// The part the two model targets share.
#include "model_support.h"

#include <memory>

#include "fuzz_support.h"
#include "sprock/error.h"
#include "sprock/model.h"

namespace fuzz {

namespace {

using tav::gfx::Model;

// Every animation chosen in turn, its clock run and a few keys skinned.
void exercise(Model &model)
{
	// The names are gathered first, so the loop below walks a fixed list while it calls into the
	// model.
	std::vector<std::string> names;
	for (auto &[name, animation] : model.instance->animations) {
		names.push_back(name);
	}
	// This tries an empty animation name at key 0 before any animation has been chosen.
	model.calc_frame("", 0);
	for (const std::string &name : names) {
		model.set_animation(name, nullptr, nullptr);
		model.start();
		for (int tick = 0; tick < 4; tick++) {
			Model::update_all();
		}
		model.get_current_frame();
		for (int k : {0, 1, 7}) {
			model.calc_frame(name, k);
		}
	}
	model.precalculate_animations(10);
}

} // namespace

void fuzz_model(const std::string &header, const uint8_t *data, size_t size)
{
	start();
	// Runs once per process. Textures stay off so a model loads without any image files.
	static bool started = false;
	if (!started) {
		Model::static_start();
		Model::load_textures = false;
		started = true;
	}
	std::string bytes = header + std::string(reinterpret_cast<const char *>(data), size);
	const std::string path = temp_path("model.in");
	const std::string vqm = temp_path("model.vqm");
	write_file(path, bytes);
	try {
		Model model(path, true);
		exercise(model);
		// The model is read back only when saving worked, so the vqm writer's output goes through
		// the vqm reader. Only tav::util::Error is caught; anything else reaches the fuzzer.
		if (model.save_binary_model(vqm)) {
			Model back(vqm, true);
			exercise(back);
		}
	} catch (const tav::util::Error &) {
	}
}

} // namespace fuzz
