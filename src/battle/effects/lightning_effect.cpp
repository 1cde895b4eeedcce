// The lightning of the spell Bolt: its repeatable shape and its drawing.
#include "battle/effects/lightning_effect.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "core/maths.h"
#include "sprock/cd.h"
#include "sprock/gfx.h"
#include "sprock/image.h"
#include "sprock/mt19937ar.h"
#include "sprock/primitives.h"
#include "sprock/sprock.h"
#include "velk/globals.h"

using tav::util::Point;

namespace {

// Returns the unit vector at angle radians, measured as angle_of measures it, so dir(angle_of(v))
// points along v.
Point<float> dir(float angle)
{
	return {std::cos(angle), std::sin(angle)};
}

float angle_of(Point<float> v)
{
	return std::atan2(v.y, v.x);
}

float length(Point<float> v)
{
	return std::hypot(v.x, v.y);
}

// The game's rule for a draw from lo to hi inclusive, on the bolt's own generator.
int draw_from(std::mt19937 &gen, int lo, int hi)
{
	// The raw 32-bit draw is mapped onto lo..hi inclusive. The shape therefore depends only on the
	// sequence of draws taken from gen.
	return tav::util::range_from_draw(static_cast<uint32_t>(gen()), lo, hi);
}

void filled_quad(SDL_Color colour, Point<float> a, Point<float> b, Point<float> c, Point<float> d)
{
	// The quad a-b-c-d is split along the diagonal a-c, so its corners must be given in order
	// around the outline.
	tav::gfx::draw_filled_triangle(colour, a, b, c);
	tav::gfx::draw_filled_triangle(colour, a, c, d);
}

// The corner where the outline of one side of a joint meets: p's edge running along from_angle and q's edge
// arriving along to_angle; p itself when the two are (nearly) the same point or the edges do not meet.
Point<float> joint_corner(Point<float> p, Point<float> q, float from_angle, float to_angle, bool close)
{
	if (close)
		return p;
	// Each edge is stretched 50 units out to form a segment for the intersection test. Edges that
	// meet farther out than that give no crossing, and p is returned.
	const Point<float> a2 = p + dir(from_angle) * 50.0f;
	const Point<float> b1 = q - dir(to_angle) * 50.0f;
	Point<float> crossing;
	if (tav::cd::line_line(&p, &a2, &b1, &q, &crossing))
		return crossing;
	return p;
}

// The width of one segment of a polyline being drawn: at its start, the half width at its end, and the joint.
struct Segment_Width {
	float start = 0;     // 0 or below: the segment is skipped
	float half_end = 0;
	float joint = 0;
};

// Draws a polyline of tapered segments joined by mitred joints; segment `head` is drawn as a point.
// use_cosines picks the side test of the joints (branches bending the other way use cosines).
void draw_polyline(const Bolt_Step::Polyline &line, int head, bool use_cosines, SDL_Color colour,
	const std::function<Segment_Width(int)> &width_of, const std::function<void(int)> &before_segment)
{
	// previous_start holds the start point that the prior segment actually used, which may be
	// shifted at a joint. The incoming angle a2 is measured from it.
	const int n = static_cast<int>(line.size());
	Point<float> previous_start = n > 0 ? line[0] : Point<float>{};
	// Segment i joins line[i-1] to line[i]. before_segment still runs for segments that are then
	// skipped, so branches hung there are drawn anyway.
	for (int i = 1; i < n; i++) {
		if (before_segment)
			before_segment(i);
		const Segment_Width w = width_of(i);
		if (w.start <= 0)
			continue;
		const Point<float> s = line[i - 1];
		const Point<float> e = line[i];
		Point<float> start = s;
		Point<float> pa, pb, qa, qb, x1, x2;
		// Only the second segment onward has a predecessor to be joined to.
		const bool joint = i >= 2;
		if (joint) {
			const float a2 = angle_of(s - previous_start);
			const float a = angle_of(e - s);
			const float f2 = use_cosines ? std::cos(a2) : std::sin(a2);
			const float f = use_cosines ? std::cos(a) : std::sin(a);
			float l;
			// The side test compares the sine (or cosine) of the incoming and outgoing angles to
			// decide which way the mitre opens. On a tie, the sign of f decides.
			if (f2 > f)
				l = pi / 2;
			else if (f2 < f)
				l = -pi / 2;
			else
				l = f < 0 ? pi / 2 : -pi / 2;
			// The segment's start is pushed off s by half the joint width along the two
			// perpendiculars. On a straight run (a2 equal to a, with l = ±pi/2) the two pushes
			// cancel and start stays at s.
			start = s + dir(a2 + l) * (w.joint / 2) + dir(a - l) * (w.joint / 2);
			const float a_shifted = angle_of(e - start);
			// pa and pb are the outline corners at s along the incoming direction. qa and qb are
			// the corners at the shifted start along the outgoing direction.
			pa = s + dir(a2 - pi / 2) * (w.start / 2);
			qa = start + dir(a_shifted - pi / 2) * (w.start / 2);
			pb = s + dir(a2 + pi / 2) * (w.start / 2);
			qb = start + dir(a_shifted + pi / 2) * (w.start / 2);
			// When a pair of corners lie within about a unit of each other, they are treated as
			// one point and no crossing is sought.
			x1 = joint_corner(pa, qa, a2, a_shifted, length(pa - qa) <= 1);
			x2 = joint_corner(pb, qb, a2, a_shifted, length(pb - qb) < 1);
		}
		const Point<float> along = e - start;
		const float len = length(along);
		// A zero-length segment gets a zero normal instead of a division by zero, so it collapses
		// to nothing visible.
		const Point<float> normal = len > 0 ? Point<float>{-along.y / len, along.x / len} : Point<float>{0, 0};
		const Point<float> half = normal * (w.start / 2);
		// The head segment tapers to a point at e.
		if (i == head)
			tav::gfx::draw_filled_triangle(colour, start + half, start - half, e);
		else
			filled_quad(colour, start + half, e + normal * w.half_end, e - normal * w.half_end, start - half);
		if (joint) {
			// The joint gap is filled by two quads: from the incoming corners to the crossings,
			// and from the crossings to the outgoing corners.
			filled_quad(colour, pa, x1, x2, pb);
			filled_quad(colour, x1, qa, qb, x2);
		}
		previous_start = start;
	}
}

} // namespace

