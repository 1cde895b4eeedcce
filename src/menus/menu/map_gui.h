// The Map page: the current area as a small picture centred on the leader, one pixel a tile, walls
// white, the members in their colours, the exits in magenta pulsing beneath; the legend on action.
#pragma once

#include <memory>

#include "menus/menu/main_menu_gui.h"

namespace tav::gfx {
class Image;
}
namespace velk {
class Area;
}
class Widget_Map;

// Areas that have no map to show: the picture is a "?".
bool area_has_no_map(const std::string &name);
// A colour faded by the distance d (in pixels) to the picture's nearest edge: fully transparent on
// the edge, stronger over the next seven rings, unchanged from the ninth on.
SDL_Color map_edge_fade(SDL_Color colour, int d);

class Map_GUI : public Main_Menu_GUI {
public:
	explicit Map_GUI(int character);
	~Map_GUI() override;

	void draw_fore() override;
	void lost_device() override;
	// Builds both pictures from the current area and hands them to the widget.
	void found_device() override;
	// Draws the picture into the current target: walls and party, or (exits true) the exits.
	void draw_map(int width, int height, bool exits);

	Widget_Map *get_map_widget() const { return map_widget; }
	tav::gfx::Image *get_map_image() const { return map_image.get(); }
	tav::gfx::Image *get_exits_image() const { return exits_image.get(); }

protected:
	bool shows_swap_hint() const override { return false; }

private:
	// Where the hint of that width starts: centred under the page, moved left to keep a space clear
	// of the blinking right page arrow, and never out over the page window's frame.
	int hint_x(int width) const;

	Widget_Window *window = nullptr;
	Widget_Map *map_widget = nullptr;
	std::unique_ptr<tav::gfx::Image> map_image;
	std::unique_ptr<tav::gfx::Image> exits_image;
};
