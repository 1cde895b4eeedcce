// The Shocker's Bolt, the Flare's Fire and the Wraith's fireball and double strike.
#include "battle/enemy_casters.h"

#include <algorithm>
#include <cmath>

#include "battle/battle_game.h"
#include "battle/effects/fire_effect.h"
#include "core/general.h"
#include "core/globals.h"
#include "core/image_part.h"
#include "menus/dialogs.h"
#include "sprock/font.h"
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
#include "velk/stats.h"

namespace {

// Text ids passed to announce for the Flare's Fire, the Shocker's Bolt and the Wraith's fireball;
// the multipliers are passed to hit as the strength of each blow.
constexpr int fire_text = 5;
constexpr int bolt_text = 6;
constexpr int wraith_fire_text = 1653;
constexpr float bolt_multiplier = 1.333f;
constexpr float fireball_multiplier = 2.0f;
// The heat haze rising over a Flare: its size and how far it waves.
constexpr int haze_w = 24;
constexpr int haze_h = 40;
constexpr float haze_wave = 1.5f;

} // namespace

// Each target's share of a blow worth 1 + 0.1 per target, so the total grows while each share
// shrinks: one target takes 1.1, three take 1.3 / 3 ≈ 0.433 each. Zero or fewer targets give 0,
// which keeps the division away from zero.
float flare_multiplier(int targets)
{
	if (targets <= 0) {
		return 0.0f;
	}
	return (1.0f + 0.1f * static_cast<float>(targets)) / static_cast<float>(targets);
}

// A triangle wave over 300 ms: u = 75 gives f = 0.5 and a result of 0.75, u = 150 gives the peak
// of 1.0, and u near 300 falls back toward 0.5.
float flare_pulse(velk::Ticks now)
{
	velk::Ticks u = now % 300;
	float f = u < 150 ? static_cast<float>(u) / 150.0f : 1.0f - static_cast<float>(u - 150) / 150.0f;
	return 0.5f + 0.5f * f;
}

// ---- Shocker ----

namespace {

// The blur strengths: passes 3 to 8.
constexpr int first_blur = 3;
// blur_levels comes to 6, which bounds the level argument of ring_image and the number of rows in
// the table.
constexpr int last_blur = 8;
constexpr int blur_levels = last_blur - first_blur + 1;

} // namespace

// Shared by all Shockers: the ring table, how many Shockers now hold a share of it, and a running
// tally of tables built.
std::unique_ptr<Shocker_Ring_Table> Enemy_Shocker::prerendered;
int Enemy_Shocker::count = 0;
int Enemy_Shocker::tables_made_count = 0;

Shocker_Ring_Table::~Shocker_Ring_Table() = default;

Enemy_Shocker::Enemy_Shocker() : Ferrowyn_Battle_Enemy(enemy_kind_name(Enemy_Kind::shocker)) {}

Enemy_Shocker::~Enemy_Shocker()
{
	// Gives back this Shocker's share, so the last holder to go frees the table.
	release_table();
}

void Enemy_Shocker::static_start()
{
	count = 0;
	tables_made_count = 0;
	prerendered.reset();
}

bool Enemy_Shocker::start()
{
	apply_kind(Enemy_Kind::shocker);
	ring = std::make_unique<tav::gfx::Sprite>("shocker_ring");
	// found_device runs the base class's device setup and then takes the share; the ring must
	// already exist, because found_device skips the share without one.
	found_device();
	return true;
}

void Enemy_Shocker::found_device()
{
	Ferrowyn_Battle_Enemy::found_device();
	// holds_table turns a second found_device without a lost_device in between into a no-op, so
	// one Shocker never counts twice.
	if (holds_table || !ring) {
		return;
	}
	// Only the first holder builds the table; later holders reuse it.
	if (count == 0) {
		prerender(ring.get());
	}
	count++;
	holds_table = true;
}

