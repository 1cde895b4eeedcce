// The Map page: builds the area's two pictures (walls and party, exits) once, and the hint below.
#include "menus/menu/map_gui.h"

#include <algorithm>
#include <cmath>

#include "menus/menu/widget_map.h"
#include "menus/menu_palette.h"
#include "menus/widgets/widget.h"
#include "sprock/font.h"
#include "sprock/gfx.h"
#include "sprock/image.h"
#include "sprock/primitives.h"
#include "sprock/sprock.h"
#include "sprock/tilemap.h"
#include "velk/area.h"
#include "velk/area_game.h"
#include "velk/area_hooks.h"
#include "velk/globals.h"
#include "velk/map_entity.h"
#include "wulx3/wulx3.h"

using tav::util::Point;
using tav::util::Size;

namespace {

constexpr int text_hint = 1741;
// The hint's outline reaches a pixel beyond its glyphs.
constexpr int hint_outline_width = 1;
// Clear pixels between the hint's outline and the blinking right page arrow: a space's width, so the
// two never read as one.
constexpr int hint_arrow_gap = 3;
constexpr int leader_colour = 10;
constexpr int follower_colour = 13;

// One tile's pixel, drawn as a 1 by 1 filled rectangle inside the current primitive batch.
void put_pixel(SDL_Color colour, int c, int r)
{
	tav::gfx::draw_filled_rectangle(colour, {static_cast<float>(c), static_cast<float>(r)}, {1.0f, 1.0f});
}

void draw_question_mark(int w, int h)
{
	tav::gfx::Font *font = tav::sprock::font;
	if (font == nullptr) {
		return;
	}
	// Centred on the picture: the text is drawn centred at half the width, and moved up by half a
	// font height.
	font->draw(tav::sprock::white, "?", {w * 0.5f, h * 0.5f - font->get_height() * 0.5f}, false, true);
	tav::gfx::Font::end_batches();
}

// A tile counts as an exit when it has a fade zone or at least one scroll zone.
bool is_exit(velk::Area_Hooks *hooks, Point<int> tile)
{
	return hooks->get_fade_zone(tile) != nullptr || !hooks->get_scroll_zones(tile).empty();
}

} // namespace

bool area_has_no_map(const std::string &name)
{
	// The compare matches any name that starts with "desert", so "desert" and "desert3" both have
	// no map.
	return name == "mountains2" || name.compare(0, 6, "desert") == 0 || name == "boatin";
}

SDL_Color map_edge_fade(SDL_Color colour, int d)
{
	// d 0 gives factor 0 (fully transparent), d 4 gives 0.5, and d 8 gives 1; 9 and above return
	// the colour untouched.
	if (d >= 9) {
		return colour;
	}
	const float f = static_cast<float>(d) / 8.0f;
	return {static_cast<Uint8>(colour.r * f), static_cast<Uint8>(colour.g * f), static_cast<Uint8>(colour.b * f),
		static_cast<Uint8>(colour.a * f)};
}

Map_GUI::Map_GUI(int character) : Main_Menu_GUI(character, PAGE_MAP)
{
	// Map is the first page, so only the right arrow is shown.
	left_arrow = false;
	right_arrow = true;
	window = make_page_window();
	map_widget = new Widget_Map();
	map_widget->set_centre_x(true);
	map_widget->set_centre_y(true);
	map_widget->set_accepts_focus(true);
	map_widget->set_parent(window);
	// Builds both pictures now, before the layout, so the widget already holds its images when the
	// layout is made.
	found_device();
	finish_layout(window);
	gui->set_focus(map_widget);
}

Map_GUI::~Map_GUI()
{
	// Detaches the images before the unique_ptr members release them.
	if (map_widget != nullptr) {
		map_widget->set_images(nullptr, nullptr);
	}
}

void Map_GUI::lost_device()
{
	map_widget->set_images(nullptr, nullptr);
	map_image.reset();
	exits_image.reset();
	Main_Menu_GUI::lost_device();
}

void Map_GUI::found_device()
{
	Main_Menu_GUI::found_device();
	tav::gfx::Font::end_batches();
	const int w = static_cast<int>(window->fixed_width * 0.65f);
	const int h = static_cast<int>(window->fixed_height * 0.65f);
	// The widget lets go of the old pictures before the resets below free them.
	map_widget->set_images(nullptr, nullptr);
	map_image = std::make_unique<tav::gfx::Image>(Size<int>(w, h));
	exits_image = std::make_unique<tav::gfx::Image>(Size<int>(w, h));
	// The first pass draws walls and party into map_image and the second draws the exits into
	// exits_image; drawing then goes back to the backbuffer.
	tav::gfx::set_target_image(map_image.get());
	draw_map(w, h, false);
	tav::gfx::set_target_image(exits_image.get());
	draw_map(w, h, true);
	tav::gfx::set_target_backbuffer();
	map_widget->set_images(map_image.get(), exits_image.get());
}

