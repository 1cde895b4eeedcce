// The dragon of the vampire ability vFire and its three fireballs.
#include "battle/effects/vfire_effect.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "battle/effects/fire_effect.h"
#include "battle/effects/model_scene.h"
#include "battle/spells.h"
#include "core/globals.h"
#include "sprock/audio.h"
#include "sprock/error.h"
#include "sprock/gfx.h"
#include "sprock/model.h"
#include "sprock/sample.h"
#include "sprock/sprock.h"
#include "sprock/util.h"
#include "velk/battle_enemy.h"
#include "velk/battle_game.h"
#include "velk/globals.h"

namespace {

constexpr int mouth_vertex = 799;
// Where each fireball lands, from the target's position.
constexpr tav::util::Point<int> fireball_offsets[vFire_Step::fireball_count] = {{14, 32}, {22, 47}, {29, 37}};

tav::gfx::Model *dragon_model()
{
	Ferrowyn_Globals *g = game_globals();
	return g ? g->dragon_model.get() : nullptr;
}

// Keys of the flight a second, for a dragon without its animation.
constexpr int keys_per_second = 60;

} // namespace

vFire_Step *vFire_Step::owner = nullptr;

vFire_Step::vFire_Step(velk::Task *task) : velk::Step(task)
{
	if (owner)
		return;
	owner = this;
	try {
		wings = std::make_unique<tav::audio::Sample>("wings.ogg");
	} catch (const tav::util::Error &e) {
		tav::util::errormsg("The dragon's wings are silent: %s\n", e.error_message.c_str());
	}
}

vFire_Step::~vFire_Step()
{
	if (owner != this)
		return;
	owner = nullptr;
	// The model outlives the step: its end must not call back into a step that is gone.
	if (tav::gfx::Model *dragon = dragon_model()) {
		dragon->set_animation(dragon->get_current_animation(), nullptr, nullptr);
		dragon->stop();
	}
}

void vFire_Step::static_start()
{
	owner = nullptr;
}

void vFire_Step::model_callback(void *step)
{
	static_cast<vFire_Step *>(step)->model_done();
}

void vFire_Step::spell_effect_callback(void *step)
{
	static_cast<vFire_Step *>(step)->count_fireballs();
}

int vFire_Step::current_frame() const
{
	tav::gfx::Model *dragon = dragon_model();
	if (dragon && dragon->get_animation("vFire"))
		return dragon->get_current_frame();
	// Without the flight the fireballs still leave on time, so the cast always ends.
	return static_cast<int>((velk::Globals::get_ticks() - start_time) * keys_per_second / 1000);
}

void vFire_Step::start()
{
	start_time = velk::Globals::get_ticks();
	if (!owns_dragon())
		return;
	tav::gfx::Model *dragon = dragon_model();
	if (dragon && dragon->get_animation("vFire")) {
		dragon->set_animation("vFire", model_callback, this);
		dragon->reset();
		dragon->start();
	} else {
		dragon_done = true;
	}
}

void vFire_Step::get_mvp(glm::mat4 &model_view, glm::mat4 &projection) const
{
	const float f = static_cast<float>(current_frame());
	const glm::vec2 share = picture_share();
	const float wf = share.x;
	const float hf = share.y;
	// The camera follows the dragon in from the left and lets it go on to the right.
	float c = -4.5f * wf;
	float y0 = 0;
	if (f <= 209) {
		const float u = 1 - f / 209;
		c = -4.5f * wf - 50 * wf * u;
		y0 = -25 * u * hf;
	} else if (f >= 390) {
		const float u = (f - 390) / 209;
		c = -4.5f * wf + 50 * wf * u;
		y0 = -25 * u * hf;
	}
	// It bobs with its wing beats.
	const int k = static_cast<int>(f) % 40;
	const float y = k <= 19 ? y0 + hf * (k / 19.0f - 0.5f) : y0 - hf * ((k - 20) / 19.0f - 0.5f);
	projection = model_projection();
	model_view = glm::lookAt(glm::vec3(0.0f, y, 25.0f), glm::vec3(c, y, 0.0f), glm::vec3(0.0f, 1.0f, 0.0f));
	model_view = glm::scale(model_view, bar_squeeze());
	const float offset_y = static_cast<float>(tav::sprock::screen_offset.y);
	if (tav::sprock::allow_dpad_below && offset_y != 0) {
		const float real_h = static_cast<float>(std::max(1, tav::sprock::real_screen_size.h));
		const float picture_h = tav::sprock::scale * static_cast<float>(tav::sprock::screen_size.h);
		const float d = (real_h - picture_h) * 0.5f / offset_y;
		model_view = glm::translate(model_view, glm::vec3(0.0f, d, 0.0f));
	}
}

