// The darkness over the whole screen.
#include "core/darkness_overlay.h"

#include <cmath>

#include "core/globals.h"
#include "sprock/gfx.h"
#include "sprock/image.h"
#include "sprock/primitives.h"
#include "sprock/shader.h"
#include "sprock/sprock.h"

// Example: elapsed 3000 gives running, t = 500 / 2500 = 0.2 and dark_first false (3000 is past the
// first half). Elapsed 5000 or more returns the defaults: not running, t 0, dark_first true.
Darkness_Phase darkness_phase(unsigned elapsed_ms)
{
	Darkness_Phase phase;
	if (elapsed_ms >= darkness_ms) {
		return phase;
	}
	phase.running = true;
	phase.t = static_cast<float>(elapsed_ms % darkness_half_ms) / static_cast<float>(darkness_half_ms);
	phase.dark_first = elapsed_ms % darkness_ms < darkness_half_ms;
	return phase;
}

Darkness_Overlay::Darkness_Overlay() = default;

Darkness_Overlay::~Darkness_Overlay() = default;

// The next draw then makes a new work image.
void Darkness_Overlay::release()
{
	image.reset();
}

// The shader paints into a work image twice the screen's size, which is then stretched down onto
// the back buffer. The centre point sits 6 px right of and 18 px below the image's middle, and
// maxx is its distance from the top-left corner. The two colours swap between the halves.
void Darkness_Overlay::draw(const Darkness_Phase &phase)
{
	using tav::util::Point;
	using tav::util::Size;
	Ferrowyn_Globals *g = game_globals();
	if (g == nullptr || !g->darkness_shader) {
		return;
	}
	const Size<int> screen = tav::sprock::screen_size;
	if (!image || made_for.w != screen.w || made_for.h != screen.h) {
		image = std::make_unique<tav::gfx::Image>(Size<int>{screen.w * 2, screen.h * 2});
		made_for = screen;
	}
	const Size<int> size = image->size;

	tav::gfx::set_target_image(image.get());
	tav::gfx::clear(tav::sprock::transparent);
	tav::gfx::Shader *shader = g->darkness_shader.get();
	tav::sprock::current_shader = shader;
	shader->use();
	tav::gfx::update_projection();
	const float mush_x = static_cast<float>(size.w / 2 + 6);
	const float mush_y = static_cast<float>(size.h / 2 + 18);
	shader->set_int("screen_w", size.w);
	shader->set_int("screen_h", size.h);
	shader->set_float("t", phase.t);
	shader->set_float("mush_x", mush_x);
	shader->set_float("mush_y", mush_y);
	shader->set_float("maxx", std::sqrt(mush_x * mush_x + mush_y * mush_y));
	shader->set_colour("colour1", phase.dark_first ? tav::sprock::black : tav::sprock::transparent);
	shader->set_colour("colour2", phase.dark_first ? tav::sprock::transparent : tav::sprock::black);
	tav::gfx::draw_filled_rectangle(tav::sprock::black, Point<float>(0, 0),
		Size<float>(static_cast<float>(size.w), static_cast<float>(size.h)));

	// The default shader and projection come back before the target switches, so the stretch below
	// is drawn without the darkness shader.
	tav::sprock::current_shader = tav::sprock::default_shader;
	if (tav::sprock::default_shader) {
		tav::sprock::default_shader->use();
	}
	tav::gfx::update_projection();
	tav::gfx::set_target_backbuffer();
	image->stretch_region(Point<float>(0, 0), size, Point<float>(0, 0), screen, 0);
}
