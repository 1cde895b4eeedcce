// The Items page: the party's items and special objects; a chosen item is used on the page's
// member, and what it did floats up beside the member's status for a second.
#pragma once

#include "menus/menu/list_page.h"

class Items_GUI : public List_Page {
public:
	// top and selected: the list's place after a swap; -1 keeps the defaults.
	explicit Items_GUI(int character, int top = -1, int selected = -1);

	void update() override;
	// Refreshes the header and the rows from the live game.
	void set_text(int top, int selected);

	// Where the floating number of a use starts, in screen pixels.
	tav::util::Point<int> use_number_position() const;

protected:
	Main_Menu_GUI *make_page_for(int other, int top, int selected) override;

private:
	void use_row(int row);
	void show_use_number(int amount, int item_id);
};
