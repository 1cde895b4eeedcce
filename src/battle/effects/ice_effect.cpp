// The snow flurry of the spell Ice.
#include "battle/effects/ice_effect.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/maths.h"
#include "sprock/error.h"
#include "sprock/image.h"
#include "sprock/mt19937ar.h"
#include "sprock/sprock.h"
#include "sprock/util.h"
#include "velk/globals.h"

namespace {

float ease(float v)
{
	// A cosine ease maps 0 to 0, 0.5 to 0.5 and 1 to 1, flattening both ends.
	return (1 - std::cos(v * pi)) / 2;
}

} // namespace

Ice_Step::Ice_Step(velk::Task *task) : velk::Step(task) {}

Ice_Step::~Ice_Step() = default;

std::vector<std::unique_ptr<tav::gfx::Image>> Ice_Step::load_snowflakes()
{
	std::vector<std::unique_ptr<tav::gfx::Image>> images;
	for (int i = 1; i <= max_images; i++) {
		const std::string name = "battle/snowflake" + std::to_string(i) + ".tga";
		try {
			images.push_back(std::make_unique<tav::gfx::Image>(name));
		} catch (const tav::util::Error &e) {
			// The pictures are numbered from 1 without a gap; the first missing one ends the list, but
			// without the first there is nothing to draw a flake with.
			if (i == 1)
				throw tav::util::LoadError("the snow needs " + name + " (" + e.error_message + ")");
			break;
		}
	}
	return images;
}

void Ice_Step::start()
{
	const velk::Ticks now = velk::Globals::get_ticks();
	particles.clear();
	try {
		images = load_snowflakes();
	} catch (const tav::util::Error &e) {
		// No snow, and the step ends at once so the battle goes on.
		tav::util::errormsg("The ice effect cannot be drawn: %s\n", e.error_message.c_str());
	}
	// end_time is the latest start + duration of any flake. With no pictures it equals now, so run
	// ends on its first tick.
	velk::Ticks longest = 0;
	if (!images.empty()) {
		for (int i = 0; i < flake_count; i++) {
			add_particle();
			longest = std::max<velk::Ticks>(longest, particles.back().start + particles.back().duration);
		}
	}
	start_time = now;
	end_time = now + longest;
	// The flakes fly from the right edge to 5 pixels past the left, starting 5 above the top and
	// falling to two thirds of the screen height.
	right = tav::sprock::screen_size.w;
	top = -5;
	left = -5;
	bottom = (2 * tav::sprock::screen_size.h) / 3;
}

void Ice_Step::add_particle()
{
	if (images.empty())
		return;
	Ice_Particle f;
	const float a = unit_draw();
	// The start delay lies within 0..3000 ms, pulled toward the middle. For example, a draw of
	// 0.25 becomes 0.25 + 0.25 * 0.707 ≈ 0.427, about 1280 ms, while 0.5 stays at 1500 ms.
	f.start = static_cast<int>(((0.5f - a) * std::sin(a * pi) + a) * 3000);
	f.duration = tav::util::rand(1000, 2000);
	f.x_offset = static_cast<int>(unit_draw() * 70 - 35);
	f.y_offset = static_cast<int>(unit_draw() * 70 - 35);
	f.angle = unit_draw() * 2 * pi;
	f.spin = unit_draw() * MAX_ANGLE_INC;
	const float shade = 0.8f + 0.2f * unit_draw();
	const SDL_Color c = tav::sprock::palette[20];
	f.tint = {static_cast<Uint8>(c.r * shade), static_cast<Uint8>(c.g * shade), static_cast<Uint8>(c.b * shade),
		static_cast<Uint8>(c.a * shade)};
	f.image = tav::util::rand(0, static_cast<int>(images.size()) - 1);
	const float w = static_cast<float>(std::max(1, images[f.image]->size.w));
	// Whatever the picture's width, the drawn flake is 3 to 10 pixels wide. For example, a 20-wide
	// picture gets a scale of 0.15 to 0.5.
	f.size_scale = 3 / w + unit_draw() * (10 / w - 3 / w);
	f.phase = unit_draw();
	f.flips = tav::util::rand(2, 4);
	particles.push_back(f);
}

bool Ice_Step::is_alive(velk::Ticks now, int i) const
{
	const Ice_Particle &f = particles[i];
	// A flake is alive from its start up to, but not including, start + duration.
	return start_time + f.start <= now && now < start_time + f.start + f.duration;
}

void Ice_Step::update(int i)
{
	particles[i].angle += particles[i].spin;
}

