// Fuzz target: the TGA reader, with the opaque box and partial-alpha scan.
#include <SDL.h>

#include <memory>

#include "fuzz_support.h"
#include "sprock/error.h"
#include "sprock/image_base.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	fuzz::start();
	SDL_RWops *rw = SDL_RWFromConstMem(data, static_cast<int>(size));
	if (rw == nullptr) {
		return 0; // SDL makes no stream of no bytes
	}
	try {
		tav::util::Size<int> image_size;
		tav::util::Point<int> topleft, bottomright;
		bool partial = false;
		std::unique_ptr<unsigned char[]> pixels(
			tav::gfx::Image_Base::read_tga(rw, "fuzz.tga", image_size, &topleft, &bottomright, &partial));
		if (pixels && image_size.w > 0 && image_size.h > 0) {
			// Touch the last pixel: the buffer must hold the whole image.
			volatile unsigned char last = pixels[static_cast<size_t>(image_size.w) * image_size.h * 4 - 1];
			(void)last;
		}
	} catch (const tav::util::Error &) {
	}
	SDL_RWclose(rw);
	return 0;
}
