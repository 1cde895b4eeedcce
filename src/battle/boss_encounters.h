// The boss encounters that need more than the encounter table: a boss battle plays the boss
// music, cannot be run from and offers the retry question when lost (battle/encounters.h holds
// their enemies, layout and found objects).
//
// Area scripts start them by class (new Battle_Palla() and so on).
#pragma once

#include "battle/encounters_battle.h"

// The forest boss. When the battle is deleted (after the area game's battle_ended, under the
// wipe out of the battle), the Fiddler's entity leaves the map: the first entity named
// "fiddler" in the area game's current area is removed (the area's script is told first).
class Battle_Fiddler : public Encounter_Battle {
public:
	Battle_Fiddler();
	~Battle_Fiddler() override;
};

// The boss of the dark house's basement.
class Battle_Palla : public Encounter_Battle {
public:
	Battle_Palla();
};

// The sea boss that rises before the ship.
class Battle_Monster : public Encounter_Battle {
public:
	Battle_Monster();
};

// The boss of the mountain pass.
class Battle_Gayan : public Encounter_Battle {
public:
	Battle_Gayan();
};

// Removes the first entity named `name` from the area game's current area, if there is an area
// game, an area and such an entity. True when one was removed.
bool remove_first_map_entity(const char *name);
