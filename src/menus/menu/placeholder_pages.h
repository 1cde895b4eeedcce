// The pages whose lists are still to come (vampires): each
// shows its member's portrait and name in the page window and takes part in the page order, the
// hotkeys and the swap like every other page.
#pragma once

#include "menus/menu/main_menu_gui.h"

class Placeholder_Page : public Main_Menu_GUI {
public:
	Placeholder_Page(int character, int page);
};

class Vampires_GUI : public Placeholder_Page {
public:
	explicit Vampires_GUI(int character) : Placeholder_Page(character, PAGE_VAMPIRES) {}
};
