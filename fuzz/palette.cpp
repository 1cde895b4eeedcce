// Fuzz target: the GIMP palette reader.
#include <SDL.h>

#include "fuzz_support.h"
#include "sprock/error.h"
#include "sprock/gfx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	fuzz::start();
	SDL_RWops *rw = SDL_RWFromConstMem(data, static_cast<int>(size));
	if (rw == nullptr) {
		return 0; // SDL makes no stream of no bytes
	}
	SDL_Color palette[256] = {};
	try {
		tav::gfx::internal::read_palette(rw, static_cast<int>(size), "palette.gpl", palette);
	} catch (const tav::util::Error &) {
	}
	SDL_RWclose(rw);
	return 0;
}
