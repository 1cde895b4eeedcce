// Enemies of the dark: the creeping tentacles (tips that crawl from the enemy to every standing
// member and strike once all have arrived) and the darkness (pulsing black lobes and flying ghosts
// for five seconds, then a blow on every standing member), shared by several kinds; and the two
// kinds built on them, the Ghastly (tentacles) and the Reaper (darkness).
#pragma once

#include <SDL.h>

#include <array>
#include <memory>
#include <vector>

#include "battle/enemy.h"
#include "velk/clock.h"

namespace tav::audio {
class MML;
}
namespace tav::gfx {
class Image;
class Sprite;
} // namespace tav::gfx

// ---- the rules, open to tests ----

// How far (0 to 1) the k-th creep of a target (k from 0) has travelled elapsed ms after the
// attack began: -1 before it sets out (500 + 250k ms), 2 once it has arrived (2000 ms later).
float creep_progress(velk::Ticks elapsed, int k);

// Where a creep's tip is at progress p (0 to 1) of its path from a to b and on along the tail
// (40, tail_y) past b, at one speed all the way.
tav::util::Point<int> creep_path_point(tav::util::Point<int> a, tav::util::Point<int> b, int tail_y, float p);

// How opaque (0 to 1) a creep is at progress p: fading in over the first tenth, fading out over
// the last four tenths.
float creep_alpha(float p);

// The blow each target of the tentacles takes: one target twice what each of two does.
float creep_multiplier_for(int targets, float creep_multiplier);

// One ghost of the darkness: its row, its speed (pixels a second) and when it sets out (ms).
struct Darkness_Ghost {
	int y;
	int speed;
	int delay;
	bool operator==(const Darkness_Ghost &) const = default;
};

// Removes ghosts that crowd one another: two ghosts closer than two thirds of the ghost's height in
// y whose delays differ by 249 ms or less cannot both stay. Visits the list in order; each visited
// ghost erases every other ghost that crowds it.
void remove_crowded_ghosts(std::vector<Darkness_Ghost> &ghosts, int ghost_height);

// ---- the creeping tentacles ----

// What every live creeping enemy shares.
struct Creepy_Shared {
	std::array<std::unique_ptr<tav::gfx::Image>, 2> creep_images;
	std::unique_ptr<tav::audio::MML> sound;
};

class Enemy_Does_Creepy : public Ferrowyn_Battle_Enemy {
public:
	// creep_multiplier: the blow of the tentacles on each of two targets. The first live creeping
	// enemy loads the tips and their sound.
	Enemy_Does_Creepy(std::string name, float creep_multiplier);
	~Enemy_Does_Creepy() override;

	static void static_start();
	static const Kind_Resources<Creepy_Shared> &shared_resources() { return shared; }

	// Names the attack and raises the tentacles ("creepy").
	void start_creepy();
	// One tick of the attack: sends ten tips to each standing member, lets them drift as they
	// crawl, and strikes every target after five seconds; true when done.
	bool turn_creepy();
	// The tips on their way.
	void draw_creepy();

	float creep_p(int i) const;
	tav::util::Point<int> creep_pos(int i);
	tav::util::Point<float> get_drift(int i) const;
	SDL_Color get_tint(int i) const;
	bool creep_visible(int i) const;
	size_t creep_count() const { return creeps.size(); }

protected:
	struct Creep {
		velk::Battle_Entity *target;
		tav::util::Point<float> old_drift;
		tav::util::Point<float> new_drift;
		int image;
	};
	static tav::util::Point<float> new_drift();

	std::vector<Creep> creeps;
	std::vector<velk::Battle_Entity *> targets; // not owned
	velk::Ticks creep_start = 0;
	velk::Ticks drift_time = 0;
	float creep_multiplier;

private:
	static Kind_Resources<Creepy_Shared> shared;
	Kind_Share<Creepy_Shared> share{shared};
};

// ---- the darkness ----

// A part of its owning enemy: the owner starts it and polls it in its turn and draws it.
class Enemy_Does_Darkness {
public:
	// multiplier: the blow on every standing member; delay: ms before the darkness falls.
	Enemy_Does_Darkness(float multiplier, velk::Ticks delay);
	~Enemy_Does_Darkness();

	// The owner's start: its sprite goes idle when the darkness falls.
	void set_owner(Ferrowyn_Battle_Enemy *owner) { this->owner = owner; }
	// Draws the ghosts and begins the wait for the darkness.
	void start_darkness();
	// True once every standing member has been struck, five seconds after the darkness fell.
	bool turn_darkness();
	void draw_darkness();

	bool in_darkness() const { return darkness; }
	void set_in_darkness(bool value) { darkness = value; }
	const std::vector<Darkness_Ghost> &get_ghosts() const { return ghosts; }

private:
	std::unique_ptr<tav::gfx::Image> ghost_image;
	std::unique_ptr<tav::audio::MML> darkness_sound;
	std::vector<Darkness_Ghost> ghosts;
	Ferrowyn_Battle_Enemy *owner = nullptr;
	bool darkness = false;
	bool announced = false;
	velk::Ticks start_time = 0;
	float multiplier;
	velk::Ticks delay;
};

class Enemy_Ghastly : public Enemy_Does_Creepy {
public:
	Enemy_Ghastly();
	bool start() override;
	// Half the time a plain attack, else the creeping tentacles.
	bool take_turn() override;
	void draw_fore() override;

private:
	enum Mode { choose, plain, tentacles };
	Mode mode = choose;
};

class Enemy_Reaper : public Ferrowyn_Battle_Enemy {
public:
	Enemy_Reaper();
	~Enemy_Reaper() override;
	bool start() override;
	// Half the time a plain attack, else it raises its scythe ("cast") and calls the darkness.
	bool take_turn() override;
	void draw_fore() override;

	const Enemy_Does_Darkness &get_darkness() const { return darkness; }

private:
	Enemy_Does_Darkness darkness;
	std::unique_ptr<tav::audio::MML> cast_sound;
	bool plain_attack = false;
};
