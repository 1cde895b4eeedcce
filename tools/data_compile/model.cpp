// 3D models from their text description: shapes into a skinned mesh, bone keys into
// animation tracks, written through the engine's own vqm writer.
#include "model.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <glm/gtc/matrix_transform.hpp>
#include <numbers>
#include <stdexcept>

#include "sprock/model.h"

namespace data_compile {

namespace {

constexpr double max_coordinate = 10000;
constexpr int max_frames = 100000;
constexpr int max_vertices = 3 * 200000;

using Vec = glm::vec3;

struct Corner {
	Corner(Vec position = Vec(0.0f), Vec normal = Vec(0.0f)) : position(position), normal(normal) {}
	Vec position;
	Vec normal;
};

struct Triangle {
	Corner c[3];
	std::array<float, 4> colour;
	int bone;
};

struct Anchor {
	int vertex;
	int bone;
	Vec point;
	int line;
};

class Model_Reader {
public:
	explicit Model_Reader(Source &source) : source(source) {}

	Model_Source read()
	{
		while (!source.at_end())
			statement(source.next("a statement"));
		place_anchors();
		for (const Triangle &t : triangles)
			for (const Corner &c : t.c)
				put_vertex(c, t.colour, t.bone);
		if (model.vertices.empty())
			source.fail(0, "a model needs at least one shape");
		if (!model.animations.empty() && model.bones.empty())
			source.fail(0, "an animation moves bones: define them with \"bone\"");
		return std::move(model);
	}

private:
	// Statements are dispatched on their first word. A word count that does not fit fails with the
	// usage text passed to expect_words. Names given to colours, bones and animations must not
	// repeat, and colours and bones must be defined before a shape or motion names them.
	void statement(const Statement &s)
	{
		const std::string &w = s[0];
		if (w == "ticks") {
			source.expect_words(s, 2, 2, "ticks <keys per second>");
			model.ticks = source.integer(s, 1, 1, 1000, "the keys per second");
		} else if (w == "light") {
			source.expect_words(s, 4, 4, "light <x> <y> <z>");
			Vec l = vec(s, 1, "the light");
			if (glm::length(l) == 0)
				source.fail(s.line, "the light needs a direction");
			l = glm::normalize(l);
			model.light = {l.x, l.y, l.z};
			model.lit = true;
		} else if (w == "colour") {
			source.expect_words(s, 5, 6, "colour <name> <r> <g> <b> [<a>]");
			// A colour name may be defined only once, so a later shape cannot silently pick up a
			// changed colour.
			if (colours.count(s[1]))
				source.fail(s.line, "the colour \"" + s[1] + "\" is named twice");
			// Alpha is optional and defaults to 1. Every channel is read as 0 to 255 and divided
			// by 255, so 128 becomes about 0.502.
			float a = s.size() == 6 ? float(source.integer(s, 5, 0, 255, "alpha")) / 255 : 1.0f;
			colours[s[1]] = {float(source.integer(s, 2, 0, 255, "red")) / 255,
				float(source.integer(s, 3, 0, 255, "green")) / 255,
				float(source.integer(s, 4, 0, 255, "blue")) / 255, a};
		} else if (w == "bone") {
			source.expect_words(s, 6, 6, "bone <name> <parent | -> <x> <y> <z>");
			// "Model" and "Armature" are the node names build_model gives the mesh and the root of
			// the bones, and "-" is read as "no bone", so a bone may take none of them.
			if (bone_names.count(s[1]) || s[1] == "Model" || s[1] == "Armature" || s[1] == "-")
				source.fail(s.line, "the bone \"" + s[1] + "\" is named twice or takes a reserved name");
			Model_Bone b;
			b.name = s[1];
			// The parent is looked up among bones already read. A parent therefore always has a
			// lower index than its children, which keeps add_bone_nodes and rest_offset free of
			// cycles.
			b.parent = s[2] == "-" ? -1 : bone(s, 2);
			Vec p = vec(s, 3, "the pivot");
			b.pivot = {p.x, p.y, p.z};
			bone_names[b.name] = int(model.bones.size());
			model.bones.push_back(b);
		} else if (w == "box") {
			source.expect_words(s, 9, 9, "box <bone> <colour> <centre x y z> <size x y z>");
			box(s);
		} else if (w == "ball") {
			source.expect_words(s, 10, 10, "ball <bone> <colour> <centre x y z> <radius x y z> <bands>");
			ball(s);
		} else if (w == "cone") {
			source.expect_words(s, 11, 11, "cone <bone> <colour> <base x y z> <tip x y z> <radius> <sides>");
			cone(s);
		} else if (w == "sheet") {
			// The first three words are the keyword, bone and colour, and each point takes three
			// more words. At least 12 words means at least three points; for example, 15 words
			// give four points.
			if (s.size() < 12 || (s.size() - 3) % 3 != 0)
				source.fail(s.line, "expected \"sheet <bone> <colour> <x y z> <x y z> <x y z> [<x y z> ...]\"");
			sheet(s);
		} else if (w == "anchor") {
			source.expect_words(s, 6, 6, "anchor <vertex> <bone> <x> <y> <z>");
			Anchor a{source.integer(s, 1, 0, max_vertices, "the vertex"), bone_or_none(s, 2), vec(s, 3, "the point"), s.line};
			// Two anchors may not fall in the same triangle, since each anchor replaces a whole
			// triangle slot. With vertices 6 and 8, both give 6 / 3 = 8 / 3 = 2, so the second one
			// fails.
			for (const Anchor &other : anchors)
				if (other.vertex / 3 == a.vertex / 3)
					source.fail(s.line, "another anchor already takes the triangle of vertex " + std::to_string(a.vertex));
			anchors.push_back(a);
		} else if (w == "animation") {
			source.expect_words(s, 3, 3, "animation <name> <frames>");
			for (const Model_Animation &a : model.animations)
				if (a.name == s[1])
					source.fail(s.line, "the animation \"" + s[1] + "\" is named twice");
			Model_Animation a;
			a.name = s[1];
			// Frames run from 0 to frames - 1; the frame lambda in motion enforces that range on
			// every key.
			a.frames = source.integer(s, 2, 1, max_frames, "the frames");
			model.animations.push_back(a);
		} else if (w == "turn" || w == "swing" || w == "move") {
			motion(s);
		} else {
			source.fail(s.line, "unknown statement \"" + w + "\"");
		}
	}

