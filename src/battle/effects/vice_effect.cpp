// The icicle of the vampire ability vIce over the snow of the spell Ice.
#include "battle/effects/vice_effect.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <glm/gtc/matrix_transform.hpp>

#include "battle/battle_game.h"
#include "battle/effects/model_scene.h"
#include "core/globals.h"
#include "core/maths.h"
#include "sprock/gfx.h"
#include "sprock/model.h"
#include "sprock/mt19937ar.h"
#include "sprock/sample.h"
#include "sprock/shader.h"
#include "sprock/sprock.h"
#include "sprock/vertex_cache.h"
#include "velk/globals.h"
#include "velk/output.h"

namespace {

// 75 pixels right and up of the target, on the diagonal: 75 times the square root of 2.
constexpr float approach = 106.06602f;

// A drift of 0.015 to 0.025 either way.
float signed_drift()
{
	// m lies between 0 and 1000 and scales to a spread of at most 0.01, added to or taken from
	// 0.015; for example m = 500 with negative set gives 0.015 - 0.005 = 0.01.
	const int m = tav::util::rand(0, 1000);
	const bool negative = tav::util::rand(0, 1) == 0;
	const float spread = m / 1000.0f * 0.01f;
	return 0.015f + (negative ? -spread : spread);
}

// Where the bars at the sides or above and below leave the picture: the share of the window it covers.
glm::mat4 screen_base()
{
	// glm::translate multiplies on the right, so a point is first pushed 2 units back along z and
	// only then squeezed by bar_squeeze().
	glm::mat4 m = glm::scale(glm::mat4(1.0f), bar_squeeze());
	return glm::translate(m, glm::vec3(0.0f, 0.0f, -2.0f));
}

// The point of the plane z = 0 of `model`'s frame that shows at window pixel (x, y), y pointing up.
glm::vec3 on_model_plane(float x, float y, const glm::mat4 &model, const glm::mat4 &projection)
{
	const glm::vec4 viewport(0.0f, 0.0f, static_cast<float>(tav::sprock::real_screen_size.w),
	                         static_cast<float>(tav::sprock::real_screen_size.h));
	// Unprojecting the pixel at depths 0 and 1 gives two points of its ray in the model's frame; s
	// is where that ray crosses z = 0, and a ray parallel to the plane falls back to the near
	// point.
	const glm::vec3 near = glm::unProject(glm::vec3(x, y, 0.0f), model, projection, viewport);
	const glm::vec3 far = glm::unProject(glm::vec3(x, y, 1.0f), model, projection, viewport);
	const float dz = far.z - near.z;
	const float s = std::abs(dz) > 1e-9f ? -near.z / dz : 0.0f;
	return near + (far - near) * s;
}

// The root of the node's parent chain.
tav::gfx::Model::Node *root_of(tav::gfx::Model::Node *node)
{
	// The node must not be null; the only caller passes a node it has already checked.
	while (node->parent)
		node = node->parent;
	return node;
}

tav::gfx::Model *icicle_model()
{
	Ferrowyn_Globals *g = game_globals();
	return g ? g->icicle_model.get() : nullptr;
}

} // namespace

int vIce_Step::count = 0;
int vIce_Step::destroyed_count = 0;

vIce_Step::vIce_Step(tav::util::Point<float> target, velk::Task *task) : Ice_Step(task), target(target)
{
	// Each step built takes the next index, so is_last_built() holds for the step built most
	// recently.
	index = count++;
}

vIce_Step::~vIce_Step()
{
	// The counters return to zero only once as many steps have been destroyed as were built, so
	// the next cast numbers its steps from 0 again.
	if (++destroyed_count >= count) {
		count = 0;
		destroyed_count = 0;
	}
}

void vIce_Step::static_start()
{
	count = 0;
	destroyed_count = 0;
}

std::vector<vIce_Step::Icicle_Particle> vIce_Step::gen_icicle_particles(tav::gfx::Model *icicle)
{
	std::vector<Icicle_Particle> particles;
	tav::gfx::Model::Node *node = icicle ? icicle->find("Model") : nullptr;
	if (!node)
		return particles;
	// Integer division drops any floats beyond the last whole triangle, and each whole triangle
	// gets exactly one drift.
	const int triangles = static_cast<int>(node->vertices.size()) / tav::gfx::Model::floats_per_triangle;
	for (int i = 0; i < triangles; i++) {
		Icicle_Particle p;
		p.vx = signed_drift();
		p.vy = 0.015f + unit_draw() * 0.01f;
		p.vz = signed_drift();
		particles.push_back(p);
	}
	return particles;
}

void vIce_Step::start()
{
	// Only the last step built runs the Ice snow and plays the Ice sound; the others only start
	// their own clocks.
	if (is_last_built()) {
		Ice_Step::start();
		if (velk::globals) {
			auto found = velk::globals->spell_sounds.find("Ice");
			if (found != velk::globals->spell_sounds.end())
				velk::play_sound(found->second.get());
		}
	} else {
		start_time = velk::Globals::get_ticks();
	}
	// Each step draws its own drifts, so icicles on different targets break apart differently.
	icicle_particles = gen_icicle_particles(icicle_model());
}

