// The storm god of the vampire ability vBolt, his clouds and his bolts.
#include "battle/effects/vbolt_effect.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "battle/effects/model_scene.h"
#include "core/general.h"
#include "core/globals.h"
#include "core/image_part.h"
#include "core/maths.h"
#include "sprock/error.h"
#include "sprock/gfx.h"
#include "sprock/image.h"
#include "sprock/model.h"
#include "sprock/mt19937ar.h"
#include "sprock/sample.h"
#include "sprock/sprock.h"
#include "sprock/util.h"
#include "velk/globals.h"
#include "velk/output.h"

namespace {

// Flip flags in the order the puffs and clouds take them: none, vertical, horizontal, both.
int flip_flags(int n)
{
	static constexpr int flags[4] = {0, 2, 1, 3};
	// n & 3 keeps any int in range, e.g. 5 picks index 1, giving flag 2.
	return flags[n & 3];
}

tav::gfx::Model *zeus_model()
{
	Ferrowyn_Globals *g = game_globals();
	return g ? g->zeus_model.get() : nullptr;
}

glm::vec4 window_viewport()
{
	return {0.0f, 0.0f, static_cast<float>(tav::sprock::real_screen_size.w),
	        static_cast<float>(tav::sprock::real_screen_size.h)};
}

} // namespace

// live_steps holds vBolt steps in build order. shared_cloud is weak, so the picture is released
// once no step holds it.
std::vector<vBolt_Step *> vBolt_Step::live_steps;
std::weak_ptr<tav::gfx::Image> vBolt_Step::shared_cloud;

vBolt_Step::vBolt_Step(Point start, Point end, int segments, bool mirror, SDL_Color c0, SDL_Color c1,
                       SDL_Color c2, SDL_Color c3, velk::Task *task)
    : Bolt_Step(start, end, segments, mirror, c0, c1, c2, c3, task)
{
	// first is true only for a step built while no vBolt step was alive.
	first = live_steps.empty();
	if (first) {
		// The first of a cast: the figure waits at its first key until the clouds have gathered.
		if (tav::gfx::Model *zeus = zeus_model()) {
			zeus->set_animation("ArmatureAction", zeus_callback, zeus);
			zeus->stop();
			zeus->reset();
		}
	}
	live_steps.push_back(this);
	// A live step's picture is reused. A failed load is logged and cloud stays null, and then the
	// puffs and clouds are not drawn.
	cloud = shared_cloud.lock();
	if (!cloud && tav::sprock::opengl) {
		try {
			cloud = std::make_shared<tav::gfx::Image>(cloud_image_name);
			shared_cloud = cloud;
		} catch (const tav::util::Error &e) {
			tav::util::errormsg("The storm god's clouds cannot be drawn: %s\n", e.error_message.c_str());
		}
	}
}

vBolt_Step::~vBolt_Step()
{
	// When the last vBolt step goes, the callback is dropped and the model is rewound.
	std::erase(live_steps, this);
	if (live_steps.empty()) {
		// Cut short or not, the next cast finds the figure at rest.
		if (tav::gfx::Model *zeus = zeus_model()) {
			zeus->set_animation("ArmatureAction", nullptr, nullptr);
			zeus->stop();
			zeus->reset();
		}
	}
}

void vBolt_Step::static_start()
{
	live_steps.clear();
	shared_cloud.reset();
}

int vBolt_Step::get_live_count()
{
	return static_cast<int>(live_steps.size());
}

bool vBolt_Step::is_first() const
{
	return first;
}

bool vBolt_Step::is_owner() const
{
	return owner;
}

void vBolt_Step::zeus_callback(void *model)
{
	auto *zeus = static_cast<tav::gfx::Model *>(model);
	zeus->stop();
	zeus->reset();
}

// The figure is 0 before figure_from, then ramps up over 1000 ms, and fades over 1000 ms from
// fade_out_from. Example: figure_from + 250 gives 0.25.
float vBolt_Step::figure_brightness(int e)
{
	if (e < figure_from)
		return 0;
	if (e < fade_out_from)
		return std::min(1.0f, (e - figure_from) / 1000.0f);
	return std::max(0.0f, 1 - (e - fade_out_from) / 1000.0f);
}

