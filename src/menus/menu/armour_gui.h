// The Armour page: the party's armour, put on or taken off, the defence compared.
#pragma once

#include "menus/menu/equipment_page.h"

class Armour_GUI : public Equipment_Page {
public:
	explicit Armour_GUI(int character, int top = -1, int selected = -1);

protected:
	Main_Menu_GUI *make_page_for(int other, int top, int selected) override;
};
