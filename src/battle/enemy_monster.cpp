// The sea monster: its blows, its whirlpool and its screech.
#include "battle/enemy_monster.h"

#include <algorithm>
#include <cmath>

#include "core/globals.h"
#include "core/maths.h"
#include "sprock/image.h"
#include "sprock/mml.h"
#include "sprock/mt19937ar.h"
#include "sprock/primitives.h"
#include "sprock/sample.h"
#include "sprock/sprite.h"
#include "sprock/sprock.h"
#include "velk/battle_game.h"
#include "velk/battle_player.h"
#include "velk/globals.h"
#include "velk/output.h"
#include "velk/stats.h"

namespace {

// The square root of 8, about 2.83. It is also 4 times cos(pi/4), which ties the whirlpool's
// circling to its slide.
constexpr float root_eight = 2.828427f;
constexpr int whirlpool_text = 1420;
constexpr int screech_text = 1421;
constexpr float whirlpool_multiplier = 1.05f;
constexpr float screech_multiplier = 1.25f;
constexpr int wind_count = 50;
// The whirlpool's timeline in ms from turn_start: it rises until 500, stands until the leap at
// 1000, arcs to the target until 1500, circles until 2500, then slides away until whirlpool_time.
constexpr velk::Ticks rise_time = 500;
constexpr velk::Ticks leap_start = 1000;
constexpr velk::Ticks circle_start = 1500;
constexpr velk::Ticks slide_start = 2500;

} // namespace

// Worked numbers for h 40: at 250 ms the picture has risen 0.5, so rows is 20 and the step is 10,
// giving 20. At 100 ms rows is 8, which rounds down to 0 and is lifted to 1. Negative elapsed
// counts as 0. So any h of 1 or more shows at least one row.
int whirlpool_visible_rows(int h, velk::Ticks elapsed)
{
	if (h < 1) {
		return 0;
	}
	float risen = std::min(1.0f, static_cast<float>(std::max<velk::Ticks>(0, elapsed)) / static_cast<float>(rise_time));
	int rows = std::max(1, static_cast<int>(static_cast<float>(h) * risen));
	// A picture under four rows tall still rises a row at a time.
	int step = std::max(1, h / 4);
	return std::max(1, rows / step * step);
}

Enemy_Monster::Enemy_Monster() : Ferrowyn_Battle_Enemy(enemy_kind_name(Enemy_Kind::monster)) {}

// The whirlpool sound is started to loop, so it is stopped here in case the monster goes mid-turn.
// The splash sprite is told to drop the callback it was given with this.
Enemy_Monster::~Enemy_Monster()
{
	if (whirlpool_sound) {
		whirlpool_sound->stop();
	}
	if (splash_sprite) {
		splash_sprite->clear_end_callback(this);
	}
}

bool Enemy_Monster::start()
{
	apply_kind(Enemy_Kind::monster);
	die_time = 1500;
	draw_as_boss = true;
	spell_effect_offset = {30, 0};
	attack_sound = new tav::audio::MML("sfx/monster.mml");
	screech_sample = std::make_unique<tav::audio::Sample>("screech.ogg");
	monster_sound = std::make_unique<tav::audio::MML>("sfx/monster.mml");
	whirlpool_sound = std::make_unique<tav::audio::MML>("sfx/whirlpool.mml");
	whirlpool_sprite = std::make_unique<tav::gfx::Sprite>("whirlpool");
	splash_sprite = std::make_unique<tav::gfx::Sprite>("splash");
	top = std::make_unique<tav::gfx::Sprite>("monster_top");
	return true;
}

bool Enemy_Monster::take_turn()
{
	// The cast requires Monster_Move's values to match Mode's plain, screech and whirlpool in
	// order.
	if (mode == choose) {
		Monster_Move move = monster_move(turn_counter, [] { return tav::util::rand(0, 1); });
		mode = static_cast<Mode>(move);
		if (mode == screech) {
			start_screech();
		} else if (mode == whirlpool) {
			start_whirlpool();
		}
		// The counter and turn_start are set once per turn, and every timing below is measured
		// from turn_start.
		turn_counter++;
		turn_start = now();
	}
	switch (mode) {
	case plain:
		if (turn_attack()) {
			// The plain move resets mode itself; screech and whirlpool do so through end_turn.
			mode = choose;
			return true;
		}
		return false;
	case screech:
		return turn_screech();
	case whirlpool:
		return turn_whirlpool();
	// Any other mode ends the turn at once.
	default:
		return true;
	}
}

