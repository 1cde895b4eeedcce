// The particle flame of the spell Fire, standing or travelling as a fireball.
#include "battle/effects/fire_effect.h"

#include <algorithm>
#include <cmath>

#include "core/maths.h"
#include "sprock/mt19937ar.h"
#include "sprock/primitives.h"
#include "sprock/sprock.h"
#include "velk/globals.h"

Fire_Step::Fire_Step(tav::util::Point<int> source, velk::Task *task) :
	velk::Step(task), source_pos(source), start_angle(pi / 2), angle(pi / 2),
	end_pos(static_cast<float>(source.x), static_cast<float>(source.y)), current_pos(end_pos),
	arrival_time(velk::Globals::get_ticks())
{
	angle_history.fill(angle);
}

Fire_Step::~Fire_Step() = default;

// Resets the counters for a fresh run. initial_budget starts equal to live_target, so run brings
// in the first 300 particles at 25 a tick over 12 ticks instead of in one burst. A drift_period of
// 0 turns sideways drift off in add_fire_particle.
void Fire_Step::start()
{
	live_target = 300;
	created = 0;
	spread_width = 5;
	travel_max = 30;
	drift_period = tav::util::rand(0, 5);
	initial_budget = live_target;
	const SDL_Color *palette = tav::sprock::palette;
	// The ramp has eight entries, and a particle's index moves along it as it ages (see
	// get_draw_info). The repeated entries make the first colours last longer.
	colours = {palette[11], palette[11], palette[11], palette[10], palette[10], palette[10], palette[8],
		palette[27]};
}

void Fire_Step::set_start_pos(tav::util::Point<float> p)
{
	// The start is cut to whole pixels. source_pos is later compared with end_pos in move_emitter
	// to choose which side the flame swings to.
	source_pos = {static_cast<int>(p.x), static_cast<int>(p.y)};
	current_pos = {static_cast<float>(source_pos.x), static_cast<float>(source_pos.y)};
	moving = true;
}

void Fire_Step::set_end_pos(tav::util::Point<float> p)
{
	end_pos = p;
	moving = true;
}

void Fire_Step::set_start_angle(float a)
{
	start_angle = angle = a;
	// The history is refilled so the trail does not bend back toward the angle it had before.
	angle_history.fill(a);
	moving = true;
}

void Fire_Step::double_particles()
{
	// Only the total is doubled; live_target stays 300. The fire therefore burns longer at the
	// same density rather than thicker.
	max_particles *= 2;
}

bool Fire_Step::compare_draw_info(const Draw_Info &lhs, const Draw_Info &rhs)
{
	// The square whose bottom edge (centre.y + size / 2) is lower on the screen sorts first. Ties
	// return false, so stable_sort keeps them in creation order.
	return rhs.centre.y + rhs.size / 2 < lhs.centre.y + lhs.size / 2;
}

void Fire_Step::add_fire_particle()
{
	if (created >= max_particles)
		return;
	// The sideways direction is drawn again every max_particles / drift_period particles. For
	// example, 1000 particles with a period of 4 re-draw it at every 250th particle.
	if (drift_period <= 0)
		drift_direction = 0;
	else if (created % std::max(1, max_particles / drift_period) == 0)
		drift_direction = tav::util::rand(0, 2) - 1;
	created++;
	// f is the share of the whole budget made so far. An early particle may start up to half burnt
	// (progress up to 0.5 * (1 - f)), while the last ones start from 0.
	const float f = static_cast<float>(created) / max_particles;

	Fire_Particle p;
	p.travel = static_cast<float>(tav::util::rand(travel_max / 2, travel_max));
	p.progress = unit_draw() * 0.5f * (1 - f);
	tav::util::rand(0, 1000); // kept so that the sequence of draws stays as it always was
	p.phase = unit_draw() * 2 * pi;
	p.wobble = unit_draw();
	p.wobble_frequency = (1 - p.wobble) * 7;
	// A rate of 0 or below is replaced by 60, so the division cannot fail. Speed is a share of the
	// particle's life per tick: a draw of 0.4 gives 25 pixels a second, and 25 / 60 / 20 ≈ 0.021
	// for a travel of 20, which is about 48 ticks of life.
	const int rate = tav::sprock::logic_rate > 0 ? tav::sprock::logic_rate : 60;
	p.speed = (unit_draw() * 25 + 15) / rate / p.travel;
	const float g = unit_draw();
	p.offset = spread_width * (0.5f * g * g + 0.5f * unit_draw());
	p.colour_start = unit_draw() * 0.5f;
	p.size_start = unit_draw() * 2.5f + 0.5f;
	p.size_end = unit_draw();
	p.drift = unit_draw() * drift_direction * 0.1f;
	particles.push_back(p);
}