tav::util::Rectangle<int> vBolt_Step::figure_box(int x0, int y0)
{
	// Example: x0 = -10 gives a box at x 0 with width 80.
	tav::util::Rectangle<int> box{x0, y0, 70, 80};
	if (x0 < 0) {
		box.x = 0;
		box.w = 70 - x0;
	}
	if (y0 < 0) {
		box.y = 0;
		box.h = 80 - y0;
	}
	return box;
}

float vBolt_Step::dpad_shift(float real_height, float picture_height, float offset_y)
{
	// A zero room gives no shift instead of a division by zero. Example: real 1000, picture 800
	// and offset 50 give a room of 50 and a shift of 500/50 = 10.
	const float room = (real_height - picture_height) * 0.5f - offset_y;
	return room == 0 ? 0 : (real_height * 0.5f) / room;
}

void vBolt_Step::get_zeus_mvp(glm::mat4 &model_view, glm::mat4 &projection) const
{
	const glm::vec2 share = picture_share();
	const float wf = share.x;
	const float hf = share.y;
	projection = model_projection();
	model_view = glm::lookAt(glm::vec3(0.0f, -2 * hf, 25.0f), glm::vec3(-4.5f * wf, -2 * hf, 0.0f),
	                         glm::vec3(0.0f, 1.0f, 0.0f));
	// Inside bars the picture covers only part of the window: so does the figure.
	model_view = glm::scale(model_view, bar_squeeze());
	const float offset_y = static_cast<float>(tav::sprock::screen_offset.y);
	if (tav::sprock::allow_dpad_below && offset_y != 0 && tav::sprock::dpad_below) {
		const float real_h = static_cast<float>(std::max(1, tav::sprock::real_screen_size.h));
		const float picture_h = tav::sprock::scale * static_cast<float>(tav::sprock::screen_size.h);
		const float d = dpad_shift(real_h, picture_h, offset_y);
		model_view = glm::translate(model_view, glm::vec3(0.0f, d, 0.0f));
	}
}

glm::vec3 vBolt_Step::project_origin() const
{
	glm::mat4 model_view, projection;
	get_zeus_mvp(model_view, projection);
	// The model origin is projected to window pixels, with y counted from the bottom, as
	// glm::project returns it.
	return glm::project(glm::vec3(0.0f), model_view, projection, window_viewport());
}

tav::util::Point<float> vBolt_Step::figure_spot() const
{
	const glm::vec3 p = project_origin();
	const float scale = tav::sprock::scale;
	// Subtracting the offset, dividing by scale and flipping y turns window pixels into
	// game-picture coordinates.
	return {(p.x - tav::sprock::screen_offset.x) / scale,
	        tav::sprock::screen_size.h - (p.y - tav::sprock::screen_offset.y) / scale};
}

void vBolt_Step::make_poofs()
{
	const glm::vec3 p = project_origin();
	const float scale = tav::sprock::scale;
	const int w = tav::sprock::screen_size.w;
	const int h = tav::sprock::screen_size.h;
	const float real_h = static_cast<float>(tav::sprock::real_screen_size.h);
	// Unlike figure_spot, this subtracts the bar below the picture before flipping y.
	const tav::util::Point<float> spot{(p.x - tav::sprock::screen_offset.x) / scale,
	                                   h - (p.y - (real_h - h * scale - tav::sprock::screen_offset.y)) /
	                                           scale};
	// Example: a logic rate of 60 gives 16 ms ticks and g = 125 ticks in 2 s. With w = 320, the
	// speed is 160/125 = 1.28 per tick.
	const int tick_ms = 1000 / std::max(1, tav::sprock::logic_rate);
	const float g = static_cast<float>(2000 / std::max(1, tick_ms));
	const float speed = (w / 2) / g;
	for (int i = 0; i < 6; i++) {
		Poof poof;
		tav::util::rand(0, 1000); // drawn and not used, to keep the sequence
		const int k = i / 3;
		// The six puffs form two rings of three, 120° apart, with the second ring turned 60°; i =
		// 4 gives phi = pi.
		const float phi = (i % 3) * 2 * pi / 3 + k * pi / 3;
		poof.position = spot;
		poof.scale = 0.01f;
		// Over g ticks, scale grows by 1 for the first ring and by 2 for the second.
		poof.growth = (2 / g) * (0.5f * k + 0.5f);
		const float length = speed * (k + 0.125f);
		// The x velocity is stretched by w/h.
		poof.velocity = {(static_cast<float>(w) / h) * std::cos(phi) * length, std::sin(phi) * length};
		poof.angle = unit_draw() * 2 * pi;
		poof.flags = flip_flags(i % 4);
		// The spin is within ±0.025 rad per tick.
		poof.spin = (tav::util::rand(0, 1000) / 500.0f - 1) * 0.025f;
		poof.brightness = unit_draw() * 0.5f + 0.5f;
		poofs.push_back(poof);
	}
}

