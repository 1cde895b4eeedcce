// A step that plays one animation of a sprite to its end.
#include "velk/play_animation_step.h"

#include "sprock/sprite.h"

namespace velk {

Play_Animation_Step::Play_Animation_Step(tav::gfx::Sprite *sprite, std::string animation, Task *task) :
	Step(task), sprite(sprite), animation(std::move(animation))
{
}

Play_Animation_Step::~Play_Animation_Step()
{
	// The sprite outlives the step: a callback left behind would call into freed memory.
	if (sprite) {
		sprite->clear_end_callback(this);
	}
}

void Play_Animation_Step::start()
{
	if (!sprite) {
		set_done(true);
		return;
	}
	sprite->set_animation(animation, animation_ended, this);
	sprite->reset();
	sprite->start();
}

bool Play_Animation_Step::run()
{
	return !done;
}

void Play_Animation_Step::animation_ended(void *data)
{
	static_cast<Play_Animation_Step *>(data)->set_done(true);
}

void Play_Animation_Step::set_done(bool value)
{
	done = value;
	if (done) {
		send_done_signal();
	}
}

} // namespace velk
