// Palla: her sword, her bite and her bats.
#include "battle/enemy_palla.h"

#include <algorithm>
#include <cmath>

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
#include "velk/stats.h"

namespace {

// Text ids passed to announce() for the sword, bite and bats turns.
constexpr int sword_text = 1410;
constexpr int vampire_bite_text = 1350;
constexpr int bats_text = 1412;
// The bite heals Palla by the damage it deals. Each bat adds a third to its member's single hit,
// so three bats on one member hit at 0.999.
constexpr float vampire_bite_multiplier = 0.75f;
constexpr float bat_multiplier = 0.333f;
// Where the sword leaves her hand, from her position.
constexpr int hand_x = 41;
constexpr int hand_y = 33;
// The sideways bulge of the sword's path in pixels at its widest.
constexpr float sword_arc = 15.0f;
// A bat flies in for 2250 ms, bites for 500 and flies off for 2250.
constexpr float bat_flight = 2250.0f;
constexpr float bat_bite = 500.0f;

void play_once(tav::audio::MML *sound)
{
	if (sound) {
		velk::play_sound(sound);
	}
}

} // namespace

// Counters 0, 2, 3, 5 and 6 throw the sword; 1, 4, 7 and every counter one past a multiple of 3
// bring a bite or bats.
bool palla_throws_sword(int counter)
{
	return counter % 3 != 1;
}

Enemy_Palla::Enemy_Palla() : Ferrowyn_Battle_Enemy(enemy_kind_name(Enemy_Kind::palla)) {}

// bats_sound loops during a bats turn, so it is stopped here if Palla goes mid-turn.
Enemy_Palla::~Enemy_Palla()
{
	if (bats_sound) {
		bats_sound->stop();
	}
}

bool Enemy_Palla::start()
{
	apply_kind(Enemy_Kind::palla);
	// Integer maths: 40000 / 60 = 666 ms.
	die_time = 1000 * 40 / 60;
	draw_as_boss = true;
	use_die_shader = false;
	use_death_sound_flag = false;
	remove_when_dead_flag = false;
	spell_effect_offset = {12, 0};
	sword_sprite = std::make_unique<tav::gfx::Sprite>("palla_sword");
	vamp_sprite = std::make_unique<tav::gfx::Sprite>("vamp");
	vamp_small_sprite = std::make_unique<tav::gfx::Sprite>("vamp_small");
	throw_sound = std::make_unique<tav::audio::MML>("sfx/throw.mml");
	vampire_sound = std::make_unique<tav::audio::MML>("sfx/vampire.mml");
	vampire_small_sound = std::make_unique<tav::audio::MML>("sfx/vampire_small.mml");
	bats_sound = std::make_unique<tav::audio::MML>("sfx/bats.mml");
	return true;
}

// Indices 0 and 1 are the two members the bats can aim at. Returns nullptr without a battle or
// past the end of the list.
velk::Battle_Entity *Enemy_Palla::party_member(size_t index) const
{
	velk::Battle_Game *battle = get_battle();
	if (!battle) {
		return nullptr;
	}
	std::vector<velk::Battle_Entity *> party = battle->get_players();
	return index < party.size() ? party[index] : nullptr;
}

// Runs at the start of each turn. The sword comes by palla_throws_sword(turn_counter); otherwise a
// coin flip picks bite or bats. turn_counter moves on after the choice, so the first turn uses 0.
// turn_start restarts the clock that all three moves run on.
void Enemy_Palla::choose_turn()
{
	if (palla_throws_sword(turn_counter)) {
		mode = sword;
		target = rand_living_player();
		animate("throw");
		if (sword_sprite) {
			sword_sprite->reset();
		}
		hit_dealt = false;
		release_time = 0;
		announce(sword_text);
	} else if (tav::util::rand(0, 1) == 0) {
		mode = bite;
		target = rand_living_player();
		animate("point");
		if (vamp_sprite) {
			vamp_sprite->reset();
		}
		announce(vampire_bite_text);
		play_once(vampire_sound.get());
	} else {
		mode = bats;
		// plan_bats gets whether each of the first two members is standing, plus a coin flip. Each
		// planned bat gets its own sprite and a vertical offset of -10 to 10 px.
		bat_plan = plan_bats(standing(party_member(0)), standing(party_member(1)),
			[](int) { return tav::util::rand(0, 1) == 0; });
		bat_sprites.clear();
		for (const Bat_Plan &plan : bat_plan) {
			Bat bat;
			bat.plan = plan;
			bat.sprite = std::make_unique<tav::gfx::Sprite>("bat");
			bat.vertical_offset = tav::util::rand(0, 20) - 10;
			bat_sprites.push_back(std::move(bat));
		}
		animate("point");
		announce(bats_text);
		if (bats_sound) {
			velk::play_sound(bats_sound.get(), true);
		}
	}
	turn_counter++;
	turn_start = now();
}

