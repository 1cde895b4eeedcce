// The boss encounters with behaviour of their own.
#include "battle/boss_encounters.h"

#include "battle/battle_game.h"
#include "battle/battle_milestones.h"
#include "core/globals.h"
#include "sprock/mml.h"
#include "velk/area.h"
#include "velk/area_game.h"
#include "velk/battle_entity.h"
#include "velk/globals.h"
#include "velk/instance.h"
#include "velk/map_entity.h"
#include "velk/output.h"
#include "velk/stats.h"

namespace {

// The Monster's opening lines: speaker text id (the Monster, Wren) and line.
struct Opening_Line {
	int speaker;
	int text;
};
// The constructor queues these lines in order, and each speaker's name gets the engine's tag end
// appended.
constexpr Opening_Line monster_lines[] = {{1356, 1357}, {0, 1359}, {1356, 1361}};
constexpr int gayan_opening_text = 1663;
// How long run waits, once the party is down and the end is allowed, before it marks the battle
// done.
constexpr velk::Ticks gayan_end_wait = 4000;

} // namespace

Battle_Fiddler::Battle_Fiddler() : Encounter_Battle(Encounter::fiddler) {}

Battle_Fiddler::~Battle_Fiddler()
{
	// Leaving the battle takes the fiddler off the current map; without an area, or without such
	// an entity, nothing changes.
	remove_first_map_entity("fiddler");
}

Battle_Palla::Battle_Palla() : Encounter_Battle(Encounter::palla) {}

// ---- the Monster ----

Battle_Monster::Battle_Monster() : Encounter_Battle(Encounter::monster)
{
	// Without engine globals the names get no tag end.
	const std::string tag_end = velk::globals ? velk::globals->tag_end() : "";
	for (const Opening_Line &line : monster_lines) {
		add_dialogue(velk::translate(line.speaker) + tag_end, velk::translate(line.text), velk::DIALOGUE_SPEECH,
			velk::DIALOGUE_BOTTOM);
	}
}

Battle_Monster::~Battle_Monster() = default;

bool Battle_Monster::start()
{
	if (!Encounter_Battle::start()) {
		return false;
	}
	// The sound is only loaded once the base start succeeds; without it run plays nothing.
	intro_sound = std::make_unique<tav::audio::MML>("sfx/monster.mml");
	return true;
}

bool Battle_Monster::run()
{
	// The queue empties as its last line goes to the box: the roar comes the tick after.
	if (!intro_sound_played && queued_dialogues() == 0) {
		// The flag is set before playing so the roar sounds once even when no sound was loaded.
		intro_sound_played = true;
		if (intro_sound) {
			velk::play_sound(intro_sound.get());
		}
	}
	return Encounter_Battle::run();
}

// ---- Gayan ----

Battle_Gayan::Battle_Gayan() : Encounter_Battle(Encounter::gayan)
{
	add_dialogue("", velk::translate(gayan_opening_text), velk::DIALOGUE_MESSAGE, velk::DIALOGUE_BOTTOM);
}

bool Battle_Gayan::run()
{
	// The grow sound plays on the first tick only, and only when the game globals hold it.
	if (!grow_played) {
		grow_played = true;
		Ferrowyn_Globals *g = game_globals();
		if (g && g->sfx_grow) {
			velk::play_sound(g->sfx_grow.get());
		}
	}
	// A member without stats does not count as standing, and an empty party counts as all down.
	bool all_down = true;
	for (velk::Battle_Entity *member : get_players()) {
		velk::Base_Stats *stats = member->get_stats();
		if (stats && stats->hp > 0) {
			all_down = false;
		}
	}
	if (all_down && ends_without_party()) {
		// The first tick records when the wait began and hides the panels. A later tick more than
		// gayan_end_wait after it ends the battle; for example, a start at 10000 ends at 14001.
		// The base run still goes on every tick.
		if (!end_wait_started) {
			end_wait_started = true;
			end_wait_start = velk::Globals::get_ticks();
			show_panels(this, false);
		} else if (velk::Globals::get_ticks() - end_wait_start > gayan_end_wait) {
			set_done(true);
		}
	}
	return Encounter_Battle::run();
}

bool Battle_Gayan::ends_without_party() const
{
	// Any enemy with hit points left holds the end back; with none left, the milestone decides.
	for (velk::Battle_Entity *enemy : get_enemies()) {
		velk::Base_Stats *stats = enemy->get_stats();
		if (stats && stats->hp > 0) {
			return false;
		}
	}
	return milestone(milestone_last_ability);
}

// ---- helpers ----

bool remove_first_map_entity(const char *name)
{
	// Without an area game or a current area nothing is removed. Only the first entity with the
	// name goes, and the loop returns at once after removing it.
	velk::Area_Game *area_game = velk::globals ? velk::globals->area_game : nullptr;
	velk::Area *area = area_game ? area_game->get_current_area() : nullptr;
	if (area == nullptr) {
		return false;
	}
	for (velk::Map_Entity *entity : area->get_entities()) {
		if (entity->get_name() == name) {
			area->remove_entity(entity, true);
			return true;
		}
	}
	return false;
}

velk::Battle_Game *make_boss_encounter(std::string_view class_name)
{
	// Each known name gets a new battle allocated with new that the caller takes over; any other
	// name gives null.
	if (class_name == "Battle_Fiddler") {
		return new Battle_Fiddler();
	}
	if (class_name == "Battle_Palla") {
		return new Battle_Palla();
	}
	if (class_name == "Battle_Monster") {
		return new Battle_Monster();
	}
	if (class_name == "Battle_Gayan") {
		return new Battle_Gayan();
	}
	return nullptr;
}
