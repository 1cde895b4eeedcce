// Where the graphics core reaches the modules built on it (fonts, sprites, tile maps,
// models, the screen stack). Each module wires itself in here as it arrives; until then
// each seam does nothing and the core runs on its own.
#include "sprock/gfx.h"
#include "sprock/sprock.h"

namespace tav::gfx::internal {

// Static starts of Sprite, Font, Tilemap and Model, in that order.
void static_start_modules() {}

// The main font (a Pixel_Font of the folder `name`), or null while there is no font module.
Font *make_main_font(const std::string &) { return nullptr; }

void delete_main_font() {}

// Tilemap::release_sheets and Tilemap::reload_sheets(false).
void release_tile_sheets() {}
void reload_tile_sheets() {}

// Font::end_batches.
void flush_font_batches() {}

// The frame-rate counter at (2, 2) in white with a black outline.
void draw_fps_counter(int) {}

// Empties the notification queue and the fancy-text clock at graphics start.
void reset_notifications() {}

// resize(size) on every screen of tav::sprock::guis that has a widget-layout manager.
void resize_screens(Size<int>) {}

} // namespace tav::gfx::internal
