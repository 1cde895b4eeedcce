// The vampire ability vFire: the game's animated dragon flies in with beating wings, breathes three fireballs
// from its mouth at the first living enemy (at keys 240, 290 and 340 of its flight) and flies off. The step
// ends once the third fireball has burnt out, and earns the dragon's achievement.
//
// The spell table makes one vFire_Step per target, yet there is one dragon: the first step of a cast owns it,
// its fireballs and the achievement; the others end at once.
#pragma once

#include <memory>

#include <glm/glm.hpp>

#include "sprock/geometry.h"
#include "velk/clock.h"
#include "velk/step.h"

namespace tav::audio {
class Sample;
}
namespace velk {
class Battle_Entity;
}

class vFire_Step : public velk::Step {
public:
	static constexpr int fireball_count = 3;
	// A fireball leaves once the dragon's animation is past each of these keys.
	static constexpr int fireball_after[fireball_count] = {239, 289, 339};
	static constexpr int achievement = 7;

	explicit vFire_Step(velk::Task *task);
	~vFire_Step() override;

	bool run() override;
	void draw_fore() override;
	void start() override;

	// The dragon's animation has ended.
	static void model_callback(void *step);
	void model_done() { dragon_done = true; }
	// One fireball's effect has ended.
	static void spell_effect_callback(void *step);
	void count_fireballs() { fireballs_done++; }

	// Once at program start: no dragon flies.
	static void static_start();

	// Where the fire leaves the dragon's mouth, in virtual-screen pixels: vertex 799 of its node "Model", or
	// the model's origin when the node is missing or too small.
	tav::util::Point<float> get_mouth_pos() const;

	bool owns_dragon() const { return owner == this; }
	int get_fireball_stage() const { return fireball_stage; }
	int get_fireballs_done() const { return fireballs_done; }
	int get_flaps_played() const { return flaps_played; }
	bool is_dragon_done() const { return dragon_done; }

	// The key of the dragon's flight now; kept by the step's own clock when the model has no flight.
	int current_frame() const;

private:
	void get_mvp(glm::mat4 &model_view, glm::mat4 &projection) const;
	// Fireball n from the mouth at the target, through the spell table's fire.
	void launch_fireball(int n, velk::Battle_Entity *target);
	void draw_dragon();

	velk::Ticks start_time = 0;
	int last_frame = 0;
	std::unique_ptr<tav::audio::Sample> wings;
	int flaps_played = 0;
	int fireball_stage = 0;
	int fireballs_done = 0;
	bool dragon_done = false;

	static vFire_Step *owner;
};
