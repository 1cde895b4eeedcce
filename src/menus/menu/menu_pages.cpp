// Makes a page of the in-game menu by its place in the page order.
#include "menus/menu/armour_gui.h"
#include "menus/menu/discard_gui.h"
#include "menus/menu/items_gui.h"
#include "menus/menu/main_menu_gui.h"
#include "menus/menu/map_gui.h"
#include "menus/menu/progress_gui.h"
#include "menus/menu/spells_gui.h"
#include "menus/menu/stats_gui.h"
#include "menus/menu/vampires_gui.h"
#include "menus/menu/weapons_gui.h"

// Returns a new page, owned by the caller, built for party member character. Any value that is not
// a known page constant yields null, so callers must check the result. PAGE_VAMPIRES gives the
// placeholder page.
Main_Menu_GUI *make_menu_page(int page, int character)
{
	switch (page) {
	case PAGE_MAP:
		return new Map_GUI(character);
	case PAGE_PROGRESS:
		return new Progress_GUI(character);
	case PAGE_STATS:
		return new Stats_GUI(character);
	case PAGE_ITEMS:
		return new Items_GUI(character);
	case PAGE_SPELLS:
		return new Spells_GUI(character);
	case PAGE_WEAPONS:
		return new Weapons_GUI(character);
	case PAGE_ARMOUR:
		return new Armour_GUI(character);
	case PAGE_VAMPIRES:
		return new Vampires_GUI(character);
	case PAGE_DISCARD:
		return new Discard_GUI(character);
	default:
		return nullptr;
	}
}
