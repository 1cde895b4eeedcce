// The Treant's acorn, the Bloated's spit and the Sludge's gunk.
#include "battle/enemy_thrown.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/maths.h"
#include "sprock/image.h"
#include "sprock/mml.h"
#include "sprock/mt19937ar.h"
#include "sprock/sprite.h"
#include "sprock/sprock.h"
#include "velk/battle_game.h"
#include "velk/battle_player.h"
#include "velk/globals.h"
#include "velk/output.h"

namespace {

// Text ids passed to announce when each kind names its throw.
constexpr int acorn_text = 1401;
constexpr int spit_text = 1399;
constexpr int gunk_text = 1403;
// How high a lobbed object arcs, in pixels, and how long it flies.
constexpr float lob_height = 24.0f;
// Both lobbers land exactly lob_time ms after release, whatever the distance.
constexpr velk::Ticks lob_time = 1000;

// Squares x up to 1 and holds at 1 afterwards. For example, 0.5 gives 0.25, and 1.3 gives 1.
float ease_in(float x)
{
	return x <= 1.0f ? x * x : 1.0f;
}

// The middle of the target's picture, where lobbed things land.
tav::util::Point<float> target_centre(velk::Battle_Player *target)
{
	// With no target, the lob heads for the origin.
	if (!target) {
		return {0.0f, 0.0f};
	}
	tav::util::Point<float> p = target->get_draw_pos();
	tav::util::Size<int> size = current_size(target);
	// Halves use integer division, so a 15-pixel width puts the centre 7 pixels in.
	return {p.x + static_cast<float>(size.w / 2), p.y + static_cast<float>(size.h / 2)};
}

} // namespace

tav::util::Point<float> lob_point(tav::util::Point<float> start, tav::util::Point<float> target, float progress)
{
	// q folds the second half of the way back onto the first, so the arc is symmetric. At progress
	// 0.5 the point is a full 24 pixels above the line; at 0.25 it is about 17 pixels above.
	float q = progress > 0.5f ? 1.0f - progress : progress;
	return {start.x + (target.x - start.x) * progress,
		start.y + (target.y - start.y) * progress - std::sin(q * pi) * lob_height};
}

float acorn_y(int phase, velk::Ticks elapsed, float target_y, int tile_size)
{
	// Phase 0 (0 to 500 ms) falls from -10 to target_y. Phase 1 (500 to 650) rises a tile. Phase 2
	// (650 to 950) drops two tiles. With target_y 100 at 250 ms: 110 × 0.25 − 10 = 17.5.
	float e = static_cast<float>(elapsed);
	float tile = static_cast<float>(tile_size);
	switch (phase) {
	case 0:
		return (target_y + 10.0f) * ease_in(e / 500.0f) - 10.0f;
	case 1:
		return target_y - tile * ease_in((e - 500.0f) / 150.0f);
	default:
		return target_y - tile + 2.0f * tile * ease_in((e - 650.0f) / 300.0f);
	}
}

// ---- Treant ----

Enemy_Treant::Enemy_Treant() : Ferrowyn_Battle_Enemy(enemy_kind_name(Enemy_Kind::treant)) {}

Enemy_Treant::~Enemy_Treant() = default;

bool Enemy_Treant::start()
{
	apply_kind(Enemy_Kind::treant);
	acorn_image = std::make_unique<tav::gfx::Image>("battle/acorn.tga");
	acorn_sound = std::make_unique<tav::audio::MML>("sfx/acorn.mml");
	return true;
}

bool Enemy_Treant::take_turn()
{
	// A new kind of turn is picked only when the previous turn has finished and reset mode to
	// choose.
	if (mode == choose) {
		// A draw of 1 picks the acorn, announces it and plays the cast animation; any other draw
		// picks the plain attack.
		if (tav::util::rand(0, 1) == 1) {
			mode = acorn;
			announce(acorn_text);
			animate("cast");
		} else {
			mode = plain;
		}
	}
	// Both sub-turns return true only on their last call, which is when mode goes back to choose.
	bool done = mode == plain ? turn_attack() : turn_acorn();
	if (done) {
		mode = choose;
	}
	return done;
}

