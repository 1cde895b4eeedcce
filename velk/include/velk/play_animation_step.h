// A step that plays one animation of a sprite to its end.
#pragma once

#include <string>

#include "velk/step.h"

namespace tav::gfx {
class Sprite;
}

namespace velk {

class Play_Animation_Step : public Step {
public:
	// The sprite is not owned.
	Play_Animation_Step(tav::gfx::Sprite *sprite, std::string animation, Task *task);
	// Leaves the sprite without a callback into this step.
	~Play_Animation_Step() override;

	void start() override;
	bool run() override;

	// true ends the step (a looping animation ends only so).
	void set_done(bool value);

private:
	static void animation_ended(void *data);

	tav::gfx::Sprite *sprite;
	std::string animation;
	bool done = false;
};

} // namespace velk
