// A number or short text floating over the scene for one second (battle damage, for instance),
// drawn above the screens and the fade through the always-present game's one-frame hooks.
#pragma once

#include <SDL.h>

#include <string>

#include "sprock/geometry.h"
#include "velk/clock.h"
#include "velk/step.h"

namespace velk {

class Special_Number_Step : public Step {
public:
	enum Movement_Type {
		MOVEMENT_JITTER = 0, // a random shake within one pixel
		MOVEMENT_RISE = 1,	 // 3 pixels up over the second
	};

	static constexpr Ticks duration = 1000;

	// position in virtual-screen pixels; with draw_last the text is drawn after everything else.
	Special_Number_Step(SDL_Color colour, SDL_Color shadow_colour, std::string text, tav::util::Point<int> position,
		Movement_Type movement, Task *task, bool draw_last);

	void start() override;
	bool run() override;
	// The first call of each pair registers the step with the always-present game for this
	// frame; the second, from the always-present game, draws.
	void draw_fore() override;

	// Where the text stands, relative to its position, `elapsed` ms after the start; jitter_x and
	// jitter_y are draws of rand(0, 1000).
	static tav::util::Point<float> movement_offset(int movement, Ticks elapsed, int jitter_x, int jitter_y);

	// The point the text is drawn at in the frame drawn now (draws the jitter for jittering text).
	tav::util::Point<float> draw_position();

	const std::string &get_text() const { return text; }
	SDL_Color get_colour() const { return colour; }
	SDL_Color get_shadow_colour() const { return shadow_colour; }
	Movement_Type get_movement() const { return movement; }
	tav::util::Point<int> get_position() const { return position; }

private:
	SDL_Color colour;
	SDL_Color shadow_colour;
	std::string text;
	tav::util::Point<int> position;
	Movement_Type movement;
	bool draw_last;
	Ticks start_time = 0;
	unsigned draw_counter = 0;
};

} // namespace velk