bool Enemy_Treant::turn_acorn()
{
	// The first call only arms the drop and returns. Timing starts from acorn_start on the next
	// call.
	if (!acorn_flying) {
		acorn_flying = true;
		target = rand_living_player();
		acorn_start = now();
		phase = 0;
		// -10 matches acorn_y's phase 0 value at 0 ms, so the first drawn frame and the first
		// computed one agree.
		acorn_height = -10.0f;
		velk::play_sound(acorn_sound.get());
		return false;
	}
	velk::Ticks e = now() - acorn_start;
	// Phase changes happen at 500, 650 and 950 ms. The x1.25 hit lands at the switch into phase 2,
	// so each acorn turn strikes once.
	if (phase == 0 && e > 499) {
		phase = 1;
	} else if (phase == 1 && e > 649) {
		strike(target, 1.25f);
		phase = 2;
	} else if (phase == 2 && e > 949) {
		acorn_flying = false;
		animate("idle");
		return true;
	}
	// The target's y is read on every call, so the acorn tracks where the target is drawn now.
	float target_y = target ? target->get_draw_pos().y : 0.0f;
	acorn_height = acorn_y(phase, e, target_y, tav::sprock::tile_size);
	return false;
}

void Enemy_Treant::draw_fore()
{
	if (!acorn_flying || !acorn_image || !target) {
		return;
	}
	velk::Ticks e = now() - acorn_start;
	velk::Ticks t = now();
	// Spin speed follows the clock, not the drop: one turn per 350 ms while falling, then one per
	// 250 ms.
	float angle = e < 500 ? static_cast<float>(t % 350) / 350.0f * 2.0f * pi : static_cast<float>(t % 250) / 250.0f * 2.0f * pi;
	int alpha = 255;
	// The acorn fades over 300 ms after the hit. At 800 ms the fade is 0.5, which gives alpha 127.
	if (e >= 650) {
		float fade = 1.0f - static_cast<float>(e - 650) / 300.0f;
		alpha = fade <= 0.0f ? 0 : static_cast<int>(fade * 255.0f);
	}
	// The same value goes in all four channels, so the fade darkens the colour as it lowers alpha.
	auto a = static_cast<Uint8>(alpha);
	tav::util::Size<int> size = acorn_image->size;
	tav::util::Point<float> centre{static_cast<float>(size.w) / 2.0f, static_cast<float>(size.h) / 2.0f};
	// The acorn stays centred on the target's width.
	float x = target->get_draw_pos().x + static_cast<float>(current_size(target).w / 2);
	acorn_image->draw_tinted_rotated({a, a, a, a}, centre, {x, acorn_height}, angle);
}

// ---- the lobbers: Bloated and Sludge ----

Enemy_Lobber::Enemy_Lobber(Enemy_Kind kind, Lob lob)
	: Ferrowyn_Battle_Enemy(enemy_kind_name(kind)), lob(lob)
{
}

// The target is picked at release rather than at announcement, so a member who falls during the
// wind-up is not chosen.
void Enemy_Lobber::throw_now()
{
	thrown = true;
	throw_start = now();
	target = rand_living_player();
	velk::play_sound(throw_sound());
}

bool Enemy_Lobber::take_turn()
{
	// The first call resets the throw state and names it. Kinds with no wind-up throw on that same
	// call.
	if (!in_turn) {
		in_turn = true;
		thrown = false;
		progress = 0.0f;
		announce(lob.text);
		if (lob.wind_up) {
			animate(lob.wind_up);
		} else {
			throw_now();
		}
		return false;
	}
	if (!thrown) {
		// The throw leaves only when the wind-up has played out.
		if (sprite && sprite->get_animation() == lob.wind_up && !sprite->is_finished()) {
			return false;
		}
		// Once the wind-up finishes, or another animation has replaced it, the enemy goes idle and
		// throws.
		animate("idle");
		throw_now();
		return false;
	}
	velk::Ticks e = now() - throw_start;
	// progress can pass 1 on the final call; draw_fore skips drawing above 1.
	progress = static_cast<float>(e) / static_cast<float>(lob_time);
	// Lands on the first call at or after 1000 ms. Both flags are cleared so the next call begins
	// a fresh turn.
	if (e > lob_time - 1) {
		strike(target, 1.0f);
		in_turn = false;
		thrown = false;
		return true;
	}
	return false;
}

