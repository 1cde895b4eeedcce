// The pages whose lists are still to come (items, spells, weapons, armour, vampires, discard): each
// shows its member's portrait and name in the page window and takes part in the page order, the
// hotkeys and the swap like every other page.
#pragma once

#include "menus/menu/main_menu_gui.h"

class Placeholder_Page : public Main_Menu_GUI {
public:
	Placeholder_Page(int character, int page);
};

class Items_GUI : public Placeholder_Page {
public:
	explicit Items_GUI(int character) : Placeholder_Page(character, PAGE_ITEMS) {}
};
class Spells_GUI : public Placeholder_Page {
public:
	explicit Spells_GUI(int character) : Placeholder_Page(character, PAGE_SPELLS) {}
};
class Weapons_GUI : public Placeholder_Page {
public:
	explicit Weapons_GUI(int character) : Placeholder_Page(character, PAGE_WEAPONS) {}
};
class Armour_GUI : public Placeholder_Page {
public:
	explicit Armour_GUI(int character) : Placeholder_Page(character, PAGE_ARMOUR) {}
};
class Vampires_GUI : public Placeholder_Page {
public:
	explicit Vampires_GUI(int character) : Placeholder_Page(character, PAGE_VAMPIRES) {}
};
class Discard_GUI : public Placeholder_Page {
public:
	explicit Discard_GUI(int character) : Placeholder_Page(character, PAGE_DISCARD) {}
};