void Enemy_Shocker::lost_device()
{
	Ferrowyn_Battle_Enemy::lost_device();
	release_table();
}

void Enemy_Shocker::release_table()
{
	// Each Shocker gives its share back once, whether the device or the Shocker goes first.
	if (!holds_table) {
		return;
	}
	holds_table = false;
	// The count > 0 guard keeps a stray release from taking count below zero; when count reaches
	// zero, the table is freed.
	if (count > 0 && --count == 0) {
		prerendered.reset();
	}
}

tav::gfx::Image *Enemy_Shocker::ring_image(int level, int frame)
{
	// With no table, or a level or frame out of range, this gives null, and draw_back then draws
	// nothing.
	if (!prerendered || level < 0 || level >= blur_levels || frame < 0 || frame >= prerendered->frames) {
		return nullptr;
	}
	// Images are stored row by row, one row per level: with 4 frames, level 2 frame 1 is image 9.
	return prerendered->images[static_cast<size_t>(level * prerendered->frames + frame)].get();
}

void Enemy_Shocker::prerender(tav::gfx::Sprite *ring)
{
	auto table = std::make_unique<Shocker_Ring_Table>();
	table->frames = ring->get_num_frames();
	tav::gfx::Image *first = ring->get_image(0);
	float s = tav::sprock::scale > 0.0f ? tav::sprock::scale : 1.0f;
	// A ring with no frames or no first image still yields an empty table, so ring_image returns
	// null instead of indexing.
	if (table->frames <= 0 || !first) {
		prerendered = std::move(table);
		tables_made_count++;
		return;
	}
	// Images are sized in device pixels: a 32 × 32 ring at scale 2 gives 64 × 64 images, and max
	// keeps each side at least 1.
	tav::util::Size<int> size{std::max(1, static_cast<int>(static_cast<float>(first->size.w) * s)),
	                          std::max(1, static_cast<int>(static_cast<float>(first->size.h) * s))};
	Ferrowyn_Globals *game = game_globals();
	tav::gfx::Shader *blur = game ? game->blur_shader.get() : nullptr;
	// The current shader and target are saved so they can be restored once the blur passes are
	// done.
	tav::gfx::Shader *previous_shader = tav::sprock::current_shader;
	// Without a graphics device the table is made but stays blank.
	bool draw = tav::sprock::opengl && blur && previous_shader;
	tav::gfx::Image *previous_target = draw ? tav::gfx::get_target_image() : nullptr;
	// a and b are the ping-pong pair reused for every level and frame; out is the image the table
	// keeps.
	auto a = std::make_unique<tav::gfx::Image>(size);
	auto b = std::make_unique<tav::gfx::Image>(size);
	for (int level = 0; level < blur_levels; level++) {
		// Level 0 has strength 3, which is 2 passes; level 5 has strength 8, which is 7 passes.
		int k = first_blur + level;
		for (int f = 0; f < table->frames; f++) {
			auto out = std::make_unique<tav::gfx::Image>(size);
			tav::gfx::Image *frame = ring->get_image(f);
			if (draw && frame) {
				tav::gfx::set_target_image(a.get());
				tav::gfx::clear(tav::sprock::transparent);
				tav::gfx::set_target_image(b.get());
				tav::gfx::clear(tav::sprock::transparent);
				// The frame is scaled into b, the source for the first pass.
				frame->stretch_region({0.0f, 0.0f}, frame->size, {0.0f, 0.0f}, size);
				use_shader(blur);
				// Each pass spreads the glow a little further; the two images take turns.
				for (int j = 1; j < k; j++) {
					tav::gfx::set_target_image(a.get());
					// Each pass samples further out, j/k of s texels: at k = 4 the passes step
					// 0.25, 0.5 and 0.75 of that.
					blur->set_float("offset_x", s / static_cast<float>(k) / static_cast<float>(size.w) *
					                                static_cast<float>(j));
					blur->set_float("offset_y", s / static_cast<float>(k) / static_cast<float>(size.h) *
					                                static_cast<float>(j));
					b->draw({0.0f, 0.0f});
					// After the swap, b always holds the newest pass, which is why b is copied
					// into out below.
					std::swap(a, b);
				}
				use_shader(previous_shader);
				tav::gfx::set_target_image(out.get());
				tav::gfx::clear(tav::sprock::transparent);
				b->draw({0.0f, 0.0f});
			}
			if (frame) {
				// The die effect dissolves the ring over the frame's opaque part.
				tav::util::Point<int> top_left, bottom_right;
				frame->get_bounds(top_left, bottom_right);
				// The bounds are scaled by the same factor as the image, so they match its
				// device-pixel size.
				out->set_bounds({static_cast<int>(static_cast<float>(top_left.x) * s),
				                 static_cast<int>(static_cast<float>(top_left.y) * s)},
				                {static_cast<int>(static_cast<float>(bottom_right.x) * s),
				                 static_cast<int>(static_cast<float>(bottom_right.y) * s)});
			}
			table->images.push_back(std::move(out));
		}
	}
	// The earlier target is restored only if drawing took place; with no earlier target image,
	// drawing goes back to the back buffer.
	if (draw) {
		if (previous_target) {
			tav::gfx::set_target_image(previous_target);
		} else {
			tav::gfx::set_target_backbuffer();
		}
	}
	prerendered = std::move(table);
	tables_made_count++;
}

