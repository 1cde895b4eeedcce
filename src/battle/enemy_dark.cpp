// The creeping tentacles, the darkness, the Ghastly and the Reaper.
#include "battle/enemy_dark.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/maths.h"
#include "sprock/image.h"
#include "sprock/mml.h"
#include "sprock/mt19937ar.h"
#include "sprock/primitives.h"
#include "sprock/sprite.h"
#include "sprock/sprock.h"
#include "velk/battle_game.h"
#include "velk/battle_player.h"
#include "velk/globals.h"
#include "velk/output.h"
#include "velk/stats.h"

namespace {

// Text ids for the tentacle announcement and for the darkness indicator.
constexpr int tentacles_text = 1405;
constexpr int darkness_text = 1655;
// Ten tips go to each target; the k-th sets out 500 + 250k ms after the start and travels 2000 ms.
constexpr int creeps_per_target = 10;
constexpr velk::Ticks creep_first = 500;
constexpr velk::Ticks creep_spacing = 250;
constexpr velk::Ticks creep_travel = 2000;
// The blow lands just before 5 s: the last tip (k = 9) sets out at 2750 ms and ends its path at
// 4750 ms.
constexpr velk::Ticks creep_strike = 4999;
// Each tip picks a new jitter every 100 ms and eases toward it.
constexpr velk::Ticks drift_every = 100;
// Each tip's path runs on past its target by 40 px across and 20 px up or down.
constexpr int tail_x = 40;
constexpr int tail_rise = 20;
// The darkness: its ghosts, its length and the lobes swelling out of the right edge.
constexpr int ghost_count = 50;
// The darkness lasts 5000 ms after its delay, each ghost lives 1000 ms, ghosts whose delays are
// within 249 ms may crowd each other, and the lobes reach up to 60 px in from the right edge.
constexpr velk::Ticks darkness_length = 5000;
constexpr velk::Ticks ghost_life = 1000;
constexpr velk::Ticks crowded_within = 249;
constexpr float lobe_depth = 60.0f;

} // namespace

// ---- the rules ----

float creep_progress(velk::Ticks elapsed, int k)
{
	// since is how long tip k has been travelling: at elapsed 2000 ms, tip 2 has 2000 − 500 − 500
	// = 1000 ms and is halfway. −1 means not yet set out and 2 means finished; creep_visible
	// rejects both.
	velk::Ticks since = elapsed - creep_first - creep_spacing * k;
	if (elapsed < creep_first || since < 0) {
		return -1.0f;
	}
	if (since > creep_travel) {
		return 2.0f;
	}
	return static_cast<float>(since) / static_cast<float>(creep_travel);
}

tav::util::Point<int> creep_path_point(tav::util::Point<int> a, tav::util::Point<int> b, int tail_y, float p)
{
	float dx = static_cast<float>(b.x - a.x);
	float dy = static_cast<float>(b.y - a.y);
	float d = std::sqrt(dx * dx + dy * dy);
	// The tail's length, used with d to split p between the straight part and the tail.
	float tail = std::sqrt(static_cast<float>(tail_x * tail_x + tail_y * tail_y));
	// The share of the way that lies before b.
	float f = d / (tail + d);
	// p up to f walks from a to b: with a = (0, 0), b = (120, 0) and tail_y = 20, f ≈ 120 / 164.7
	// ≈ 0.729, and p = 0.5 lands at x ≈ 82. When a equals b, f is 0 and the whole way is tail.
	if (p <= f && f > 0.0f) {
		return {a.x + static_cast<int>(dx * p / f), a.y + static_cast<int>(dy * p / f)};
	}
	// The remainder of p is mapped onto the tail beyond b; q is held at 0 when f reaches 1, which
	// guards the division.
	float q = f < 1.0f ? (p - f) / (1.0f - f) : 0.0f;
	return {b.x + static_cast<int>(static_cast<float>(tail_x) * q),
	        b.y + static_cast<int>(static_cast<float>(tail_y) * q)};
}

float creep_alpha(float p)
{
	// Fades in over the first tenth, holds, then fades out over the last 0.4: both p = 0.05 and p
	// = 0.8 give 0.5.
	if (p <= 0.1f) {
		return p / 0.1f;
	}
	if (p >= 0.6f) {
		return 1.0f - (p - 0.6f) / 0.4f;
	}
	return 1.0f;
}

