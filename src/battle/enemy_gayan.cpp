// Gayan: its cry, tentacles, darkness, strikes and the final blow.
#include "battle/enemy_gayan.h"

#include <algorithm>

#include "battle/battle_game.h"
#include "battle/battle_milestones.h"
#include "battle/enemy_drawing_hook_step.h"
#include "core/darkness_overlay.h"
#include "core/globals.h"
#include "core/items.h"
#include "sprock/audio.h"
#include "sprock/font.h"
#include "sprock/mml.h"
#include "sprock/mt19937ar.h"
#include "sprock/sample.h"
#include "sprock/sprite.h"
#include "sprock/sprock.h"
#include "velk/battle_game.h"
#include "velk/battle_player.h"
#include "velk/globals.h"
#include "velk/instance.h"
#include "velk/inventory.h"
#include "velk/output.h"
#include "velk/stats.h"

namespace {

// The tentacle blow on each of two targets; through creep_multiplier_for, a lone target takes
// twice this, 3.5.
constexpr float gayan_creep_multiplier = 1.75f;
constexpr float darkness_multiplier = 2.5f;
constexpr float battle_cry_volume = 2.5f;
// False when there is no saved game; a slot index of 0 or more means the Second Chance was found
// in the inventory.
bool carries_second_chance()
{
	velk::Globals::Instance *game = saved_game();
	return game && second_chance_slot(game->inventory) >= 0;
}

} // namespace

// Worked numbers: hp 120 gives 119 when merciful, leaving 1, and 120 when lethal. hp 1 when
// merciful gives 0, so the member is spared. A member at 0 or below is never hit again.
int final_blow_damage(int hp, bool lethal)
{
	if (hp <= 0) {
		return 0;
	}
	return lethal ? hp : hp - 1;
}

// A delay of 0 makes the darkness fall as soon as Gayan's cry has ended.
Enemy_Gayan::Enemy_Gayan()
	: Enemy_Does_Creepy(enemy_kind_name(Enemy_Kind::gayan), gayan_creep_multiplier), darkness(darkness_multiplier, 0)
{
}

Enemy_Gayan::~Enemy_Gayan() = default;

bool Enemy_Gayan::start()
{
	apply_kind(Enemy_Kind::gayan);
	draw_as_boss = true;
	use_die_shader = false;
	use_death_sound_flag = false;
	remove_when_dead_flag = false;
	die_sound = new tav::audio::MML("sfx/shrink.mml");
	animate("grow");
	darkness.set_owner(this);
	cry = std::make_unique<tav::audio::Sample>("cry_big.ogg");
	darkness_sound = std::make_unique<tav::audio::MML>("sfx/darkness.mml");
	overlay = std::make_unique<Darkness_Overlay>();
	return true;
}

// Without a sample, or with a frequency of 0, the cry counts as 0 ms long, so take_turn goes
// straight on and nothing is divided by 0.
velk::Ticks Enemy_Gayan::cry_length() const
{
	if (!cry || cry->get_frequency() <= 0) {
		return 0;
	}
	return tav::audio::samples_to_millis(cry->get_length(), cry->get_frequency());
}

// The first player gets slot 0 and every other member shares slot 1. The reference lets
// turn_strikes raise the count in place.
int &Enemy_Gayan::stacked_count(velk::Battle_Entity *member)
{
	velk::Battle_Game *battle = get_battle();
	bool first = battle && !battle->get_players().empty() && battle->get_players().front() == member;
	return stacked[first ? 0 : 1];
}

void Enemy_Gayan::choose_turn()
{
	const bool struck = milestone(milestone_final_blow);
	const int hp = stats ? stats->hp : 0;
	move = gayan_move(hp, struck, turn_counter, [] { return tav::util::rand(0, 1); });
	merciful_blow = false;
	if (move == Gayan_Move::final_blow) {
		draw_counter = 0;
		// Once the milestone is set, every later final blow is lethal.
		if (struck) {
			final_blow_lethal = true;
		} else {
			// With no Second Chance, the milestone is set before the blow lands and merciful_blow
			// marks this turn. With a Second Chance the milestone stays unset, and turn_final_blow
			// makes the blow lethal.
			has_second_chance = carries_second_chance();
			if (!has_second_chance && velk::globals && velk::globals->instance) {
				set_milestone(milestone_final_blow);
				merciful_blow = true;
			}
		}
	} else {
		// Final-blow turns do not advance the counter that places the darkness on every third
		// turn.
		turn_counter++;
	}
	// Strikes have no cry. They reset both stacked-number counts and aim the first of 1 to 3
	// strikes at a random living member.
	if (move == Gayan_Move::strikes) {
		stacked = {0, 0};
		strikes_left = tav::util::rand(1, 3);
		striking = false;
		strike_target = rand_living_player();
	} else {
		start_cry();
	}
}

void Enemy_Gayan::start_cry()
{
	if (cry) {
		velk::play_sound(cry.get(), battle_cry_volume);
	}
	animate("cry");
	cry_done = false;
	cry_start = now();
}