bool Enemy_Palla::take_turn()
{
	// mode is choose only between turns; end_turn sets it back.
	if (mode == choose) {
		choose_turn();
	}
	switch (mode) {
	case sword:
		return turn_sword();
	case bite:
		return turn_bite();
	case bats:
		return turn_bats();
	default:
		return true;
	}
}

void Enemy_Palla::end_turn()
{
	mode = choose;
	animate("idle");
}

void Enemy_Palla::check_release()
{
	// Records the first moment the throw animation is done or on its last frame. A release_time of
	// 0 means not yet released, hence the max with 1. Both turn_sword and draw_sword call this, so
	// whichever runs first sets it.
	if (mode != sword || release_time != 0 || !sprite) {
		return;
	}
	if (sprite->is_finished() || sprite->get_current_frame() >= sprite->get_num_frames() - 1) {
		release_time = std::max<velk::Ticks>(now(), 1);
		play_once(throw_sound.get());
	}
}

bool Enemy_Palla::turn_sword()
{
	check_release();
	velk::Ticks e = now() - turn_start;
	velk::Battle_Game *battle = get_battle();
	// The sword's flight: from leaving her hand until the throw's time is up.
	velk::Ticks flight = std::max<velk::Ticks>(1, turn_start + sword_time - release_time);
	// over means e has reached sword_time.
	bool over = e > sword_time - 1;
	// The blow lands before the turn ends, even when the throw's last frame came late.
	if (!hit_dealt && ((release_time != 0 && e >= flight) || over)) {
		hit_dealt = true;
		// A target already down takes no blow, but hit_dealt still stops any retry.
		if (battle && target && standing(target)) {
			battle->hit(this, target, 1.0f, 0, 0);
		}
	}
	if (!over) {
		return false;
	}
	end_turn();
	return true;
}

bool Enemy_Palla::turn_bite()
{
	if (now() - turn_start < bite_time) {
		return false;
	}
	velk::Battle_Game *battle = get_battle();
	// After bite_time, Palla heals by what the bite dealt, which is 0 with no battle or target.
	int d = battle && target ? battle->hit(this, target, vampire_bite_multiplier, 0, 0) : 0;
	heal(d, true);
	end_turn();
	return true;
}

bool Enemy_Palla::turn_bats()
{
	int longest = 0;
	for (const Bat_Plan &plan : bat_plan) {
		longest = std::max(longest, plan.delay);
	}
	// The wait covers the late bats: bats_time plus the longest planned delay.
	if (now() - turn_start <= bats_time + longest) {
		return false;
	}
	// One hit per member, not per bat: two bats on the first member and one on the second give
	// hits at 0.666 and 0.333, and Palla heals by their sum.
	int on_first = 0;
	int on_second = 0;
	for (const Bat_Plan &plan : bat_plan) {
		(plan.targets_first ? on_first : on_second)++;
	}
	bat_sprites.clear();
	bat_plan.clear();
	velk::Battle_Game *battle = get_battle();
	int d = 0;
	velk::Battle_Entity *first = party_member(0);
	velk::Battle_Entity *second = party_member(1);
	if (battle && on_first > 0 && first) {
		d += battle->hit(this, first, static_cast<float>(on_first) * bat_multiplier, 0, 0);
	}
	if (battle && on_second > 0 && second) {
		d += battle->hit(this, second, static_cast<float>(on_second) * bat_multiplier, 0, 0);
	}
	heal(d, true);
	if (bats_sound) {
		bats_sound->stop();
	}
	end_turn();
	return true;
}

// ---- drawing ----

void Enemy_Palla::draw_fore()
{
	if (mode == sword) {
		draw_sword();
	} else if (mode == bite) {
		tav::gfx::Image *face = vamp_sprite ? vamp_sprite->get_current_image() : nullptr;
		if (face) {
			// The vampire face is centred across the screen, with its middle at a quarter of the
			// screen height.
			const tav::util::Size<int> screen = tav::sprock::screen_size;
			face->draw({static_cast<float>(screen.w / 2 - face->size.w / 2),
				static_cast<float>(screen.h / 4 - face->size.h / 2)});
		}
	} else if (mode == bats) {
		draw_bats();
	}
}