void Enemy_Lobber::draw_fore()
{
	if (!in_turn || !thrown || progress > 1.0f || !target) {
		return;
	}
	tav::util::Point<int> at = get_position();
	// The lob starts from the kind's hand offset, such as (10, 6) for the Bloated.
	tav::util::Point<float> from{static_cast<float>(at.x + lob.hand.x), static_cast<float>(at.y + lob.hand.y)};
	draw_lobbed(lob_point(from, target_centre(target), progress), progress);
}

// One set of resources for all Bloated, reached through each instance's share.
Kind_Resources<Bloated_Shared> Enemy_Bloated::shared;

// No wind-up animation, so the spit leaves on the turn's first call.
Enemy_Bloated::Enemy_Bloated() : Enemy_Lobber(Enemy_Kind::bloated, {spit_text, nullptr, {10, 6}}) {}

Enemy_Bloated::~Enemy_Bloated() = default;

void Enemy_Bloated::static_start()
{
	shared.reset();
}

bool Enemy_Bloated::start()
{
	apply_kind(Enemy_Kind::bloated);
	// The loader builds the spit image and sound that are stored in the shared set.
	share.take([] {
		auto loaded = std::make_unique<Bloated_Shared>();
		loaded->spit = std::make_unique<tav::gfx::Image>("battle/spit.tga");
		loaded->sound = std::make_unique<tav::audio::MML>("sfx/spit.mml");
		return loaded;
	});
	return true;
}

tav::audio::MML *Enemy_Bloated::throw_sound()
{
	// Null whenever nothing is held in the shared set.
	return shared.get() ? shared.get()->sound.get() : nullptr;
}

void Enemy_Bloated::draw_lobbed(tav::util::Point<float> p, float progress)
{
	if (tav::gfx::Image *spit = shared.get() ? shared.get()->spit.get() : nullptr) {
		// The second draw argument changes from 0 to 2 once the spit passes the middle of its arc.
		spit->draw(p, progress > 0.5f ? 2 : 0);
	}
}

Kind_Resources<Sludge_Shared> Enemy_Sludge::shared;

// The Sludge winds up with "attack" before the gunk leaves.
Enemy_Sludge::Enemy_Sludge() : Enemy_Lobber(Enemy_Kind::sludge, {gunk_text, "attack", {11, 8}}) {}

Enemy_Sludge::~Enemy_Sludge() = default;

void Enemy_Sludge::static_start()
{
	shared.reset();
}

bool Enemy_Sludge::start()
{
	apply_kind(Enemy_Kind::sludge);
	share.take([] {
		auto loaded = std::make_unique<Sludge_Shared>();
		loaded->gunk = std::make_unique<tav::gfx::Sprite>("gunk");
		loaded->sound = std::make_unique<tav::audio::MML>("sfx/poison.mml");
		return loaded;
	});
	return true;
}

float Enemy_Sludge::get_poison_odds()
{
	return 1.0f / 30.0f;
}

tav::audio::MML *Enemy_Sludge::throw_sound()
{
	return shared.get() ? shared.get()->sound.get() : nullptr;
}

void Enemy_Sludge::draw_lobbed(tav::util::Point<float> p, float)
{
	tav::gfx::Sprite *gunk = shared.get() ? shared.get()->gunk.get() : nullptr;
	if (tav::gfx::Image *image = gunk ? gunk->get_current_image() : nullptr) {
		// The current gunk image is centred on the lob point, using integer halves.
		image->draw({p.x - static_cast<float>(image->size.w / 2), p.y - static_cast<float>(image->size.h / 2)});
	}
}

// ---- Bones ----

namespace {

// Where the bones sit on the skeleton, from its position.
const tav::util::Point<float> big_bone_spot{11.0f, 0.0f};
const tav::util::Point<float> small_bone_spot{2.0f, 4.0f};
// Turn timeline: a 500 ms wind-up, a flight that lands at 1000 ms, and the return by 1500 ms, when
// the turn ends.
constexpr velk::Ticks wind_up = 500;
constexpr velk::Ticks bone_lands = 1000;
constexpr velk::Ticks bone_back = 1500;

float tri(float u)
{
	// A triangle that goes 0 to 1 to 0 over u from 0 to 1. Both u = 0.25 and u = 0.75 give 0.5.
	return u <= 0.5f ? 2.0f * u : 1.0f - (u - 0.5f) * 2.0f;
}

} // namespace

