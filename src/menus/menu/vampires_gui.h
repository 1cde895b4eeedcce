// The Vampires page: the vampire abilities the party has gained, each with what it costs (the
// partner's HP and the MP), and the selected ability's two costs above the list. The abilities
// are used in battle only, so every row is shown disabled.
#pragma once

#include "menus/menu/list_page.h"

class Vampires_GUI : public List_Page {
public:
	explicit Vampires_GUI(int character);

	void update() override;
	// Rebuilds the rows from the saved game's abilities.
	void set_text();

protected:
	// No character swap: the abilities belong to the party.
	Main_Menu_GUI *make_page_for(int other, int top, int selected) override;

private:
	// The selected ability's two costs in the labels above the list.
	void show_costs();
};
