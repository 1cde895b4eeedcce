// The Stats page: one member's portrait, name and status, HP and MP, level, experience and what the
// next level needs, attack, defence and luck with the equipment counted, and the party's gold.
#pragma once

#include <string>

#include "menus/menu/main_menu_gui.h"

class Widget_Label;

namespace velk {
class Player_Stats;
}

// The numbers the page shows, as text, for a member with a level table of level_entries rows.
struct Stats_Values {
	std::string hp, mp, level, experience, next_level, attack, defence, luck;
	// The HP value shows in the fallen member's colour (15 % of max HP or less).
	bool hp_low = false;
};
// Next level: "-" past the table's last level, else the experience still needed (0 when beyond).
Stats_Values stats_values(const velk::Player_Stats &member);

class Stats_GUI : public Main_Menu_GUI {
public:
	explicit Stats_GUI(int character);

	// The values of the moment the page was made (each visit makes a new page).
	void set_text();

	Widget_Label *get_label(int index) const { return labels[index]; }
	// Label order: status, HP, MP, level, experience, next level, attack, defence, luck, gold.
	enum { STATUS = 0, HP, MP, LEVEL, EXPERIENCE, NEXT_LEVEL, ATTACK, DEFENCE, LUCK, GOLD, NUM_LABELS };

private:
	Widget_Label *labels[NUM_LABELS] = {};
};