// Places 50 wind lines between 3 and 8 tiles across and over the height of the sprite's image.
// With no image, every line sits on position.y.
void Enemy_Monster::start_screech()
{
	if (screech_sample) {
		velk::play_sound(screech_sample.get());
	}
	animate("screech");
	announce(screech_text);
	tav::gfx::Image *image = sprite ? sprite->get_current_image() : nullptr;
	const int h = image ? image->size.h : 0;
	const int tile = tav::sprock::tile_size;
	winds.clear();
	for (int i = 0; i < wind_count; i++) {
		Wind wind;
		wind.x = tav::util::rand(3 * tile, 8 * tile);
		wind.y = tav::util::rand(static_cast<int>(position.y), static_cast<int>(static_cast<float>(h) + position.y));
		winds.push_back(wind);
	}
}

void Enemy_Monster::start_whirlpool()
{
	// sound_stage counts the splash sounds played and splash_stage counts the splash animations
	// started; each goes from 0 to 2.
	sound_stage = 0;
	splash_stage = 0;
	target = rand_living_player();
	if (whirlpool_sound) {
		// The true argument makes the sound loop. It is stopped in turn_whirlpool and in the
		// destructor.
		velk::play_sound(whirlpool_sound.get(), true);
	}
	if (monster_sound) {
		velk::play_sound(monster_sound.get());
	}
	animate("whirlpool");
	announce(whirlpool_text);
	splash_showing = false;
}

void Enemy_Monster::end_turn()
{
	mode = choose;
	animate("idle");
}

bool Enemy_Monster::turn_screech()
{
	// Each call before screech_time grows every line by 1.5 px and shifts it 0.25 px, so the speed
	// follows the tick rate.
	if (now() - turn_start < screech_time) {
		for (Wind &wind : winds) {
			wind.length += 1.5f;
			wind.shift += 0.25f;
		}
		return false;
	}
	if (velk::Battle_Game *battle = get_battle()) {
		for (velk::Battle_Entity *member : battle->get_players()) {
			if (standing(member)) {
				battle->hit(this, member, screech_multiplier, 0, 0);
			}
		}
	}
	winds.clear();
	end_turn();
	return true;
}

bool Enemy_Monster::turn_whirlpool()
{
	Ferrowyn_Globals *g = game_globals();
	const velk::Ticks e = now() - turn_start;
	// Two splash sounds play: one on the first tick and one on the first tick at or after
	// leap_start.
	if (sound_stage == 0 || (sound_stage == 1 && e >= leap_start)) {
		sound_stage++;
		if (g && g->sfx_splash) {
			velk::play_sound(g->sfx_splash.get());
		}
	}
	if (e < whirlpool_time) {
		return false;
	}
	if (whirlpool_sound) {
		whirlpool_sound->stop();
	}
	velk::Battle_Game *battle = get_battle();
	// The target is picked at the start. If it has fallen before the whirlpool lands, no one is
	// hit.
	if (battle && target && standing(target)) {
		battle->hit(this, target, whirlpool_multiplier, 0, 0);
	}
	splash_showing = false;
	end_turn();
	return true;
}

// ---- drawing ----

void Enemy_Monster::draw()
{
	Ferrowyn_Battle_Enemy::draw();
	// The top part is drawn after the body, so it covers it.
	draw_part(top.get());
}

void Enemy_Monster::splash_callback(void *data)
{
	// data is the monster that set the animation; the splash hides when the animation ends.
	static_cast<Enemy_Monster *>(data)->splash_showing = false;
}

void Enemy_Monster::draw_fore()
{
	if (mode == screech) {
		draw_winds();
	} else if (mode == whirlpool) {
		draw_whirlpool();
	}
}

void Enemy_Monster::draw_winds()
{
	const float t = static_cast<float>(now() - turn_start) / static_cast<float>(screech_time);
	// Alpha rises with t to about 0.5 at the halfway point, then falls to 0. For example, t of
	// 0.25 and t of 0.75 both give 0.25, and past t of 1 the lines are clear.
	const float a = t < 0.5f ? t : (t <= 1.0f ? 1.0f - t : 0.0f);
	const SDL_Color white = tav::sprock::white;
	auto scale = [a](Uint8 v) { return static_cast<Uint8>(static_cast<float>(v) * std::clamp(a, 0.0f, 1.0f)); };
	const SDL_Color colour{scale(white.r), scale(white.g), scale(white.b), scale(white.a)};
	tav::gfx::draw_primitives_start();
	for (const Wind &wind : winds) {
		const float x = static_cast<float>(wind.x) + wind.shift;
		// The half-pixel offset centres the 1-px line on its pixel row.
		const float y = static_cast<float>(wind.y) + 0.5f;
		tav::gfx::draw_line(colour, {x, y}, {x + wind.length, y}, 1.0f);
	}
	tav::gfx::draw_primitives_end();
}