float creep_multiplier_for(int targets, float creep_multiplier)
{
	// Fewer targets take harder blows: with the Ghastly's 0.9, one target gets 2 × 0.9 = 1.8, and
	// two targets get 0.9 each.
	return static_cast<float>(3 - targets) * creep_multiplier;
}

void remove_crowded_ghosts(std::vector<Darkness_Ghost> &ghosts, int ghost_height)
{
	// Two ghosts crowd each other when their rows are closer than two thirds of a ghost's height
	// and their delays differ by 249 ms or less; a 30 px ghost gives near = 20, and a height of 0
	// gives near = 0, so nothing crowds.
	const int near = (2 * ghost_height) / 3;
	auto crowds = [&](const Darkness_Ghost &g, const Darkness_Ghost &other) {
		return std::abs(g.y - other.y) < near && std::abs(g.delay - other.delay) <= crowded_within;
	};
	// By index: erasing while a ghost is visited must not disturb the walk.
	for (size_t p = 0; p < ghosts.size(); p++) {
		// visited tracks the kept ghost's index as entries before it are erased.
		size_t visited = p;
		size_t j = 0;
		while (j < ghosts.size()) {
			if (j != visited && crowds(ghosts[visited], ghosts[j])) {
				ghosts.erase(ghosts.begin() + static_cast<std::ptrdiff_t>(j));
				if (j < visited) {
					visited--;
				}
				continue;
			}
			j++;
		}
	}
}

// ---- the creeping tentacles ----

Kind_Resources<Creepy_Shared> Enemy_Does_Creepy::shared;

Enemy_Does_Creepy::Enemy_Does_Creepy(std::string name, float creep_multiplier)
    : Ferrowyn_Battle_Enemy(std::move(name)), creep_multiplier(creep_multiplier)
{
	share.take([] {
		auto loaded = std::make_unique<Creepy_Shared>();
		loaded->creep_images[0] = std::make_unique<tav::gfx::Image>("battle/creep1.tga");
		loaded->creep_images[1] = std::make_unique<tav::gfx::Image>("battle/creep2.tga");
		loaded->sound = std::make_unique<tav::audio::MML>("sfx/creepy.mml");
		return loaded;
	});
}

Enemy_Does_Creepy::~Enemy_Does_Creepy() = default;

void Enemy_Does_Creepy::static_start()
{
	// Drops the images and sound shared by all creepy enemies.
	shared.reset();
}

tav::util::Point<float> Enemy_Does_Creepy::new_drift()
{
	// Each axis gets a whole-pixel jitter from −5 to 5.
	float x = static_cast<float>(tav::util::rand(0, 10) - 5);
	float y = static_cast<float>(tav::util::rand(0, 10) - 5);
	return {x, y};
}

void Enemy_Does_Creepy::start_creepy()
{
	announce(tentacles_text);
	animate("creepy");
}

bool Enemy_Does_Creepy::turn_creepy()
{
	velk::Battle_Game *battle = get_battle();
	// An empty creeps list marks the first call of a tentacle turn: targets and tips are laid out
	// then, and both are cleared when the blow lands.
	if (creeps.empty()) {
		targets.clear();
		if (battle) {
			for (velk::Battle_Entity *member : battle->get_players()) {
				if (standing(member)) {
					targets.push_back(member);
				}
			}
		}
		for (velk::Battle_Entity *target : targets) {
			for (int k = 0; k < creeps_per_target; k++) {
				tav::util::Point<float> drift = new_drift();
				// Tips are pushed ten per target in order, which creep_p relies on to recover k
				// from the index; each tip picks image 0 or 1 at random.
				creeps.push_back({target, {0.0f, 0.0f}, drift, tav::util::rand(0, 1)});
			}
		}
		creep_start = drift_time = now();
		if (shared.get()) {
			velk::play_sound(shared.get()->sound.get());
		}
		// With nobody standing there is nothing to creep to.
		return targets.empty();
	}
	if (now() - drift_time > drift_every) {
		for (size_t i = 0; i < creeps.size(); i++) {
			// Only visible tips get new jitter; the old target becomes the starting point of the
			// next ease.
			if (creep_visible(static_cast<int>(i))) {
				creeps[i].old_drift = creeps[i].new_drift;
				creeps[i].new_drift = new_drift();
			}
		}
		drift_time = now();
	}
	// The "creepy" animation plays once, and the enemy idles while the tips travel.
	if (sprite && sprite->get_animation() == "creepy" && sprite->is_finished()) {
		sprite->set_animation("idle");
	}
	if (now() - creep_start > creep_strike) {
		// The multiplier uses the number of targets counted when the turn began.
		float multiplier = creep_multiplier_for(static_cast<int>(targets.size()), creep_multiplier);
		for (velk::Battle_Entity *target : targets) {
			if (battle) {
				battle->hit(this, target, multiplier, 0, 0);
			}
		}
		creeps.clear();
		targets.clear();
		return true;
	}
	return false;
}