	// Reads three decimals starting at word `at`, each bounded by ±max_coordinate. Errors name the
	// axis, for example "the centre's y".
	Vec vec(const Statement &s, size_t at, const std::string &what)
	{
		return Vec(float(source.decimal(s, at, -max_coordinate, max_coordinate, what + "'s x")),
			float(source.decimal(s, at + 1, -max_coordinate, max_coordinate, what + "'s y")),
			float(source.decimal(s, at + 2, -max_coordinate, max_coordinate, what + "'s z")));
	}

	int bone(const Statement &s, size_t at)
	{
		auto it = bone_names.find(s[at]);
		if (it == bone_names.end())
			source.fail(s.line, "no bone \"" + s[at] + "\" is defined above");
		return it->second;
	}

	int bone_or_none(const Statement &s, size_t at) { return s[at] == "-" ? -1 : bone(s, at); }

	std::array<float, 4> colour(const Statement &s, size_t at)
	{
		auto it = colours.find(s[at]);
		if (it == colours.end())
			source.fail(s.line, "no colour \"" + s[at] + "\" is defined above");
		return it->second;
	}

	// Adds a triangle facing away from `inside` (every shape is convex); slivers are dropped.
	void add(Corner a, Corner b, Corner c, const Vec &inside, const std::array<float, 4> &colour, int bone, bool flat)
	{
		Vec n = glm::cross(b.position - a.position, c.position - a.position);
		// Near-zero cross products, that is triangles of almost no area, are dropped here. This is
		// how a ball's pole triangles and a cone's degenerate sides disappear without failing.
		if (glm::length(n) < 1e-9f)
			return;
		// If the face normal points toward `inside` (the centroid lies behind the face), swapping
		// two corners reverses the winding. The triangle then faces outward, which is correct for
		// any convex shape whose inside point lies within it.
		if (glm::dot(n, (a.position + b.position + c.position) / 3.0f - inside) < 0) {
			std::swap(b, c);
			n = -n;
		}
		// Flat shapes take the face normal on all three corners. A ball keeps its per-corner
		// normals, so it is shaded smoothly.
		if (flat)
			a.normal = b.normal = c.normal = glm::normalize(n);
		triangles.push_back({{a, b, c}, colour, bone});
		// The limit is checked as each triangle is added, so a runaway ball or cone fails before
		// the mesh grows further.
		if ((int)triangles.size() * 3 > max_vertices)
			source.fail(source.line_number() - 1, "the model has more than " + std::to_string(max_vertices) + " vertices");
	}

