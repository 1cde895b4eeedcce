// The curtain of the heals and the falling, rising sparkles of the cure.
#include "battle/effects/healing_effects.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "core/general.h"
#include "core/globals.h"
#include "core/maths.h"
#include "sprock/error.h"
#include "sprock/gfx.h"
#include "sprock/image.h"
#include "sprock/primitives.h"
#include "sprock/shader.h"
#include "sprock/sprock.h"
#include "sprock/util.h"
#include "sprock/vertex_cache.h"
#include "velk/globals.h"

#include <glm/gtc/matrix_transform.hpp>

namespace {

Uint8 channel(float value)
{
	// Clamping before the cast makes values above 255 saturate instead of wrapping.
	return static_cast<Uint8>(std::clamp(value, 0.0f, 255.0f));
}

} // namespace

// ---- Heal_Step ----

Heal_Step::Heal_Step(tav::util::Point<int> position, tav::util::Size<int> size, int pulse_time, velk::Task *task) :
	velk::Step(task), position(position), size(size), pulse_time(pulse_time),
	edge_width(std::min(size.w, tav::sprock::tile_size)), edge_height(std::min(size.h, edge_width))
{
}

Heal_Step::~Heal_Step() = default;

void Heal_Step::start()
{
	start_time = velk::Globals::get_ticks();
}

bool Heal_Step::run()
{
	// The step ends after duration ms whatever has been drawn; draw_fore times itself from the
	// same start_time.
	if (velk::Globals::get_ticks() - start_time < duration)
		return true;
	send_done_signal();
	return false;
}

float Heal_Step::extent(velk::Ticks d)
{
	// The reach rises linearly from 0 to 1 over the first 500 ms, falls back to 0 at 1000 ms, and
	// is 0 outside that span. For example, d = 250 and d = 750 both give 0.5.
	const float p = d / 1000.0f;
	if (p > 1 || p < 0)
		return 0;
	return p < 0.5f ? 2 * p : 1 - 2 * (p - 0.5f);
}

float Heal_Step::glow(velk::Ticks now)
{
	// The double modulo keeps t within 0..999 even for a negative clock. The glow peaks at t =
	// 500, and t = 250 gives 0.5.
	const velk::Ticks t = ((now % 1000) + 1000) % 1000;
	return 0.25f + 0.5f * (t <= 499 ? t / 500.0f : (1000 - t) / 500.0f);
}

int Heal_Step::columns(int w, int edge_width, float s)
{
	// The count runs past w by the taper length plus half a tile, so the tapered tail can fully
	// cross the rectangle; the result is clamped to 0..w. For example, if w + edge_width +
	// tile_size / 2 is 64, s = 0.5 gives 32 columns.
	const int n = static_cast<int>((w + edge_width + tav::sprock::tile_size / 2) * s);
	return std::max(0, std::min(n, w));
}