void Fire_Step::move_emitter(velk::Ticks now)
{
	// Exact equality holds because the approach below snaps current_pos onto end_pos. After
	// arrival the flame swings up to 5π/6 from start_angle toward the side the ball came from.
	// Over the next 100 ms it swings back toward π/2, and after 224 ms it stands at π/2. The rand
	// terms add flicker.
	if (current_pos == end_pos) {
		const velk::Ticks e = now - arrival_time;
		const float side = end_pos.x < source_pos.x ? -1.0f : 1.0f;
		const float swing = start_angle + side * 5 * pi / 6;
		if (e <= 124)
			angle = start_angle + side * 5 * pi / 6 *
				std::sin((e / 125.0f + tav::util::rand(0, 100) / 750.0f) * pi / 2);
		else if (e <= 224)
			angle = swing + std::sin(((e - 125) / 100.0f + tav::util::rand(0, 100) / 500.0f) * pi / 2) *
				(pi / 2 - swing);
		else
			angle = pi / 2;
		return;
	}
	const tav::util::Point<float> to_end = end_pos - current_pos;
	const float d = std::hypot(to_end.x, to_end.y);
	// Each tick moves exactly 2 pixels toward the end. Within 2 pixels the emitter snaps to the
	// end and records the arrival time that the swing is timed from.
	if (d <= 2) {
		current_pos = end_pos;
		arrival_time = now;
	} else {
		current_pos += to_end * (2 / d);
	}
}

bool Fire_Step::run()
{
	if (moving)
		move_emitter(velk::Globals::get_ticks());
	// The history shifts one place each tick, and the newest angle is at the back, so a higher
	// index means a more recent angle.
	std::rotate(angle_history.begin(), angle_history.begin() + 1, angle_history.end());
	angle_history.back() = angle;

	for (Fire_Particle &p : particles) {
		p.progress += p.speed;
		p.offset += p.drift;
	}
	std::erase_if(particles, [](const Fire_Particle &p) { return p.progress >= 1; });

	int to_make;
	// After the opening ramp the count is topped back up to live_target. If more particles are
	// alive than that, to_make is negative and the loop makes none.
	if (initial_budget > 0) {
		to_make = std::min(initial_budget, 25);
		initial_budget -= to_make;
	} else {
		to_make = live_target - get_live_count();
	}
	for (int i = 0; i < to_make; i++)
		add_fire_particle();

	// The step ends only when the whole budget has been made and every particle has burnt out.
	if (created < max_particles || !particles.empty())
		return true;
	send_done_signal();
	return false;
}

Fire_Step::Draw_Info Fire_Step::get_draw_info(const Fire_Particle &p) const
{
	// Squaring progress makes particles speed up along their travel. Young particles (small q)
	// read the newest angles and old ones read older angles, so the trail bends behind a turning
	// flame. For example, q = 0.5 reads slot 12.
	const float q = p.progress * p.progress;
	const int k = std::clamp(static_cast<int>(history_length - history_length * q), 0, history_length - 1);
	const float a = angle_history[k];
	const tav::util::Point<float> u{std::cos(a), std::sin(a)};
	const tav::util::Point<float> v{std::cos(a + pi / 2), std::sin(a + pi / 2)};
	Draw_Info info;
	// v is across the flame and u along it. Subtracting half the spread centres the band on the
	// emitter, and the particle moves back along u by travel * q.
	info.centre = current_pos + v * (p.offset - spread_width / 2) - u * (p.travel * q);
	const float w = std::sin(2 * pi * q * p.wobble_frequency + p.phase) * (1 - q) * p.wobble;
	info.centre.x += 7 * w * std::cos(a) + 7 * w * std::sin(a);
	const int n = static_cast<int>(colours.size());
	// The index starts at n * colour_start and reaches n at q = 1, clamped to n - 1. For example,
	// colour_start 0.25 and q 0.5 give 2 + 0.5 * 6 = 5.
	info.colour = std::max(0, std::min(static_cast<int>(n * p.colour_start + q * (n - n * p.colour_start)), n - 1));
	info.size = p.size_start + q * (p.size_end - p.size_start);
	return info;
}

std::vector<Fire_Step::Draw_Info> Fire_Step::get_draw_infos() const
{
	std::vector<Draw_Info> infos;
	infos.reserve(particles.size());
	for (const Fire_Particle &p : particles)
		infos.push_back(get_draw_info(p));
	std::stable_sort(infos.begin(), infos.end(), compare_draw_info);
	return infos;
}

void Fire_Step::draw_fore()
{
	// The colours are empty until start runs, so nothing is drawn before then.
	if (colours.empty())
		return;
	const std::vector<Draw_Info> infos = get_draw_infos();
	tav::gfx::draw_primitives_start();
	for (const Draw_Info &info : infos)
		tav::gfx::draw_filled_rectangle(colours[info.colour],
			info.centre - tav::util::Point<float>{info.size / 2, info.size / 2}, {info.size, info.size});
	tav::gfx::draw_primitives_end();
}
