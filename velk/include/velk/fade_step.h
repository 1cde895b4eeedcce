// A step that fades the current area's overlay colour in or out.
#pragma once

#include <SDL.h>

#include "velk/clock.h"
#include "velk/step.h"

namespace velk {

class Fade_Step : public Step {
public:
	// out: from nothing to the full colour over duration ms (and left there); else from the full
	// colour to nothing. The colour's own alpha is not used.
	Fade_Step(SDL_Color colour, bool out, int duration, Task *task);
	void start() override;
	bool run() override;

	// The overlay elapsed ms into a fade.
	static SDL_Color overlay_at(SDL_Color colour, bool out, int duration, Ticks elapsed);

private:
	SDL_Color colour;
	bool out;
	int duration;
	Ticks start_time = 0;
};

} // namespace velk