void Heal_Step::draw_fore()
{
	const velk::Ticks now = velk::Globals::get_ticks();
	const velk::Ticks d = now - start_time;
	// p only chooses the direction: in the first half the curtain grows from the left, and in the
	// second it withdraws toward the right.
	const float p = std::min(1.0f, d / 1000.0f);
	const float s = extent(d);
	const float g = glow(now);
	const Uint8 alpha = static_cast<Uint8>(g * 255);
	// F is kept at least 1 because it divides the taper.
	const int w = size.w, h = size.h, L = edge_width, F = std::max(1, edge_height);
	// This is the unclamped column count. The taper is measured from it, so part of the tail may
	// lie beyond w and not be drawn.
	const int n = static_cast<int>((w + L + tav::sprock::tile_size / 2) * s);
	const bool growing = p < 0.5f;
	const SDL_Color *palette = tav::sprock::palette;
	const SDL_Color top = palette[17];
	const SDL_Color white = tav::sprock::white;

	// The pulse brightening wraps all the primitives below and is closed by end_pulse_brighten
	// after them.
	start_pulse_brighten(1.5f, true, false, pulse_time);
	tav::gfx::draw_primitives_start();
	const int drawn = columns(w, L, s);
	for (int i = 0; i < drawn; i++) {
		// The last L columns of the curtain taper to nothing.
		const float b = std::max(0, i > n - L ? F - (i - (n - L)) : F) / static_cast<float>(F);
		// Squaring the taper both shortens a strip (height h * b2) and moves its lower colour from
		// the top colour toward white, scaled by the glow. For example, with F = L = 16 and n =
		// 40, column 30 gets b = 10 / 16 and b2 ≈ 0.39.
		const float b2 = b * b;
		// While withdrawing, column 0 sits at the right edge, so the covered span shrinks toward
		// the right.
		const int x = growing ? position.x + i : position.x + w - i - 1;
		const SDL_Color bottom = {channel((top.r + (white.r - top.r) * b2) * g),
			channel((top.g + (white.g - top.g) * b2) * g), channel((top.b + (white.b - top.b) * b2) * g), alpha};
		SDL_Color corners[4] = {top, top, bottom, bottom};
		tav::gfx::draw_filled_rectangle(corners, {static_cast<float>(x), static_cast<float>(position.y)},
			{1.0f, static_cast<float>(static_cast<int>(h * b2))});
	}
	// A one-pixel line runs along the top of the drawn span, in the edge colour dimmed by the
	// glow, and starts on the same side as the columns.
	if (drawn > 0) {
		const SDL_Color edge = palette[18];
		const SDL_Color line = {channel(edge.r * g), channel(edge.g * g), channel(edge.b * g), alpha};
		const int x = growing ? position.x : position.x + w - drawn;
		tav::gfx::draw_filled_rectangle(line, {static_cast<float>(x), static_cast<float>(position.y)},
			{static_cast<float>(drawn), 1.0f});
	}
	tav::gfx::draw_primitives_end();
	end_pulse_brighten();
}

// ---- Cure_Step ----

namespace {

// What every live cure shares: the sparkle picture (while any started cure lives) and the two work images
// the glow is blurred in (while the graphics device is held).
struct Cure_Shared {
	std::unique_ptr<tav::gfx::Image> image;
	std::unique_ptr<tav::gfx::Image> work1;
	std::unique_ptr<tav::gfx::Image> work2;
	// These point into work1 and work2 and trade places on each blur pass. They are nulled when
	// the work images are released, so draw_glow then skips.
	tav::gfx::Image *work_src = nullptr;
	tav::gfx::Image *work_dest = nullptr;
};

Cure_Shared &shared()
{
	// This is a function-local static, built on first use and shared by every cure.
	static Cure_Shared s;
	return s;
}

void release_work_images()
{
	Cure_Shared &s = shared();
	// The pointers are cleared before the images they point into are freed.
	s.work_src = s.work_dest = nullptr;
	s.work2.reset();
	s.work1.reset();
}

bool make_work_images()
{
	Cure_Shared &s = shared();
	// If the images already exist they are kept. Without the sparkle picture there is nothing to
	// size them from.
	if (s.work1)
		return true;
	if (!s.image)
		return false;
	const float scale = tav::sprock::scale;
	// The extra 3 pixels give the blur room: the picture is drawn 1.5 in from each side. The size
	// is multiplied by scale because the glow is drawn at pixel scale, so an 8×8 picture at scale
	// 3 gives 33×33.
	const tav::util::Size<int> size{static_cast<int>((s.image->size.w + 3) * scale),
		static_cast<int>((s.image->size.h + 3) * scale)};
	try {
		s.work1 = std::make_unique<tav::gfx::Image>(size);
		s.work2 = std::make_unique<tav::gfx::Image>(size);
	} catch (const tav::util::Error &e) {
		tav::util::errormsg("The cure's glow: %s\n", e.error_message.c_str());
		// If the second image fails, the first is dropped too, so has_work_images reports both or
		// neither.
		release_work_images();
		return false;
	}
	return true;
}

} // namespace

// Started cures, in the order they started. The front one draws them all.
std::vector<Cure_Step *> Cure_Step::live;

