// The Spells page: one member's spells with their MP costs; a chosen spell asks for its target
// (a member, or the whole party for spells that allow it), acts through the spell rules and is
// paid for in MP.
#pragma once

#include <string>

#include "menus/menu/list_page.h"

class Spells_GUI;

namespace velk {
class Base_Stats;
}

// The target choice's callback data: the spell as the member stores it, who casts it and the page.
// Owned by the choice box, so it goes with the box whether a target was chosen or not.
struct Spell_Cast_Data {
	std::string spell;
	velk::Base_Stats *caster;
	Spells_GUI *page;
};

class Spells_GUI : public List_Page {
public:
	explicit Spells_GUI(int character, int top = -1, int selected = -1);

	void update() override;
	// Refreshes the header and the rows from the live game.
	void set_text(int top, int selected);

	// The target choice's answer (a Choice_Result): casts on the chosen member or on everyone.
	static void spells_callback(void *record);

protected:
	Main_Menu_GUI *make_page_for(int other, int top, int selected) override;

private:
	void choose_target(const std::string &spell);
};
