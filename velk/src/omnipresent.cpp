// The always-present game: fade timing, drawing hooks, the corner back button, the deferred quit.
#include "velk/omnipresent.h"

#include <algorithm>

#include "sprock/gfx.h"
#include "sprock/primitives.h"
#include "sprock/sprock.h"
#include "velk/globals.h"
#include "velk/step.h"
#include "wulx3/event.h"

namespace velk {

void Omnipresent_Game::start_fade(SDL_Color colour, int delay, int duration)
{
	fading = true;
	fade_colour = colour;
	fade_delay = delay;
	fade_duration = duration;
	fade_start = Globals::get_ticks();
}

std::optional<float> Omnipresent_Game::fade_strength(Ticks now, Ticks start, Ticks delay, Ticks duration)
{
	Ticks end = start + delay + duration;
	Ticks remaining = now > end ? 0 : end - now;
	if (remaining > duration) {
		return std::nullopt;
	}
	// A fade of no length is at full strength once its delay has passed.
	if (duration <= 0) {
		return 1.0f;
	}
	return 1.0f - static_cast<float>(remaining) / static_cast<float>(duration);
}

bool Omnipresent_Game::in_corner_triangle(float x, float y, int tile_size)
{
	float t = static_cast<float>(tile_size);
	return x < t && y < t && x < t - y;
}

void Omnipresent_Game::hook_draw_fore(Step *step)
{
	draw_fore_hooks.push_back(step);
}

void Omnipresent_Game::hook_draw_last(Step *step)
{
	draw_last_hooks.push_back(step);
}

void Omnipresent_Game::forget_hooks(Step *step)
{
	std::erase(draw_fore_hooks, step);
	std::erase(draw_last_hooks, step);
}

void Omnipresent_Game::draw_hooks(std::vector<Step *> &hooks)
{
	// Through handles: drawing one hook may delete another. Whatever registers during the pass
	// is dropped with the list; a step that wants every frame registers from its own drawing.
	std::vector<Step_Handle<Step>> now;
	for (Step *step : hooks) {
		now.push_back(Step::handle_of(step));
	}
	for (const Step_Handle<Step> &handle : now) {
		if (Step *step = handle.get()) {
			step->draw_fore();
		}
	}
	hooks.clear();
}

namespace {

// Every channel, alpha included, times factor (colours are premultiplied).
SDL_Color scaled(SDL_Color colour, float factor)
{
	return {static_cast<Uint8>(colour.r * factor), static_cast<Uint8>(colour.g * factor),
		static_cast<Uint8>(colour.b * factor), static_cast<Uint8>(colour.a * factor)};
}

} // namespace

void Omnipresent_Game::draw_fore()
{
	draw_hooks(draw_fore_hooks);
	// Text drawn so far must not be covered later, out of order.
	tav::gfx::internal::flush_font_batches();
	if (fading) {
		std::optional<float> strength = fade_strength(Globals::get_ticks(), fade_start, fade_delay, fade_duration);
		if (strength) {
			tav::gfx::draw_filled_rectangle(scaled(fade_colour, *strength), {0, 0},
				tav::util::Size<float>(tav::sprock::screen_size));
		}
	}
	draw_hooks(draw_last_hooks);
	if (!hide_red_triangle && globals) {
		float far = static_cast<float>(tav::sprock::tile_size - 1);
		tav::gfx::draw_filled_triangle(scaled(globals->red_triangle_colour, 0.5f), {0, 0}, {far, 0}, {0, far});
	}
}

bool Omnipresent_Game::run()
{
	if (quit_game) {
		quit_game = false;
		if (globals) {
			globals->quit(true);
		}
	}
	return true;
}

void Omnipresent_Game::handle_event(WULX_Event *event)
{
	if (hide_red_triangle || !event || event->type != WULX_MOUSE_DOWN || event->mouse.is_repeat) {
		return;
	}
	if (!in_corner_triangle(event->mouse.x, event->mouse.y, tav::sprock::tile_size)) {
		return;
	}
	SDL_Event back{};
	back.type = SDL_KEYDOWN;
	back.key.keysym.sym = globals ? globals->key_b2 : SDLK_ESCAPE;
	SDL_PushEvent(&back);
}

} // namespace velk