Cure_Step::Cure_Step(tav::util::Point<int> position, tav::util::Size<int> size, velk::Task *task) :
	velk::Step(task), position(position), size(size)
{
}

Cure_Step::~Cure_Step()
{
	// A cure that never started was never added to live and holds no share.
	if (!started)
		return;
	std::erase(live, this);
	// The last cure to go frees the shared images; the next cure to start loads the picture again.
	if (live.empty()) {
		release_work_images();
		shared().image.reset();
	}
}

void Cure_Step::static_start()
{
	// This only forgets the registered cures; it does not delete them.
	live.clear();
	release_work_images();
	shared().image.reset();
}

int Cure_Step::get_count()
{
	return static_cast<int>(live.size());
}

bool Cure_Step::has_image()
{
	return shared().image != nullptr;
}

bool Cure_Step::has_work_images()
{
	return shared().work1 != nullptr;
}

int Cure_Step::sparkles_for(int w, int image_w)
{
	// One sparkle per picture width across the rectangle, plus one. For example, w = 40 with an
	// 8-wide picture gives 6; a picture width of 0 gives 1.
	return image_w > 0 ? w / image_w + 1 : 1;
}

int Cure_Step::sparkles_showing(velk::Ticks d, int a)
{
	// u reaches 1 after 50 * a ms. Before that the count grows as u² * a, so sparkles come slowly
	// and then quickly. For example, a = 6 and d = 150 give u = 0.5 and 1 sparkle.
	const float u = (std::max<velk::Ticks>(d, 0) / 50.0f) / a;
	return u > 1 ? a : static_cast<int>(std::min<float>(u * u * a, a));
}

float Cure_Step::sparkle_brightness(velk::Ticks d, int total, int a, int i)
{
	// hi sweeps across the a places once over total ms, and sparkle i is brightest when hi % a
	// equals i. For example, with a = 6 and hi = 2, sparkle 2 gets (1 - 1/3) * 1.5 = 1.0 and
	// sparkle 4 gets 0.
	const int hi = static_cast<int>(static_cast<float>(std::max<velk::Ticks>(d, 0)) / total * a);
	const float f = 1 - (std::abs(hi % a - i) + 1) / (a * 0.5f);
	return f >= 0 ? f * 1.5f : 0;
}

std::unique_ptr<tav::gfx::Image> Cure_Step::load_image()
{
	try {
		return std::make_unique<tav::gfx::Image>(image_name, false, false);
	} catch (const tav::util::Error &e) {
		// The error is rethrown as a LoadError that names the file, keeping the first message in
		// parentheses.
		throw tav::util::LoadError(std::string("the cure needs ") + image_name + " (" + e.error_message + ")");
	}
}

void Cure_Step::start()
{
	start_time = velk::Globals::get_ticks();
	Cure_Shared &s = shared();
	// Only a cure that starts while no picture is held loads it. A failed load leaves the picture
	// null and is retried by the next cure's start.
	if (!s.image) {
		try {
			s.image = load_image();
		} catch (const tav::util::Error &e) {
			// The cure still takes its time and ends, so the battle goes on without its sparkles.
			tav::util::errormsg("The cure's sparkles cannot be drawn: %s\n", e.error_message.c_str());
		}
	}
	// Without the picture, image_w becomes size.w + 1, so a positive width gives one sparkle. Each
	// sparkle adds 50 ms to a phase; for example, 6 sparkles give a 550 ms phase and 1100 ms in
	// all.
	sparkle_count = sparkles_for(size.w, s.image ? s.image->size.w : size.w + 1);
	phase_time = sparkle_count * 50 + 250;
	total_time = 2 * phase_time;
	started = true;
	// The cure is registered only now, matching the started check in the destructor, and the work
	// images are made at once.
	live.push_back(this);
	found_device();
}

void Cure_Step::found_device()
{
	// make_work_images returns at once if the images already exist, so several cures calling this
	// make them only once.
	make_work_images();
}

void Cure_Step::lost_device()
{
	release_work_images();
}

