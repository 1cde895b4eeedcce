// The flame of the spell Fire: small filled squares in a colour ramp rising from a point, kept at 300 live
// particles until 1000 have been made; the step ends once the last one has burnt out.
//
// Given a start, an end and an angle (the setters) it becomes a fireball: the emitter travels 2 pixels a tick
// to the end leaving a trail, then its flame swings aside and stands up at the target.
#pragma once

#include <SDL.h>

#include <array>
#include <vector>

#include "sprock/geometry.h"
#include "velk/clock.h"
#include "velk/step.h"

class Fire_Step : public velk::Step {
public:
	// One particle; progress runs from its start to 1, when it is gone.
	struct Fire_Particle {
		float travel = 0;         // pixels it covers over its life
		float progress = 0;       // 0 .. 1
		float colour_start = 0;   // 0 .. 0.5: where in the ramp it starts
		float phase = 0;          // radians
		float wobble = 0;         // 0 .. 1
		float speed = 0;          // progress per tick
		float wobble_frequency = 0;
		float offset = 0;         // across the emitter, pixels
		float size_start = 0;     // pixels
		float size_end = 0;       // pixels
		float drift = 0;          // change of offset per tick
	};

	// One particle as drawn: a square of a ramp colour around a centre.
	struct Draw_Info {
		int colour = 0;
		tav::util::Point<float> centre;
		float size = 0;
	};

	static constexpr int history_length = 25;

	Fire_Step(tav::util::Point<int> source, velk::Task *task);
	~Fire_Step() override;

	bool run() override;
	void draw_fore() override;
	void start() override;

	// The fireball setters: each also sets the emitter moving.
	void set_start_pos(tav::util::Point<float> p);
	void set_end_pos(tav::util::Point<float> p);
	void set_start_angle(float a);
	// A bigger fire: twice the particles in all.
	void double_particles();

	// The square reaching lower on the screen comes first.
	static bool compare_draw_info(const Draw_Info &lhs, const Draw_Info &rhs);

	int get_created() const { return created; }
	int get_max_particles() const { return max_particles; }
	int get_live_count() const { return static_cast<int>(particles.size()); }
	float get_angle() const { return angle; }
	tav::util::Point<float> get_current_pos() const { return current_pos; }
	const std::vector<Fire_Particle> &get_particles() const { return particles; }
	// Where each live particle is drawn now, in drawing order.
	std::vector<Draw_Info> get_draw_infos() const;

private:
	void add_fire_particle();
	Draw_Info get_draw_info(const Fire_Particle &p) const;
	void move_emitter(velk::Ticks now);

	tav::util::Point<int> source_pos;
	int spread_width = 5;
	int travel_max = 30;
	int live_target = 300;
	int initial_budget = 0;
	int max_particles = 1000;
	int created = 0;
	std::vector<SDL_Color> colours;
	int drift_period = 0;
	int drift_direction = 0;
	std::vector<Fire_Particle> particles;
	float start_angle;
	float angle;
	tav::util::Point<float> end_pos;
	tav::util::Point<float> current_pos;
	velk::Ticks arrival_time;
	std::array<float, history_length> angle_history;
	bool moving = false;
};
