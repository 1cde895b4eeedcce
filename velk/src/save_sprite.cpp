// The sprite functions of save texts, backed by the graphics library's sprites.
#include "velk/save.h"

#include <memory>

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
