// Fuzz target: the JSON reader; what it reads is written out and read again.
#include <SDL.h>

#include <memory>

#include "fuzz_support.h"
#include "sprock/error.h"
#include "sprock/json.h"

namespace {

std::unique_ptr<tav::util::JSON> parse(const void *data, size_t size)
{
	SDL_RWops *rw = SDL_RWFromConstMem(data, static_cast<int>(size));
	struct Closer {
		SDL_RWops *rw;
		~Closer() { SDL_RWclose(rw); }
	} closer{rw};
	return std::make_unique<tav::util::JSON>(rw);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	fuzz::start();
	if (size == 0) {
		return 0; // SDL makes no stream of no bytes
	}
	try {
		auto json = parse(data, size);
		if (json->get_root() != nullptr) {
			std::string text = json->get_root()->to_string();
			auto again = parse(text.data(), text.size());
		}
	} catch (const tav::util::Error &) {
	}
	return 0;
}
