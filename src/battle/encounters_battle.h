// The battle of one encounter: creates its enemies where the layout puts them, in the order they
// act, and hands out what the party finds after winning.
#pragma once

#include <string_view>

#include "battle/battle_game.h"
#include "battle/encounters.h"

class Encounter_Battle : public Ferrowyn_Battle_Game {
public:
	explicit Encounter_Battle(Encounter encounter);

	// The engine's start (music, the party, the first-strike roll); then the enemies, each
	// started, placed and counted towards the rewards, joining the battle in acting order.
	// False, with no enemy created, when the engine's start fails.
	bool start() override;
	// The encounter's found object, made by the item table.
	velk::Object get_found_object() override;

	Encounter get_encounter() const { return encounter; }

private:
	Encounter encounter;
};

// The name the battle's encounter is known by, the one scripts create it by (Battle_2Goos,
// Battle_Fiddler), or "" for a battle of no encounter.
std::string_view encounter_name(const velk::Battle_Game &battle);

// Each encounter under the class name the scripts know it by.
template <Encounter Which>
class Encounter_Of : public Encounter_Battle {
public:
	Encounter_Of() : Encounter_Battle(Which) {}
};

using Battle_2Goos = Encounter_Of<Encounter::two_goos>;
using Battle_Mushroom = Encounter_Of<Encounter::mushroom>;
using Battle_3Bloated = Encounter_Of<Encounter::three_bloated>;
using Battle_2Treant = Encounter_Of<Encounter::two_treant>;
using Battle_3Sludge = Encounter_Of<Encounter::three_sludge>;
using Battle_2Werewolf = Encounter_Of<Encounter::two_werewolf>;
using Battle_2Knightly = Encounter_Of<Encounter::two_knightly>;
using Battle_3Cyclone = Encounter_Of<Encounter::three_cyclone>;
using Battle_3Rocky = Encounter_Of<Encounter::three_rocky>;
using Battle_2Bones = Encounter_Of<Encounter::two_bones>;
using Battle_3Shadow = Encounter_Of<Encounter::three_shadow>;
using Battle_3Tentacle = Encounter_Of<Encounter::three_tentacle>;
using Battle_Wave = Encounter_Of<Encounter::wave>;
using Battle_2Ghastly = Encounter_Of<Encounter::two_ghastly>;
using Battle_1Ghastly2Sludge = Encounter_Of<Encounter::one_ghastly_two_sludge>;
using Battle_3Shocker = Encounter_Of<Encounter::three_shocker>;
using Battle_1Shocker2Tentacle = Encounter_Of<Encounter::one_shocker_two_tentacle>;
using Battle_1Sandworm2Flare = Encounter_Of<Encounter::one_sandworm_two_flare>;
using Battle_1Bones2Flare = Encounter_Of<Encounter::one_bones_two_flare>;
using Battle_1Reaper2Rocky = Encounter_Of<Encounter::one_reaper_two_rocky>;
using Battle_2Wraith = Encounter_Of<Encounter::two_wraith>;
using Battle_1Reaper1Wraith = Encounter_Of<Encounter::one_reaper_one_wraith>;
using Battle_2Wraith_Caves = Encounter_Of<Encounter::two_wraith_caves>;
using Battle_1Reaper1Wraith_Caves = Encounter_Of<Encounter::one_reaper_one_wraith_caves>;