bool Enemy_Gayan::take_turn()
{
	// take_turn is called every tick until it returns true; in_turn makes choose_turn run once per
	// turn.
	if (!in_turn) {
		in_turn = true;
		choose_turn();
	}
	// The tick on which the cry ends only starts the move and returns false, so the move's own
	// stepping begins on the next call.
	if (move != Gayan_Move::strikes && !cry_done) {
		if (now() - cry_start < cry_length()) {
			return false;
		}
		cry_done = true;
		if (sprite && sprite->get_animation() == "cry") {
			sprite->set_animation("idle");
		}
		if (move == Gayan_Move::tentacles) {
			start_creepy();
		} else if (move == Gayan_Move::darkness) {
			darkness.start_darkness();
		} else {
			final_blow_start = now();
			if (darkness_sound) {
				velk::play_sound(darkness_sound.get());
			}
		}
		return false;
	}
	bool done = false;
	switch (move) {
	case Gayan_Move::tentacles:
		done = turn_creepy();
		break;
	case Gayan_Move::darkness:
		done = darkness.turn_darkness();
		break;
	case Gayan_Move::final_blow:
		done = turn_final_blow();
		break;
	case Gayan_Move::strikes:
		done = turn_strikes();
		break;
	}
	if (!done) {
		return false;
	}
	// after_final_blow runs only for the blow that set the milestone in this turn, never for a
	// lethal one.
	if (move == Gayan_Move::final_blow && !final_blow_lethal && merciful_blow) {
		after_final_blow();
	}
	// Cleared so the next call chooses a fresh move.
	in_turn = false;
	return true;
}

bool Enemy_Gayan::turn_final_blow()
{
	if (now() - final_blow_start < final_blow_time) {
		return false;
	}
	overlay->release();
	velk::Battle_Game *battle = get_battle();
	if (!battle) {
		return true;
	}
	// The blow kills when the milestone was already set or the party carries a Second Chance;
	// otherwise it leaves each member at 1 hp.
	const bool lethal = final_blow_lethal || has_second_chance;
	for (velk::Battle_Entity *member : battle->get_players()) {
		velk::Base_Stats *member_stats = member->get_stats();
		// A member already at 1 hit point is spared a merciful blow: 0 would ask for a normal hit.
		const int damage = member_stats ? final_blow_damage(member_stats->hp, lethal) : 0;
		if (damage > 0) {
			battle->hit(this, member, 1.0f, 0, damage);
		}
	}
	return true;
}

void Enemy_Gayan::after_final_blow()
{
	velk::Battle_Game *battle = get_battle();
	if (!battle) {
		return;
	}
	// Every member, fallen or not, ends at 1 hp and is shown with the standing animation.
	for (velk::Battle_Entity *member : battle->get_players()) {
		if (velk::Base_Stats *member_stats = member->get_stats()) {
			member_stats->hp = 1;
		}
		if (member->get_sprite()) {
			member->get_sprite()->set_animation("stand_w");
		}
	}
	show_panels(battle, false);
}

bool Enemy_Gayan::turn_strikes()
{
	velk::Battle_Game *battle = get_battle();
	if (!battle || !strike_target) {
		return true;
	}
	const int font_h = tav::sprock::font ? tav::sprock::font->get_height() : 0;
	int &count = stacked_count(strike_target);
	const int offset = stacked_number_offset(count, font_h);
	// For example, with 3 strikes the first two go through the code below, and the third is a
	// plain turn_attack.
	if (strikes_left <= 1) {
		// The last strike is the plain attack, with its sound.
		return turn_attack(strike_target, offset);
	}
	if (!striking) {
		striking = true;
		animate("attack");
		return false;
	}
	// The hit lands only once the attack animation has finished.
	if (sprite && !sprite->is_finished()) {
		return false;
	}
	striking = false;
	battle->hit(this, strike_target, 1.0f, offset, 0);
	count++;
	strikes_left--;
	strike_target = rand_living_player();
	// The turn ends early only when no living member is left to strike. Otherwise it goes on until
	// strikes_left reaches 1.
	return strike_target == nullptr;
}

// ---- drawing ----

void Enemy_Gayan::draw_fore()
{
	// Nothing is drawn while the cry plays or between turns.
	if (!in_turn || !cry_done) {
		return;
	}
	if (move == Gayan_Move::tentacles) {
		draw_creepy();
	} else if (move == Gayan_Move::darkness) {
		darkness.draw_darkness();
	} else if (move == Gayan_Move::final_blow) {
		// Even calls come from the battle's pass and ask for an odd one above everything.
		if (draw_counter++ % 2 == 0) {
			// The step is made once and kept. Passing true hooks it after the always-present
			// game's screen fade.
			if (!drawing_hook) {
				drawing_hook = std::make_unique<Enemy_Drawing_Hook_Step>(this, true);
			}
			drawing_hook->hook();
			return;
		}
		const velk::Ticks elapsed = now() - final_blow_start;
		// After 5000 ms the overlay stops drawing, and turn_final_blow releases it.
		if (elapsed < final_blow_time) {
			overlay->draw(darkness_phase(static_cast<unsigned>(elapsed)));
		}
	}
}

// The overlay is released together with the base class's device resources.
void Enemy_Gayan::lost_device()
{
	Enemy_Does_Creepy::lost_device();
	if (overlay) {
		overlay->release();
	}
}