	void box(const Statement &s)
	{
		int b = bone_or_none(s, 1);
		auto col = colour(s, 2);
		Vec centre = vec(s, 3, "the centre");
		Vec half = vec(s, 6, "the size") * 0.5f;
		if (half.x <= 0 || half.y <= 0 || half.z <= 0)
			source.fail(s.line, "a box's sizes are above 0");
		// There are six faces, one per axis and side. `n` reaches from the centre to the face,
		// while `u` and `v` are the half extents along the two other axes. For a centre of 0 and a
		// size of 2 2 2, the face with axis 0 and side -1 has corners (-1,-1,-1), (-1,1,-1),
		// (-1,1,1) and (-1,-1,1).
		for (int axis = 0; axis < 3; axis++) {
			for (float side : {-1.0f, 1.0f}) {
				Vec n(0.0f), u(0.0f), v(0.0f);
				n[axis] = side * half[axis];
				u[(axis + 1) % 3] = half[(axis + 1) % 3];
				v[(axis + 2) % 3] = half[(axis + 2) % 3];
				Vec p[4] = {centre + n - u - v, centre + n + u - v, centre + n + u + v, centre + n - u + v};
				add({p[0]}, {p[1]}, {p[2]}, centre, col, b, true);
				// Each face is split into two triangles along the diagonal from p[0] to p[2],
				// giving 12 triangles in all.
				add({p[0]}, {p[2]}, {p[3]}, centre, col, b, true);
			}
		}
	}

	void ball(const Statement &s)
	{
		int b = bone_or_none(s, 1);
		auto col = colour(s, 2);
		Vec centre = vec(s, 3, "the centre");
		Vec r = vec(s, 6, "the radius");
		if (r.x <= 0 || r.y <= 0 || r.z <= 0)
			source.fail(s.line, "a ball's radii are above 0");
		int bands = source.integer(s, 9, 2, 32, "the bands");
		// There are twice as many segments around as bands from pole to pole, so bands 2 gives 4
		// segments.
		int segments = bands * 2;
		auto corner = [&](int i, int j) {
			// Theta runs from 0 at the +y pole to pi at the -y pole, and phi runs once around the
			// y axis.
			double theta = std::numbers::pi * i / bands, phi = 2 * std::numbers::pi * j / segments;
			Vec unit(float(std::sin(theta) * std::cos(phi)), float(std::cos(theta)), float(std::sin(theta) * std::sin(phi)));
			// Scaling the unit sphere by r gives an ellipsoid. Its surface normal is the unit
			// direction divided by r and normalised, not the unit direction itself.
			return Corner{centre + unit * r, glm::normalize(unit / r)};
		};
		// At the poles, two corners of one of each quad's triangles coincide, and add drops it.
		// With bands 2, 16 candidate triangles leave 8.
		for (int i = 0; i < bands; i++)
			for (int j = 0; j < segments; j++) {
				Corner a = corner(i, j), bb = corner(i + 1, j), c = corner(i + 1, j + 1), d = corner(i, j + 1);
				add(a, bb, c, centre, col, b, false);
				add(a, c, d, centre, col, b, false);
			}
	}

