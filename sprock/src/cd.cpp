// Collision tests.
#include "sprock/cd.h"

#include <algorithm>
#include <cmath>

namespace tav::cd {

namespace {

float distance(Point<float> a, Point<float> b)
{
	float dx = a.x - b.x;
	float dy = a.y - b.y;
	return std::sqrt(dx * dx + dy * dy);
}

struct Point_D {
	double x, y;
};

// line_line in double precision: the perpendicular in dist_point_line reaches a
// million units out, where single precision would move its foot by a few hundredths.
bool segments_cross(Point_D a1, Point_D a2, Point_D b1, Point_D b2, Point_D &crossing)
{
	Point_D da{a2.x - a1.x, a2.y - a1.y};
	Point_D db{b2.x - b1.x, b2.y - b1.y};
	// The cross product of the two directions. It is zero exactly when the segments are parallel
	// or collinear.
	double d = db.y * da.x - db.x * da.y;
	if (d == 0.0)
		return false;
	double ua = (db.x * (a1.y - b1.y) - db.y * (a1.x - b1.x)) / d;
	double ub = (da.x * (a1.y - b1.y) - da.y * (a1.x - b1.x)) / d;
	// ua and ub are the fractions along a and b where the lines meet. Both must lie in [0, 1],
	// endpoints included, for the segments themselves to cross.
	if (!(ua >= 0.0 && ua <= 1.0 && ub >= 0.0 && ub <= 1.0))
		return false;
	crossing = {a1.x + ua * da.x, a1.y + ua * da.y};
	return true;
}

} // namespace

bool box_box(Point<float> a_top_left, Point<float> a_bottom_right, Point<float> b_top_left,
             Point<float> b_bottom_right)
{
	// Edges are inclusive, so boxes that only touch count as overlapping. For example, a from
	// (0,0) to (10,10) and b from (10,5) to (20,15) overlap.
	if (b_top_left.x > a_bottom_right.x)
		return false;
	if (b_bottom_right.x < a_top_left.x)
		return false;
	if (b_top_left.y > a_bottom_right.y)
		return false;
	if (b_bottom_right.y < a_top_left.y)
		return false;
	return true;
}

bool box_box(Point<float> a_position, Size<float> a_size, Point<float> b_position, Size<float> b_size)
{
	return box_box(a_position, Point<float>(a_position.x + a_size.w, a_position.y + a_size.h), b_position,
	               Point<float>(b_position.x + b_size.w, b_position.y + b_size.h));
}

bool line_line(const Point<float> *a1, const Point<float> *a2, const Point<float> *b1, const Point<float> *b2,
               Point<float> *crossing)
{
	Point<float> da = *a2 - *a1;
	Point<float> db = *b2 - *b1;
	float d = db.y * da.x - db.x * da.y;
	// Parallel or collinear; tested outright rather than through NaN comparisons.
	if (d == 0.0f)
		return false;
	float ua = (db.x * (a1->y - b1->y) - db.y * (a1->x - b1->x)) / d;
	// ua is checked before ub is computed, so a miss on segment a returns early.
	if (!(ua >= 0.0f && ua <= 1.0f))
		return false;
	float ub = (da.x * (a1->y - b1->y) - da.y * (a1->x - b1->x)) / d;
	if (!(ub >= 0.0f && ub <= 1.0f))
		return false;
	if (crossing != nullptr) {
		// The crossing point is computed in double from ua and rounded once to float.
		double u = ua;
		crossing->x = static_cast<float>(a1->x + u * da.x);
		crossing->y = static_cast<float>(a1->y + u * da.y);
	}
	return true;
}

float dist_point_line(Point<float> p, Point<float> a, Point<float> b)
{
	constexpr double reach = 1000000.0;
	if (a.y != b.y) {
		// The segment from p1 to p2 runs through p along direction (1, -k), which is perpendicular
		// to b - a because dx - k * dy = 0. For example, a (0,0), b (0,10) and p (3,4) give k = 0,
		// a horizontal line, foot (0,4) and distance 3.
		double k = (static_cast<double>(b.x) - a.x) / (static_cast<double>(b.y) - a.y);
		Point_D p1{p.x - reach, p.y + k * reach};
		Point_D p2{p.x + reach, p.y - k * reach};
		Point_D foot;
		if (segments_cross(p1, p2, {a.x, a.y}, {b.x, b.y}, foot))
			return static_cast<float>(std::hypot(p.x - foot.x, p.y - foot.y));
	} else if (p.x >= std::min(a.x, b.x) && p.x <= std::max(a.x, b.x)) {
		return std::fabs(p.y - a.y);
	}
	// When the foot falls outside the segment, the nearer endpoint gives the distance.
	return std::min(distance(p, a), distance(p, b));
}

} // namespace tav::cd
