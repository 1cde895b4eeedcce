// The vampire ability vIce: two seconds into the snow of the spell Ice a lit icicle (the game's icicle model)
// flies from the upper right through its target, spinning about its long axis, and shatters into its
// triangles, which drift off and fade; a breaking sound plays as the first shard comes loose.
//
// The spell table makes one vIce_Step per target. The last one built makes the snow and plays the sounds;
// each draws its own icicle, from its own copy of the model's triangles.
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "battle/effects/ice_effect.h"
#include "sprock/geometry.h"

namespace tav::gfx {
class Model;
}

class vIce_Step : public Ice_Step {
public:
	// How one shard drifts once it has come loose, model units per computed frame.
	struct Icicle_Particle {
		float vx = 0;
		float vy = 0;
		float vz = 0;
	};

	// From the step's start: when the icicle drops, how long it flies, when the step ends (ms).
	static constexpr int drop_after = 2000;
	static constexpr int flight_ms = 2500;
	static constexpr int duration = 5000;

	// target: the virtual-screen point the icicle strikes.
	vIce_Step(tav::util::Point<float> target, velk::Task *task);
	~vIce_Step() override;

	bool run() override;
	void draw_fore() override;
	void start() override;

	// Once at program start: no step built.
	static void static_start();
	static int get_count() { return count; }

	// One drift per triangle of the icicle's node "Model", drawn from the game's generator.
	static std::vector<Icicle_Particle> gen_icicle_particles(tav::gfx::Model *icicle);
	void draw_icicle(tav::util::Point<float> target, std::vector<Icicle_Particle> particles);

	// ---- the rules of the flight, pure ----
	// The share of the flight at which the icicle reaches its target, for a scale and an on-screen icicle
	// length of S real pixels.
	static float impact_fraction(float scale, float icicle_pixels);
	// How many of T triangles have come loose at flight progress p with impact fraction f.
	static int released_triangles(float p, float f, int triangles);
	// How much loose triangle i of T still shows at flight progress p.
	static float shard_fade(float p, float f, int i, int triangles);

	bool is_last_built() const { return index == count - 1; }
	bool is_dropping() const { return dropping; }
	int get_released() const { return released; }
	bool played_shard_sound() const { return shard_sound_played; }
	const std::vector<Icicle_Particle> &get_icicle_particles() const { return icicle_particles; }
	// The icicle's triangles as last drawn (12 floats a vertex, eye space).
	const std::vector<float> &get_drawn_vertices() const { return drawn; }

private:
	// The icicle's placement at flight progress p: M0 × along the path × leaning × spinning.
	glm::mat4 flight_matrix(float p) const;
	void compute_path(const glm::mat4 &projection);

	tav::util::Point<float> target;
	velk::Ticks drop_time = 0;
	std::vector<Icicle_Particle> icicle_particles;
	int frames = 0;
	int index = 0;
	bool dropping = false;
	bool shard_sound_played = false;
	velk::Ticks last_elapsed = -1;
	int released = 0;
	// This icicle's own drawn triangles: shards keep their last place, and two icicles never share one array.
	std::vector<float> drawn;
	// The path through model space, fixed when the icicle drops.
	glm::mat4 base{1.0f};
	glm::vec3 path_start{0.0f};
	glm::vec3 path_end{0.0f};
	float impact = 1;

	static int count;
	static int destroyed_count;
};