// Holds every constructed bolt, in construction order. A bolt enters in create and leaves in its
// destructor.
std::vector<Bolt_Step *> Bolt_Step::live;

Bolt_Step::Bolt_Step(Point start, Point end, int segments, bool mirror, SDL_Color c0, SDL_Color c1, SDL_Color c2,
	SDL_Color c3, velk::Task *task) :
	velk::Step(task), start_point(start), end_point(end), segments(segments), mirror(mirror),
	colours{c0, c1, c2, c3}
{
	// Building registers the bolt at once, so get_count and get_ends include bolts that have not
	// started yet.
	create();
}

Bolt_Step::~Bolt_Step()
{
	std::erase(live, this);
}

void Bolt_Step::static_start()
{
	live.clear();
}

int Bolt_Step::get_count()
{
	return static_cast<int>(live.size());
}

std::vector<Point<float>> Bolt_Step::get_ends()
{
	std::vector<Point> ends;
	for (const Bolt_Step *bolt : live)
		ends.push_back(bolt->points.empty() ? bolt->end_point : bolt->points.back());
	return ends;
}

bool Bolt_Step::flash_centre(Point &p)
{
	const std::vector<Point> ends = get_ends();
	if (ends.empty())
		return false;
	Point sum;
	for (const Point &e : ends)
		sum += e;
	// Example: ends (0,0) and (100,50) give the centre (50,25).
	p = sum / static_cast<float>(ends.size());
	return true;
}