void Enemy_Shocker::spell_effect_callback(void *data)
{
	// Acts only when data resolves, through fighter_in_battle, to a Shocker; the flag it sets lets
	// take_turn strike.
	if (auto *shocker = dynamic_cast<Enemy_Shocker *>(fighter_in_battle<Ferrowyn_Battle_Enemy>(data))) {
		shocker->set_spell_effect_done(true);
	}
}

bool Enemy_Shocker::take_turn()
{
	// A turn spans many calls: in_turn marks that the choice is made, and true is returned only
	// once the turn is over.
	if (!in_turn) {
		in_turn = true;
		// rand(0, 1) == 0 gives one chance in two of a plain attack.
		plain_attack = tav::util::rand(0, 1) == 0;
		if (!plain_attack) {
			target = rand_living_player();
			spell_effect_done = false;
			announce(bolt_text);
			std::vector<velk::Battle_Entity *> targets;
			if (target) {
				targets.push_back(target);
			}
			// The Bolt is cast even without a target, so its text and animation still play.
			cast_spell("Bolt", targets, spell_effect_callback);
			animate("attack");
			// Nobody standing: nothing to strike.
			if (!target) {
				in_turn = false;
				return true;
			}
			return false;
		}
	}
	if (plain_attack) {
		return turn_plain_attack(in_turn);
	}
	// Waits call by call for the spell effect's callback; the flag is cleared before striking so
	// the next Bolt starts unset.
	if (!spell_effect_done) {
		return false;
	}
	spell_effect_done = false;
	if (velk::Battle_Game *battle = get_battle()) {
		battle->hit(this, target, bolt_multiplier, 0, 0);
	}
	in_turn = false;
	animate("idle");
	return true;
}