float Enemy_Does_Creepy::creep_p(int i) const
{
	// The index modulo 10 is the tip's place in its target's group: i = 23 is tip 3 of the third
	// target.
	return creep_progress(now() - creep_start, i % creeps_per_target);
}

bool Enemy_Does_Creepy::creep_visible(int i) const
{
	float p = creep_p(i);
	return p >= 0.0f && p <= 1.0f;
}

tav::util::Point<int> Enemy_Does_Creepy::creep_pos(int i)
{
	velk::Battle_Entity *target = creeps[static_cast<size_t>(i)].target;
	tav::util::Point<int> top_left, bottom_right;
	if (sprite) {
		sprite->get_bounds(top_left, bottom_right);
	}
	int opaque_w = bottom_right.x - top_left.x + 1;
	tav::util::Size<int> own = current_size(this);
	// a lies on this enemy, taken at half of 1.1 × its opaque width and half its height; b lies on
	// the target, 5 px short of its middle across.
	tav::util::Point<int> a = get_decoration_offset(
	    0, {static_cast<int>(static_cast<float>(opaque_w) * 1.1f) / 2, own.h / 2}, nullptr);
	tav::util::Size<int> size = current_size(target);
	tav::util::Point<int> b = target->get_decoration_offset(0, {size.w / 2 - 5, size.h / 2}, nullptr);
	velk::Battle_Game *battle = get_battle();
	std::vector<velk::Battle_Entity *> party =
	    battle ? battle->get_players() : std::vector<velk::Battle_Entity *>{};
	// The tail bends up past the first party member and down past the others.
	int tail_y = !party.empty() && party.front() == target ? -tail_rise : tail_rise;
	return creep_path_point(a, b, tail_y, creep_p(i));
}

tav::util::Point<float> Enemy_Does_Creepy::get_drift(int i) const
{
	const Creep &c = creeps[static_cast<size_t>(i)];
	// t goes from 0 to 1 over the 100 ms since the last re-drift and then holds, so a tip 50 ms in
	// sits halfway between its old and new jitter.
	float t = std::min(1.0f, static_cast<float>(now() - drift_time) / static_cast<float>(drift_every));
	return {c.old_drift.x + (c.new_drift.x - c.old_drift.x) * t,
	        c.old_drift.y + (c.new_drift.y - c.old_drift.y) * t};
}

SDL_Color Enemy_Does_Creepy::get_tint(int i) const
{
	// Each colour channel equals the alpha, so the tip is white faded by its alpha.
	auto a = static_cast<Uint8>(std::clamp(static_cast<int>(creep_alpha(creep_p(i)) * 255.0f), 0, 255));
	return {a, a, a, a};
}

void Enemy_Does_Creepy::draw_creepy()
{
	Creepy_Shared *resources = shared.get();
	if (!resources) {
		return;
	}
	for (size_t i = 0; i < creeps.size(); i++) {
		int index = static_cast<int>(i);
		if (!creep_visible(index)) {
			continue;
		}
		tav::gfx::Image *image = resources->creep_images[static_cast<size_t>(creeps[i].image)].get();
		if (!image) {
			continue;
		}
		tav::util::Point<int> at = creep_pos(index);
		tav::util::Point<float> drift = get_drift(index);
		// Each tip is drawn centred on its path point plus its jitter.
		image->draw_tinted(get_tint(index),
		                   {static_cast<float>(at.x) + drift.x - static_cast<float>(image->size.w / 2),
		                    static_cast<float>(at.y) + drift.y - static_cast<float>(image->size.h / 2)});
	}
}

