// Untextured shapes (lines, rectangles, triangles, ellipses, circles) as triangles in
// the vertex cache; a bracket makes many shapes one draw call.
#pragma once

#include <SDL.h>

#include "sprock/geometry.h"

namespace tav::gfx {

using tav::util::Point;
using tav::util::Size;

void static_start_primitives();

void draw_primitives_start();
void draw_primitives_end();

void draw_line(SDL_Color colour, Point<float> a, Point<float> b, float thickness);
void draw_rectangle(SDL_Color colour, Point<float> topleft, Size<float> size, float thickness);
void draw_filled_rectangle(SDL_Color colour, Point<float> topleft, Size<float> size);
void draw_filled_rectangle(SDL_Color *colours, Point<float> topleft, Size<float> size);
void draw_filled_triangle(SDL_Color colour, Point<float> a, Point<float> b, Point<float> c);
void draw_filled_triangle(SDL_Color *colours, Point<float> a, Point<float> b, Point<float> c);
void draw_ellipse(SDL_Color colour, Point<float> centre, float radius_x, float radius_y, float thickness,
	int sections = -1);
void draw_filled_ellipse(SDL_Color colour, Point<float> centre, float radius_x, float radius_y,
	int sections = -1);
void draw_circle(SDL_Color colour, Point<float> centre, float radius, float thickness, int sections = -1);
void draw_filled_circle(SDL_Color colour, Point<float> centre, float radius, int sections = -1);

namespace internal {
// The number of sections an ellipse is drawn with.
int ellipse_sections(float radius_x, float radius_y, int sections);
} // namespace internal

} // namespace tav::gfx