	void cone(const Statement &s)
	{
		int b = bone_or_none(s, 1);
		auto col = colour(s, 2);
		Vec base = vec(s, 3, "the base");
		Vec tip = vec(s, 6, "the tip");
		float radius = float(source.decimal(s, 9, 0.0001, max_coordinate, "the radius"));
		int sides = source.integer(s, 10, 3, 64, "the sides");
		Vec axis = tip - base;
		if (glm::length(axis) < 1e-6f)
			source.fail(s.line, "a cone's tip and base are apart");
		Vec along = glm::normalize(axis);
		// The helper axis is any axis not nearly parallel to the cone's axis, so the cross product
		// below never collapses to zero. From it come e1 and e2, two unit vectors square to the
		// axis and to each other.
		Vec helper = std::fabs(along.y) < 0.9f ? Vec(0, 1, 0) : Vec(1, 0, 0);
		Vec e1 = glm::normalize(glm::cross(along, helper)), e2 = glm::cross(along, e1);
		// A point a quarter of the way from the base toward the tip lies inside the cone, which
		// gives add a reference for orienting both the sides and the base.
		Vec inside = base + axis * 0.25f;
		auto rim = [&](int j) {
			double a = 2 * std::numbers::pi * j / sides;
			return Corner{base + (e1 * float(std::cos(a)) + e2 * float(std::sin(a))) * radius};
		};
		// rim(sides) comes back to the angle of rim(0), which closes the ring. Each side step adds
		// one slanted triangle to the tip and one base triangle fanned from the base's centre.
		for (int j = 0; j < sides; j++) {
			add(rim(j), rim(j + 1), {tip}, inside, col, b, true);
			add({base}, rim(j + 1), rim(j), inside, col, b, true);
		}
	}

	// A thin two-sided surface (wings, cloth): a fan of triangles from the first point,
	// each drawn once facing either way.
	void sheet(const Statement &s)
	{
		int b = bone_or_none(s, 1);
		auto col = colour(s, 2);
		std::vector<Vec> p;
		for (size_t i = 3; i < s.size(); i += 3)
			p.push_back(vec(s, i, "the point"));
		// The summed fan cross products give a normal whose length is twice the polygon's area. A
		// zero sum means the points are collinear or cancel out.
		Vec n(0.0f);
		for (size_t i = 1; i + 1 < p.size(); i++)
			n += glm::cross(p[i] - p[0], p[i + 1] - p[0]);
		if (glm::length(n) < 1e-9f)
			source.fail(s.line, "a sheet's points do not span a surface");
		// For each direction, `inside` is put behind p[0] along that direction, so add turns every
		// fan triangle to face it. The result is two copies of each triangle, one per side.
		for (Vec side : {n, -n})
			for (size_t i = 1; i + 1 < p.size(); i++)
				add({p[0]}, {p[i]}, {p[i + 1]}, p[0] - side, col, b, true);
	}

