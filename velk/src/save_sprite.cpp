// The sprite functions of save texts, backed by the graphics library's sprites.
#include "velk/save.h"

#include "sprock/error.h"
#include "sprock/util.h"

#if __has_include("sprock/sprite.h")
#include "sprock/sprite.h"

namespace velk::internal {

Sprite_Io graphics_sprite_io()
{
	Sprite_Io io;
	io.load = [](const Sprite_Description &d) {
		auto sprite = std::make_unique<tav::gfx::Sprite>(d.json_filename, d.image_directory, true);
		if (!d.animation.empty()) {
			sprite->set_animation(d.animation, nullptr, nullptr);
		}
		return sprite.release();
	};
	io.describe = [](tav::gfx::Sprite *sprite) {
		Sprite_Description d;
		sprite->get_filenames(d.json_filename, d.image_directory);
		d.animation = sprite->get_animation();
		return d;
	};
	io.destroy = [](tav::gfx::Sprite *sprite) { delete sprite; };
	return io;
}

} // namespace velk::internal

#else
// Until the graphics library has sprites, none can be loaded from a save text.

namespace velk::internal {

Sprite_Io graphics_sprite_io()
{
	Sprite_Io io;
	io.load = [](const Sprite_Description &d) -> tav::gfx::Sprite * {
		throw tav::util::LoadError("sprites are not available: " + d.image_directory);
	};
	io.describe = [](tav::gfx::Sprite *) { return Sprite_Description{}; };
	io.destroy = [](tav::gfx::Sprite *) {
		tav::util::errormsg("A sprite cannot be deleted without graphics.\n");
	};
	return io;
}

} // namespace velk::internal

#endif
