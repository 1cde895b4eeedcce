// A step that fades the current area's overlay colour in or out.
#include "velk/fade_step.h"

#include <algorithm>

#include "velk/area.h"
#include "velk/area_game.h"
#include "velk/globals.h"

namespace velk {

Fade_Step::Fade_Step(SDL_Color colour, bool out, int duration, Task *task) :
	Step(task), colour(colour), out(out), duration(duration)
{
}

void Fade_Step::start()
{
	start_time = Globals::get_ticks();
}

SDL_Color Fade_Step::overlay_at(SDL_Color colour, bool out, int duration, Ticks elapsed)
{
	// A fade of no length is at its end at once.
	float x = duration <= 0 ? 1.0f
							: static_cast<float>(std::min<Ticks>(elapsed, static_cast<Ticks>(duration))) /
			static_cast<float>(duration);
	if (!out) {
		x = 1.0f - x;
	}
	return {static_cast<Uint8>(colour.r * x), static_cast<Uint8>(colour.g * x), static_cast<Uint8>(colour.b * x),
		static_cast<Uint8>(255 * x)};
}

bool Fade_Step::run()
{
	Ticks elapsed = Globals::get_ticks() - start_time;
	Area *area = globals && globals->area_game ? globals->area_game->get_current_area() : nullptr;
	if (area) {
		area->set_overlay_colour(overlay_at(colour, out, duration, elapsed));
	}
	if (duration <= 0 || elapsed >= static_cast<Ticks>(duration)) {
		send_done_signal();
		return false;
	}
	return true;
}

} // namespace velk