Kind_Resources<Bones_Shared> Enemy_Bones::shared;

Enemy_Bones::Enemy_Bones() : Ferrowyn_Battle_Enemy(enemy_kind_name(Enemy_Kind::bones))
{
	// Unlike the other kinds, Bones hands over its loader in the constructor rather than in start.
	share.take([] {
		auto loaded = std::make_unique<Bones_Shared>();
		loaded->big_bone = std::make_unique<tav::gfx::Image>("misc/big_bone.tga");
		loaded->small_bone = std::make_unique<tav::gfx::Image>("misc/small_bone.tga");
		loaded->throw_sound = std::make_unique<tav::audio::MML>("sfx/throw.mml");
		return loaded;
	});
}

Enemy_Bones::~Enemy_Bones() = default;

void Enemy_Bones::static_start()
{
	shared.reset();
}

bool Enemy_Bones::start()
{
	apply_kind(Enemy_Kind::bones);
	return true;
}

bool Enemy_Bones::take_turn()
{
	if (!in_turn) {
		in_turn = true;
		big_thrown = tav::util::rand(0, 1) == 0;
		hit_done = false;
		throw_sound_played = false;
		turn_start = now();
		target = rand_living_player();
		// The landing x is offset by half a tile less half the bone's height. With a 16-pixel tile
		// and a 6-pixel bone, that is 5 pixels right of the target's drawn x.
		tav::gfx::Image *bone = shared.get() ? (big_thrown ? shared.get()->big_bone.get() : shared.get()->small_bone.get()) : nullptr;
		int bone_h = bone ? bone->size.h : 0;
		// With no living target, the bone lands at the skeleton's own position.
		tav::util::Point<float> at = target ? target->get_draw_pos() : position;
		landing = {at.x + static_cast<float>(tav::sprock::tile_size / 2 - bone_h / 2), at.y};
		phase = 0;
		if (velk::globals) {
			velk::play_sound(velk::globals->enemy_attack_sound.get());
		}
		return false;
	}
	velk::Ticks e = now() - turn_start;
	// During the wind-up only draw_fore changes; the logic waits.
	if (e <= wind_up) {
		return false;
	}
	if (phase == 0) {
		if (!throw_sound_played && shared.get()) {
			throw_sound_played = true;
			velk::play_sound(shared.get()->throw_sound.get());
		}
		phase = 1;
	}
	// hit_done guarantees one strike, even though the phase checks run on every call.
	if (phase == 1 && e > bone_lands) {
		if (!hit_done) {
			hit_done = true;
			strike(target, big_thrown ? 1.25f : 1.0f);
		}
		phase = 2;
	}
	if (phase == 2 && e > bone_back) {
		in_turn = false;
		return true;
	}
	return false;
}