	void motion(const Statement &s)
	{
		if (model.animations.empty())
			source.fail(s.line, "\"" + s[0] + "\" belongs to an animation: start one with \"animation\"");
		// Motions always go to the most recently started animation.
		Model_Animation &animation = model.animations.back();
		if (s.size() < 2)
			source.fail(s.line, "\"" + s[0] + "\" names a bone");
		int b = bone(s, 1);
		Model_Motion m;
		// Maps "x", "y" and "z" to 0, 1 and 2, the index of the rotation axis.
		auto axis = [&](size_t at) {
			if (at >= s.size() || (s[at] != "x" && s[at] != "y" && s[at] != "z"))
				source.fail(s.line, "the axis is x, y or z");
			return s[at][0] - 'x';
		};
		auto frame = [&](size_t at) { return double(source.integer(s, at, 0, animation.frames - 1, "the frame")); };
		if (s[0] == "turn") {
			m.kind = Model_Motion::TURN;
			m.axis = axis(2);
			// The words are the keyword, bone, axis, then frame and degree pairs. At least five
			// words with an even count after the axis means at least one key; for example, 7 words
			// give two keys.
			if (s.size() < 5 || (s.size() - 3) % 2 != 0)
				source.fail(s.line, "expected \"turn <bone> <axis> <frame> <degrees> [<frame> <degrees> ...]\"");
			for (size_t i = 3; i < s.size(); i += 2)
				m.keys.push_back({frame(i), source.decimal(s, i + 1, -100000, 100000, "the angle"), 0, 0});
		} else if (s[0] == "swing") {
			m.kind = Model_Motion::SWING;
			source.expect_words(s, 5, 6, "swing <bone> <axis> <degrees> <period> [<phase>]");
			m.axis = axis(2);
			m.amplitude = source.decimal(s, 3, -360, 360, "the angle");
			m.period = source.decimal(s, 4, 1, max_frames, "the period");
			m.phase = s.size() == 6 ? source.decimal(s, 5, -360, 360, "the phase") : 0;
		} else {
			m.kind = Model_Motion::MOVE;
			// Move keys are groups of four words (frame, dx, dy, dz) after the bone. At least 6
			// words means at least one key.
			if (s.size() < 6 || (s.size() - 2) % 4 != 0)
				source.fail(s.line, "expected \"move <bone> <frame> <dx> <dy> <dz> [...]\"");
			for (size_t i = 2; i < s.size(); i += 4) {
				Vec d = vec(s, i + 1, "the move");
				m.keys.push_back({frame(i), d.x, d.y, d.z});
			}
		}
		// Key frames must rise strictly, which keyed's interpolation depends on. Swing has no keys
		// and passes trivially.
		for (size_t i = 1; i < m.keys.size(); i++)
			if (m.keys[i][0] <= m.keys[i - 1][0])
				source.fail(s.line, "the keys' frames go up");
		animation.motions.emplace_back(b, m);
	}

	// Each anchor becomes a triangle squeezed to its point, slotted in so that the asked
	// vertex is one of its corners.
	void place_anchors()
	{
		// Anchors are inserted in rising vertex order. Each insertion then sits before every later
		// slot, so later slot numbers already count the anchors placed earlier. For example,
		// anchors at vertices 4 and 10 land in triangle slots 1 and 3, and both indices come out
		// as asked.
		std::sort(anchors.begin(), anchors.end(), [](const Anchor &a, const Anchor &b) { return a.vertex < b.vertex; });
		for (const Anchor &a : anchors) {
			size_t slot = size_t(a.vertex / 3);
			// A slot equal to the triangle count appends, so the highest acceptable vertex is one
			// triangle past the current mesh.
			if (slot > triangles.size())
				source.fail(a.line, "vertex " + std::to_string(a.vertex) + " lies beyond the mesh's " +
				                         std::to_string(triangles.size() * 3 + 3) + " vertices");
			Corner c{a.point, Vec(0, 0, 1)};
			// All three corners sit at the point, so whichever corner the vertex is, it lies
			// there. Its colour and alpha are 0, which makes it invisible, and it takes the
			// anchor's bone so it moves with that bone.
			triangles.insert(triangles.begin() + long(slot), Triangle{{c, c, c}, {0, 0, 0, 0}, a.bone});
		}
	}

	void put_vertex(const Corner &c, const std::array<float, 4> &colour, int bone)
	{
		float shade = 1;
		if (model.lit) {
			Vec l(model.light[0], model.light[1], model.light[2]);
			// Baked lighting has a floor of 0.45. A face square to the light gets 0.45, and one
			// facing it straight on gets 1.0.
			shade = 0.45f + 0.55f * std::max(0.0f, glm::dot(c.normal, l));
		}
		float a = colour[3];
		// This is the 12-float layout: position, normal, texture coordinates (always 0, 0), then
		// RGB multiplied by alpha, then alpha itself.
		float values[12] = {c.position.x, c.position.y, c.position.z, c.normal.x, c.normal.y, c.normal.z, 0, 0,
			colour[0] * shade * a, colour[1] * shade * a, colour[2] * shade * a, a};
		model.vertices.insert(model.vertices.end(), values, values + 12);
		model.vertex_bones.push_back(bone);
	}

