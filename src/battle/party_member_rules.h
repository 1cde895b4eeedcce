// The party member's choices as plain rules: which command a menu row stands for, how the single-target
// selection moves with the direction keys, walking one tile, and what a fall means for the party.
//
// They take every fact they need as arguments, so the battle's behaviour can be checked without a window.
#pragma once

#include <vector>

namespace party_rules {

// The commands in the order the menu lists them.
enum Command {
	COMMAND_ATTACK = 0,
	COMMAND_ITEM = 1,
	COMMAND_SPELL = 2,
	COMMAND_VAMPIRE = 3,
	COMMAND_DEFEND = 4,
	COMMAND_RUN = 5,
};

// What the member is offered decides the rows: spells only for a member who knows one, abilities only when
// the party holds one, running away only outside boss battles and off the boat.
struct Offer {
	bool knows_spells = false;
	bool has_abilities = false;
	bool may_run = true;
};

std::vector<Command> menu_commands(const Offer &offer);

// The command of a menu row, skipping the rows not offered; -1 for a row outside the menu.
int command_for_row(int row, const Offer &offer);

// Focus directions as the platform numbers them.
enum Direction { LEFT = 1, RIGHT = 2, UP = 3, DOWN = 4 };

// The next attack target among count selectable enemies: left and up go one further along the list (from
// right to left on the screen), right and down one back, both wrapping. Unchanged for other directions.
int next_attack_target(int index, int count, int direction);

// The next item target in a list of party_size members followed by the enemies (count entries in all):
// left and up step from the members to the enemies and on along them, right and down come back.
int next_item_target(int index, int party_size, int count, int direction);

// Group targets of a spell or ability, beside the indices of single entries.
constexpr int all_enemies = -1; // all living enemies (all selectable entities when only one kind is)
constexpr int all_party = -2;

// Who may be chosen for a spell or ability: party_size members first when party_selectable, then
// living_enemies enemies; count entries in all.
struct Group_Choice {
	int party_size = 0;
	int living_enemies = 0;
	int count = 0;
	bool party_selectable = false;
	bool enemies_selectable = true;
};

// The next target of a spell or ability: left and up walk from the members to the enemies, on to the group
// of all enemies, then of all the party, and round again; right and down come back the same way.
int next_group_target(int index, const Group_Choice &choice, int direction);

// The walk offset after one tick towards -1 (forward) or back to 0, and whether it has arrived (the offset
// is then exactly the end).
struct Walk {
	float offset = 0.0f;
	bool arrived = false;
};
Walk walk_forward(float offset, float speed);
Walk walk_back(float offset, float speed);

// What a member's fall to 0 hit points leads to.
enum class Fall {
	down,		   // others still stand: the member lies down
	down_no_end,   // the battle ends anyway (the last ability felled the last enemy): no fall ends the game
	second_chance, // the party had a Second Chance: everyone is back on their feet
	game_over,
};
Fall fall_outcome(bool battle_ends_anyway, bool another_standing, bool has_second_chance);

} // namespace party_rules
