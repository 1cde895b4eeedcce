// The Weapons page: the party's weapons, put on or taken off, the attack compared.
#pragma once

#include "menus/menu/equipment_page.h"

class Weapons_GUI : public Equipment_Page {
public:
	explicit Weapons_GUI(int character, int top = -1, int selected = -1);

protected:
	Main_Menu_GUI *make_page_for(int other, int top, int selected) override;
};