void Enemy_Bones::draw_fore()
{
	Bones_Shared *bones = shared.get();
	if (!bones || !bones->big_bone || !bones->small_bone) {
		return;
	}
	tav::util::Point<int> at = get_position();
	tav::util::Point<float> p{static_cast<float>(at.x), static_cast<float>(at.y)};
	auto spot = [&](tav::util::Point<float> o) { return tav::util::Point<float>{p.x + o.x, p.y + o.y}; };
	// Between turns both bones rest at their spots, drawn through draw_enemy in white.
	if (!in_turn) {
		draw_enemy(tav::sprock::white, bones->big_bone.get(), spot(big_bone_spot), 1.0f);
		draw_enemy(tav::sprock::white, bones->small_bone.get(), spot(small_bone_spot), 1.0f);
		return;
	}
	tav::gfx::Image *thrown = big_thrown ? bones->big_bone.get() : bones->small_bone.get();
	tav::gfx::Image *kept = big_thrown ? bones->small_bone.get() : bones->big_bone.get();
	kept->draw(spot(big_thrown ? small_bone_spot : big_bone_spot));
	tav::util::Point<float> o = big_thrown ? big_bone_spot : small_bone_spot;
	float w = static_cast<float>(thrown->size.w);
	float h = static_cast<float>(thrown->size.h);
	// home is the thrown bone's centre at rest, where it starts and where it returns.
	tav::util::Point<float> home{p.x + o.x + static_cast<float>(thrown->size.w / 2),
		p.y + o.y + static_cast<float>(thrown->size.h / 2)};
	float e = static_cast<float>(now() - turn_start);
	tav::util::Point<float> centre;
	float angle;
	// During the wind-up the bone rocks between +1 and -1 and rises 8 pixels. At 125 ms, f is
	// 0.25, the angle is 1 and the bone is 2 pixels up.
	if (e < 500.0f) {
		float f = e / 500.0f - std::floor(e / 500.0f);
		angle = f <= 0.5f ? tri(2.0f * f) : -tri(2.0f * (f - 0.5f));
		centre = {home.x, home.y - e / 500.0f * 8.0f};
	} else if (e <= 1000.0f) {
		float t = (e - 500.0f) / 500.0f;
		tav::util::Point<float> from{home.x, home.y - 8.0f};
		centre = {from.x + (landing.x - from.x) * t, from.y + (landing.y - from.y) * t};
		// The spin rate is 16π per second, so the bone turns four times on the way out.
		angle = (e - 500.0f) / 1000.0f * pi * 16.0f;
	} else {
		// t is clamped, so after 1500 ms the bone sits at home until the turn ends.
		float t = std::min(1.0f, (e - 1000.0f) / 500.0f);
		centre = {landing.x + (home.x - landing.x) * t, landing.y + (home.y - landing.y) * t};
		angle = (e - 500.0f) / 1000.0f * pi * 16.0f;
	}
	thrown->draw_rotated({w / 2.0f, h / 2.0f}, {centre.x, centre.y}, angle);
}

// ---- Knightly ----

namespace {

// The defense the Knightly keeps once its head is off.
constexpr int bare_defense = 10;
// The head flies for 1.2 s and spins back for 2 s. It travels 150 pixels, whatever the target's
// distance.
constexpr velk::Ticks head_flight = 1200;
constexpr velk::Ticks head_spin = 2000;
constexpr float head_reach = 150.0f;

} // namespace

Kind_Resources<Knightly_Shared> Enemy_Knightly::shared;

Enemy_Knightly::Enemy_Knightly() : Ferrowyn_Battle_Enemy(enemy_kind_name(Enemy_Kind::knightly)) {}

Enemy_Knightly::~Enemy_Knightly() = default;

void Enemy_Knightly::static_start()
{
	shared.reset();
}

bool Enemy_Knightly::start()
{
	apply_kind(Enemy_Kind::knightly);
	share.take([] {
		auto loaded = std::make_unique<Knightly_Shared>();
		loaded->head_image = std::make_unique<tav::gfx::Image>("battle/knightly_head.tga");
		loaded->head_spin_sprite = std::make_unique<tav::gfx::Sprite>("knightly_head_spin");
		loaded->head_spin_sound = std::make_unique<tav::audio::MML>("sfx/knightly_head_spin.mml");
		loaded->throw_sound = std::make_unique<tav::audio::MML>("sfx/throw.mml");
		return loaded;
	});
	return true;
}

// The head comes off at the start of every attack. Defense drops from unbreakable to bare_defense
// and stays there.
void Enemy_Knightly::start_attack()
{
	attacking = true;
	animate("throw");
	head_on = false;
	if (stats) {
		stats->fixed.defense = bare_defense;
	}
}

void Enemy_Knightly::start_throw()
{
	throw_time = now();
	tav::util::Point<int> at = get_position();
	// The head leaves from (23, 10) past the Knightly's position.
	head_start = {static_cast<float>(at.x + 23), static_cast<float>(at.y + 10)};
	target = rand_living_player();
	tav::util::Point<int> b = target ? target->get_decoration_offset(0, {0, 0}, nullptr) : at;
	// Only the direction to the target is used: the head goes 150 pixels that way. For a target
	// straight to the right, head_end is head_start + (150, 0).
	float angle = std::atan2(static_cast<float>(b.y - static_cast<int>(head_start.y)),
		static_cast<float>(b.x - static_cast<int>(head_start.x)));
	head_end = {static_cast<int>(head_start.x + std::cos(angle) * head_reach),
		static_cast<int>(head_start.y + std::sin(angle) * head_reach)};
	thrown = true;
	if (shared.get()) {
		velk::play_sound(shared.get()->throw_sound.get());
	}
}