bool Cure_Step::run()
{
	const velk::Ticks d = velk::Globals::get_ticks() - start_time;
	const int a = sparkle_count;
	const int n = static_cast<int>(points.size());
	// The sparkles land 2 pixels above the lower edge.
	const float y0 = position.y, h = size.h;
	const float bottom = y0 + h - 2;
	for (int i = 0; i < n; i++) {
		const float k = static_cast<float>(i + 1) / n;
		tav::util::Point<float> &p = points[i];
		// In the falling phase, sparkle i begins 50 * (i + 1) ms after the start, and later
		// sparkles (larger k) fall faster. After that, the rise runs from 0 to 1 over half a
		// phase, with earlier sparkles rising faster, clamped at the top. k is measured against
		// the current number of points, which add_sparkles still grows.
		if (d <= a * 50 + 249) {
			const velk::Ticks since = d - 50 * (i + 1);
			p.y = since < 0 ? bottom : std::min(bottom, y0 + (0.5f + 0.5f * k) * h * since / 250.0f);
		} else {
			const float rise = (d - a * 50 - 250) / static_cast<float>(std::max(1, phase_time / 2));
			p.y = std::max(y0, bottom - rise * ((1 - k * k) * 0.5f + 0.5f) * h);
		}
	}
	if (d < total_time)
		return true;
	send_done_signal();
	return false;
}

bool Cure_Step::visible(const tav::util::Point<float> &p, velk::Ticks d) const
{
	// A sparkle is shown throughout the fall. In the rise it stays visible until it reaches the
	// top edge exactly, where run clamps it.
	return d <= sparkle_count * 50 + 250 || p.y != position.y;
}

void Cure_Step::add_sparkles(velk::Ticks d)
{
	const int a = sparkle_count;
	const int target = sparkles_showing(d, a);
	while (static_cast<int>(points.size()) < target) {
		const int m = static_cast<int>(points.size());
		// Sparkles are placed from right to left along the top edge. For example, w = 40 and a = 6
		// give a 6-pixel step, so the first sits at x + 34.
		points.push_back({static_cast<float>(position.x + size.w - (size.w / a) * (m + 1)),
			static_cast<float>(position.y)});
	}
}

void Cure_Step::draw_fore()
{
	// The first live cure draws every live cure, so that the shared glow and batches never depend on which
	// cures have already ended.
	if (live.empty() || live.front() != this || !shared().image)
		return;
	const velk::Ticks now = velk::Globals::get_ticks();
	for (Cure_Step *cure : live)
		cure->add_sparkles(now - cure->start_time);
	prepare_glow();
	draw_glow(now);
	draw_sparkles(now);
}

namespace {

float spin_angle(velk::Ticks now, velk::Ticks d, int a)
{
	// A sparkle turns once every 500 ms while falling and once every 250 ms while rising. The
	// double modulo keeps the clock position non-negative.
	const int period = d <= a * 50 + 250 ? 500 : 250;
	return 2 * pi * static_cast<float>(((now % period) + period) % period) / period;
}

} // namespace

