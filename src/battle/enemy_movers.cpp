// The Rocky's slam and the Cyclone's whirl.
#include "battle/enemy_movers.h"

#include <cmath>

#include "battle/battle_rules.h"
#include "core/maths.h"
#include "sprock/image.h"
#include "sprock/mml.h"
#include "sprock/mt19937ar.h"
#include "sprock/notifications.h"
#include "sprock/primitives.h"
#include "sprock/sample.h"
#include "sprock/audio.h"
#include "sprock/font.h"
#include "sprock/sprite.h"
#include "sprock/sprock.h"
#include "velk/battle_game.h"
#include "velk/battle_player.h"
#include "velk/globals.h"
#include "velk/output.h"
#include "velk/stats.h"

namespace {

// slam_text and blinded_text are text ids: the first goes to announce() when a slam begins, the
// second through velk::translate into the blind notification.
constexpr int slam_text = 1654;
constexpr int blinded_text = 1428;
constexpr float slam_multiplier = 1.333f;
// This is the peak lift of jump_point's arc in pixels, reached at p = 0.5, where sin(p·pi) is 1.
constexpr float jump_height = 50.0f;
// The Cyclone's turn: the whirl over, the spin at the target, the whirl back.
constexpr velk::Ticks whirl_over = 750;
constexpr velk::Ticks whirl_hit = 2250;
constexpr velk::Ticks whirl_end = 3000;
constexpr int whirl_dust_count = 200;

} // namespace

// Picks the third that f falls in, then eases within it: g runs from 1 to 0 across the third, so
// (1 - g²)/3 rises from 0 to a third, fast at first. For example, f = 0.5 gives base 0.333, g ≈
// 0.4985 and a result of ≈ 0.5835, while f = 1 gives g = 0 and exactly 1.
float hop_progress(float f)
{
	float base = f >= 0.667f ? 0.667f : (f >= 0.333f ? 0.333f : 0.0f);
	float g = 1.0f - (f - base) / 0.333f;
	return (1.0f - g * g) / 3.0f + base;
}

tav::util::Point<float> jump_point(tav::util::Point<float> from, tav::util::Point<float> to, float p)
{
	// The point moves in a straight line, and sin(p·pi)·jump_height is taken off y, so the lift is
	// 0 at both ends.
	return {from.x + (to.x - from.x) * p, from.y + (to.y - from.y) * p - std::sin(p * pi) * jump_height};
}

// ---- Rocky ----

Kind_Resources<Rocky_Shared> Enemy_Rocky::shared;

Enemy_Rocky::Enemy_Rocky() : Ferrowyn_Battle_Enemy(enemy_kind_name(Enemy_Kind::rocky)) {}

// take_turn registers this Rocky as callback data for the "slam" animation, so the sprite must
// drop it before the object is destroyed.
Enemy_Rocky::~Enemy_Rocky()
{
	if (sprite) {
		sprite->clear_end_callback(this);
	}
}

void Enemy_Rocky::static_start()
{
	shared.reset();
}

bool Enemy_Rocky::start()
{
	apply_kind(Enemy_Kind::rocky);
	attack_sound = new tav::audio::MML("sfx/growl.mml");
	share.take([] {
		auto loaded = std::make_unique<Rocky_Shared>();
		loaded->slam = std::make_unique<tav::audio::MML>("sfx/slam.mml");
		return loaded;
	});
	return true;
}

void Enemy_Rocky::sprite_callback(void *data)
{
	static_cast<Enemy_Rocky *>(data)->slam_ended();
}

// Each slam end moves the stage on: 0 to 1 starts the leap out, and 2 to 3 starts the leap back.
// The slam sound plays each time, but only when the shared resources exist.
void Enemy_Rocky::slam_ended()
{
	animate("idle");
	stage++;
	if (shared.get()) {
		velk::play_sound(shared.get()->slam.get());
	}
}

