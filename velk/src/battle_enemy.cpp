// What every enemy kind shares: rewards, the default attack, the die effect, sounds and drawing.
#include "velk/battle_enemy.h"

#include <algorithm>

#include "sprock/audio.h"
#include "sprock/gfx.h"
#include "sprock/image.h"
#include "sprock/mml.h"
#include "sprock/mt19937ar.h"
#include "sprock/shader.h"
#include "sprock/sprite.h"
#include "sprock/sprock.h"
#include "velk/battle_game.h"
#include "velk/battle_player.h"
#include "velk/globals.h"
#include "velk/output.h"
#include "velk/stats.h"

namespace velk {

namespace {

// Palette index of the tint that both die shaders blend into a dying enemy.
constexpr int palette_die_tint = 28;

// Animation-end callback. data is the enemy that turn_attack passed to set_animation.
void attack_animation_ended(void *data)
{
	static_cast<Battle_Enemy *>(data)->sprite_done();
}

// Makes the shader current with the projection, or returns false when there is none to use.
bool use_shader(tav::gfx::Shader *shader)
{
	// Without OpenGL or a shader, callers fall back to a plain tinted draw.
	if (!shader || !tav::sprock::opengl) {
		return false;
	}
	tav::sprock::current_shader = shader;
	shader->use();
	tav::gfx::update_projection();
	return true;
}

void use_default_shader()
{
	tav::sprock::current_shader = tav::sprock::default_shader;
	if (tav::sprock::current_shader) {
		tav::sprock::current_shader->use();
		tav::gfx::update_projection();
	}
}

// The die shaders take every number as a float; these are whole pixels, truncated first.
void set_whole(tav::gfx::Shader *shader, const char *name, int value)
{
	shader->set_float(name, static_cast<float>(value));
}

void set_screen_uniforms(tav::gfx::Shader *shader)
{
	set_whole(shader, "screen_offset_x", tav::sprock::screen_offset.x);
	set_whole(shader, "screen_offset_y", tav::sprock::screen_offset.y);
	set_whole(shader, "screen_w", tav::sprock::real_screen_size.w);
	set_whole(shader, "screen_h", tav::sprock::real_screen_size.h);
	shader->set_float("scale", tav::sprock::scale);
}

} // namespace

Battle_Enemy::Battle_Enemy(std::string name) : Battle_Entity(ENEMY, std::move(name)) {}

Battle_Enemy::~Battle_Enemy()
{
	// The enemy owns its stats, sprite and own sounds. The global fallback sounds used in their
	// place are not deleted here.
	delete stats;
	delete sprite;
	delete attack_sound;
	delete die_sound;
}

bool Battle_Enemy::take_turn()
{
	return true;
}

// An enemy counts as dead only once hp is at or below 0 and die_time ticks have passed since
// set_dead, so the die effect plays out first. Without stats it is never dead.
bool Battle_Enemy::is_dead()
{
	if (!stats || stats->hp > 0) {
		return false;
	}
	return Globals::get_ticks() - dead_time >= die_time;
}

void Battle_Enemy::take_damage(int amount, int kind, int number_offset)
{
	Battle_Entity::take_damage(amount, kind, number_offset);
	// Each hit that leaves hp at or below 0 stamps the death time again.
	if (stats && stats->hp <= 0) {
		set_dead();
	}
}

void Battle_Enemy::set_dead()
{
	dead_time = Globals::get_ticks();
}

void Battle_Enemy::set_position(tav::util::Point<int> p)
{
	// Stored as floats. get_position truncates back toward zero.
	position = {static_cast<float>(p.x), static_cast<float>(p.y)};
}

tav::util::Point<int> Battle_Enemy::get_position() const
{
	return {static_cast<int>(position.x), static_cast<int>(position.y)};
}

tav::util::Point<float> Battle_Enemy::get_anchor()
{
	tav::util::Point<int> p = get_position();
	return {static_cast<float>(p.x), static_cast<float>(p.y)};
}

void Battle_Enemy::sprite_done()
{
	if (sprite) {
		sprite->set_animation("idle");
	}
	attack_animation_done = true;
}

// Runs over several calls. The first call plays the sound and starts the attack animation, then
// returns false until sprite_done sets attack_animation_done. Without a sprite, the hit lands on
// the first call. The flag is checked right after set_animation, so a callback run inside it lets
// the hit land at once.
bool Battle_Enemy::turn_attack(Battle_Player *target, int number_offset)
{
	if (!attack_started) {
		if (play_attack_sound && globals) {
			play_sound(attack_sound ? attack_sound : static_cast<tav::audio::Sound *>(globals->enemy_attack_sound.get()));
		}
		if (sprite) {
			attack_started = true;
			sprite->set_animation("attack", attack_animation_ended, this);
			if (!attack_animation_done) {
				return false;
			}
		}
	} else if (!attack_animation_done) {
		return false;
	}

	// The flags are cleared before the hit, so the next turn starts afresh.
	attack_started = false;
	attack_animation_done = false;
	Battle_Game *battle = get_battle();
	if (!battle) {
		return true;
	}
	if (attacks_all) {
		// Every player is hit, living or not.
		for (Battle_Entity *fighter : battle->get_players()) {
			battle->hit(this, fighter, 1.0f, number_offset, 0);
		}
	} else if (target) {
		battle->hit(this, target, 1.0f, number_offset, 0);
	}
	return true;
}

bool Battle_Enemy::turn_attack()
{
	// The target is picked only at the first call of an attack, so it stays fixed while the
	// animation plays. With no living player it is null and no hit lands.
	if (!attack_started && !attacks_all) {
		attack_target = rand_living_player();
	}
	return turn_attack(attack_target, 0);
}

Battle_Player *Battle_Enemy::rand_living_player()
{
	Battle_Game *battle = get_battle();
	if (!battle) {
		return nullptr;
	}
	std::vector<Battle_Player *> living;
	for (Battle_Entity *fighter : battle->get_players()) {
		Base_Stats *s = fighter->get_stats();
		if (s && s->hp > 0) {
			living.push_back(static_cast<Battle_Player *>(fighter));
		}
	}
	if (living.empty()) {
		return nullptr;
	}
	return living[tav::util::rand() % living.size()];
}

void Battle_Enemy::play_die_sound()
{
	if (die_sound) {
		play_sound(die_sound);
		return;
	}
	if (!use_death_sound_flag || !globals) {
		return;
	}
	// The global boss or enemy die sound, used only when use_death_sound_flag is set.
	play_sound(draw_as_boss ? globals->boss_die_sound.get() : globals->enemy_die_sound.get());
}

float Battle_Enemy::die_progress() const
{
	// A zero or negative die_time counts as fully faded at once.
	if (die_time <= 0) {
		return 1.0f;
	}
	// Example: with die_time 1000, 250 ticks after death gives 0.25.
	float p = static_cast<float>(Globals::get_ticks() - dead_time) / static_cast<float>(die_time);
	return std::clamp(p, 0.0f, 1.0f);
}

Battle_Enemy::Boss_Phases Battle_Enemy::boss_phases(float t)
{
	t = std::min(t, 1.0f);
	// p2 climbs from 0 to 1 over the second half, p3 over the last quarter, and p4 falls as p2
	// rises. At t = 0.8: p2 = 0.6, p3 = 0.2 and p4 = 0.4.
	float p2 = t < 0.5f ? 0.0f : (t - 0.5f) * 2.0f;
	float p3 = t < 0.75f ? 0.0f : (t - 0.75f) * 4.0f;
	return {t, p2, p3, 1.0f - p2};
}

void Battle_Enemy::draw()
{
	if (!sprite) {
		return;
	}
	tav::gfx::Image *image = sprite->get_current_image();
	if (!image) {
		return;
	}
	if (draw_as_boss) {
		draw_boss(tav::sprock::white, image, position, sprite->get_current_frame(), sprite->get_num_frames(), 1.0f);
	} else {
		draw_enemy(tav::sprock::white, image, position, 1.0f);
	}
}

void Battle_Enemy::draw_enemy(SDL_Color tint, tav::gfx::Image *image, tav::util::Point<float> at, float factor)
{
	if (!image) {
		return;
	}
	// A living enemy is always drawn plainly. The die shader applies only at hp 0 or below.
	if (stats && stats->hp > 0) {
		image->draw_tinted(tint, at);
		return;
	}
	tav::gfx::Shader *shader = (use_die_shader && globals) ? globals->enemy_die_shader.get() : nullptr;
	bool shaded = use_shader(shader);
	if (shaded) {
		tav::util::Point<int> topleft;
		tav::util::Point<int> bottomright;
		image->get_bounds(topleft, bottomright);
		shader->set_float("p", die_progress());
		shader->set_float("tint_p", 0.5f);
		shader->set_colour("tint", tav::sprock::palette[palette_die_tint]);
		// The bounds are inclusive, hence the +1. With topleft (2,0), bottomright (33,31) and
		// factor 2, the width is 32/2 = 16.
		set_whole(shader, "sprite_w", static_cast<int>((bottomright.x - topleft.x + 1) / factor));
		set_whole(shader, "sprite_h", static_cast<int>((bottomright.y - topleft.y + 1) / factor));
		set_whole(shader, "draw_x", static_cast<int>((topleft.x + at.x) / factor));
		set_whole(shader, "draw_y", static_cast<int>((topleft.y + at.y) / factor));
		set_screen_uniforms(shader);
	}
	// The same draw happens without a shader, so a dying enemy then looks unchanged until it is
	// removed.
	image->draw_tinted(tint, at);
	if (shaded) {
		use_default_shader();
	}
}

void Battle_Enemy::draw_boss(SDL_Color tint, tav::gfx::Image *image, tav::util::Point<float> at, int frame,
	int num_frames, float factor)
{
	if (!image) {
		return;
	}
	tav::gfx::Shader *shader = (use_die_shader && globals) ? globals->boss_die_shader.get() : nullptr;
	// A living boss, or one without a usable shader, is drawn plainly.
	if ((stats && stats->hp >= 1) || !use_shader(shader)) {
		image->draw_tinted(tint, at);
		return;
	}
	shader->set_colour("tint", tav::sprock::palette[palette_die_tint]);
	set_whole(shader, "sprite_w", static_cast<int>(image->size.w / factor));
	set_whole(shader, "sprite_h", static_cast<int>(image->size.h / factor));
	set_whole(shader, "draw_x", static_cast<int>(at.x / factor));
	set_whole(shader, "draw_y", static_cast<int>(at.y / factor));
	set_screen_uniforms(shader);
	set_whole(shader, "sprock_screen_w", tav::sprock::screen_size.w);
	set_whole(shader, "sprock_screen_h", tav::sprock::screen_size.h);
	set_whole(shader, "num_frames", num_frames);
	if (globals->noise_image) {
		shader->set_texture("noise", globals->noise_image.get(), 1);
	}
	Boss_Phases phases = boss_phases(die_progress());
	shader->set_float("p", phases.p);
	shader->set_float("p2", phases.p2);
	shader->set_float("p3", phases.p3);
	shader->set_float("p4", phases.p4);
	// Example: frame 2 of 4 gives 0.5.
	shader->set_float("frame_offset", num_frames > 0 ? static_cast<float>(frame) / num_frames : 0.0f);
	// The image is stretched over the whole screen size, and the uniforms above carry its real
	// size and position.
	image->stretch_region({0.0f, 0.0f}, image->size, {0.0f, 0.0f}, tav::sprock::screen_size);
	use_default_shader();
}

} // namespace velk