// ---- the darkness ----

Enemy_Does_Darkness::Enemy_Does_Darkness(float multiplier, velk::Ticks delay)
    : ghost_image(std::make_unique<tav::gfx::Image>("battle/darkness_ghost.tga")),
      darkness_sound(std::make_unique<tav::audio::MML>("sfx/darkness.mml")), multiplier(multiplier),
      delay(delay)
{
}

Enemy_Does_Darkness::~Enemy_Does_Darkness() = default;

void Enemy_Does_Darkness::start_darkness()
{
	start_time = now();
	announced = false;
	ghosts.clear();
	int ghost_h = ghost_image ? ghost_image->size.h : 0;
	int lowest = 5;
	// A ghost taller than the screen still gets a row.
	int highest = std::max(lowest, tav::sprock::screen_size.h - ghost_h - 5);
	// Fifty ghosts with speeds of 60 to 120 px per second and start times spread over the first
	// 4000 ms; crowded ones are thinned out afterwards.
	for (int i = 0; i < ghost_count; i++) {
		Darkness_Ghost ghost;
		ghost.y = tav::util::rand(lowest, highest);
		ghost.speed = tav::util::rand(60, 120);
		ghost.delay = tav::util::rand(0, 4000);
		ghosts.push_back(ghost);
	}
	remove_crowded_ghosts(ghosts, ghost_h);
}

bool Enemy_Does_Darkness::turn_darkness()
{
	velk::Ticks e = now() - start_time;
	// The idle pose, the indicator and the sound come once, at delay ms; announced prevents
	// repeats on later calls.
	if (e >= delay && !announced) {
		announced = true;
		if (owner && owner->get_sprite()) {
			owner->get_sprite()->set_animation("idle");
		}
		if (velk::Battle_Game *battle = owner ? owner->get_battle() : nullptr) {
			battle->set_indicator(velk::translate(darkness_text), true);
		}
		velk::play_sound(darkness_sound.get());
	}
	// With the Reaper's delay of 800 ms, the darkness ends at 5800 ms.
	if (e < delay + darkness_length) {
		return false;
	}
	if (velk::Battle_Game *battle = owner ? owner->get_battle() : nullptr) {
		// Whoever fell while it was dark is spared.
		for (velk::Battle_Entity *member : battle->get_players()) {
			if (standing(member)) {
				battle->hit(owner, member, multiplier, 0, 0);
			}
		}
	}
	darkness = false;
	return true;
}

