// The enemy table.
#include "battle/enemy_stats.h"

#include <array>
#include <climits>

namespace {

// Knightly's armour makes it untouchable until it first throws its head.
constexpr int unbreakable = INT_MAX;

// The table has exactly enemy_kind_count rows. An extra row fails to compile. A missing row would
// be value-initialised with kind 0, and the order check below would reject it. Knightly's defense
// column holds unbreakable.
constexpr std::array<Enemy_Stats, enemy_kind_count> stats_table{{
	// kind, name, sprite, max_hp, attack, defense, weakness, strength, luck, experience, gold
	{Enemy_Kind::fiddler, 1394, "fiddler", 150, 35, 10, 0, 0, 10, 25, 25},
	{Enemy_Kind::goo, 1395, "goo", 85, 30, 10, 0, 0, 10, 8, 11},
	{Enemy_Kind::mushroom, 1396, "mushroom", 100, 40, 10, 0, 0, 10, 30, 35},
	{Enemy_Kind::minigoo, 1397, "minigoo", 20, 20, 5, 0, 0, 10, 2, 2},
	{Enemy_Kind::bloated, 1398, "bloated", 50, 30, 10, 0, 0, 10, 8, 8},
	{Enemy_Kind::treant, 1400, "treant", 120, 45, 5, 1, 0, 10, 20, 20},
	{Enemy_Kind::sludge, 1402, "sludge", 100, 40, 10, 0, 0, 15, 25, 20},
	{Enemy_Kind::ghastly, 1404, "ghastly", 130, 45, 10, 0, 0, 15, 30, 25},
	{Enemy_Kind::werewolf, 1406, "werewolf", 180, 55, 10, 0, 0, 15, 40, 30},
	{Enemy_Kind::knightly, 1408, "knightly", 175, 55, unbreakable, 0, 0, 25, 45, 40},
	{Enemy_Kind::palla, 91, "palla_battle", 1250, 90, 10, 0, 0, 20, 1000, 1000},
	{Enemy_Kind::tentacle, 1413, "tentacle", 400, 100, 25, 2, 0, 30, 60, 60},
	{Enemy_Kind::wave, 1414, "wave", 1000, 115, 25, 2, 0, 30, 200, 175},
	{Enemy_Kind::shocker, 1416, "shocker", 230, 90, 30, 0, 2, 30, 75, 85},
	{Enemy_Kind::monster, 1356, "monster", 5000, 140, 10, 2, 0, 30, 2500, 2500},
	{Enemy_Kind::sandworm, 1422, "sandworm", 800, 160, 50, 3, 1, 30, 100, 100},
	{Enemy_Kind::flare, 1424, "flare", 550, 150, 40, 3, 1, 30, 120, 90},
	{Enemy_Kind::cyclone, 1427, "cyclone", 600, 140, 50, 3, 1, 40, 90, 125},
	{Enemy_Kind::bones, 1429, "bones", 650, 150, 40, 0, 0, 30, 105, 95},
	{Enemy_Kind::reaper, 1649, "reaper", 1800, 450, 60, 0, 0, 40, 200, 150},
	{Enemy_Kind::rocky, 1647, "rocky", 1800, 350, 75, 0, 4, 40, 175, 125},
	{Enemy_Kind::wraith, 1646, "wraith", 2500, 325, 50, 3, 1, 40, 225, 220},
	{Enemy_Kind::shadow, 1648, "shadow", 2000, 350, 75, 1, 0, 40, 250, 250},
	{Enemy_Kind::gayan, 1645, "gayan-battle", 20000, 400, 75, 0, 0, 40, 0, 0},
}};

// The rows stand in the order of the kinds, so a kind is its own index.
constexpr bool rows_in_kind_order()
{
	// Each row's kind, taken as an integer, must equal its index. This is what lets enemy_stats
	// index the table directly.
	for (size_t i = 0; i < stats_table.size(); i++) {
		if (static_cast<size_t>(stats_table[i].kind) != i) {
			return false;
		}
	}
	return true;
}
// The check runs at compile time, so reordering the enum or the rows without the other stops the
// build.
static_assert(rows_in_kind_order());

} // namespace

const Enemy_Stats &enemy_stats(Enemy_Kind kind)
{
	// kind must be one of the enumerators, which map to 0 to 23. The returned reference points
	// into the constant table and stays valid for the whole program.
	return stats_table[static_cast<size_t>(kind)];
}