void Enemy_Monster::draw_whirlpool()
{
	tav::gfx::Image *image = whirlpool_sprite ? whirlpool_sprite->get_current_image() : nullptr;
	if (!image || !target || !sprite) {
		return;
	}
	const int tile = tav::sprock::tile_size;
	const velk::Ticks e = now() - turn_start;
	const int w = image->size.w;
	const int h = image->size.h;
	tav::util::Point<int> tl, br;
	sprite->get_bounds(tl, br);
	// The water line below the Monster moves down with the battle layout on a taller screen.
	const tav::util::Point<float> w0{std::trunc(static_cast<float>(br.x) + position.x + static_cast<float>(tile / 4)),
		static_cast<float>(br.y + tile / 2 + vertical_offset)};
	const tav::util::Point<float> b0{w0.x + static_cast<float>(w / 2), w0.y};
	const tav::util::Point<float> to = target->get_draw_pos();
	const float half = static_cast<float>(tile / 2);
	tav::util::Point<float> bottom = b0;
	if (e < leap_start) {
		const int rows = whirlpool_visible_rows(h, e);
		// The first frame of the rise starts the first splash, and the whirlpool grows upward from
		// b0 a band of rows at a time.
		if (splash_stage == 0) {
			splash_stage = 1;
			splash_showing = true;
			if (splash_sprite) {
				splash_sprite->set_animation("only", splash_callback, this);
			}
		}
		image->stretch_region({0.0f, 0.0f}, image->size, {b0.x - static_cast<float>(w / 2), b0.y - static_cast<float>(rows)},
			{w, rows}, 0);
	} else {
		if (e < circle_start) {
			// The arc runs from pi to 2pi over 500 ms. x goes from b0.x to b0.x + 2r, so with b0.x
			// at 100 and the target point at 200, r is 50 and x passes 150 at 1.5pi.
			const int r = (static_cast<int>(to.x + half + root_eight) - static_cast<int>(b0.x)) / 2;
			const float a = pi + static_cast<float>(e - leap_start) / 500.0f * pi;
			bottom.x = b0.x + static_cast<float>(r) + static_cast<float>(r) * std::cos(a);
			const float u1 = std::trunc(1.5f * static_cast<float>(tile));
			// The first half of the arc rises 1.5 tiles above the water. The second half uses a
			// circle of radius u2 centred at z2, so its top meets the same height of b0.y minus
			// 1.5 tiles, and it lands near the target's feet.
			if (a < 1.5f * pi) {
				bottom.y = b0.y + u1 * std::sin(a);
			} else {
				const float u2 =
					std::trunc(1.5f * static_cast<float>(tile) - (b0.y - (to.y + static_cast<float>(tile))) + root_eight);
				const float z2 = b0.y - 1.5f * static_cast<float>(tile) + u2;
				bottom.y = z2 + u2 * std::sin(a);
			}
			if (splash_stage == 1) {
				splash_stage = 2;
				splash_showing = true;
				if (splash_sprite) {
					splash_sprite->set_animation("only", splash_callback, this);
				}
			}
		} else if (e < slide_start) {
			// Two full turns in 1000 ms, with a radius of 4 px. The angle starts at pi/4, so the
			// first point and the last point equal the slide's starting point, offset by
			// root_eight on both axes.
			const float angle = static_cast<float>(e - circle_start) / 1000.0f * 4.0f * pi + pi / 4.0f;
			bottom = {to.x + half + 4.0f * std::cos(angle), to.y + static_cast<float>(tile) - 2.0f + 4.0f * std::sin(angle)};
		} else {
			// The whirlpool slides 4 tiles right over 500 ms, then holds there.
			const float slide = std::min(1.0f, static_cast<float>(e - slide_start) / 500.0f);
			bottom = {to.x + half + root_eight + slide * 4.0f * static_cast<float>(tile),
				to.y + static_cast<float>(tile) - 2.0f + root_eight};
		}
		image->draw({bottom.x - static_cast<float>(w / 2), bottom.y - static_cast<float>(h)});
	}
	// The splash is drawn at b0 until its animation's end callback hides it.
	tav::gfx::Image *splash = splash_showing && splash_sprite ? splash_sprite->get_current_image() : nullptr;
	if (splash) {
		splash->draw({b0.x - static_cast<float>(splash->size.w / 2), b0.y - static_cast<float>(splash->size.h)});
	}
}