// A stage machine timed from turn_start, with L = slam_length. Stage 0 plays the slam at home, and
// its end callback starts stage 1, a 750 ms leap. At L + 750 it slams again and strikes. The
// second slam's callback starts stage 3, the leap back, and the turn ends at 2L + 1500. With L =
// 500: the leap runs from 500 to 1250, the strike lands at 1250, the way back runs from 1750 to
// 2500, and the turn is done at 2500.
bool Enemy_Rocky::take_turn()
{
	if (!in_turn) {
		in_turn = true;
		plain_attack = tav::util::rand(0, 1) == 0;
		turn_start = now();
		if (!plain_attack) {
			target = rand_living_player();
			stage = 0;
			if (sprite) {
				sprite->set_animation("slam", sprite_callback, this);
				slam_length = sprite->get_length();
			}
			announce(slam_text);
		}
	}
	if (plain_attack) {
		return turn_plain_attack(in_turn);
	}
	velk::Ticks e = now() - turn_start;
	// Stages 0 and 2 only wait for the sprite's end callback; nothing advances them on time alone.
	if (stage == 1 && e >= slam_length + 750) {
		animate("slam", sprite_callback, this);
		stage = 2;
		strike(target, slam_multiplier);
	} else if (stage == 3 && e >= 2 * static_cast<velk::Ticks>(slam_length) + 1500) {
		in_turn = false;
		return true;
	}
	return false;
}

// Centres the Rocky over the target horizontally and puts its top four fifths of its own height
// above the target's bottom. For a 16×24 target and a 32×30 Rocky, x shifts by 8 - 16 = -8 and y
// by 24 + (-120)/5 = 0. Without a target, the Rocky stays at its own position.
tav::util::Point<float> Enemy_Rocky::landing_point()
{
	if (!target) {
		return position;
	}
	tav::util::Point<float> at = target->get_draw_pos();
	tav::util::Size<int> them = current_size(target);
	tav::util::Size<int> me = current_size(this);
	return {at.x + static_cast<float>(them.w / 2 - me.w / 2), at.y + static_cast<float>(them.h + (-4 * me.h) / 5)};
}

void Enemy_Rocky::draw()
{
	if (!in_turn || plain_attack) {
		Ferrowyn_Battle_Enemy::draw();
	}
}

// Moves position to the leap point only for this draw and restores home afterwards, so between
// frames position stays home. Stage 1 clamps at the landing until the callback arrives. Stage 3
// counts from 2L + 750 and clamps at home.
void Enemy_Rocky::draw_fore()
{
	if (!in_turn || plain_attack) {
		return;
	}
	float e = static_cast<float>(now() - turn_start);
	float length = static_cast<float>(slam_length);
	tav::util::Point<float> home = position;
	tav::util::Point<float> landing = landing_point();
	switch (stage) {
	case 0:
		break;
	case 1:
		position = jump_point(home, landing, std::min(1.0f, (e - length) / 750.0f));
		break;
	case 2:
		position = landing;
		break;
	default:
		position = jump_point(home, landing, std::max(0.0f, 1.0f - (e - 2.0f * length - 750.0f) / 750.0f));
		break;
	}
	Ferrowyn_Battle_Enemy::draw();
	position = home;
}

// ---- Cyclone ----

Kind_Resources<Cyclone_Shared> Enemy_Cyclone::shared;

// Stops the loop that the loader in start() began, so the wind ends when the shared data is
// destroyed.
Cyclone_Shared::~Cyclone_Shared()
{
	if (loop_sound) {
		loop_sound->stop();
	}
}

Enemy_Cyclone::Enemy_Cyclone() : Ferrowyn_Battle_Enemy(enemy_kind_name(Enemy_Kind::cyclone)) {}

Enemy_Cyclone::~Enemy_Cyclone() = default;

void Enemy_Cyclone::static_start()
{
	shared.reset();
}

bool Enemy_Cyclone::start()
{
	apply_kind(Enemy_Kind::cyclone);
	stir_up_dust = std::make_unique<tav::audio::MML>("sfx/stirupdust.mml");
	share.take([] {
		auto loaded = std::make_unique<Cyclone_Shared>();
		loaded->loop_sound = std::make_unique<tav::audio::MML>("sfx/cyclone.mml");
		velk::play_sound(loaded->loop_sound.get(), true);
		return loaded;
	});
	return true;
}

tav::util::Size<int> Enemy_Cyclone::image_size() const
{
	return current_size(this);
}

