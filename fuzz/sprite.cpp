// Fuzz target: a sprite folder. The input holds sprite.json, then the description and the sheet of
// the animation "a", split at fuzz::separator.
#include <memory>

#include "fuzz_support.h"
#include "sprock/error.h"
#include "sprock/image.h"
#include "sprock/sprite.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	fuzz::start();
	// Sprite's static setup runs once per fuzzing process, not once per input.
	static bool started = false;
	if (!started) {
		tav::gfx::Sprite::static_start();
		started = true;
	}
	auto parts = fuzz::split(data, size, 3);
	const std::string folder = fuzz::data_path("gfx/sprites/" + fuzz::own_name() + "/");
	// The folder is cleared first so files written for an earlier input do not linger.
	fuzz::remove_path(folder);
	fuzz::write_file(folder + "sprite.json", parts[0]);
	fuzz::write_file(folder + "a.json", parts[1]);
	fuzz::write_file(folder + "a.tga", parts[2]);
	try {
		tav::gfx::Sprite sprite(fuzz::own_name());
		sprite.start();
		// Eight ticks of update_all move the animation on before its frame and image are read.
		for (int tick = 0; tick < 8; tick++) {
			tav::gfx::Sprite::update_all();
		}
		sprite.get_current_frame();
		sprite.get_current_image();
		// The indices run from -1 to the frame count itself, one past each end of the valid range.
		for (int i = -1; i <= sprite.get_num_frames(); i++) {
			sprite.get_image(i);
		}
		tav::util::Point<int> topleft, bottomright;
		sprite.get_bounds(topleft, bottomright);
		// Then the sprite switches to "a", reverses and takes one more tick.
		sprite.set_animation("a");
		sprite.set_reverse(true);
		tav::gfx::Sprite::update_all();
		sprite.get_current_frame();
	} catch (const tav::util::Error &) {
	}
	return 0;
}