void Enemy_Shocker::draw_back()
{
	int frame = ring ? ring->get_current_frame() : 0;
	// A random blur each frame makes the ring flicker.
	tav::gfx::Image *image = ring_image(tav::util::rand(first_blur, last_blur) - first_blur, frame);
	if (!image || !tav::sprock::opengl) {
		return;
	}
	bool dead = stats && stats->hp <= 0;
	// While the Shocker lives, the ring's brightness jitters between 0.75 and 1.0; once hp is 0 or
	// below, it stays at 1.
	float m = dead ? 1.0f : 0.75f + 0.25f * static_cast<float>(tav::util::rand(0, 1000)) / 1000.0f;
	// The table is in device pixels: drawn at scale 1 over the whole window.
	float s = tav::sprock::scale > 0.0f ? tav::sprock::scale : 1.0f;
	// The projection is switched to scale 1 for this one draw and set back to scale s afterwards,
	// so position is multiplied by s by hand.
	tav::gfx::set_default_projection(tav::sprock::real_screen_size, tav::sprock::screen_offset, 1.0f);
	tav::gfx::update_projection();
	draw_enemy(make_translucent(tav::sprock::white, m), image, {position.x * s, position.y * s}, s);
	tav::gfx::set_default_projection(tav::sprock::real_screen_size, tav::sprock::screen_offset, s);
	tav::gfx::update_projection();
}

// ---- Flare ----

Enemy_Flare::Enemy_Flare() : Ferrowyn_Battle_Enemy(enemy_kind_name(Enemy_Kind::flare)) {}

Enemy_Flare::~Enemy_Flare() = default;

bool Enemy_Flare::start()
{
	apply_kind(Enemy_Kind::flare);
	bottom = std::make_unique<tav::gfx::Sprite>("flare_bottom");
	// start_time anchors the haze's wave time t.
	start_time = now();
	return true;
}

void Enemy_Flare::spell_effect_callback(void *data)
{
	if (auto *flare = dynamic_cast<Enemy_Flare *>(fighter_in_battle<Ferrowyn_Battle_Enemy>(data))) {
		flare->set_spell_effect_done();
	}
}

bool Enemy_Flare::take_turn()
{
	velk::Battle_Game *battle = get_battle();
	// An empty targets list means no Fire is under way; it is filled on the first call of a turn
	// and cleared when the turn ends.
	if (targets.empty()) {
		int r = tav::util::rand(0, 2);
		std::vector<velk::Battle_Entity *> party =
		    battle ? battle->get_players() : std::vector<velk::Battle_Entity *>{};
		bool all_standing = !party.empty() && std::all_of(party.begin(), party.end(), standing);
		// r == 2 is one chance in three; the whole party is chosen only when every member stands,
		// otherwise one random standing member.
		if (r == 2 && all_standing) {
			targets = party;
		} else if (velk::Battle_Player *target = rand_living_player()) {
			targets.push_back(target);
		}
		if (targets.empty()) {
			// Nobody is standing, so the turn ends without a spell.
			return true;
		}
		effects_done = 0;
		announce(fire_text);
		cast_spell("Fire", targets, spell_effect_callback);
		return false;
	}
	int n = static_cast<int>(targets.size());
	// Each Fire effect reports through the callback, which raises effects_done; the blow waits
	// until all n have reported.
	if (effects_done < n) {
		return false;
	}
	effects_done = 0;
	// n counts the targets chosen at the cast, so three targets take 1.3 / 3 each.
	float multiplier = flare_multiplier(n);
	for (velk::Battle_Entity *target : targets) {
		if (battle) {
			battle->hit(this, target, multiplier, 0, 0);
		}
	}
	targets.clear();
	return true;
}

