// The mark of a hit: the struck fighter shows its "hit" animation while the "hit" sprite plays once beside
// it; then the fighter's animation comes back and the step signals done.
#pragma once

#include <memory>
#include <string>

#include "sprock/geometry.h"
#include "velk/clock.h"
#include "velk/step.h"

namespace tav::gfx {
class Sprite;
}
namespace velk {
class Battle_Entity;
}

class Hit_Step : public velk::Step {
public:
	// The mark starts delay ms from now (game clock) and plays on the game's logic, whether or not a
	// frame is drawn (a loop behind its time, or the fast clock, skips frames).
	Hit_Step(velk::Battle_Entity *entity, int delay, velk::Task *task);
	~Hit_Step() override;
	bool run() override;
	void draw() override;

	bool is_done() const { return done; }
	tav::util::Point<int> get_position() const { return position; }

	// Where the mark goes beside a fighter whose frame is entity_h high: one pixel out, raised to the top of
	// the fighter when the mark is taller.
	static tav::util::Point<int> mark_offset(int entity_h, int mark_h);
	// Whether an animation is left as it is by a hit ("dead" and "die").
	static bool keeps_animation(const std::string &animation);

private:
	void finish();

	velk::Ticks start_time;
	velk::Battle_Entity *entity; // not owned
	std::unique_ptr<tav::gfx::Sprite> hit_sprite;
	tav::util::Size<int> hit_size;
	bool done = false;
	bool started = false;
	std::string saved_animation;
	int flags = 0;
	tav::gfx::Sprite *entity_sprite; // not owned
	tav::util::Point<int> position;
};
