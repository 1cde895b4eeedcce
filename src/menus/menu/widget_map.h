// The Map page's picture: the walls and party over the exits, which fade in and out once a second,
// centred on the widget's place with the focus frame; activating it shows the map's legend.
#pragma once

#include "menus/widgets/widget.h"

namespace tav::gfx {
class Image;
}

// How strongly the exits show at game-clock time ms: 0 at each whole second, 1 half a second later.
float map_exits_strength(unsigned long long ms);
// The legend's text in the current language: each member's name in their map colour, then the key.
std::string map_legend_text();

class Widget_Map : public Widget {
public:
	Widget_Map();

	// The page's pictures (not owned; both null while it has none).
	void set_images(tav::gfx::Image *map, tav::gfx::Image *overlay);
	void draw() override;
	// The action key or button, or a press on the picture, opens the legend (repeats too).
	void handle_event(WULX_Event *e) override;

	tav::gfx::Image *get_map_image() const { return map_image; }
	tav::gfx::Image *get_overlay_image() const { return overlay_image; }

private:
	bool press_on_picture(const WULX_Event *e) const;
	void show_legend();

	tav::gfx::Image *map_image = nullptr;
	tav::gfx::Image *overlay_image = nullptr;
};
