// The lightning of the spell Bolt: one stroke with side branches from the sky down to a target, grown,
// held and withdrawn over one second, with a white flash around the strike.
//
// The spell table makes one Bolt_Step per target; all bolts alive at once are drawn into one shared batch
// (opened by the first live bolt, closed by the last) and faded as one layer through the engine's work image.
// A bolt's shape depends only on its start, end, segment count and mirror flag: it is built from a generator
// of its own, so the game's random sequence is never touched.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <random>
#include <vector>

#include "sprock/geometry.h"
#include "velk/clock.h"
#include "velk/step.h"

class Bolt_Step : public velk::Step {
public:
	using Point = tav::util::Point<float>;
	using Polyline = std::vector<Point>;

	// How long a bolt lives, in ms of the game clock.
	static constexpr int duration = 1000;
	// The seed every bolt's shape is built from.
	static constexpr std::uint32_t shape_seed = 803;

	// A bolt from start to end in about `segments` segments; with mirror the whole shape is mirrored about the
	// vertical through end (a bolt meant to come from the upper right then comes from the upper left). The four
	// colours are those of the drawing passes, outermost first.
	Bolt_Step(Point start, Point end, int segments, bool mirror, SDL_Color c0, SDL_Color c1, SDL_Color c2,
		SDL_Color c3, velk::Task *task);
	~Bolt_Step() override;

	bool run() override;
	void handle_event(WULX_Event *event) override;
	void draw_fore() override;
	void start() override;

	// Once at program start: no bolt is alive.
	static void static_start();

	const Polyline &get_points() const { return points; }
	const std::vector<Polyline> &get_branches() const { return branches; }
	const std::vector<int> &get_branch_starts() const { return branch_starts; }
	const std::vector<int> &get_branch_sides() const { return branch_sides; }
	// The number of bolts alive before this one was built.
	int get_index() const { return index; }
	// The number of live bolts.
	static int get_count();
	// The end points of the live bolts, in the order they were built.
	static std::vector<Point> get_ends();
	// Where the flash goes: the mean of the live bolts' ends; false (and p untouched) when none lives.
	static bool flash_centre(Point &p);

	// ---- the rules of the drawing, pure ----
	// Brightness of segment k of n at progress x (0..1): grown in the first half, faded in the second.
	static float get_p(float x, int k, int n);
	// The head segment of a polyline of n points at progress x.
	static int head_index(float x, int n);
	// The strength of the composed layer and the flash at progress x.
	static float layer_strength(float x);

protected:
	// The progress (0..1) at game time now; vBolt starts its bolts later than its step.
	virtual float progress(velk::Ticks now) const;
	// Draws this bolt's passes into the open batch; the last live bolt also composes the layer.
	void draw_bolt_layer(float x);

	Polyline points;
	std::vector<Polyline> branches;
	velk::Ticks start_time = 0;
	std::vector<int> branch_starts;
	int index = 0;
	Point start_point;
	Point end_point;
	int segments = 0;
	bool mirror = false;
	SDL_Color colours[4];
	std::vector<int> branch_sides;
	bool started = false;

private:
	using Generator = std::mt19937;

	void create();
	// A random walk from s towards e; stops once within stop_distance of e, then ends on e.
	static Polyline calc_bolt(Generator &gen, Point s, Point e, int side, int segments, float stop_distance);
	static Polyline flip(float about_x, const Polyline &line);
	void draw_bolt(float x, float width, float joint_width, SDL_Color colour);
	void draw_branch(const Polyline &branch, int side, float x, float t, float width, float joint_width,
		SDL_Color colour);
	void compose_layer(float x);

	static std::vector<Bolt_Step *> live;
};
