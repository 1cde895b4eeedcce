// Random encounters: the engine decides when a random battle comes, the area decides which.
// Each battle area lists its encounters in its table (world/area_table.h, "battles"); a bag
// holds every one of them once or twice in random order and is drawn from its end, so between
// two refills no encounter comes more than twice. The bag lives in the script object and is
// not saved: every entry into an area, and every loaded game, starts with an empty bag.
#pragma once

namespace velk {
class Battle_Game;
}
class Area_Hooks_Ferrowyn;

// The next encounter of the area's bag (the caller owns it), or null when the area has none or
// forbids one now: the leader on a calm place, saving allowed where the table says so, the
// script's battles_allowed_now, or no layer under the leader showing a battle-ground sheet tile.
// A refusal leaves the bag as it was.
velk::Battle_Game *draw_random_battle(Area_Hooks_Ferrowyn &hooks);
// The same draw without making the battle: the index into the table's encounters, or -1.
int draw_encounter_index(Area_Hooks_Ferrowyn &hooks);

// Whether the table lets a battle start with the leader on that tile (calm places and battle
// ground only; the script's own conditions are not asked).
bool battle_ground_allows(Area_Hooks_Ferrowyn &hooks, int x, int y);