bool Enemy_Knightly::take_turn()
{
	// Checked on every call: once 2000 ms of spinning have passed, this call starts the attack.
	if (spinning && now() - spin_start > head_spin - 1) {
		spinning = false;
		start_attack();
	}
	if (attacking) {
		std::string animation = sprite ? sprite->get_animation() : "";
		// The head is released on frame 2 of "throw". The thrown flag keeps a repeated frame 2
		// from throwing again.
		if (animation == "throw" && sprite->get_current_frame() == 2 && !thrown) {
			start_throw();
			return false;
		}
		// At the end of "throw" the Knightly sits and thrown is cleared for the next attack. The
		// hit then waits on the flight time.
		if (animation == "throw" && sprite->is_finished()) {
			// A throw whose release frame went by unseen still lets go of the head, once.
			if (!thrown) {
				start_throw();
			}
			thrown = false;
			sprite->set_animation("sit");
			return false;
		}
		// The hit lands once head_flight has passed since the release; this ends the turn.
		if ((animation == "sit" || !sprite) && now() - throw_time > head_flight - 1) {
			strike(target, 1.0f);
			attacking = false;
			return true;
		}
		return false;
	}
	// The first turn throws straight away because the head starts on. Later turns spin the head
	// back first.
	if (head_on) {
		start_attack();
	} else if (!spinning) {
		spinning = true;
		spin_start = now();
		if (shared.get()) {
			velk::play_sound(shared.get()->head_spin_sound.get());
			if (shared.get()->head_spin_sprite) {
				// The spin sprite restarts, so each spin-back plays from its first frame.
				shared.get()->head_spin_sprite->reset();
			}
		}
	}
	return false;
}

void Enemy_Knightly::draw()
{
	// The body comes first so the head is drawn over it.
	Ferrowyn_Battle_Enemy::draw();
	Knightly_Shared *parts = shared.get();
	if (!parts || !parts->head_image || !sprite) {
		return;
	}
	tav::gfx::Image *head = parts->head_image.get();
	tav::util::Point<float> centre{static_cast<float>(head->size.w) / 2.0f, static_cast<float>(head->size.h) / 2.0f};
	if (attacking) {
		if (sprite->get_animation() == "throw" && sprite->get_current_frame() == 1) {
			// On frame 1 the head is drawn tilted by -π/4 at a fixed offset.
			head->draw_rotated(centre, {position.x + 1.0f, position.y + 7.0f}, -0.7853982f);
		} else if (sprite->get_animation() != "throw" || sprite->get_current_frame() != 0) {
			// t is clamped at 1, so the head stays at head_end after 1.2 s. It spins a full turn
			// every fifth of its flight.
			float t = std::min(1.0f, static_cast<float>(now() - throw_time) / static_cast<float>(head_flight));
			tav::util::Point<float> at{head_start.x + (static_cast<float>(head_end.x) - head_start.x) * t,
				head_start.y + (static_cast<float>(head_end.y) - head_start.y) * t};
			head->draw_rotated(centre, at, -(std::fmod(t, 0.2f) / 0.2f * 2.0f * pi));
		}
	} else if (spinning && parts->head_spin_sprite) {
		velk::Ticks e = now() - spin_start;
		// The head drops from 50 pixels above to 0 over the spin. At 1000 ms drop is -25, so it is
		// drawn at position.y - 21.
		float drop = e > head_spin ? 0.0f : (1.0f - static_cast<float>(e) / static_cast<float>(head_spin)) * -50.0f;
		if (tav::gfx::Image *spin = parts->head_spin_sprite->get_current_image()) {
			spin->draw({position.x + 8.0f, position.y + static_cast<float>(static_cast<int>(drop + 4.0f))});
		}
	}
}