void Map_GUI::draw_map(int w, int h, bool exits)
{
	// Each pass starts transparent, so an area without a picture still leaves an empty image.
	tav::gfx::clear(tav::sprock::transparent);
	velk::Area_Game *game = velk::globals ? velk::globals->area_game : nullptr;
	velk::Area *area = game ? game->get_current_area() : nullptr;
	if (area == nullptr) {
		return;
	}
	if (area_has_no_map(area->get_name())) {
		draw_question_mark(w, h);
		return;
	}
	tav::gfx::Tilemap *tilemap = area->get_tilemap();
	velk::Map_Entity *leader = game->get_player(0);
	if (tilemap == nullptr || leader == nullptr) {
		return;
	}
	const Point<int> l = leader->get_position();
	const Size<int> size = tilemap->get_size();
	velk::Area_Hooks *hooks = area->get_hooks();
	tav::gfx::draw_primitives_start();
	for (int r = 0; r < h; r++) {
		for (int c = 0; c < w; c++) {
			// Pixel (w / 2, h / 2) is the leader's tile. For example, with w 100, column 0 shows
			// tile l.x - 50. Tiles off the tilemap stay transparent.
			const Point<int> tile{l.x + c - w / 2, l.y + r - h / 2};
			if (tile.x < 0 || tile.y < 0 || tile.x >= size.w || tile.y >= size.h) {
				continue;
			}
			// d is the distance in pixels to the nearest edge of the picture, the input
			// map_edge_fade needs.
			const int d = std::min(std::min(r, h - 1 - r), std::min(c, w - 1 - c));
			if (!exits && tilemap->is_solid(-1, tile)) {
				put_pixel(map_edge_fade(tav::sprock::white, d), c, r);
			}
			else if (exits && hooks != nullptr && is_exit(hooks, tile)) {
				put_pixel(map_edge_fade(tav::sprock::magenta, d), c, r);
			}
		}
	}
	if (!exits) {
		// The follower is placed at its offset from the leader; only the leader is fixed at the
		// centre. Neither is faded at the edge.
		if (game->get_players().size() > 1 && game->get_player(1) != nullptr) {
			const Point<int> p = game->get_player(1)->get_position();
			put_pixel(tav::sprock::palette[follower_colour], p.x - l.x + w / 2, p.y - l.y + h / 2);
		}
		put_pixel(tav::sprock::palette[leader_colour], w / 2, h / 2);
	}
	tav::gfx::draw_primitives_end();
}

void Map_GUI::draw_fore()
{
	Main_Menu_GUI::draw_fore();
	tav::gfx::Font *font = tav::sprock::font;
	if (font == nullptr) {
		return;
	}
	const Size<int> screen = tav::sprock::screen_size;
	const std::string hint = velk::translate(text_hint);
	font->enable_shadow(tav::sprock::palette[hint_outline], tav::gfx::Font::FULL_SHADOW);
	// The top of the hint is truncated to a whole pixel, then shifted by half a pixel.
	const float y = static_cast<int>(screen.h - (0.05f * screen.h + font->get_height())) + 0.5f;
	const float x = static_cast<float>(hint_x(font->get_text_width(hint, true)));
	font->draw(tav::sprock::palette[hint_colour], hint, {x, y}, true, false);
	font->disable_shadow();
}

int Map_GUI::hint_x(int width) const
{
	// For example, on a 320-pixel screen with a hint 100 wide: centred, x is 110; with the arrow
	// at x 200, it becomes 200 - 3 - 1 - 100 = 96.
	int x = tav::sprock::screen_size.w / 2 - width / 2;
	const tav::util::Rectangle<int> arrow = arrow_box(false);
	if (right_arrow && arrow.w > 0) {
		x = std::min(x, arrow.x - hint_arrow_gap - hint_outline_width - width);
	}
	const float inside = get_offset().x + window->get_x() + Widget_Window::border_width;
	// The inner edge of the window's border, plus the outline, is the lowest x, so a long hint
	// goes past the arrow rather than over the frame.
	return std::max(x, static_cast<int>(std::ceil(inside)) + hint_outline_width);
}
