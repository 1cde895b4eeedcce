// Enemies that cast the party's own spells back at it: the Shocker (Bolt, behind a flickering
// glowing ring), the Flare (Fire, at one member or at the whole party, over a heat haze) and the
// Wraith (a fireball from its hand, or two quick strikes in one swing). Each deals the blow itself
// once the spell's effect has reported its end.
#pragma once

#include <memory>
#include <vector>

#include "battle/enemy.h"
#include "velk/clock.h"

class Fire_Step;

namespace tav::gfx {
class Image;
class Sprite;
} // namespace tav::gfx

// The blow each target of a Flare's Fire takes when it burns n targets: more in all, less each.
float flare_multiplier(int targets);

// The flame base's brightness (0.5 to 1) at game time now: up and down every 300 ms.
float flare_pulse(velk::Ticks now);

// The Shockers' glowing ring, blurred at six strengths for every frame of the ring, made once for
// all Shockers (and again after the graphics device comes back) so that drawing costs no blur.
struct Shocker_Ring_Table {
	std::vector<std::unique_ptr<tav::gfx::Image>> images; // blur level (0 to 5) x frames + frame
	int frames = 0;
	~Shocker_Ring_Table();
};

class Enemy_Shocker : public Ferrowyn_Battle_Enemy {
public:
	Enemy_Shocker();
	~Enemy_Shocker() override;
	// Ends by taking its share of the ring table (found_device), made by the first Shocker.
	bool start() override;
	// Half the time a plain attack; else a Bolt at a member, striking (x1.333) once it has ended.
	bool take_turn() override;
	// The glowing ring behind it, at a random blur each frame so it flickers; it fades with the
	// Shocker when it dies.
	void draw_back() override;
	// The ring table goes with the device when no Shocker holds it any more.
	void lost_device() override;
	// The first Shocker to come back makes the table again.
	void found_device() override;

	static void spell_effect_callback(void *data);
	void set_spell_effect_done(bool value) { spell_effect_done = value; }

	// The program's start: no Shocker holds the table, and there is none.
	static void static_start();
	static int holders() { return count; }
	static const Shocker_Ring_Table *get_prerendered() { return prerendered.get(); }
	// How often a table has been made since the program's start.
	static int tables_made() { return tables_made_count; }
	// The image to draw for a blur level draw (0 to 5) and a ring frame, or null.
	static tav::gfx::Image *ring_image(int level, int frame);

private:
	static void prerender(tav::gfx::Sprite *ring);
	void release_table();

	bool holds_table = false;
	static std::unique_ptr<Shocker_Ring_Table> prerendered;
	static int count;
	static int tables_made_count;

	bool in_turn = false;
	bool plain_attack = false;
	bool spell_effect_done = false;
	velk::Battle_Player *target = nullptr;
	std::unique_ptr<tav::gfx::Sprite> ring;
};

class Enemy_Flare : public Ferrowyn_Battle_Enemy {
public:
	Enemy_Flare();
	~Enemy_Flare() override;
	bool start() override;
	// A Fire at one member, or (one time in three, when nobody has fallen) at the whole party;
	// every target burns once all the effects have ended.
	bool take_turn() override;
	// The heat haze over the background above it and its pulsing flame base.
	void draw_back() override;

	static void spell_effect_callback(void *data);
	void set_spell_effect_done() { effects_done++; }

private:
	void draw_heat_haze();

	int effects_done = 0;
	std::vector<velk::Battle_Entity *> targets; // not owned; empty between turns
	velk::Ticks start_time = 0;
	std::unique_ptr<tav::gfx::Sprite> bottom;
};

class Enemy_Wraith : public Ferrowyn_Battle_Enemy {
public:
	Enemy_Wraith();
	~Enemy_Wraith() override;
	bool start() override;
	// Half the time a fireball from its hand (x2.0 once it has burnt out); else a swing that
	// strikes at its third frame and again at its end, each on a member of its own.
	bool take_turn() override;

	static void spell_effect_callback(void *data);
	void set_spell_effect_done() { effects_done++; }
	// The end of "cast": the Wraith lowers its hand.
	static void wraith_sprite_callback(void *data);

private:
	// The fireball flies from the Wraith's hand to its target's feet.
	void aim_fireball(Fire_Step *fire);
	bool take_double_strike();

	int effects_done = 0;
	bool in_turn = false;
	bool double_strike = false;
	velk::Battle_Player *spell_target = nullptr;
	int frame_seen = 0;
	int hits_dealt = 0;
	velk::Battle_Player *first_target = nullptr;
	velk::Battle_Player *second_target = nullptr;
};