void vBolt_Step::make_clouds()
{
	for (int i = 0; i < 32; i++) {
		const int m = i / 8;
		const int c = i % 8;
		// The clouds sit in four rows of eight. q draws each row in from the sides: row 0 gives 0,
		// row 3 about 0.617. Rows step down by a quarter of CLOUD_H, and z runs from -1.5 to
		// 1.125.
		const float q = 1 - std::cos(m * pi / 8);
		Cloud cloud_;
		const float size = unit_draw();
		cloud_.angle = unit_draw() * 2 * pi;
		const float sign = tav::util::rand(0, 1) == 1 ? -1.0f : 1.0f;
		cloud_.spin = sign * (unit_draw() * 0.025f + 0.05f);
		cloud_.phase = unit_draw() * 2 * pi;
		cloud_.flags = flip_flags(tav::util::rand(0, 3));
		cloud_.x = -CLOUD_W / 2 + q + (CLOUD_W - 2 * q) * c / 8;
		cloud_.y = CLOUD_H / 2 - m * CLOUD_H / 4;
		cloud_.z = 0.375f * c - 1.5f;
		cloud_.scale = size * 0.025f + 0.025f;
		clouds.push_back(cloud_);
	}
}

void vBolt_Step::start()
{
	// Every step of a cast is built before any starts: the last one built is the last in the list.
	owner = !live_steps.empty() && live_steps.back() == this;
	if (owner) {
		make_poofs();
		make_clouds();
	}
	// step_start_time is separate from Bolt_Step's start_time, which is set later at bolt_frame.
	// progress is measured from that later time.
	step_start_time = velk::Globals::get_ticks();
}

bool vBolt_Step::run()
{
	const velk::Ticks now = velk::Globals::get_ticks();
	const velk::Ticks e = now - step_start_time;
	tav::gfx::Model *zeus = zeus_model();
	const int frame = zeus ? zeus->get_current_frame() : -1;
	// The key is reached, not met exactly: a slower logic rate may step over it.
	if (!bolt_started && model_started && frame >= bolt_frame) {
		Bolt_Step::start();
		bolt_started = true;
		// Only the first step plays "Bolt", so a cast on several targets plays it once.
		if (is_first() && velk::globals) {
			auto found = velk::globals->spell_sounds.find("Bolt");
			if (found != velk::globals->spell_sounds.end())
				velk::play_sound(found->second.get());
		}
	}
	if (is_first() && !thunder_played && model_started && frame >= thunder_frame) {
		thunder_played = true;
		Ferrowyn_Globals *g = game_globals();
		if (g)
			velk::play_sound(g->sample_vbolt.get(), 5.0f, false);
	}
	// The model starts at animation_from. Until then, the puffs move.
	if (!model_started && e >= animation_from) {
		if (zeus)
			zeus->start();
		model_started = true;
	} else if (e < animation_from) {
		// s swings between 0 and 0.25 with a 500 ms period of the game clock, so the puffs surge.
		const float s = (std::sin(static_cast<float>(now % 500) / 500 * 2 * pi) + 1) * 0.125f;
		for (Poof &poof : poofs) {
			poof.position += poof.velocity * s;
			poof.scale += poof.growth;
			poof.angle += poof.spin;
		}
	}
	for (Cloud &c : clouds)
		c.angle += c.spin;
	// The end is measured from the step's own start, not from the bolt's.
	if (e >= duration) {
		send_done_signal();
		return false;
	}
	return true;
}

