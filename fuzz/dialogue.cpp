// Fuzz target: a dialogue file's text, and choosing the line said without a saved game.
#include <string>

#include "fuzz_support.h"
#include "sprock/error.h"
#include "velk/npc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	fuzz::start();
	std::string text(reinterpret_cast<const char *>(data), size);
	try {
		auto lines = velk::parse_dialogue(text);
		velk::choose_dialogue_line(lines);
	} catch (const tav::util::Error &) {
	}
	return 0;
}
