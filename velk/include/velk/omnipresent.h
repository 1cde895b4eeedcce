// The always-present game: runs beside whichever game slot is active for the whole main loop and
// offers a timed screen fade, one-frame drawing hooks, the corner back button and a deferred quit.
#pragma once

#include <SDL.h>

#include <optional>
#include <vector>

#include "velk/clock.h"
#include "velk/game.h"

namespace velk {

class Step;

class Omnipresent_Game : public Game {
public:
	Omnipresent_Game() = default;

	// A press in the corner triangle becomes a press of the back key.
	void handle_event(WULX_Event *event) override;
	// Carries out a quit asked for with set_quit_game. Always true.
	bool run() override;
	// Hooks, the fade and the corner triangle, after the screens.
	void draw_fore() override;

	// After delay ms the whole screen fades to colour over duration ms and stays so until end_fade.
	void start_fade(SDL_Color colour, int delay, int duration);
	void end_fade() { fading = false; }
	bool is_fading() const { return fading; }

	void set_hide_red_triangle(bool hide) { hide_red_triangle = hide; }
	bool get_hide_red_triangle() const { return hide_red_triangle; }
	// Quits the games at the next tick that is not mini-paused.
	void set_quit_game(bool quit) { quit_game = quit; }

	// The step's draw_fore is called once in this frame's pass, before or after the fade.
	void hook_draw_fore(Step *step);
	void hook_draw_last(Step *step);
	// A step being deleted leaves the hook lists.
	void forget_hooks(Step *step);

	// The fade's strength (0 to 1) at now, or none while its delay runs.
	static std::optional<float> fade_strength(Ticks now, Ticks start, Ticks delay, Ticks duration);
	// The corner back button: x < t, y < t and x < t - y, t being the tile size.
	static bool in_corner_triangle(float x, float y, int tile_size);

private:
	void draw_hooks(std::vector<Step *> &hooks);

	bool fading = false;
	Ticks fade_start = 0;
	int fade_delay = 0;
	int fade_duration = 0;
	SDL_Color fade_colour = {0, 0, 0, 0};
	std::vector<Step *> draw_fore_hooks;
	std::vector<Step *> draw_last_hooks;
	bool hide_red_triangle = false;
	bool quit_game = false;
};

} // namespace velk