tav::util::Point<float> vFire_Step::get_mouth_pos() const
{
	glm::vec3 mouth(0.0f);
	tav::gfx::Model *dragon = dragon_model();
	tav::gfx::Model::Node *node = dragon ? dragon->find("Model") : nullptr;
	const size_t needed = static_cast<size_t>(mouth_vertex + 1) * tav::gfx::Model::floats_per_vertex;
	if (node) {
		// As drawn when the model has been posed, else as built.
		const std::vector<float> &v =
		    node->animated_vertices.size() >= needed ? node->animated_vertices : node->vertices;
		if (v.size() >= needed) {
			const float *p = &v[static_cast<size_t>(mouth_vertex) * tav::gfx::Model::floats_per_vertex];
			mouth = {p[0], p[1], p[2]};
		}
	}
	glm::mat4 model_view, projection;
	get_mvp(model_view, projection);
	const glm::vec4 clip = projection * model_view * glm::vec4(mouth, 1.0f);
	const float real_w = static_cast<float>(tav::sprock::real_screen_size.w);
	const float real_h = static_cast<float>(tav::sprock::real_screen_size.h);
	const float wc = clip.w != 0 ? clip.w : 1.0f;
	const float x = real_w * (clip.x / wc * 0.5f + 0.5f);
	const float y = real_h * (clip.y / wc * 0.5f + 0.5f);
	const float scale = tav::sprock::scale;
	const float h = static_cast<float>(tav::sprock::screen_size.h);
	return {(x - tav::sprock::screen_offset.x) / scale,
	        h - (y - (real_h - h * scale - tav::sprock::screen_offset.y)) / scale};
}

void vFire_Step::launch_fireball(int n, velk::Battle_Entity *target)
{
	fireball_stage++;
	Ferrowyn_Spell_Interface *table = spell_interface();
	if (!table) {
		fireballs_done++;
		return;
	}
	table->play_sound("Fire");
	std::vector<velk::Step *> started = table->start_effect("Fire", {target}, spell_effect_callback, this);
	// Without a step its task still calls back, straight away.
	auto *fire = started.empty() ? nullptr : dynamic_cast<Fire_Step *>(started.front());
	if (!fire)
		return;
	fire->double_particles();
	const tav::util::Point<float> m = get_mouth_pos();
	fire->set_start_pos(m);
	const tav::util::Point<int> at = static_cast<velk::Battle_Enemy *>(target)->get_position();
	const tav::util::Point<float> end{static_cast<float>(at.x + fireball_offsets[n].x),
	                                  static_cast<float>(at.y + fireball_offsets[n].y)};
	fire->set_end_pos(end);
	fire->set_start_angle(std::atan2(end.y - m.y, end.x - m.x));
}

bool vFire_Step::run()
{
	if (!owns_dragon()) {
		send_done_signal();
		return false;
	}
	const int f = current_frame();
	// One flap in the second half of every 40-key wing beat.
	if (f % 40 > 19 && f / 40 >= flaps_played) {
		if (wings)
			wings->play_stretched(10.0f, 0, static_cast<unsigned>(tav::audio::millis_to_samples(480)), 0);
		flaps_played++;
	}
	velk::Battle_Game *battle = velk::globals ? velk::globals->battle_game : nullptr;
	const std::vector<velk::Battle_Entity *> enemies =
	    battle ? battle->get_enemies() : std::vector<velk::Battle_Entity *>{};
	if (enemies.empty() && fireball_stage < fireball_count) {
		// Nothing left to burn: the fireballs still to come are over before they began.
		fireballs_done += fireball_count - fireball_stage;
		fireball_stage = fireball_count;
	} else if (fireball_stage < fireball_count && f > fireball_after[fireball_stage]) {
		launch_fireball(fireball_stage, enemies.front());
	}
	last_frame = f;
	if (fireballs_done >= fireball_count) {
		report_achievement(achievement);
		send_done_signal();
		return false;
	}
	return true;
}

void vFire_Step::draw_dragon()
{
	tav::gfx::Model *dragon = dragon_model();
	if (!dragon)
		return;
	glm::mat4 model_view, projection;
	get_mvp(model_view, projection);
	Model_Scene scene(model_view, projection);
	// The wings are thin sheets seen from both sides.
	tav::gfx::set_cull_mode(tav::gfx::NO_FACE);
	dragon->draw_textured();
	tav::gfx::enable_depth_write(false);
	tav::gfx::set_cull_mode(tav::gfx::BACK_FACE);
}

void vFire_Step::draw_fore()
{
	if (owns_dragon() && !dragon_done && tav::sprock::opengl)
		draw_dragon();
}