bool vIce_Step::run()
{
	const velk::Ticks now = velk::Globals::get_ticks();
	// The drop happens once, after 2000 ms; drop_time is progress 0 of the flight.
	if (!dropping && now - start_time > drop_after) {
		dropping = true;
		drop_time = now;
	}
	if (is_last_built())
		run_ice(now);
	// The drop at 2000 ms plus a 2500 ms flight ends at 4500 ms, so each step outlasts its icicle
	// by 500 ms.
	if (now >= start_time + duration) {
		send_done_signal();
		return false;
	}
	return true;
}

void vIce_Step::draw_fore()
{
	if (dropping)
		draw_icicle(target, icicle_particles);
	if (is_last_built())
		Ice_Step::draw_fore();
}

float vIce_Step::impact_fraction(float scale, float icicle_pixels)
{
	// For example scale 2 and a 100-pixel icicle give before ≈ 212.1 and f ≈ 212.1 / 312.1 ≈ 0.68;
	// when both are 0, f is 1 and no shard ever comes loose.
	const float before = approach * scale;
	return before + icicle_pixels > 0 ? before / (before + icicle_pixels) : 1.0f;
}

int vIce_Step::released_triangles(float p, float f, int triangles)
{
	// q stretches the flight after impact to 0..1; all triangles are loose by q = 0.667. For
	// example T = 30, f = 0.5 and p = 0.75 give q = 0.5 and 22 triangles.
	if (f >= 1 || p <= f)
		return 0;
	const float q = (p - f) / (1 - f);
	return std::clamp(static_cast<int>(q / 0.667f * triangles), 0, triangles);
}

float vIce_Step::shard_fade(float p, float f, int i, int triangles)
{
	// Triangle i comes loose at t = i / T / 1.5 and fades out over the next 0.333 of q; for
	// example i = 15, T = 30 and q = 0.5 give t ≈ 0.333 and a fade of about 0.5.
	if (f >= 1 || triangles <= 0)
		return 1;
	const float q = (p - f) / (1 - f);
	const float t = (static_cast<float>(i) / triangles) / 1.5f;
	return std::max(0.0f, 1 - (q - t) / 0.333f);
}

void vIce_Step::compute_path(const glm::mat4 &projection)
{
	const float scale = tav::sprock::scale;
	const glm::vec4 viewport(0.0f, 0.0f, static_cast<float>(tav::sprock::real_screen_size.w),
	                         static_cast<float>(tav::sprock::real_screen_size.h));
	base = screen_base();
	// The icicle's length on screen, from the projections of its base and a point one unit up.
	const glm::vec3 low = glm::project(glm::vec3(0.0f), base, projection, viewport);
	const glm::vec3 high = glm::project(glm::vec3(0.0f, 1.0f, 0.0f), base, projection, viewport);
	// The icicle's length in window pixels is 1.5 times the projected height of one model unit.
	const float icicle_pixels = 1.5f * std::abs(high.y - low.y);
	const float tx = target.x * scale + tav::sprock::screen_offset.x;
	const float ty = target.y * scale + tav::sprock::screen_offset.y;
	const float real_h = static_cast<float>(tav::sprock::real_screen_size.h);
	// Split across x and y, the icicle's length lies along the 45° diagonal.
	const float beyond = icicle_pixels / std::numbers::sqrt2_v<float>;
	// From the upper right, down through the target to as far beyond it as the icicle is long.
	path_start = on_model_plane(tx + 75 * scale, real_h - (ty - 75 * scale), base, projection);
	path_end = on_model_plane(tx - beyond, real_h - (ty + beyond), base, projection);
	impact = impact_fraction(scale, icicle_pixels);
}

glm::mat4 vIce_Step::flight_matrix(float p) const
{
	// The vertices spin 2.5 turns over the whole flight about their long axis, move up half a
	// unit, lean 45° about z and are then placed on the path.
	glm::mat4 m = glm::translate(base, path_start + (path_end - path_start) * p);
	m = glm::rotate(m, -pi / 4, glm::vec3(0.0f, 0.0f, 1.0f));
	m = glm::translate(m, glm::vec3(0.0f, 0.5f, 0.0f));
	return glm::rotate(m, p * 2 * pi * 2.5f, glm::vec3(0.0f, 1.0f, 0.0f));
}

