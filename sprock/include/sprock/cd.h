// Collision tests: box overlap, segment intersection, distance from a point to a segment.
#pragma once

#include "sprock/geometry.h"

namespace tav::cd {

using tav::util::Point;
using tav::util::Size;

// Boxes given by corners; touching edges or corners overlap.
bool box_box(Point<float> a_top_left, Point<float> a_bottom_right, Point<float> b_top_left,
             Point<float> b_bottom_right);
// Boxes given by position and size.
bool box_box(Point<float> a_position, Size<float> a_size, Point<float> b_position, Size<float> b_size);
// True when segments a1-a2 and b1-b2 meet (end points included; parallel and
// collinear segments never do); crossing, when given, receives the point.
bool line_line(const Point<float> *a1, const Point<float> *a2, const Point<float> *b1, const Point<float> *b2,
               Point<float> *crossing);
// The distance from p to the segment ab.
float dist_point_line(Point<float> p, Point<float> a, Point<float> b);

} // namespace tav::cd