void Enemy_Does_Darkness::draw_darkness()
{
	velk::Ticks e = now() - start_time;
	if (e < delay) {
		return;
	}
	const int w = tav::sprock::screen_size.w;
	const int h = tav::sprock::screen_size.h;
	// u is the time since the darkness began, capped at 5000 so late frames stay on the last
	// picture.
	velk::Ticks u = std::min(e - delay, darkness_length);
	float f = static_cast<float>(u % 1000) / 1000.0f;
	// strength rises from 0 to 1 over the first half of each second and falls back over the second
	// half: f = 0.25 gives 0.5.
	float strength = f < 0.5f ? 2.0f * f : 1.0f - (f - 0.5f) * 2.0f;
	int third = h / 3;
	// Bands a third of the screen tall and two thirds apart slide down by h over each second; even
	// seconds draw four starting at −h, odd seconds three starting a third lower. For h = 240 and
	// f = 0.25 in an even second, bands start at −180, −20, 140 and 300.
	bool even_second = (u / 1000) % 2 == 0;
	int bands = even_second ? 4 : 3;
	int first_y =
	    static_cast<int>(static_cast<float>(even_second ? -h : third - h) + static_cast<float>(h) * f);
	tav::gfx::draw_primitives_start();
	// third > 1 keeps third − 1 above zero in the swell.
	for (int band = 0; band < bands && third > 1; band++) {
		int top = first_y + band * 2 * third;
		for (int r = 0; r < third; r++) {
			int y = top + r;
			if (y < 0 || y >= h) {
				continue;
			}
			// Each band bulges as a half sine: with strength 0.5, its middle row reaches about 30
			// px in from the right edge.
			float swell =
			    strength * std::sin(static_cast<float>(r) / static_cast<float>(third - 1) * pi) * lobe_depth;
			float line_y = static_cast<float>(y) + 0.5f;
			tav::gfx::draw_line(tav::sprock::black, {static_cast<float>(w) - swell, line_y},
			                    {static_cast<float>(w), line_y}, 1.0f);
		}
	}
	tav::gfx::draw_primitives_end();
	if (!ghost_image) {
		return;
	}
	ghost_image->start_batch();
	for (const Darkness_Ghost &ghost : ghosts) {
		// A ghost shows only during the 1000 ms after its delay.
		if (ghost.delay > u || u - ghost.delay > ghost_life) {
			continue;
		}
		// q runs from 0 to 1 over that second as the ghost fades and slides left from the right
		// edge by q × speed px; with delay 2000 at u = 2500 it is half faded and 0.5 × speed px
		// in.
		float q = static_cast<float>(u - ghost.delay) / 1000.0f;
		auto a = static_cast<Uint8>(std::clamp(static_cast<int>((1.0f - q) * 255.0f), 0, 255));
		SDL_Color white = tav::sprock::white;
		SDL_Color tint{static_cast<Uint8>(white.r * a / 255), static_cast<Uint8>(white.g * a / 255),
		               static_cast<Uint8>(white.b * a / 255), static_cast<Uint8>(white.a * a / 255)};
		ghost_image->draw_tinted(
		    tint, {static_cast<float>(w) - q * static_cast<float>(ghost.speed), static_cast<float>(ghost.y)});
	}
	ghost_image->end_batch();
}

// ---- Ghastly ----

Enemy_Ghastly::Enemy_Ghastly() : Enemy_Does_Creepy(enemy_kind_name(Enemy_Kind::ghastly), 0.9f) {}

bool Enemy_Ghastly::start()
{
	apply_kind(Enemy_Kind::ghastly);
	return true;
}

bool Enemy_Ghastly::take_turn()
{
	// mode carries the choice across calls; a roll of 1 out of two picks the tentacles.
	if (mode == choose) {
		if (tav::util::rand(0, 1) == 1) {
			mode = tentacles;
			start_creepy();
		} else {
			mode = plain;
		}
	}
	bool done = mode == plain ? turn_attack() : turn_creepy();
	if (done) {
		// Back to choose, so the next turn rolls again.
		mode = choose;
	}
	return done;
}

void Enemy_Ghastly::draw_fore()
{
	// The tentacles are drawn only during a tentacle turn.
	if (mode == tentacles) {
		draw_creepy();
	}
}

// ---- Reaper ----

Enemy_Reaper::Enemy_Reaper()
    : Ferrowyn_Battle_Enemy(enemy_kind_name(Enemy_Kind::reaper)), darkness(0.75f, 800)
{
}

Enemy_Reaper::~Enemy_Reaper() = default;

bool Enemy_Reaper::start()
{
	apply_kind(Enemy_Kind::reaper);
	attack_sound = new tav::audio::MML("sfx/growl.mml");
	cast_sound = std::make_unique<tav::audio::MML>("sfx/reaper_cast.mml");
	// The darkness sets the pose, shows the indicator and deals the blows through its owner.
	darkness.set_owner(this);
	return true;
}

bool Enemy_Reaper::take_turn()
{
	// The darkness's flag also serves as the Reaper's in-turn marker, plain attacks included.
	if (!darkness.in_darkness()) {
		darkness.set_in_darkness(true);
		plain_attack = tav::util::rand(0, 1) == 0;
		if (!plain_attack) {
			animate("cast");
			velk::play_sound(cast_sound.get());
			darkness.start_darkness();
		}
	}
	if (plain_attack) {
		bool done = turn_attack();
		if (done) {
			darkness.set_in_darkness(false);
		}
		return done;
	}
	return darkness.turn_darkness();
}

void Enemy_Reaper::draw_fore()
{
	// Draws only during a darkness turn, not during a plain attack.
	if (darkness.in_darkness() && !plain_attack) {
		darkness.draw_darkness();
	}
}