	Source &source;
	Model_Source model;
	// Colour names map to RGBA in the range 0 to 1.
	std::map<std::string, std::array<float, 4>> colours;
	// Bone names map to their index in model.bones.
	std::map<std::string, int> bone_names;
	// Shapes are collected as triangles and only turned into vertices in read, after the anchors
	// have been slotted in.
	std::vector<Triangle> triangles;
	std::vector<Anchor> anchors;
};

glm::mat4 translation(const std::array<float, 3> &v) { return glm::translate(glm::mat4(1.0f), Vec(v[0], v[1], v[2])); }

// A bone's rest translation relative to its parent is its pivot minus the parent's pivot; a root
// bone uses its pivot as is. A parent at (0,1,0) and a child at (0,2,0) give (0,1,0).
std::array<float, 3> rest_offset(const Model_Source &model, int b)
{
	const Model_Bone &bone = model.bones[size_t(b)];
	std::array<float, 3> offset = bone.pivot;
	if (bone.parent >= 0)
		for (int i = 0; i < 3; i++)
			offset[size_t(i)] -= model.bones[size_t(bone.parent)].pivot[size_t(i)];
	return offset;
}

// The value of keys at a frame: straight lines between keys, held outside them.
std::array<double, 3> keyed(const std::vector<std::array<double, 4>> &keys, double f)
{
	// Keys must not be empty, which parsing guarantees for turn and move. Between keys (0, 0) and
	// (10, 90), frame 5 gives u = 0.5 and returns 45.
	if (f <= keys.front()[0])
		return {keys.front()[1], keys.front()[2], keys.front()[3]};
	for (size_t i = 1; i < keys.size(); i++)
		if (f <= keys[i][0]) {
			double u = (f - keys[i - 1][0]) / (keys[i][0] - keys[i - 1][0]);
			std::array<double, 3> out;
			for (int k = 0; k < 3; k++)
				out[size_t(k)] = keys[i - 1][size_t(k + 1)] + (keys[i][size_t(k + 1)] - keys[i - 1][size_t(k + 1)]) * u;
			return out;
		}
	return {keys.back()[1], keys.back()[2], keys.back()[3]};
}

// Builds the bone's local transform at frame f. Every move adds to the rest offset, and every turn
// or swing is multiplied on in source order. The translation is applied after the rotations, so
// the bone turns about its own pivot.
glm::mat4 bone_key(const Model_Source &model, const Model_Animation &animation, int b, int f)
{
	std::array<float, 3> offset = rest_offset(model, b);
	glm::mat4 turns(1.0f);
	for (const auto &[bone, m] : animation.motions) {
		if (bone != b)
			continue;
		Vec axis(0.0f);
		axis[m.axis] = 1;
		if (m.kind == Model_Motion::MOVE) {
			std::array<double, 3> d = keyed(m.keys, f);
			for (int i = 0; i < 3; i++)
				offset[size_t(i)] += float(d[size_t(i)]);
		} else {
			using std::numbers::pi;
			double degrees = m.kind == Model_Motion::TURN ? keyed(m.keys, f)[0]
			                                                : m.amplitude * std::sin(2 * pi * f / m.period + m.phase * pi / 180);
			// Swing angle = amplitude × sin(2πf/period + phase). With amplitude 30 and period 20,
			// frame 5 is a quarter period in and gives 30 degrees.
			turns = turns * glm::rotate(glm::mat4(1.0f), float(degrees * pi / 180), axis);
		}
	}
	return translation(offset) * turns;
}

// Attaches, in index order, every bone whose parent is `parent`, then recurses into it. Passing -1
// attaches the root bones under the armature node. Each node's raw parent pointer refers to the
// node that owns it through `children`.
void add_bone_nodes(const Model_Source &model, int parent, tav::gfx::Model::Node &under)
{
	for (size_t b = 0; b < model.bones.size(); b++) {
		if (model.bones[b].parent != parent)
			continue;
		auto node = std::make_unique<tav::gfx::Model::Node>();
		node->name = model.bones[b].name;
		node->parent = &under;
		node->transform = translation(rest_offset(model, int(b)));
		add_bone_nodes(model, int(b), *node);
		under.children.push_back(std::move(node));
	}
}

} // namespace

Model_Source read_model(Source &source)
{
	return Model_Reader(source).read();
}

std::unique_ptr<tav::gfx::Model> build_model(const Model_Source &model)
{
	auto out = std::make_unique<tav::gfx::Model>();
	out->instance->ticks_per_second = model.ticks;
	if (!model.bones.empty()) {
		auto armature = std::make_unique<tav::gfx::Model::Node>();
		armature->name = "Armature";
		// When there are no bones the armature node is left out entirely, and every vertex then
		// has bone -1.
		add_bone_nodes(model, -1, *armature);
		out->add_node(std::move(armature));
	}

	auto mesh = std::make_unique<tav::gfx::Model::Node>();
	mesh->name = "Model";
	mesh->vertices = model.vertices;
	// The animated copy starts equal to the rest vertices.
	mesh->animated_vertices = model.vertices;
	mesh->num_vertices = int(model.vertex_bones.size());
	// The vertex count is always a multiple of three, because read emits three corners per
	// triangle.
	mesh->num_triangles = mesh->num_vertices / 3;
	mesh->influences.resize(model.vertex_bones.size());
	std::vector<tav::gfx::Model::Weights *> by_bone;
	for (size_t b = 0; b < model.bones.size(); b++) {
		auto w = std::make_unique<tav::gfx::Model::Weights>();
		w->name = model.bones[b].name;
		w->values.assign(model.vertex_bones.size(), 0.0f);
		// The offset translates by minus the pivot. The rest offsets along a bone's chain add up
		// to its pivot, so at rest the offset and the chain cancel, leaving vertices where the
		// source put them.
		std::array<float, 3> back{-model.bones[b].pivot[0], -model.bones[b].pivot[1], -model.bones[b].pivot[2]};
		w->offset = translation(back);
		by_bone.push_back(w.get());
		mesh->weights.push_back(std::move(w));
	}
	for (size_t v = 0; v < model.vertex_bones.size(); v++) {
		int b = model.vertex_bones[v];
		// A vertex with bone -1 gets no influence and weight 0 for every bone.
		if (b < 0)
			continue;
		// Each vertex follows exactly one bone, at full weight.
		by_bone[size_t(b)]->values[v] = 1.0f;
		mesh->influences[v].weights.push_back(by_bone[size_t(b)]);
	}
	out->add_node(std::move(mesh));

	for (const Model_Animation &a : model.animations) {
		auto animation = std::make_unique<tav::gfx::Model::Animation>();
		animation->name = a.name;
		for (size_t b = 0; b < model.bones.size(); b++) {
			auto track = std::make_unique<tav::gfx::Model::Bone>();
			track->name = model.bones[b].name;
			// Every bone gets one matrix for each frame of every animation, including bones the
			// animation never moves; those simply hold their rest transform.
			for (int f = 0; f < a.frames; f++)
				track->frames.push_back(bone_key(model, a, int(b), f));
			animation->bones[track->name] = std::move(track);
		}
		out->instance->animations[a.name] = std::move(animation);
	}
	return out;
}

std::string compile_model(const Model_Source &model)
{
	// The engine writes models only to files: one of our own in the temporary folder.
	static std::atomic<int> counter{0};
	// The process id and a counter shared by all threads keep the names of concurrent writes
	// apart, within this process and across processes.
	std::filesystem::path path = std::filesystem::temp_directory_path() /
	                             ("data_compile_" + std::to_string(getpid()) + "_" + std::to_string(counter++) + ".vqm");
	std::unique_ptr<tav::gfx::Model> built = build_model(model);
	if (!built->save_binary_model(path.string()))
		throw std::runtime_error("the model cannot be written to " + path.string());
	std::string bytes = read_file(path.string());
	// The temporary file is deleted once its bytes have been read back.
	std::filesystem::remove(path);
	return bytes;
}

} // namespace data_compile
