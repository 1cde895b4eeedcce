// The Discard page: items other than scrolls, weapons and armour, worn pieces highlighted; a chosen
// entry asks how many to throw away (0 to all of them) and removes that many.
#pragma once

#include "menus/menu/list_page.h"

class Discard_GUI;

// The number chooser's callback data: the page and the slot being discarded from. Owned by the
// chooser, so a chooser closed without an answer frees it too.
struct Discard_Data {
	Discard_GUI *page;
	int slot;
};

class Discard_GUI : public List_Page {
public:
	explicit Discard_GUI(int character);

	void update() override;
	void set_text();

	// The chooser's answer (a Number_Result): removes that many from the slot; 0 and -1 keep all.
	static void discard_callback(void *record);

protected:
	// No character swap: the page is the same for both members.
	Main_Menu_GUI *make_page_for(int other, int top, int selected) override;
};
