// The party member's choices as plain rules: menu rows, target moves, walking and what a fall means.
#include "battle/party_member_rules.h"

#include <cstddef>

namespace party_rules {

// Attack and Item always lead and Defend always follows the optional rows, so a row's command
// shifts with the offer: with abilities but no spells, row 2 is COMMAND_VAMPIRE.
std::vector<Command> menu_commands(const Offer &offer)
{
	std::vector<Command> rows = {COMMAND_ATTACK, COMMAND_ITEM};
	if (offer.knows_spells)
		rows.push_back(COMMAND_SPELL);
	if (offer.has_abilities)
		rows.push_back(COMMAND_VAMPIRE);
	rows.push_back(COMMAND_DEFEND);
	if (offer.may_run)
		rows.push_back(COMMAND_RUN);
	return rows;
}

int command_for_row(int row, const Offer &offer)
{
	// The rows are rebuilt on every call, so the answer always follows the offer as it stands now.
	std::vector<Command> rows = menu_commands(offer);
	if (row < 0 || row >= static_cast<int>(rows.size()))
		return -1;
	return rows[static_cast<size_t>(row)];
}

// With count 3, left from 2 wraps to 0 and right from 0 wraps to 2; no enemies at all gives 0.
int next_attack_target(int index, int count, int direction)
{
	if (count <= 0)
		return 0;
	if (direction == LEFT || direction == UP)
		return (index + 1) % count;
	if (direction == RIGHT || direction == DOWN)
		return index - 1 < 0 ? count - 1 : index - 1;
	return index;
}

namespace {

// With two members and three enemies (party selectable, count 5) left walks 1, 0, 2, 3, 4,
// all_enemies, all_party and back to 1; without selectable members the entries are enemies only
// and go 0, 1 … last, all_enemies, 0.
int group_left(int index, const Group_Choice &c)
{
	const int p = c.party_size;
	if (index == all_party)
		return p - 1;
	if (index == all_enemies) {
		if (!c.party_selectable)
			return 0;
		if (!c.enemies_selectable)
			return p - 1;
		return all_party;
	}
	if (index == c.count - 1) {
		// One living enemy skips the all-enemies group, which would pick the same lone target, and
		// stays put when members can't be chosen.
		if (c.living_enemies == 1)
			return c.party_selectable ? all_party : index;
		return all_enemies;
	}
	if (!c.party_selectable)
		return index + 1;
	if (index == 0)
		return p;
	if (index < p)
		return index - 1;
	return index + 1;
}

// The exact reverse of group_left: in the same example right walks 4, 3, 2, 0, 1, all_party,
// all_enemies, 4.
int group_right(int index, const Group_Choice &c)
{
	const int p = c.party_size;
	if (index == all_party)
		return c.living_enemies == 1 ? c.count - 1 : all_enemies;
	if (index == all_enemies)
		return c.enemies_selectable ? c.count - 1 : 0;
	if (c.party_selectable) {
		if (index == p)
			return 0;
		if (index == p - 1)
			return c.enemies_selectable ? all_party : all_enemies;
		if (index > p)
			return index - 1;
		return index + 1;
	}
	if (index == 0)
		return all_enemies;
	return index - 1;
}

} // namespace

int next_group_target(int index, const Group_Choice &choice, int direction)
{
	// Unlike the attack and item moves, an empty list leaves the index as it was.
	if (choice.count <= 0)
		return index;
	int next = index;
	if (direction == LEFT || direction == UP)
		next = group_left(index, choice);
	else if (direction == RIGHT || direction == DOWN)
		next = group_right(index, choice);
	// A list that changed under the choice (an enemy fell) never leaves the index outside it.
	if (next < all_party || next >= choice.count)
		return 0;
	return next;
}

// With two members and count 5, left goes 1, 0, 2, 3, 4 and back to 1, and right goes the other
// way; with no enemies, left from 0 lands on the last member.
int next_item_target(int index, int party_size, int count, int direction)
{
	if (count <= 0)
		return 0;
	const int p = party_size;
	if (direction == LEFT || direction == UP) {
		if (index == 0)
			return p < count ? p : count - 1;
		if (index < p)
			return index - 1;
		return index + 1 >= count ? p - 1 : index + 1;
	}
	if (direction == RIGHT || direction == DOWN) {
		if (index < p - 1)
			return index + 1;
		if (index == p - 1)
			return count - 1;
		if (index == p)
			return 0;
		return index - 1;
	}
	return index;
}

Walk walk_forward(float offset, float speed)
{
	// Arrival snaps the offset to exactly -1, so later ticks never overshoot: -0.9 at speed 0.2
	// gives -1 and arrived.
	offset -= speed;
	if (offset <= -1.0f)
		return {-1.0f, true};
	return {offset, false};
}

Walk walk_back(float offset, float speed)
{
	offset += speed;
	if (offset >= 0.0f)
		return {0.0f, true};
	return {offset, false};
}

Fall fall_outcome(bool battle_ends_anyway, bool another_standing, bool has_second_chance)
{
	// The order of checks is the priority: a battle that ends anyway outranks any fall, and a
	// standing member outranks the Second Chance.
	if (battle_ends_anyway)
		return Fall::down_no_end;
	if (another_standing)
		return Fall::down;
	return has_second_chance ? Fall::second_chance : Fall::game_over;
}

} // namespace party_rules