void Enemy_Flare::draw_heat_haze()
{
	Ferrowyn_Battle_Game *battle = dynamic_cast<Ferrowyn_Battle_Game *>(get_battle());
	tav::gfx::Image *background = battle ? battle->get_background() : nullptr;
	Ferrowyn_Globals *game = game_globals();
	tav::gfx::Shader *shader = game ? game->heat_wave_shader.get() : nullptr;
	tav::gfx::Shader *previous = tav::sprock::current_shader;
	// Without a background there is nothing to ripple.
	if (!background || !shader || !previous || background->size.w <= 0 || background->size.h <= 0) {
		return;
	}
	// The haze rises from the Flare's feet; the picture under it is all it has to copy, so it ends at the
	// picture's edges (the bars beside a picture on a taller or wider screen show nothing).
	const tav::util::Rectangle<int> rising{static_cast<int>(position.x) - 5,
		static_cast<int>(position.y) + 13 - haze_h, haze_w, haze_h};
	// The negated corner of the picture lines the background up with the screen, so rising can be
	// cut down to the picture; a Flare at (100, 80) gives the rectangle (95, 53, 24, 40) before
	// that cut.
	const tav::util::Point<int> corner = battle->picture_bounds().pos();
	const Image_Part part = image_part_in_place(background->size,
		{static_cast<float>(-corner.x), static_cast<float>(-corner.y)}, 1.0f, rising);
	if (part.empty()) {
		return;
	}
	// The shader gets the screen geometry, the place and size of the part, the elapsed seconds and
	// the background's texel size, which it needs to offset its samples.
	use_shader(shader);
	shader->set_float("screen_offset_x", static_cast<float>(tav::sprock::screen_offset.x));
	shader->set_float("screen_offset_y", static_cast<float>(tav::sprock::screen_offset.y));
	shader->set_float("real_screen_h", static_cast<float>(tav::sprock::real_screen_size.h));
	shader->set_float("scale", tav::sprock::scale);
	shader->set_float("screen_x", static_cast<float>(part.dest.x));
	shader->set_float("screen_y", static_cast<float>(part.dest.y));
	shader->set_float("screen_w", static_cast<float>(tav::sprock::screen_size.w));
	shader->set_float("screen_h", static_cast<float>(tav::sprock::screen_size.h));
	shader->set_float("heat_w", static_cast<float>(part.dest.w));
	shader->set_float("heat_h", static_cast<float>(part.dest.h));
	shader->set_float("t", static_cast<float>(now() - start_time) / 1000.0f);
	shader->set_float("inv_tex_w", 1.0f / static_cast<float>(background->size.w));
	shader->set_float("inv_tex_h", 1.0f / static_cast<float>(background->size.h));
	shader->set_float("wave_size", haze_wave);
	draw_image_part(background, part, tav::sprock::white);
	// The earlier shader is restored so later draws are not rippled.
	use_shader(previous);
}

void Enemy_Flare::draw_back()
{
	draw_heat_haze();
	if (!bottom || !sprite) {
		return;
	}
	// The flame base follows the body's animation frame.
	bottom->sync_with(sprite, false);
	if (tav::gfx::Image *image = bottom->get_current_image()) {
		SDL_Color half = make_translucent(tav::sprock::white, 0.5f);
		draw_enemy(make_translucent(half, flare_pulse(now())), image, {position.x - 2.0f, position.y - 10.0f}, 1.0f);
	}
}

// ---- Wraith ----

Enemy_Wraith::Enemy_Wraith() : Ferrowyn_Battle_Enemy(enemy_kind_name(Enemy_Kind::wraith)) {}

Enemy_Wraith::~Enemy_Wraith()
{
	// The end callback carries this as a raw pointer; clearing it keeps the sprite from calling
	// into a destroyed Wraith.
	if (sprite) {
		sprite->clear_end_callback(this);
	}
}

bool Enemy_Wraith::start()
{
	apply_kind(Enemy_Kind::wraith);
	attack_sound = new tav::audio::MML("sfx/growl.mml");
	return true;
}

void Enemy_Wraith::spell_effect_callback(void *data)
{
	if (auto *wraith = dynamic_cast<Enemy_Wraith *>(fighter_in_battle<Ferrowyn_Battle_Enemy>(data))) {
		wraith->set_spell_effect_done();
	}
}

void Enemy_Wraith::wraith_sprite_callback(void *data)
{
	// data is the this given to animate with "cast", so it is taken to be a Wraith without a
	// check.
	auto *wraith = static_cast<Enemy_Wraith *>(data);
	if (tav::gfx::Sprite *sprite = wraith->get_sprite()) {
		sprite->set_animation("idle");
	}
}