void Ice_Step::run_ice(velk::Ticks now)
{
	for (int i = 0; i < static_cast<int>(particles.size()); i++)
		if (is_alive(now, i))
			update(i);
}

bool Ice_Step::run()
{
	const velk::Ticks now = velk::Globals::get_ticks();
	run_ice(now);
	if (now < end_time)
		return true;
	send_done_signal();
	return false;
}

float Ice_Step::get_angle(velk::Ticks now, int i) const
{
	const Ice_Particle &f = particles[i];
	const float life = static_cast<float>(now - start_time - f.start) / f.duration;
	// u lies within one of the flake's flips cycles. u * flips runs from 0 to 1 and is eased
	// twice, so each turn over the 2π angle lingers at both ends.
	const float u = std::fmod(std::fmod(life + f.phase, 1.0f), 1.0f / f.flips);
	return 2 * pi * ease(ease(u * f.flips));
}

bool Ice_Step::flake_position(velk::Ticks now, int i, tav::util::Point<float> &p) const
{
	const Ice_Particle &f = particles[i];
	const velk::Ticks span = std::max<velk::Ticks>(1, end_time - start_time);
	// c is the share of the whole effect that has passed, and r is the flake's own share of its
	// life.
	const float c = static_cast<float>(now - start_time) / span;
	float r = static_cast<float>(now - start_time - f.start) / f.duration;
	if (r < 0)
		return false;
	// In the last 30 % the flakes hurry off, faster still in the last 15 %.
	if (c >= 0.7f) {
		// For example, c = 0.8 gives k ≈ 0.17. At c = 0.9, k = 0.33 + 0.17 = 0.5, so r is
		// multiplied by 1.5.
		float k = (c - 0.7f) / 0.3f * 0.5f;
		if (c >= 0.85f)
			k += (c - 0.85f) / 0.15f * 0.5f;
		r *= 1 + k;
	}
	// A flake pushed past the end of its path by the hurry is not drawn.
	if (r > 1)
		return false;
	const float from_x = static_cast<float>(left + f.end_x_offset);
	// x runs from the right edge plus x_offset at r = 0 to the left edge plus end_x_offset at r =
	// 1.
	p.x = from_x + ((right + f.x_offset) - from_x) * (1 - r);
	const int half = static_cast<int>(((bottom + f.y_offset) - (top + f.start_y_offset)) * 0.5f);
	// At r = 0 the sine is 1, putting the flake at the top; at r = 1 it is -1, putting it about 2
	// * half lower, at the bottom. The fall follows a half cosine.
	p.y = static_cast<float>(half + top + f.start_y_offset) - half * std::sin((1 - r) * pi + 3 * pi / 2);
	return true;
}

void Ice_Step::draw_ice(velk::Ticks now, int i)
{
	tav::util::Point<float> p;
	if (!flake_position(now, i, p))
		return;
	const Ice_Particle &f = particles[i];
	const float flip_angle = get_angle(now, i);
	// The factor goes from 1 at angle 0 to 0 at π and back to 1 at 2π, so the flake appears to
	// turn over. Odd-indexed flakes squash vertically and the others horizontally.
	const float flip = flip_angle < pi ? 1 - flip_angle / pi : (flip_angle - pi) / pi;
	const float x_factor = i % 2 == 1 ? 1 : flip;
	const float y_factor = i % 2 == 1 ? flip : 1;
	tav::gfx::Image *image = images[f.image].get();
	image->draw_tinted_rotated_scaledxy(f.tint, {image->size.w / 2.0f, image->size.h / 2.0f}, p, f.angle,
		f.size_scale * x_factor, f.size_scale * y_factor, 0);
}

void Ice_Step::draw_fore()
{
	const velk::Ticks now = velk::Globals::get_ticks();
	// There is one batch per picture, so flakes are drawn grouped by picture rather than in
	// creation order.
	for (int n = 0; n < static_cast<int>(images.size()); n++) {
		images[n]->start_batch(false);
		for (int i = 0; i < static_cast<int>(particles.size()); i++)
			if (particles[i].image == n && is_alive(now, i))
				draw_ice(now, i);
		images[n]->end_batch();
	}
}

float Ice_Step::lessen_mids(float x, int n)
{
	// Each pass pushes values further toward 0 and 1, leaving 0, 0.5 and 1 in place.
	for (int i = 0; i < n; i++)
		x = ease(x);
	return x;
}

float Ice_Step::increase_mids(float x, int n)
{
	for (int i = 0; i < n; i++)
		x = x + (0.5f - x) * std::sin(pi * x) / n;
	return x;
}
