// Where the graphics core reaches the modules built on it (fonts, sprites, tile maps,
// models, the screen stack).
#include "sprock/font.h"
#include "sprock/gfx.h"
#include "sprock/gui.h"
#include "sprock/model.h"
#include "sprock/notifications.h"
#include "sprock/pixel_font.h"
#include "sprock/sprite.h"
#include "sprock/sprock.h"
#include "sprock/tilemap.h"
#include "sprock/util.h"

namespace tav::gfx::internal {

// Static starts of Sprite, Font, Tilemap and Model, in that order.
void static_start_modules()
{
	Sprite::static_start();
	Font::static_start();
	Tilemap::static_start();
	Model::static_start();
}

// The main font: a Pixel_Font of the folder `name`.
Font *make_main_font(const std::string &name)
{
	return new Pixel_Font(name);
}

void delete_main_font()
{
	delete tav::sprock::font;
	tav::sprock::font = nullptr;
}

void release_tile_sheets()
{
	Tilemap::release_sheets();
}

void reload_tile_sheets()
{
	Tilemap::reload_sheets(false);
}

void flush_font_batches()
{
	Font::end_batches();
}

// The frame-rate counter at (2, 2) in white with a black outline.
void draw_fps_counter(int fps)
{
	Font *font = tav::sprock::font;
	if (font == nullptr) {
		return;
	}
	font->enable_shadow(tav::sprock::black, Font::FULL_SHADOW);
	font->draw(tav::sprock::white, tav::util::itos(fps), {2.0f, 2.0f}, true, false);
	font->disable_shadow();
}

void reset_notifications()
{
	clear_notifications();
}

// resize(size) on every screen of tav::sprock::guis that has a widget-layout manager,
// bottom first.
void resize_screens(Size<int> size)
{
	for (size_t i = 0; i < tav::sprock::guis.size(); i++) {
		tav::gui::GUI *screen = tav::sprock::guis[i];
		if (screen != nullptr && screen->gui != nullptr) {
			screen->resize(size);
		}
	}
}

// lost_device() and found_device() on every screen, bottom first.
void screens_lost_device()
{
	for (size_t i = 0; i < tav::sprock::guis.size(); i++) {
		if (tav::sprock::guis[i] != nullptr) {
			tav::sprock::guis[i]->lost_device();
		}
	}
}

void screens_found_device()
{
	for (size_t i = 0; i < tav::sprock::guis.size(); i++) {
		if (tav::sprock::guis[i] != nullptr) {
			tav::sprock::guis[i]->found_device();
		}
	}
}

} // namespace tav::gfx::internal