// The first call sets up and returns. Later calls move a bottom-centre point c by elapsed time. On
// the way over, c aims 4 px left of destination; the spin circles at radius 4 from angle pi; the
// way back leaves from 4 px right. At 750 ms, cos(pi) = -1 puts the spin 4 px left, where the way
// over ended. At 2250 ms the angle is 6pi, 4 px right, where the way back starts.
bool Enemy_Cyclone::take_turn()
{
	tav::util::Size<int> size = image_size();
	float w = static_cast<float>(size.w);
	float h = static_cast<float>(size.h);
	if (!in_turn) {
		in_turn = true;
		turn_start = now();
		dust.clear();
		for (int i = 0; i < whirl_dust_count; i++) {
			Dust d;
			// One of 1001 evenly spaced angles around the full circle; the delays of 750 to 2250
			// ms fall inside the spin.
			d.angle = static_cast<float>(tav::util::rand(0, 1000)) / 1000.0f * 2.0f * pi;
			d.radius = static_cast<float>(tav::util::rand(5, 15));
			d.delay = tav::util::rand(750, 2250);
			d.colour = tav::sprock::palette[tav::util::rand(0, 1) == 0 ? 4 : 31];
			dust.push_back(d);
		}
		target = rand_living_player();
		// With no living member, the whirl centres on its own position.
		tav::util::Point<float> at = target ? target->get_draw_pos() : position;
		float tile = static_cast<float>(tav::sprock::tile_size);
		destination = {at.x + tile * 0.5f, at.y + tile};
		home = {position.x + w * 0.5f, position.y + h};
		if (velk::globals) {
			velk::play_sound(velk::globals->enemy_attack_sound.get());
		}
		return false;
	}
	velk::Ticks e = now() - turn_start;
	// Clears the one-shot flags for the next turn and puts position back exactly at home.
	if (e > whirl_end) {
		in_turn = false;
		stir_played = false;
		hit_dealt = false;
		position = {home.x - w * 0.5f, home.y - h};
		return true;
	}
	tav::util::Point<float> c;
	if (e < whirl_over) {
		// p goes from 0 to 1, and sin(p·pi)·10 bends the path by up to 10 px in +y midway.
		float p = static_cast<float>(e) / static_cast<float>(whirl_over);
		c = {home.x + (destination.x - home.x - 4.0f) * p,
			home.y + (destination.y - home.y) * p + std::sin(p * pi) * 10.0f};
	} else if (e < whirl_hit) {
		if (!stir_played) {
			stir_played = true;
			velk::play_sound(stir_up_dust.get());
		}
		// The spin makes 2.5 turns (5·pi) over its 1500 ms.
		float angle = static_cast<float>(e - whirl_over) / 1500.0f * 5.0f * pi + pi;
		c = {destination.x + std::cos(angle) * 4.0f, destination.y + std::sin(angle) * 4.0f};
	} else {
		if (!hit_dealt) {
			hit_dealt = true;
			// Runs on the first call past 2250 ms. Blinding needs damage dealt, a member still
			// above 0 hp and a coin flip, and it replaces the member's status outright.
			int dealt = strike(target, 1.0f);
			velk::Base_Stats *stats = target ? target->get_stats() : nullptr;
			if (dealt > 0 && stats && stats->hp > 0 && tav::util::rand(0, 1) == 0) {
				stats->status = battle_rules::status_blind;
				tav::gfx::add_notification(velk::translate(blinded_text));
			}
		}
		// p counts back from 1 to 0 over the last 750 ms, so c ends on home; position is then set
		// from c as top-left.
		float p = 1.0f - static_cast<float>(e - whirl_hit) / static_cast<float>(whirl_end - whirl_hit);
		c = {home.x + (destination.x - home.x + 4.0f) * p,
			home.y + (destination.y - home.y) * p + std::sin(p * pi) * 10.0f};
	}
	position = {c.x - w * 0.5f, c.y - h};
	return false;
}

void Enemy_Cyclone::draw()
{
	if (!in_turn) {
		Ferrowyn_Battle_Enemy::draw();
	}
}

