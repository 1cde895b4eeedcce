// A list of objects with their quantities before the names, and descriptions on request: the
// third button, a long press on a row, or the action on a disabled row shows the selected row's.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "menus/widgets/list.h"

class Widget_Quantity_List : public Widget_List {
public:
	// Shows a description (already in the current language) to the player; the game installs
	// its notification screen here. Without one nothing is shown but the button sound.
	using Description_Shower = void (*)(const std::string &text);
	static void set_description_shower(Description_Shower shower) { description_shower = shower; }

	Widget_Quantity_List(int w, int h) : Widget_List(w, h) {}
	Widget_Quantity_List(float w, float h) : Widget_List(w, h) {}
	Widget_Quantity_List(int w, float h) : Widget_List(w, h) {}
	Widget_Quantity_List(float w, int h) : Widget_List(w, h) {}

	void handle_event(WULX_Event *e) override;
	void draw_row(int index, SDL_Color text_colour, SDL_Color shadow_colour, int y) override;

	// Rows of (quantity, name).
	void set_items(std::vector<std::pair<int, std::string>> rows);
	// The English descriptions, one a row.
	void set_descriptions(std::vector<std::string> texts) { descriptions = std::move(texts); }
	// The selected row's description, translated, with the button sound.
	void show_description();

private:
	static Description_Shower description_shower;
	bool owns_event(WULX_Event *e);
	// After a long hold the description shows and the pending tap is cancelled.
	bool long_press_expired();

	std::vector<int> quantities;
	int quantity_width = 1;
	std::vector<std::string> descriptions;
	bool long_press_pending = false;
	velk::Ticks long_press_time = 0;
	tav::util::Point<int> long_press_point;
};
