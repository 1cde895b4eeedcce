// The party member's choices as plain rules: menu rows, target moves, walking and what a fall means.
#include "battle/party_member_rules.h"

#include <cstddef>

namespace party_rules {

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
	std::vector<Command> rows = menu_commands(offer);
	if (row < 0 || row >= static_cast<int>(rows.size()))
		return -1;
	return rows[static_cast<size_t>(row)];
}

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

Fall fall_outcome(bool last_ability_used, bool another_standing, bool has_second_chance)
{
	if (last_ability_used)
		return Fall::down_no_end;
	if (another_standing)
		return Fall::down;
	return has_second_chance ? Fall::second_chance : Fall::game_over;
}

} // namespace party_rules
