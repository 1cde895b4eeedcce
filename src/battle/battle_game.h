// The game's battle: the engine's battle base with the game's rules for a hit, the queue of dialogues an
// encounter shows, the hooks for the wipes in and out, the hit effect, the party's fighters and the retry
// question after a lost boss battle, and the drawing of the battle screen with its stat panels.
//
// Every encounter derives from it and adds its enemies in start (after the base's start) and its found object.
// One battle exists at a time; fighters reach it through the engine globals' battle slot.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "velk/battle_entity.h"
#include "velk/battle_game.h"
#include "velk/globals.h"

namespace tav::gfx {
class Image;
}

class Ferrowyn_Battle_Game : public velk::Battle_Game {
public:
	// The frames "battle_bgs/<background>1.tga", 2, ... shown frame_delay_ms each (0 or less: a still
	// picture); the tint follows the background.
	Ferrowyn_Battle_Game(std::string background, int frame_delay_ms);
	~Ferrowyn_Battle_Game() override;

	// The queued dialogues one at a time (while no hit effect runs), then the engine's turn loop.
	bool run() override;
	// The background, the fighters with their poison and blindness marks, the effects.
	void draw() override;
	// The stat panels, the indicator box and, once a lost battle is over, the fade colour.
	void draw_fore() override;

	// The party's fighter for member index.
	velk::Battle_Player *create_player(int index) override;
	// A rumble, then the covering wipe on the map; the battle takes the slot under full black.
	void start_transition_in() override;
	// Clears the boss-retry flag and starts the covering wipe out of the battle.
	void start_transition_out() override;
	// The struck fighter flinches while the hit mark plays beside it; counted until it ends.
	void start_hit_effect(velk::Battle_Entity *target) override;
	// The yes/no question whether to fight a lost boss battle again, above the faded screen.
	void show_retry_boss_gui() override;
	// The answer of the retry question: data is the dialog's Yes_No_Result.
	static void retry_boss_callback(void *data);

	// One physical hit: lucky miss (a floating miss word, 0), critical hit, elements, defending, spread.
	int get_damage(velk::Battle_Entity *attacker, velk::Battle_Entity *target, int y_offset) override;
	// Whether the attack misses by luck or lands a critical hit (also used by spells and abilities).
	void get_lucky_misses(velk::Battle_Entity *attacker, velk::Battle_Entity *target, bool *miss, bool *critical);
	// Whether the battle now comes to its end with its whole party down, so a member's fall need not
	// end the game; false unless an encounter has such an end.
	virtual bool ends_without_party() const { return false; }

	// Queues a dialogue shown once the earlier ones are closed (encounters queue their opening lines).
	void add_dialogue(std::string tag, std::string text, velk::Dialogue_Type type, velk::Dialogue_Position position);
	size_t queued_dialogues() const { return dialogue_texts.size(); }
	// The fighters the acting member targets (drawn highlighted in the panels); empty clears.
	void set_highlighted_entities(std::vector<velk::Battle_Entity *> entities);
	const std::vector<velk::Battle_Entity *> &get_highlighted_entities() const { return highlighted; }
	// The palette colour the background tints effects with.
	SDL_Color get_tint() const { return tint; }
	// The background frame drawn last, or null when there is none.
	tav::gfx::Image *get_background() const;
	// Where the battle picture (the background) lies on the screen, in virtual pixels; empty without one.
	// The screen beside it is black.
	tav::util::Rectangle<int> picture_bounds() const;
	int get_background_frame() const { return background_frame; }
	// Both stat panels have been shown once (after the wipe in): the panels are drawn from then on.
	bool are_panels_seen() const { return panels_seen; }

	// The pulsing arrow beside a targeted fighter, pointing at it (the acting member's top layer draws it).
	void draw_selection_arrow(velk::Battle_Entity *entity);
	// A small box on top of the stat panels at the left margin, with the text in white (what a list's row
	// costs while a member chooses).
	void draw_cost_box(const std::string &text);

protected:
	// The floating miss word beside the target, counted as a hit effect.
	void show_miss(velk::Battle_Entity *target, int y_offset);
	// Shows the next queued dialogue when nothing else holds the turns.
	void run_dialogue_queue();

	void draw_status_marks(velk::Battle_Entity *entity);
	// Paints the screen beside the battle picture black again: what the fighters and the effects
	// drew there is left out, as the bars are.
	void cover_beside_picture();
	void draw_enemy_panel();
	void draw_party_panel();
	void draw_indicator();

	std::vector<velk::Battle_Entity *> highlighted; // not owned
	std::vector<std::string> dialogue_tags;
	std::vector<std::string> dialogue_texts;
	std::vector<velk::Dialogue_Type> dialogue_types;
	std::vector<velk::Dialogue_Position> dialogue_positions;
	int background_frame = 0;
	SDL_Color tint{};
	bool panels_seen = false;
};

// The battle in the engine globals' slot when it is the game's, else null.
Ferrowyn_Battle_Game *current_battle();

// Shows or hides both stat panels, the enemies' and the party's.
void show_panels(velk::Battle_Game *battle, bool shown);

// A number or word floating beside the target (3/4 of a tile in, y_offset pixels down), rising or
// jittering in place; its end counts as a hit effect done, so the caller counts it in first
// (inc_waiting_for_hit).
void show_floating_text(velk::Battle_Game *battle, velk::Battle_Entity *target, const std::string &text,
	SDL_Color colour, SDL_Color shadow, bool rise, int y_offset = 0);

// The fighter whose ticket (Battle_Entity::get_ticket) a callback's data is, while it is still in the
// battle in the engine globals' slot, else null: an effect or a screen may answer after its fighter has
// left, and by then another fighter may have been made at its address.
template <typename Fighter>
Fighter *fighter_in_battle(void *ticket)
{
	velk::Battle_Game *battle = velk::globals ? velk::globals->battle_game : nullptr;
	if (!battle || !ticket)
		return nullptr;
	for (velk::Battle_Entity *entity : battle->get_all_entities()) {
		if (entity->get_ticket() == ticket)
			return dynamic_cast<Fighter *>(entity);
	}
	return nullptr;
}