void vIce_Step::draw_icicle(tav::util::Point<float> at, std::vector<Icicle_Particle> particles)
{
	Ferrowyn_Globals *g = game_globals();
	tav::gfx::Model *icicle = g ? g->icicle_model.get() : nullptr;
	tav::gfx::Model::Node *node = icicle ? icicle->find("Model") : nullptr;
	// Nothing is drawn without OpenGL, the icicle's node "Model" or the lit shader.
	if (!tav::sprock::opengl || !node || !g->lit_3d_shader)
		return;
	const int triangles = static_cast<int>(node->vertices.size()) / tav::gfx::Model::floats_per_triangle;
	if (triangles <= 0)
		return;
	target = at;
	const velk::Ticks now = velk::Globals::get_ticks();
	const velk::Ticks elapsed = now - drop_time;
	// p is not clamped: it passes 1 once the 2500 ms flight is over, while the step runs on.
	const float p = static_cast<float>(elapsed) / flight_ms;

	glm::mat4 projection = model_projection();
	// The path is computed again at every drawing, from the current screen size.
	compute_path(projection);

	tav::gfx::Shader *previous = tav::sprock::current_shader;
	tav::gfx::Shader *lit = g->lit_3d_shader.get();
	tav::sprock::current_shader = lit;
	lit->use();
	const float light[3] = {-1000000.0f, 0.0f, 500000.0f};
	lit->set_float_vector("light_pos", 3, light, 1);
	auto *battle = dynamic_cast<Ferrowyn_Battle_Game *>(velk::globals ? velk::globals->battle_game : nullptr);
	lit->set_colour("ground_colour", battle ? battle->get_tint() : tav::sprock::white);
	glm::mat4 spin = glm::rotate(glm::mat4(1.0f), p * 2 * pi * 2.5f, glm::vec3(0.0f, 1.0f, 0.0f));
	// The normals take only the spin, through its inverse transpose.
	glm::mat4 normal_matrix = glm::transpose(glm::inverse(spin));
	lit->set_matrix("normal_matrix", normal_matrix);
	// The model's own transform is in its vertices: the scene's model view is the identity.
	Model_Scene scene(glm::mat4(1.0f), projection);

	tav::gfx::Model::Node *root = root_of(node);
	const glm::mat4 root_matrix = root->transform;
	// Copying the whole model once gives every float the loop never writes its value from the
	// model.
	if (drawn.size() != node->vertices.size())
		drawn = node->vertices;

	released = released_triangles(p, impact, triangles);
	// Only the last step built plays the breaking sound, and only once.
	if (released > 0 && !shard_sound_played && is_last_built()) {
		shard_sound_played = true;
		velk::play_sound(g->sample_vice.get());
	}

	// A second drawing in the same millisecond shows the triangles as they are.
	if (elapsed != last_elapsed) {
		const float f = impact;
		const float q = f < 1 ? (p - f) / (1 - f) : 0;
		const glm::mat4 whole = flight_matrix(p) * root_matrix;
		for (int i = 0; i < triangles; i++) {
			const float *source = &node->vertices[static_cast<size_t>(i) * tav::gfx::Model::floats_per_triangle];
			float *out = &drawn[static_cast<size_t>(i) * tav::gfx::Model::floats_per_triangle];
			glm::mat4 m = whole;
			glm::vec3 shift(0.0f);
			float fade = 1;
			if (i < released) {
				const float t = (static_cast<float>(i) / triangles) / 1.5f;
				fade = shard_fade(p, f, i, triangles);
				// p_i is the flight progress at which triangle i came loose; the shard keeps the
				// placement of that moment and adds its drift.
				const float p_i = f + t * (1 - f);
				m = flight_matrix(p_i) * root_matrix;
				// The frames the rest of the flight takes, a third of them for the drift, spread over the
				// fade.
				float k = 0;
				if (frames > 0 && p > 0) {
					// p / frames is the progress of one computed frame, so rest is the number of
					// frames the flight after impact takes. For example frames = 100, p = 0.8, f =
					// 0.5, q = 0.6 and t = 0.2 give rest 62.5, 62 / 3 = 20 and k = 24.
					const float rest = std::min((1 - f) / (p / frames), 1.0e6f);
					k = static_cast<float>(static_cast<int>(static_cast<int>(rest) / 3 * (q - t) / 0.333f));
				}
				// A triangle without a drift of its own stays where it came loose.
				if (i < static_cast<int>(particles.size()))
					shift = glm::vec3(particles[i].vx, particles[i].vy, particles[i].vz) * k;
			}
			for (int v = 0; v < 3; v++) {
				const float *sv = source + v * tav::gfx::Model::floats_per_vertex;
				float *ov = out + v * tav::gfx::Model::floats_per_vertex;
				// The four floats from index 8 on are scaled by the fade, so a shard fades as it
				// goes.
				for (int c = 8; c < 12; c++)
					ov[c] = sv[c] * fade;
				if (fade <= 0)
					continue; // gone: it keeps its last place, unseen
				const glm::vec4 pos = m * glm::vec4(sv[0], sv[1], sv[2], 1.0f);
				ov[0] = pos.x + shift.x;
				ov[1] = pos.y + shift.y;
				ov[2] = pos.z + shift.z;
			}
		}
		// Only computed frames are counted, so a second drawing in the same millisecond leaves the
		// drift rate unchanged.
		frames++;
	}
	last_elapsed = elapsed;
	tav::gfx::Vertex_Cache *cache = tav::gfx::Vertex_Cache::instance();
	cache->start(false);
	// The triangles go to the cache at every drawing, whether or not they were computed again.
	cache->cache_3d_immediate(drawn.data(), triangles);

	tav::gfx::enable_depth_write(false);
	// The shader in use before the drawing is put back, so the drawing that follows is not done
	// with the lit shader.
	tav::sprock::current_shader = previous;
	if (previous)
		previous->use();
}
