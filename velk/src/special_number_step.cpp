// A number or short text floating over the scene for one second.
#include "velk/special_number_step.h"

#include "sprock/font.h"
#include "sprock/mt19937ar.h"
#include "sprock/sprock.h"
#include "velk/globals.h"
#include "velk/omnipresent.h"

namespace velk {

Special_Number_Step::Special_Number_Step(SDL_Color colour, SDL_Color shadow_colour, std::string text,
	tav::util::Point<int> position, Movement_Type movement, Task *task, bool draw_last) :
	Step(task),
	colour(colour),
	shadow_colour(shadow_colour),
	text(std::move(text)),
	position(position),
	movement(movement),
	draw_last(draw_last)
{
}

void Special_Number_Step::start()
{
	// Marks when the text appears; run and the rise in draw_position both measure from this tick.
	start_time = Globals::get_ticks();
}

bool Special_Number_Step::run()
{
	// Keeps the step, and so the text, alive until duration ticks have passed since start; only
	// then are monitors told it is done.
	if (Globals::get_ticks() < start_time + duration) {
		return true;
	}
	send_done_signal();
	return false;
}

// Gives the offset from position for this frame. Jitter turns each random value of 0 to 1000 into
// 0 to 1 unit, so 250 gives 0.25. Rise moves up linearly, reaching 3 units after one second, and
// then stays there: 500 ticks elapsed gives -1.5.
tav::util::Point<float> Special_Number_Step::movement_offset(int movement, Ticks elapsed, int jitter_x, int jitter_y)
{
	switch (movement) {
	case MOVEMENT_JITTER:
		return {static_cast<float>(jitter_x) / 1000.0f, static_cast<float>(jitter_y) / 1000.0f};
	case MOVEMENT_RISE: {
		float t = static_cast<float>(elapsed) / 1000.0f;
		return {0.0f, t > 1.0f ? -3.0f : -3.0f * t};
	}
	default:
		return {0.0f, 0.0f};
	}
}

tav::util::Point<float> Special_Number_Step::draw_position()
{
	int jitter_x = 0;
	int jitter_y = 0;
	// A new random pair on every frame makes the text shake around position.
	if (movement == MOVEMENT_JITTER) {
		jitter_x = tav::util::rand(0, 1000);
		jitter_y = tav::util::rand(0, 1000);
	}
	tav::util::Point<float> offset = movement_offset(movement, Globals::get_ticks() - start_time, jitter_x, jitter_y);
	return {static_cast<float>(position.x) + offset.x, static_cast<float>(position.y) + offset.y};
}

void Special_Number_Step::draw_fore()
{
	// Calls come in pairs. The first call of each pair only hooks this step into the
	// always-present game's last or fore drawing and returns. The second call does the drawing.
	bool first_of_pair = draw_counter % 2 == 0;
	draw_counter++;
	Omnipresent_Game *omnipresent = globals ? globals->omnipresent_game : nullptr;
	if (first_of_pair && omnipresent) {
		if (draw_last) {
			omnipresent->hook_draw_last(this);
		} else {
			omnipresent->hook_draw_fore(this);
		}
		return;
	}
	// Without an always-present game there is no second call: draw at once.
	draw_counter += first_of_pair ? 1 : 0;
	tav::gfx::Font *font = tav::sprock::font;
	tav::util::Point<float> at = draw_position();
	if (!font) {
		return;
	}
	font->enable_shadow(shadow_colour, tav::gfx::Font::FULL_SHADOW);
	font->draw(colour, text, at, true, false);
	font->disable_shadow();
}

} // namespace velk
