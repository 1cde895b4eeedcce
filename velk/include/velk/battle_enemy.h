// What every enemy kind shares: its worth in gold and experience, the default attack, the die
// effect and sounds, and its drawing (with the die shaders).
#pragma once

#include <SDL.h>

#include "velk/battle_entity.h"
#include "velk/clock.h"

namespace tav::audio {
class Sound;
}
namespace tav::gfx {
class Image;
}

namespace velk {

class Battle_Player;

class Battle_Enemy : public Battle_Entity {
public:
	explicit Battle_Enemy(std::string name);
	// Deletes the stats, the sprite and the kind's own sounds.
	~Battle_Enemy() override;

	bool take_turn() override;
	void draw() override;
	// hp 0 or less and the die effect over.
	bool is_dead() override;
	// The base rule, then the die effect (re)starts when hp is 0 or less.
	void take_damage(int amount, int kind, int number_offset) override;
	// The die effect starts now.
	virtual void set_dead();
	virtual void set_position(tav::util::Point<int> p);

	int get_experience() const { return experience; }
	int get_gold() const { return gold; }
	tav::util::Point<int> get_position() const;
	bool remove_when_dead() const { return remove_when_dead_flag; }
	bool use_death_sound() const { return use_death_sound_flag; }

	// The default attack, polled once per tick until it returns true: the attack sound and
	// "attack" animation, then a hit on the target (or on every party fighter).
	bool turn_attack(Battle_Player *target, int number_offset);
	// The same on a living party fighter picked at random and kept while the attack runs.
	bool turn_attack();
	// The "attack" animation has ended.
	void sprite_done();
	void play_die_sound();
	// A party fighter with hp above 0 picked with one raw draw, or null when none is left.
	Battle_Player *rand_living_player();

	// The die effect's progress at now (0 to 1).
	float die_progress() const;

	void draw_enemy(SDL_Color tint, tav::gfx::Image *image, tav::util::Point<float> at, float factor);
	void draw_boss(SDL_Color tint, tav::gfx::Image *image, tav::util::Point<float> at, int frame, int num_frames,
		float factor);

	// The boss die shader's four phases for a progress t: p, p2, p3, p4.
	struct Boss_Phases {
		float p, p2, p3, p4;
	};
	static Boss_Phases boss_phases(float t);

protected:
	tav::util::Point<float> get_anchor() override;

	int die_time = 1000;
	int experience = 0;
	int gold = 0;
	tav::audio::Sound *attack_sound = nullptr; // owned; replaces the globals' sound
	tav::audio::Sound *die_sound = nullptr;	   // owned; replaces the globals' sound
	tav::util::Point<float> position;
	Ticks dead_time = 0;
	bool attack_started = false;
	bool attack_animation_done = false;
	Battle_Player *attack_target = nullptr;
	bool attacks_all = false;
	bool draw_as_boss = false;
	bool use_die_shader = true;
	bool use_death_sound_flag = true;
	bool remove_when_dead_flag = true;
	bool play_attack_sound = true;
};

} // namespace velk