bool Enemy_Wraith::take_turn()
{
	if (!in_turn) {
		in_turn = true;
		// One chance in two of the double strike; it resets its frame tracking, hit count and
		// targets.
		double_strike = tav::util::rand(0, 1) == 0;
		if (double_strike) {
			frame_seen = 0;
			hits_dealt = 0;
			first_target = second_target = nullptr;
		} else {
			spell_target = rand_living_player();
			// With no target, the turn ends before any cast.
			if (!spell_target) {
				in_turn = false;
				return true;
			}
			effects_done = 0;
			announce(wraith_fire_text);
			std::vector<velk::Step *> effects = cast_spell("Fire", {spell_target}, spell_effect_callback);
			// Only the first effect is aimed, and only if it is a Fire_Step.
			if (auto *fire = effects.empty() ? nullptr : dynamic_cast<Fire_Step *>(effects.front())) {
				aim_fireball(fire);
			}
			// When "cast" ends, wraith_sprite_callback returns the sprite to idle.
			animate("cast", wraith_sprite_callback, this);
			return false;
		}
	}
	if (double_strike) {
		return take_double_strike();
	}
	// There is a single fireball, so one effect report ends the wait.
	if (effects_done < 1) {
		return false;
	}
	effects_done = 0;
	if (velk::Battle_Game *battle = get_battle()) {
		battle->hit(this, spell_target, fireball_multiplier, 0, 0);
	}
	in_turn = false;
	return true;
}

void Enemy_Wraith::aim_fireball(Fire_Step *fire)
{
	// From the Wraith's hand to the foot of its target.
	tav::util::Point<float> hand{position.x + 43.0f, position.y + 17.0f};
	// spell_target is non-null here, because take_turn returns before casting when there is none.
	tav::util::Point<float> at = spell_target->get_draw_pos();
	tav::gfx::Sprite *target_sprite = spell_target->get_sprite();
	tav::gfx::Image *image = target_sprite ? target_sprite->get_current_image() : nullptr;
	tav::util::Size<int> size = image ? image->size : tav::util::Size<int>{0, 0};
	// The end point is half the target's current image width across and its full height down from
	// its draw position; with no image it is the draw position itself.
	tav::util::Point<float> end{at.x + static_cast<float>(size.w / 2), at.y + static_cast<float>(size.h)};
	fire->set_start_pos(hand);
	fire->set_end_pos(end);
	// The angle starts from the hand point cut to whole pixels: from (143.0, 97.0) to (60, 120) it
	// is atan2(23, -83).
	fire->set_start_angle(std::atan2(end.y - static_cast<float>(static_cast<int>(hand.y)),
		end.x - static_cast<float>(static_cast<int>(hand.x))));
}

bool Enemy_Wraith::take_double_strike()
{
	int frame = sprite ? sprite->get_current_frame() : 0;
	// frame_seen holds the frame from the previous call, so the first blow lands once, on the step
	// from frame 1 into frame 2.
	if (frame_seen == 1 && frame == 2) {
		first_target = rand_living_player();
		velk::Battle_Game *battle = get_battle();
		if (battle && first_target) {
			// stacked_number_offset uses hits_dealt to keep the damage numbers apart.
			battle->hit(this, first_target, 1.0f, stacked_number_offset(hits_dealt, dialogs::font_height()), 0);
			hits_dealt++;
		}
		second_target = rand_living_player();
		if (!second_target) {
			in_turn = false;
			return true;
		}
	}
	frame_seen = frame;
	// If both blows fall on the same member, the second number is stacked over the first;
	// otherwise it gets no offset.
	int offset = first_target == second_target ? stacked_number_offset(hits_dealt, dialogs::font_height()) : 0;
	// turn_attack plays out the rest of the swing and deals the second blow, returning true at its
	// end.
	if (turn_attack(second_target, offset)) {
		hits_dealt++;
		in_turn = false;
		return true;
	}
	return false;
}