void vBolt_Step::draw_zeus()
{
	tav::gfx::Model *zeus = zeus_model();
	glm::mat4 model_view, projection;
	get_zeus_mvp(model_view, projection);
	// The scene gives a fresh depth buffer. The model writes depth, then writes are turned off, so
	// clouds are hidden by the model but not by each other.
	Model_Scene scene(model_view, projection);
	if (zeus)
		zeus->draw_textured();
	tav::gfx::enable_depth_write(false);
	if (cloud) {
		// The pictures face away in this projection: their back faces are the ones seen.
		tav::gfx::set_cull_mode(tav::gfx::FRONT_FACE);
		const velk::Ticks now = velk::Globals::get_ticks();
		const tav::util::Point<float> centre{static_cast<float>(cloud->size.w / 2),
		                                     static_cast<float>(cloud->size.h / 2)};
		cloud->start_batch(false);
		for (const Cloud &c : clouds) {
			// Each cloud circles 0.1 units once per 1000 ms, offset by its phase.
			const float theta = static_cast<float>(now % 1000) / 1000 * 2 * pi + c.phase;
			cloud->draw_rotated_scaled_z(centre,
			                             {c.x + 0.1f * std::cos(theta), c.y + 0.1f * std::sin(theta) - 1.25f},
			                             c.angle, c.scale, c.z, c.flags);
		}
		cloud->end_batch();
		tav::gfx::set_cull_mode(tav::gfx::BACK_FACE);
	}
}

void vBolt_Step::draw_figure(int e)
{
	tav::gfx::Image *work = velk::globals ? velk::globals->work_image.get() : nullptr;
	if (!work)
		return;
	const float b = figure_brightness(e);
	// The model is drawn into the cleared work image, and only the box around the figure spot is
	// copied back.
	tav::gfx::set_target_image(work);
	tav::gfx::clear(tav::sprock::transparent);
	draw_zeus();
	tav::gfx::set_target_backbuffer();
	tav::gfx::update_projection();
	const tav::util::Point<float> spot = figure_spot();
	const tav::util::Rectangle<int> box =
	    figure_box(static_cast<int>(spot.x - 40), static_cast<int>(spot.y - 50));
	// The image holds the window, a texel a window pixel: the box is copied back where it was drawn, and ends
	// where the window does.
	const Image_Part part = image_part_in_place(work->size, tav::util::Point<float>(tav::sprock::screen_offset),
	                                            tav::sprock::scale, box);
	draw_image_part(work, part, make_translucent(tav::sprock::white, b));
}

void vBolt_Step::draw_poofs(int e)
{
	if (!cloud || poofs.empty())
		return;
	// Puffs fade in over the first quarter of 3000 ms and out over the last, e.g. e = 300 gives
	// 0.4.
	const float p = e / 3000.0f;
	float fade = 1;
	if (p < 0.25f)
		fade = 4 * p;
	else if (p > 0.75f)
		fade = std::max(0.0f, 1 - 4 * (p - 0.75f));
	const tav::util::Point<float> centre{static_cast<float>(cloud->size.w / 2),
	                                     static_cast<float>(cloud->size.h / 2)};
	cloud->start_batch(false);
	for (const Poof &poof : poofs) {
		const SDL_Color tint = make_translucent(make_translucent(tav::sprock::white, poof.brightness), fade);
		cloud->draw_tinted_rotated_scaled(tint, centre, poof.position, poof.angle, poof.scale, poof.flags);
	}
	cloud->end_batch();
}

void vBolt_Step::draw_fore()
{
	// Bolts are drawn only once their delayed start has happened.
	if (bolt_started)
		Bolt_Step::draw_fore();
	// Steps other than the owner draw only their bolts.
	if (!is_owner())
		return;
	const int e = static_cast<int>(velk::Globals::get_ticks() - step_start_time);
	if (e >= figure_from && tav::sprock::opengl)
		draw_figure(e);
	if (e < animation_from)
		draw_poofs(e);
}