void Enemy_Cyclone::draw_fore()
{
	if (!in_turn || !sprite) {
		return;
	}
	if (tav::gfx::Image *image = sprite->get_current_image()) {
		draw_enemy(tav::sprock::white, image, position, 1.0f);
	}
	velk::Ticks e = now() - turn_start;
	tav::gfx::draw_primitives_start();
	for (const Dust &d : dust) {
		// Life grows with radius: radius 5 gives 111 ms and radius 15 gives 333 ms. A mote flies
		// from destination out to its radius with a 5 px hop at half-life, so radius 15 at age 166
		// sits about 7.5 px out and 5 px up.
		int life = static_cast<int>(d.radius / 15.0f * 333.0f);
		velk::Ticks age = e - d.delay;
		if (d.delay > e || age > life || life <= 0) {
			continue;
		}
		float p = static_cast<float>(age) / static_cast<float>(life);
		tav::util::Point<float> at{destination.x + std::cos(d.angle) * d.radius * p,
			destination.y + std::sin(d.angle) * d.radius * p - std::sin(p * pi) * 5.0f};
		tav::gfx::draw_filled_rectangle(d.colour, at, {1.0f, 1.0f});
	}
	tav::gfx::draw_primitives_end();
}

// ---- Shadow ----

Kind_Resources<Shadow_Shared> Enemy_Shadow::shared;

Enemy_Shadow::Enemy_Shadow() : Ferrowyn_Battle_Enemy(enemy_kind_name(Enemy_Kind::shadow)) {}

Enemy_Shadow::~Enemy_Shadow() = default;

void Enemy_Shadow::static_start()
{
	shared.reset();
}

bool Enemy_Shadow::start()
{
	apply_kind(Enemy_Kind::shadow);
	attack_sound = new tav::audio::MML("sfx/growl.mml");
	share.take([] {
		auto loaded = std::make_unique<Shadow_Shared>();
		loaded->footsteps = std::make_unique<tav::audio::Sample>("footsteps.ogg");
		return loaded;
	});
	return true;
}

void Enemy_Shadow::play_footsteps()
{
	// Does nothing when the shared footsteps did not load. It plays once on the walk out and once
	// on the walk back.
	if (shared.get() && shared.get()->footsteps) {
		shared.get()->footsteps->play_stretched(2.0f, 0, static_cast<unsigned>(tav::audio::millis_to_samples(1000)), 0);
	}
}

// Timed from turn_start, with striking = 500 per strike. The walk out takes 0 to 1000 ms, then one
// blow lands every 500 ms. The walk back runs from striking + 1000 to striking + 2000, and the
// turn ends after striking + 1999. With two strikes, the blows land at 1000 and 1500 and the walk
// back runs from 2000 to 3000.
bool Enemy_Shadow::take_turn()
{
	if (!in_turn) {
		in_turn = true;
		// rand(0, 4) gives five values, two of them below 2, so the Shadow strikes twice two times
		// in five.
		strikes = tav::util::rand(0, 4) < 2 ? 2 : 1;
		strikes_dealt = 0;
		turn_start = now();
		target = rand_living_player();
		home = position;
		tav::util::Size<int> me = current_size(this);
		tav::util::Size<int> them = current_size(target);
		tav::util::Point<float> at = target ? target->get_draw_pos() : position;
		// Stands 3 px left of the member, with its vertical centre level with the member's bottom.
		destination = {at.x - 3.0f - static_cast<float>(me.w), at.y + static_cast<float>(them.h) - static_cast<float>(me.h) / 2.0f};
		last_strike_done = false;
		return_steps_played = false;
		attack_sound_played = false;
		numbers_stacked = 0;
		play_footsteps();
	}
	velk::Ticks e = now() - turn_start;
	const velk::Ticks striking = 500 * static_cast<velk::Ticks>(strikes);
	auto walk = [&](float p) {
		float h = hop_progress(p);
		position = {home.x + (destination.x - home.x) * h, home.y + (destination.y - home.y) * h};
	};
	if (e < 1000) {
		walk(static_cast<float>(e) / 1000.0f);
	} else {
		if (!attack_sound_played) {
			attack_sound_played = true;
			velk::play_sound(attack_sound);
		}
		if (e > striking + 1999) {
			position = home;
			in_turn = false;
			return true;
		}
		if (e > striking + 1000) {
			if (!return_steps_played) {
				return_steps_played = true;
				play_footsteps();
			}
			float f = static_cast<float>(e - striking - 1000) / 1000.0f;
			if (f <= 1.0f) {
				walk(1.0f - f);
			} else {
				position = home;
			}
		}
	}
	// Called every frame, even during the walk; strike() does its own timing, and the first blow
	// comes after 999 ms.
	strike();
	return false;
}

