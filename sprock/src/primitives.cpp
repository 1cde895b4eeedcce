// Primitives: shapes turned into untextured triangles in the vertex cache.
#include "sprock/primitives.h"

#include <algorithm>
#include <cmath>

#include "sprock/vertex_cache.h"

namespace tav::gfx {

namespace {

// True while a bracket from draw_primitives_start is open, so shapes drawn inside it add to that
// bracket instead of opening their own.
bool primitives_held = false;
// Set when the vertex cache had already been started elsewhere, so draw_primitives_end leaves that
// cache running instead of ending it.
bool vertex_cache_already_held = false;

const float pi = 3.1415927f;
const float half_pi = 1.5707964f;
// A huge radius would ask for millions of triangles.
const int max_sections = 4096;

// Opens a bracket unless one is open; true when this call opened it.
bool begin_shape()
{
	if (primitives_held) {
		return false;
	}
	draw_primitives_start();
	return true;
}

// Closes only a bracket this shape opened itself; a shape drawn inside a caller's bracket leaves
// it open.
void end_shape(bool opened)
{
	if (opened) {
		draw_primitives_end();
	}
}

// Splits a-b-c-d into triangles a-b-c and a-c-d, so colours needs four entries, one per corner in
// that order; the second triangle takes corners 0, 2 and 3.
void quad(SDL_Color *colours, Point<float> a, Point<float> b, Point<float> c, Point<float> d)
{
	Vertex_Cache *cache = Vertex_Cache::instance();
	cache->cache(colours, a, b, c);
	SDL_Color second[3] = {colours[0], colours[2], colours[3]};
	cache->cache(second, a, c, d);
}

// A band t wide: when p and q share an x it grows rightwards from that line, otherwise downwards,
// so a zero-length horizontal run counts as vertical.
void straight_band(SDL_Color colour, Point<float> p, Point<float> q, float t)
{
	SDL_Color c[4] = {colour, colour, colour, colour};
	if (p.x == q.x) {
		quad(c, p, p + Point<float>(t, 0), q + Point<float>(t, 0), q);
	}
	else {
		quad(c, p, q, q + Point<float>(0, t), p + Point<float>(0, t));
	}
}

} // namespace

void static_start_primitives()
{
	// Resets both flags so no bracket counts as open; the vertex cache itself is not touched.
	primitives_held = false;
	vertex_cache_already_held = false;
}

void draw_primitives_start()
{
	Vertex_Cache *cache = Vertex_Cache::instance();
	// Remembering who started the cache lets an outer user keep its own batch open across these
	// shapes.
	if (cache->is_started()) {
		vertex_cache_already_held = true;
	}
	else {
		vertex_cache_already_held = false;
		cache->start(false);
	}
	primitives_held = true;
}

void draw_primitives_end()
{
	// Without an open bracket this ends nothing, so an extra call changes no state.
	if (!primitives_held) {
		return;
	}
	if (vertex_cache_already_held) {
		vertex_cache_already_held = false;
	}
	else {
		Vertex_Cache::instance()->end();
	}
	primitives_held = false;
}

int internal::ellipse_sections(float radius_x, float radius_y, int sections)
{
	// Asking for -1 gives about one section per pi units of the larger radius: radius 10 gives
	// floor(31.4) = 31, radius 1 gives 3, which the clamp raises to 4; any count is then kept
	// within 4 to max_sections.
	if (sections == -1) {
		double n = std::floor((double)std::max(radius_x, radius_y) * M_PI);
		sections = n > max_sections ? max_sections : (int)n;
	}
	return std::clamp(sections, 4, max_sections);
}

void draw_line(SDL_Color colour, Point<float> a, Point<float> b, float thickness)
{
	bool opened = begin_shape();
	// angle points from b to a; adding half_pi turns it a right angle, so n is a perpendicular
	// half the thickness long. For a = (10, 0), b = (0, 0) and thickness 4, n = (0, 2), giving a
	// quad 2 either side of the segment.
	float angle = atan2f(a.y - b.y, a.x - b.x);
	Point<float> n(thickness / 2 * cosf(angle + half_pi), thickness / 2 * sinf(angle + half_pi));
	SDL_Color c[4] = {colour, colour, colour, colour};
	quad(c, a + n, b + n, b - n, a - n);
	end_shape(opened);
}

void draw_rectangle(SDL_Color colour, Point<float> p, Size<float> s, float t)
{
	bool opened = begin_shape();
	// Top and bottom bands span the full width; the side bands run from t below the top to t above
	// the bottom, so no corner is covered twice.
	straight_band(colour, p, {p.x + s.w, p.y}, t);
	straight_band(colour, {p.x, p.y + s.h - t}, {p.x + s.w, p.y + s.h - t}, t);
	straight_band(colour, {p.x, p.y + t}, {p.x, p.y + s.h - t}, t);
	straight_band(colour, {p.x + s.w - t, p.y + t}, {p.x + s.w - t, p.y + s.h - t}, t);
	end_shape(opened);
}

void draw_filled_rectangle(SDL_Color colour, Point<float> topleft, Size<float> size)
{
	static SDL_Color colours[4];
	colours[0] = colours[1] = colours[2] = colours[3] = colour;
	draw_filled_rectangle(colours, topleft, size);
}

void draw_filled_rectangle(SDL_Color *colours, Point<float> p, Size<float> s)
{
	bool opened = begin_shape();
	quad(colours, p, {p.x + s.w, p.y}, {p.x + s.w, p.y + s.h}, {p.x, p.y + s.h});
	end_shape(opened);
}

void draw_filled_triangle(SDL_Color colour, Point<float> a, Point<float> b, Point<float> c)
{
	static SDL_Color colours[3];
	colours[0] = colours[1] = colours[2] = colour;
	draw_filled_triangle(colours, a, b, c);
}

void draw_filled_triangle(SDL_Color *colours, Point<float> a, Point<float> b, Point<float> c)
{
	bool opened = begin_shape();
	Vertex_Cache::instance()->cache(colours, a, b, c);
	end_shape(opened);
}

void draw_ellipse(SDL_Color colour, Point<float> centre, float rx, float ry, float thickness, int sections)
{
	int n = internal::ellipse_sections(rx, ry, sections);
	bool opened = begin_shape();
	SDL_Color c[3] = {colour, colour, colour};
	// The inner ring sits thickness inside each radius and is turned half a section (pi / n), so
	// the two triangles of each section zigzag between the rings.
	float irx = rx - thickness, iry = ry - thickness;
	auto outer = [&](int i) {
		// i % n maps i = n back to angle 0, so the last section closes on exactly the first
		// vertex.
		float theta = 2 * pi * (float)(i % n) / (float)n;
		return Point<float>(centre.x + rx * cosf(theta), centre.y + ry * sinf(theta));
	};
	auto inner = [&](int i) {
		float theta = 2 * pi * (float)(i % n) / (float)n + pi / (float)n;
		return Point<float>(centre.x + irx * cosf(theta), centre.y + iry * sinf(theta));
	};
	Vertex_Cache *cache = Vertex_Cache::instance();
	for (int i = 0; i < n; i++) {
		cache->cache(c, outer(i), outer(i + 1), inner(i));
		cache->cache(c, outer(i + 1), inner(i + 1), inner(i));
	}
	end_shape(opened);
}

void draw_filled_ellipse(SDL_Color colour, Point<float> centre, float rx, float ry, int sections)
{
	int n = internal::ellipse_sections(rx, ry, sections);
	bool opened = begin_shape();
	SDL_Color c[3] = {colour, colour, colour};
	auto point = [&](int i) {
		float theta = 2 * pi * (float)(i % n) / (float)n;
		return Point<float>(centre.x + rx * cosf(theta), centre.y + ry * sinf(theta));
	};
	Vertex_Cache *cache = Vertex_Cache::instance();
	for (int i = 0; i < n; i++) {
		// A fan of n triangles, all sharing the centre.
		cache->cache(c, centre, point(i), point(i + 1));
	}
	end_shape(opened);
}

void draw_circle(SDL_Color colour, Point<float> centre, float radius, float thickness, int sections)
{
	draw_ellipse(colour, centre, radius, radius, thickness, sections);
}

void draw_filled_circle(SDL_Color colour, Point<float> centre, float radius, int sections)
{
	draw_filled_ellipse(colour, centre, radius, radius, sections);
}

} // namespace tav::gfx
