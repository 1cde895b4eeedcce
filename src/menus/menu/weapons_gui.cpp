// The Weapons page.
#include "menus/menu/weapons_gui.h"

// An equipment page limited to weapon objects; top and selected restore the list's scroll and
// selection.
Weapons_GUI::Weapons_GUI(int character, int top, int selected)
	: Equipment_Page(character, top, selected, PAGE_WEAPONS, velk::OBJECT_WEAPON)
{
}

Main_Menu_GUI *Weapons_GUI::make_page_for(int other, int top, int selected)
{
	// Swaps to another member's Weapons page, keeping the list position.
	return new Weapons_GUI(other, top, selected);
}