Bolt_Step::Polyline Bolt_Step::calc_bolt(Generator &gen, Point s, Point e, int side, int segments,
	float stop_distance)
{
	// Clamping to at least 1 keeps the draw range segments..1.5*segments valid.
	segments = std::max(1, segments);
	Polyline line{s};
	const float total = length(e - s);
	// A walk always closes in, but never let a freak sequence of draws keep it going.
	for (int guard = 0; guard < 10000; guard++) {
		const Point last = line.back();
		const float d = length(e - last);
		if (stop_distance >= d)
			break;
		const float theta = angle_of(e - last);
		// u is the half-width of the cone of allowed directions. It is pi/4 while more than 15% of
		// the distance remains, then shrinks linearly toward 0, e.g. d/total = 0.1 gives about
		// 0.0785 rad, so the walk straightens as it arrives.
		const float u = d / total > 0.15f ? pi / 4 : (d / total) * pi / 4;
		const float w = tav::cd::dist_point_line(last, s, e);
		// Example: total 300 and segments 10 draw a divisor from 10..15, giving a step of 20..30
		// units.
		const float step = total / draw_from(gen, segments, static_cast<int>(1.5f * segments));
		float lo, hi;
		// Within one step of the straight s-e line, the walk may only lean toward `side` of that
		// line's direction. Farther away, it aims at e within ±u.
		if (w <= step) {
			const float theta0 = angle_of(e - s);
			lo = std::min(theta0, theta0 + side * u);
			hi = std::max(theta0, theta0 + side * u);
		} else {
			lo = theta - u;
			hi = theta + u;
		}
		// phi is spread over lo..hi in 1001 even steps.
		const float phi = lo + (draw_from(gen, 0, 1000) / 1000.0f) * (hi - lo);
		line.push_back(last + dir(phi) * step);
	}
	line.push_back(e);
	return line;
}

Bolt_Step::Polyline Bolt_Step::flip(float about_x, const Polyline &line)
{
	Polyline flipped;
	for (const Point &p : line)
		flipped.push_back({2 * about_x - p.x, p.y});
	return flipped;
}

void Bolt_Step::create()
{
	// index is the number of bolts alive before this one.
	index = static_cast<int>(live.size());
	live.push_back(this);
	// Each bolt gets a fresh generator with the same seed, so the same inputs always give the same
	// shape.
	Generator gen(shape_seed);
	points = calc_bolt(gen, start_point, end_point, +1, segments, 10);
	// The first branch side is random. It then alternates only when a branch is actually placed.
	int side = draw_from(gen, 0, 1) == 1 ? 1 : -1;
	const int n_points = static_cast<int>(points.size());
	// Example: 40 points give 15 attempts. With fewer than 3 points there are none, which avoids a
	// division by zero below.
	const int attempts = static_cast<int>(n_points * 0.75f * 0.5f);
	for (int i = 0; i < attempts; i++) {
		// Attempts are spread from 20% toward 80% of the points. For n = 40 and 15 attempts, k = 8
		// + 1.6i runs from 8 to 30.
		const int k = static_cast<int>(0.2f * n_points + i * (0.6f * n_points / attempts));
		const Point p = points[k];
		const float beta = angle_of(end_point - start_point);
		const int v = draw_from(gen, 0, 1000);
		// The branch leans from the start-to-end direction by pi/4 less up to pi/16, toward
		// `side`.
		const float alpha = beta + side * (pi / 4 - 0.0625f * pi * v / 1000);
		const int len = draw_from(gen, 10, 15);
		const Point near = p + dir(alpha);
		const Point far = p + dir(alpha) * 100.0f;
		// A branch must not cross the bolt just below where it leaves.
		bool crosses = false;
		// The probe from 1 to 100 units out is tested against the next two trunk segments. Its
		// draws are consumed even when the branch is dropped, so the sequence stays fixed.
		for (int j = k; j <= k + 1 && j + 1 < n_points; j++)
			crosses = crosses || tav::cd::line_line(&near, &far, &points[j + 1], &points[j], nullptr);
		if (crosses)
			continue;
		// The branch's own walk takes further draws from the same generator, so the order of
		// branches shapes all that follow.
		branches.push_back(calc_bolt(gen, p, p + dir(alpha) * static_cast<float>(len), side, segments / 3, 5));
		branch_starts.push_back(k);
		branch_sides.push_back(side);
		side = -side;
	}
	// Mirroring happens after every test, so the crossing checks were made on the unmirrored
	// shape.
	if (mirror) {
		points = flip(end_point.x, points);
		for (Polyline &branch : branches)
			branch = flip(end_point.x, branch);
	}
}

