// Enemy kinds that cross the field to strike: the Rocky, which leaps onto its target and slams
// it, and the Cyclone, which whirls over, may blind its target, and whirls back.
#pragma once

#include <SDL.h>

#include <memory>
#include <vector>

#include "battle/enemy.h"
#include "velk/clock.h"

namespace tav::audio {
class MML;
class Sample;
} // namespace tav::audio
namespace velk {
class Battle_Player;
}

// How far along (0 to 1) a walk in three hops is at f (0 to 1): each third of the way is a hop
// that starts fast and slows as it lands.
float hop_progress(float f);

// Where a leaping enemy stands at progress p (0 to 1) of its jump from `from` to `to`: along the
// line, lifted by an arc 50 pixels high.
tav::util::Point<float> jump_point(tav::util::Point<float> from, tav::util::Point<float> to, float p);

// What every live Rocky shares.
struct Rocky_Shared {
	std::unique_ptr<tav::audio::MML> slam;
};

class Enemy_Rocky : public Ferrowyn_Battle_Enemy {
public:
	Enemy_Rocky();
	~Enemy_Rocky() override;
	bool start() override;
	// Half the time a plain attack; else it leaps onto a member and slams (x1.333) as it lands.
	bool take_turn() override;
	void draw() override;
	void draw_fore() override;

	static void static_start();
	// The end of a "slam": back to idle, the next stage, the slam sound.
	static void sprite_callback(void *data);

private:
	void slam_ended();
	tav::util::Point<float> landing_point();

	bool in_turn = false;
	bool plain_attack = false;
	velk::Ticks turn_start = 0;
	velk::Battle_Player *target = nullptr;
	int stage = 0;
	int slam_length = 0;
	static Kind_Resources<Rocky_Shared> shared;
	Kind_Share<Rocky_Shared> share{shared};
};

// What every live Cyclone shares: its wind, looping while any Cyclone lives.
struct Cyclone_Shared {
	std::unique_ptr<tav::audio::MML> loop_sound;
	~Cyclone_Shared();
};

class Enemy_Cyclone : public Ferrowyn_Battle_Enemy {
public:
	Enemy_Cyclone();
	~Enemy_Cyclone() override;
	bool start() override;
	// Whirls over to a member, spins there stirring up dust, hits (x1.0; a hit that leaves the
	// member standing blinds it half the time) and whirls back: 3 seconds.
	bool take_turn() override;
	void draw() override;
	void draw_fore() override;

	static void static_start();
	static const Kind_Resources<Cyclone_Shared> &shared_resources() { return shared; }

private:
	struct Dust {
		float angle;
		float radius;
		int delay;
		SDL_Color colour;
	};
	tav::util::Size<int> image_size() const;

	bool in_turn = false;
	velk::Ticks turn_start = 0;
	std::vector<Dust> dust;
	velk::Battle_Player *target = nullptr;
	tav::util::Point<float> destination;
	tav::util::Point<float> home;
	bool stir_played = false;
	bool hit_dealt = false;
	std::unique_ptr<tav::audio::MML> stir_up_dust;
	static Kind_Resources<Cyclone_Shared> shared;
	Kind_Share<Cyclone_Shared> share{shared};
};

// What every live Shadow shares: its footsteps.
struct Shadow_Shared {
	std::unique_ptr<tav::audio::Sample> footsteps;
};

class Enemy_Shadow : public Ferrowyn_Battle_Enemy {
public:
	Enemy_Shadow();
	~Enemy_Shadow() override;
	bool start() override;
	// Walks up to a member in three hops, strikes once or (two times in five) twice, and walks
	// back; a first strike that fells the member cuts the turn short.
	bool take_turn() override;

	static void static_start();
	static const Kind_Resources<Shadow_Shared> &shared_resources() { return shared; }

private:
	void play_footsteps();
	void strike();

	bool in_turn = false;
	int strikes = 1;
	int strikes_dealt = 0;
	velk::Ticks turn_start = 0;
	tav::util::Point<float> home;
	tav::util::Point<float> destination;
	velk::Battle_Player *target = nullptr;
	bool last_strike_done = false;
	bool return_steps_played = false;
	bool attack_sound_played = false;
	int numbers_stacked = 0;
	static Kind_Resources<Shadow_Shared> shared;
	Kind_Share<Shadow_Shared> share{shared};
};

class Enemy_Sandworm : public Ferrowyn_Battle_Enemy {
public:
	Enemy_Sandworm();
	~Enemy_Sandworm() override;
	bool start() override;
	// Two times in three a plain attack; else it burrows ("hide") and comes back healed by 500,
	// even beyond its most hp.
	bool take_turn() override;

	// The end of "hide": back to idle, and the burrow is done.
	static void hide_done_callback(void *data);
	void set_hide_done(bool value) { hide_done = value; }

private:
	bool in_turn = false;
	bool heal_mode = false;
	bool hide_done = false;
	velk::Ticks turn_start = 0;
	bool second_sound_played = false;
};
