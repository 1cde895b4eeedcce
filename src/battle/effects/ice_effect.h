// The snow of the spell Ice: 100 flakes of the pictures "battle/snowflake1.tga", 2, ... blow across the whole
// screen from the right edge to the left, falling in a curve to two thirds of its height, spinning and flipping;
// towards the end they speed up and clear out.
#pragma once

#include <SDL.h>

#include <memory>
#include <vector>

#include "sprock/geometry.h"
#include "sprock/image.h"
#include "velk/clock.h"
#include "velk/step.h"

class Ice_Step : public velk::Step {
public:
	// One snowflake.
	struct Ice_Particle {
		int start = 0;       // ms after the effect's start at which it comes into view
		int duration = 0;    // ms it lives
		float angle = 0;     // rotation, radians
		float spin = 0;      // radians added to angle every tick
		int x_offset = 0;    // shift of its starting x
		int start_y_offset = 0;
		int end_x_offset = 0;
		int y_offset = 0;    // shift of its final y
		SDL_Color tint{};
		float size_scale = 1;
		int image = 0;       // index into the step's pictures
		float phase = 0;     // 0 .. 1: offset of its flipping
		int flips = 2;       // flips over its life, 2 .. 4
	};

	// The largest spin.
	static constexpr float MAX_ANGLE_INC = 0.2f;
	static constexpr int flake_count = 100;
	static constexpr int max_images = 255;

	explicit Ice_Step(velk::Task *task);
	~Ice_Step() override;

	bool run() override;
	void draw_fore() override;
	// Loads the flake pictures and makes the flakes; throws tav::util::Error when "battle/snowflake1.tga" cannot
	// be loaded.
	void start() override;

	// Appends one random flake (drawn from the game's generator).
	void add_particle();
	// Spins every flake alive at now.
	void run_ice(velk::Ticks now);
	bool is_alive(velk::Ticks now, int i) const;
	void update(int i);
	// The flip angle of flake i at now, 0 .. 2 pi.
	float get_angle(velk::Ticks now, int i) const;
	void draw_ice(velk::Ticks now, int i);

	// Where flake i is at now; false when it is not drawn (not yet come, or cleared out).
	bool flake_position(velk::Ticks now, int i, tav::util::Point<float> &p) const;

	static float lessen_mids(float x, int n);
	static float increase_mids(float x, int n);

	// "battle/snowflake1.tga", 2, ... up to the first missing one; a LoadError naming the file when even the
	// first is missing.
	static std::vector<std::unique_ptr<tav::gfx::Image>> load_snowflakes();

	const std::vector<Ice_Particle> &get_particles() const { return particles; }
	int get_image_count() const { return static_cast<int>(images.size()); }
	velk::Ticks get_start_time() const { return start_time; }
	velk::Ticks get_end_time() const { return end_time; }

protected:
	std::vector<Ice_Particle> particles;
	velk::Ticks start_time = 0;
	velk::Ticks end_time = 0;
	int right = 0;
	int top = 0;
	int left = 0;
	int bottom = 0;
	std::vector<std::unique_ptr<tav::gfx::Image>> images;
};