// Every blow but the last goes through battle->hit at once. The last goes through turn_attack,
// which may take several calls and counts only when it returns true. numbers_stacked counts this
// turn's damage numbers; it is passed to stacked_number_offset with the font height, which is 0
// without a font.
void Enemy_Shadow::strike()
{
	velk::Battle_Game *battle = get_battle();
	if (!battle || !target) {
		return;
	}
	velk::Ticks e = now() - turn_start;
	int font_height = tav::sprock::font ? tav::sprock::font->get_height() : 0;
	if (strikes >= 2 && strikes_dealt < strikes - 1 && e > 500 * static_cast<velk::Ticks>(strikes_dealt) + 999) {
		int dealt = battle->hit(this, target, 1.0f, stacked_number_offset(numbers_stacked, font_height), 0);
		strikes_dealt++;
		numbers_stacked++;
		velk::Base_Stats *stats = target->get_stats();
		if (stats && stats->hp < 1) {
			// The member is down: no further blow, and the walk back starts sooner.
			if (target->get_sprite()) {
				target->get_sprite()->set_animation("dead");
			}
			last_strike_done = true;
			// With two strikes and the member felled by the first, turn_start moves 500 ms back. e
			// jumps by 500, so the walk back starts at what was 1500 ms. Setting strikes_dealt to
			// strikes stops both branches.
			turn_start -= static_cast<velk::Ticks>(strikes - strikes_dealt) * 500;
			strikes_dealt = strikes;
		} else if (dealt != 0 && target->get_sprite()) {
			target->get_sprite()->set_animation("hit");
		}
		return;
	}
	if (strikes_dealt == strikes - 1 && !last_strike_done && e > 500 * static_cast<velk::Ticks>(strikes_dealt) + 999) {
		if (target->get_sprite()) {
			target->get_sprite()->set_animation("idle");
		}
		if (turn_attack(target, stacked_number_offset(numbers_stacked, font_height))) {
			last_strike_done = true;
			strikes_dealt++;
			numbers_stacked++;
		}
	}
}

// ---- Sandworm ----

namespace {

constexpr int burrow_text = 1423;
constexpr int burrow_heal = 500;
// The item whose sound the healing plays (the stronger potion).
constexpr size_t heal_sound_item = 11;

} // namespace

Enemy_Sandworm::Enemy_Sandworm() : Ferrowyn_Battle_Enemy(enemy_kind_name(Enemy_Kind::sandworm)) {}

// animate("hide", ...) registers this worm as callback data, so the sprite must drop it before the
// object is destroyed.
Enemy_Sandworm::~Enemy_Sandworm()
{
	if (sprite) {
		sprite->clear_end_callback(this);
	}
}

bool Enemy_Sandworm::start()
{
	apply_kind(Enemy_Kind::sandworm);
	return true;
}

void Enemy_Sandworm::hide_done_callback(void *data)
{
	auto *worm = static_cast<Enemy_Sandworm *>(data);
	worm->animate("idle");
	worm->set_hide_done(true);
}

// rand(0, 2) gives three values, so one turn in three burrows. The turn waits until
// hide_done_callback sets hide_done, then heals and ends in that same call. If the hide runs past
// 3000 ms, the attack sound plays a second time.
bool Enemy_Sandworm::take_turn()
{
	if (!in_turn) {
		in_turn = true;
		heal_mode = tav::util::rand(0, 2) == 0;
		if (heal_mode) {
			announce(burrow_text);
			hide_done = false;
			second_sound_played = false;
			animate("hide", hide_done_callback, this);
			if (velk::globals) {
				velk::play_sound(velk::globals->enemy_attack_sound.get());
			}
			turn_start = now();
		}
	}
	if (!heal_mode) {
		return turn_plain_attack(in_turn);
	}
	if (!second_sound_played && now() > turn_start + 3000) {
		second_sound_played = true;
		if (velk::globals) {
			velk::play_sound(velk::globals->enemy_attack_sound.get());
		}
	}
	if (!hide_done) {
		return false;
	}
	heal(burrow_heal, false);
	// The item sound plays only when the list holds that index.
	if (velk::globals && velk::globals->item_sounds.size() > heal_sound_item) {
		velk::play_sound(velk::globals->item_sounds[heal_sound_item].get());
	}
	in_turn = false;
	return true;
}