void Enemy_Palla::draw_sword()
{
	check_release();
	tav::gfx::Image *image = sword_sprite ? sword_sprite->get_current_image() : nullptr;
	// Nothing is drawn before release.
	if (release_time == 0 || !image || !target) {
		return;
	}
	const tav::util::Point<float> origin{std::trunc(position.x + hand_x), std::trunc(position.y + hand_y)};
	const tav::util::Size<int> size = current_size(target);
	const tav::util::Point<float> to = target->get_draw_pos();
	const tav::util::Point<float> goal{static_cast<float>(static_cast<int>(to.x) + size.w / 2),
		static_cast<float>(static_cast<int>(to.y) + size.h / 2)};
	const float flight = static_cast<float>(std::max<velk::Ticks>(1, turn_start + sword_time - release_time));
	// t is the time since release divided by flight. The sword goes out to the target's centre as
	// t runs from 0 to 0.5 and comes back from 0.5 to 1. It bulges on one side of the line going
	// out (a + pi/2) and on the other coming back. arc is 0 at t = 0, 0.5 and 1, and 15 px at t =
	// 0.25 and 0.75. Past t = 1, both out and arc stay 0, so the sword sits at her hand.
	const float t = static_cast<float>(now() - release_time) / flight;
	float out = 0.0f;
	float arc = 0.0f;
	if (t <= 1.0f) {
		out = t <= 0.5f ? 2.0f * t : 1.0f - (t - 0.5f) * 2.0f;
		arc = std::abs(std::sin((0.5f - std::abs(out - 0.5f)) * pi)) * sword_arc;
	}
	const float dx = goal.x - origin.x;
	const float dy = goal.y - origin.y;
	const float a = std::atan2(dy, dx);
	const float b = t <= 0.5f ? a + pi / 2.0f : a - pi / 2.0f;
	const float reach = std::sqrt(dx * dx + dy * dy) * out;
	image->draw({origin.x + reach * std::cos(a) + arc * std::cos(b) - static_cast<float>(image->size.w / 2),
		origin.y + reach * std::sin(a) + arc * std::sin(b) - static_cast<float>(image->size.h / 2)});
}

void Enemy_Palla::draw_bats()
{
	const int tile = tav::sprock::tile_size;
	const velk::Ticks e = now() - turn_start;
	const tav::util::Size<int> own = current_size(this);
	// Each bat waits out its delay, then a counts ms from there: it flies in up to 2250, bites
	// until 2750 and flies off until 5000. f runs from 0 to 1 on the way in and through the bite,
	// then from 1 to 0 on the way out. The +1 bounds keep a = 2250 in flight.
	for (Bat &bat : bat_sprites) {
		if (e < bat.plan.delay || !bat.sprite) {
			continue;
		}
		velk::Battle_Entity *target_member = party_member(bat.plan.targets_first ? 0 : 1);
		tav::gfx::Image *image = bat.sprite->get_current_image();
		if (!target_member || !image) {
			continue;
		}
		const float a = static_cast<float>(e - bat.plan.delay);
		// Level with Palla's mid-height, shifted by the bat's own offset.
		const int start_y = static_cast<int>(static_cast<float>(own.h / 2) + position.y + static_cast<float>(bat.vertical_offset));
		tav::util::Point<int> tl, br;
		if (target_member->get_sprite()) {
			target_member->get_sprite()->get_bounds(tl, br);
		}
		const tav::util::Point<int> d =
			target_member->get_decoration_offset(0, {tl.x, bat.vertical_offset / 5 - image->size.h + 1}, nullptr);
		float f = 0.0f;
		if (a < bat_flight + 1.0f) {
			bat.phase = 0;
			f = a / bat_flight;
		} else if (a < bat_flight + bat_bite + 1.0f) {
			// The bite animation and the small bite sound start only on the frame the bat leaves
			// phase 0.
			if (bat.phase == 0) {
				if (bat.sprite->get_animation() != "bite") {
					bat.sprite->set_animation("bite");
				}
				play_once(vampire_small_sound.get());
			}
			bat.phase = 1;
			f = (a - bat_flight) / bat_bite;
		} else {
			if (bat.phase == 1 && bat.sprite->get_animation() != "fly") {
				bat.sprite->set_animation("fly");
			}
			bat.phase = 2;
			f = std::max(0.0f, 1.0f - (a - bat_flight - bat_bite) / bat_flight);
		}
		tav::gfx::Image *frame = bat.sprite->get_current_image();
		if (!frame) {
			continue;
		}
		// While biting, the bat sits on the member's decoration point with the bite mark centred
		// under it.
		if (bat.phase == 1) {
			frame->draw({static_cast<float>(d.x), static_cast<float>(d.y)});
			tav::gfx::Image *bite_mark = vamp_small_sprite ? vamp_small_sprite->get_current_image() : nullptr;
			if (bite_mark) {
				bite_mark->draw({static_cast<float>(d.x + frame->size.w / 2 - bite_mark->size.w / 2),
					static_cast<float>(d.y + frame->size.h + 1)});
			}
			continue;
		}
		// At f = 0 the bat is one tile left of 0 and at start_y; at f = 1 it reaches d.
		// sin(8·pi·f)·5 adds four full waves of 5 px up and down.
		const float x = std::trunc(static_cast<float>(tile + d.x) * f) - static_cast<float>(tile);
		const float y = std::trunc(static_cast<float>(d.y - start_y) * f + std::sin(f * 8.0f * pi) * 5.0f) +
			static_cast<float>(start_y);
		frame->draw({x, y}, bat.phase == 2 ? 1 : 0);
	}
}
