// The boss encounters that need more than the encounter table: a boss battle plays the boss
// music, cannot be run from and offers the retry question when lost (battle/encounters.h holds
// their enemies, layout and found objects).
//
// Area scripts start them by class (new Battle_Palla() and so on).
#pragma once

#include <memory>
#include <string_view>

#include "battle/encounters_battle.h"
#include "velk/clock.h"

namespace tav::audio {
class MML;
}
namespace velk {
class Battle_Game;
}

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

// The sea boss that rises before the ship. Three lines open the battle (the Monster, Wren, the
// Monster); once the last has been handed to its box, the Monster's roar sounds once.
class Battle_Monster : public Encounter_Battle {
public:
	Battle_Monster();
	~Battle_Monster() override;
	bool start() override;
	bool run() override;

	bool is_intro_sound_played() const { return intro_sound_played; }

private:
	bool intro_sound_played = false;
	std::unique_ptr<tav::audio::MML> intro_sound;
};

// The boss of the mountain pass and the last battle of the story. A message opens it and Gayan
// grows on the first tick. Once the last ability has been used (milestone 35) and neither Gayan
// nor any member stands, the panels hide and after 4000 ms the battle ends as done (no game over).
class Battle_Gayan : public Encounter_Battle {
public:
	Battle_Gayan();
	bool run() override;
	// The last ability has been used and Gayan has fallen.
	bool ends_without_party() const override;

	bool is_end_wait_started() const { return end_wait_started; }

private:
	bool grow_played = false;
	bool end_wait_started = false;
	velk::Ticks end_wait_start = 0;
};

// Removes the first entity named `name` from the area game's current area, if there is an area
// game, an area and such an entity. True when one was removed.
bool remove_first_map_entity(const char *name);

// A new boss battle of that class name (not started; the caller owns it), or null for a name no
// boss encounter has.
velk::Battle_Game *make_boss_encounter(std::string_view class_name);