void Cure_Step::prepare_glow()
{
	Cure_Shared &s = shared();
	if (!make_work_images())
		return;
	const float scale = tav::sprock::scale;
	// For example, scale 2 gives 4 passes, scale 6 gives 6, and scale 30 gives 10. The loop below
	// makes passes - 1 blur draws.
	const int passes = static_cast<int>(std::max(std::clamp(scale, 4.0f, 8.0f), scale / 3));
	s.work_src = s.work1.get();
	s.work_dest = s.work2.get();

	// The matrices are saved here and restored, together with the backbuffer target, at the end,
	// because the rest of the frame draws with them.
	glm::mat4 old_modelview, old_proj;
	tav::gfx::get_matrices(old_modelview, old_proj);
	tav::gfx::set_target_image(s.work_src);
	tav::gfx::clear(tav::sprock::transparent);
	tav::gfx::set_target_image(s.work_dest);
	tav::gfx::clear(tav::sprock::transparent);
	// The picture is drawn at pixel size into the work image, with a y-down projection over its
	// whole size.
	glm::mat4 modelview = glm::scale(glm::mat4(1.0f), glm::vec3(scale, scale, 1.0f));
	glm::mat4 proj = glm::ortho(0.0f, static_cast<float>(s.work_dest->size.w),
		static_cast<float>(s.work_dest->size.h), 0.0f, -1.0f, 1.0f);
	tav::gfx::set_matrices(modelview, proj);
	tav::gfx::update_projection();
	// This goes into work_dest. Each blur pass swaps first, so the latest result becomes the
	// source, and work_dest holds the final pass.
	s.image->draw({1.5f, 1.5f}, 0);

	Ferrowyn_Globals *globals = game_globals();
	tav::gfx::Shader *blur = globals ? globals->blur_shader.get() : nullptr;
	tav::gfx::Shader *old_shader = tav::sprock::current_shader;
	if (blur) {
		use_shader(blur);
		for (int m = 1; m < passes; m++) {
			std::swap(s.work_src, s.work_dest);
			tav::gfx::set_target_image(s.work_dest);
			// The sample offset widens with each pass, in texture units: scale / passes pixels
			// times m, over the image size.
			blur->set_float("offset_x", (scale / passes) / s.work1->size.w * m);
			blur->set_float("offset_y", (scale / passes) / s.work1->size.h * m);
			s.work_src->draw({0, 0}, 0);
		}
		// Without a blur shader the glow is just the unblurred picture.
		if (old_shader)
			use_shader(old_shader);
	}
	tav::gfx::set_target_backbuffer();
	tav::gfx::set_matrices(old_modelview, old_proj);
	tav::gfx::update_projection();
}

void Cure_Step::draw_at_sparkles(tav::gfx::Image *image, unsigned batch, SDL_Color colour, float scale,
	velk::Ticks now)
{
	tav::gfx::Vertex_Cache *cache = tav::gfx::Vertex_Cache::instance();
	// The previously selected cache is selected again after the batch.
	const unsigned old_cache = cache->get_current_cache();
	cache->select_cache(batch);
	const tav::util::Point<float> pivot{image->size.w / 2.0f, image->size.h / 2.0f};
	image->start_batch(false);
	for (Cure_Step *cure : live) {
		const velk::Ticks d = now - cure->start_time;
		const float angle = spin_angle(now, d, cure->sparkle_count);
		for (int i = 0; i < static_cast<int>(cure->points.size()); i++) {
			const tav::util::Point<float> &p = cure->points[i];
			if (!cure->visible(p, d))
				continue;
			const float amount = sparkle_brightness(d, cure->total_time, cure->sparkle_count, i);
			// Points are in screen units. The glow passes the screen scale because it is drawn at
			// pixel scale, while the sparkles pass 1.
			image->draw_tinted_rotated(brighten(colour, amount), pivot, p * scale, angle, 0);
		}
	}
	image->end_batch();
	cache->select_cache(old_cache);
}

void Cure_Step::draw_glow(velk::Ticks now)
{
	Cure_Shared &s = shared();
	if (!s.work_dest)
		return;
	// The glow is drawn at pixel scale, so it keeps the blur's fine steps.
	tav::gfx::set_default_projection(tav::sprock::real_screen_size, tav::sprock::screen_offset, 1.0f);
	tav::gfx::update_projection();
	const float scale = tav::sprock::scale;
	// The glow uses batch 3, and the default projection at screen scale is restored afterwards.
	draw_at_sparkles(s.work_dest, 3, tav::sprock::palette[30], scale, now);
	tav::gfx::set_default_projection(tav::sprock::real_screen_size, tav::sprock::screen_offset, scale);
	tav::gfx::update_projection();
}

void Cure_Step::draw_sparkles(velk::Ticks now)
{
	// The crisp sparkles are drawn after the glow, so they sit on top of it, in their own batch 4.
	draw_at_sparkles(shared().image.get(), 4, tav::sprock::palette[20], 1.0f, now);
}