void Bolt_Step::start()
{
	start_time = velk::Globals::get_ticks();
	// started lets draw_fore include this bolt; a bolt that is built but not started is never
	// drawn.
	started = true;
}

bool Bolt_Step::run()
{
	if (velk::Globals::get_ticks() - start_time < duration)
		return true;
	send_done_signal();
	return false;
}

void Bolt_Step::handle_event(WULX_Event *) {}

float Bolt_Step::get_p(float x, int k, int n)
{
	if (x >= 0.5f)
		return 1 - 2 * (x - 0.5f);
	const float y = 2 * x;
	const float from = static_cast<float>(k) / n;
	const float to = static_cast<float>(k + 1) / n;
	if (y < from)
		return 0;
	if (y > to)
		return 1;
	return std::min(1.0f, (y - from) * n);
}

int Bolt_Step::head_index(float x, int n)
{
	// In the first half, the head moves as 2xn: n = 20 and x = 0.25 give 10. Up to x = 0.85 it
	// stays at n-1, then falls to 0 at x = 1, e.g. x = 0.925 gives 10.
	if (x < 0.5f)
		return static_cast<int>(std::min<float>(n - 1, 2 * x * n));
	return static_cast<int>(std::min<float>(n - 1, (1 - (x - 0.85f) / 0.15f) * n));
}

float Bolt_Step::layer_strength(float x)
{
	// The strength rises quadratically (x = 0.25 gives 0.25) and falls linearly.
	return x >= 0.5f ? 1 - 2 * (x - 0.5f) : (2 * x) * (2 * x);
}

float Bolt_Step::progress(velk::Ticks now) const
{
	return std::clamp(static_cast<float>(now - start_time) / duration, 0.0f, 1.0f);
}

void Bolt_Step::draw_branch(const Polyline &branch, int side, float x, float t, float width, float joint_width,
	SDL_Color colour)
{
	const int a = static_cast<int>(branch.size());
	if (a < 2)
		return;
	// The branch head advances with t, the brightness of the trunk segment the branch hangs from.
	const int head = static_cast<int>(std::min<float>(a - 1, a * t));
	auto width_of = [&](int k) {
		float g = k < head - 2 ? 1 : 1 - (k - head + 2) / 3.0f;
		g *= x >= 0.5f ? t : get_p(t / 2, k, a);
		const float end = (k == head || k + 1 < head - 2) ? g : g * (1 - (k - head + 3) / 3.0f);
		if (g < 0.1f)
			return Segment_Width{};
		// Branches are drawn at 65% of the trunk's widths.
		return Segment_Width{0.65f * g * width, 0.65f * end * width / 2, 0.65f * g * joint_width};
	};
	draw_polyline(branch, head, side != 1, colour, width_of, nullptr);
}

