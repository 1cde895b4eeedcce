// The Armour page.
#include "menus/menu/armour_gui.h"

// Builds the Armour page on the shared equipment page, filtering the party's objects to armour.
Armour_GUI::Armour_GUI(int character, int top, int selected)
	: Equipment_Page(character, top, selected, PAGE_ARMOUR, velk::OBJECT_ARMOUR)
{
}

// Builds the Armour page for the other member, keeping the list's top and selected row.
Main_Menu_GUI *Armour_GUI::make_page_for(int other, int top, int selected)
{
	return new Armour_GUI(other, top, selected);
}