void Bolt_Step::draw_bolt(float x, float width, float joint_width, SDL_Color colour)
{
	const int n = static_cast<int>(points.size());
	if (n < 2)
		return;
	const int head = head_index(x, n);
	auto width_of = [&](int i) {
		// Segments more than three behind the head are full width. The last four narrow by a
		// quarter each, down to 0.25 at the head. Segments past the head get a ≤ 0 and are
		// skipped.
		const float a = i < head - 3 ? 1 : 1 - 0.25f * (i + 3 - head);
		const float t = get_p(x, i, n);
		const float e = (i == head || i + 1 < head - 3) ? t : t * (1 - 0.25f * (i - head + 4));
		const float h = a * t;
		if (h < 0.1f)
			return Segment_Width{};
		return Segment_Width{h * width, e * width / 2, h * joint_width};
	};
	// Branches leaving point i-1 are drawn just before segment i, so the trunk is painted over
	// their bases.
	auto branches_here = [&](int i) {
		const float t = get_p(x, i, n);
		for (size_t j = 0; j < branches.size(); j++)
			if (branch_starts[j] == i - 1)
				draw_branch(branches[j], branch_sides[j], x, t, width, joint_width, colour);
	};
	draw_polyline(points, head, false, colour, width_of, branches_here);
}

void Bolt_Step::draw_bolt_layer(float x)
{
	// Four passes go from widest to narrowest, each narrower colour painted over the wider one
	// before it.
	static constexpr float widths[4] = {3.25f, 2.5f, 1.75f, 1.0f};
	for (int pass = 0; pass < 4; pass++)
		draw_bolt(x, widths[pass], 3.25f, colours[pass]);
}

void Bolt_Step::compose_layer(float x)
{
	const float c = layer_strength(x);
	const SDL_Color white = tav::sprock::white;
	// Every channel, alpha included, is white scaled by the layer strength.
	const SDL_Color tint = {static_cast<Uint8>(white.r * c), static_cast<Uint8>(white.g * c),
		static_cast<Uint8>(white.b * c), static_cast<Uint8>(white.a * c)};
	tav::gfx::Image *work = velk::globals ? velk::globals->work_image.get() : nullptr;
	if (!work) {
		// No layer to fade through: the bolts go straight to the screen.
		tav::gfx::draw_primitives_end();
	} else {
		// The batch is flushed into the cleared work image under the window-wide projection. The
		// image is then drawn tinted onto the backbuffer with an identity model-view, and the
		// caller's matrices are restored.
		tav::gfx::set_target_image(work);
		tav::gfx::clear(tav::sprock::transparent);
		tav::gfx::set_default_projection(tav::sprock::real_screen_size, tav::sprock::screen_offset,
			tav::sprock::scale);
		tav::gfx::update_projection();
		tav::gfx::draw_primitives_end();
		tav::gfx::set_target_backbuffer();
		glm::mat4 modelview, proj;
		tav::gfx::get_matrices(modelview, proj);
		glm::mat4 identity(1.0f);
		tav::gfx::set_matrices(identity, proj);
		tav::gfx::update_projection();
		work->draw_tinted(tint, {0, 0}, 0);
		tav::gfx::set_matrices(modelview, proj);
		tav::gfx::update_projection();
	}
	Point centre;
	// Both radius and section count are 150*c. Below 3 sections (c under 0.02) no flash is drawn.
	const int sections = static_cast<int>(150 * c);
	if (sections >= 3 && flash_centre(centre))
		tav::gfx::draw_filled_circle(tint, centre, 150 * c, sections);
}

void Bolt_Step::draw_fore()
{
	// The first started bolt draws every started one, so the shared batch is opened and closed exactly once a
	// frame whichever bolts have already ended (a bolt built but still waiting in its task is never drawn, so it
	// cannot lead).
	std::vector<Bolt_Step *> drawn;
	for (Bolt_Step *bolt : live)
		if (bolt->started)
			drawn.push_back(bolt);
	// Only the first started bolt in build order draws; the others return at once.
	if (drawn.empty() || drawn.front() != this)
		return;
	const velk::Ticks now = velk::Globals::get_ticks();
	tav::gfx::draw_primitives_start();
	for (Bolt_Step *bolt : drawn)
		bolt->draw_bolt_layer(bolt->progress(now));
	// The whole layer fades by the progress of the last started bolt.
	compose_layer(drawn.back()->progress(now));
}
