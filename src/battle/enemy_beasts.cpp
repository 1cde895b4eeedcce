// The Werewolf's bite.
#include "battle/enemy_beasts.h"

#include "sprock/mml.h"
#include "sprock/mt19937ar.h"
#include "sprock/sprite.h"
#include "velk/battle_game.h"
#include "velk/battle_player.h"
#include "velk/globals.h"
#include "velk/output.h"

namespace {

constexpr int bite_text = 1407;
constexpr float bite_multiplier = 1.25f;

} // namespace

// One instance shared by every werewolf; static_start clears it when the program starts.
Kind_Resources<Werewolf_Shared> Enemy_Werewolf::shared;

Enemy_Werewolf::Enemy_Werewolf() : Ferrowyn_Battle_Enemy(enemy_kind_name(Enemy_Kind::werewolf)) {}

Enemy_Werewolf::~Enemy_Werewolf() = default;

void Enemy_Werewolf::static_start()
{
	shared.reset();
}

bool Enemy_Werewolf::start()
{
	apply_kind(Enemy_Kind::werewolf);
	// The first werewolf to start loads the growl; each instance's share counts once and is given
	// back when the share is destroyed.
	share.take([] {
		auto loaded = std::make_unique<Werewolf_Shared>();
		loaded->bite_sound = std::make_unique<tav::audio::MML>("sfx/growl.mml");
		return loaded;
	});
	return true;
}

// Called repeatedly until it returns true. The first call draws once: 0 means bite, anything else
// a plain attack. A bite starts its animation, announces the move and returns false. Later calls
// wait for the bite to finish, then strike a random living player at 1.25x.
bool Enemy_Werewolf::take_turn()
{
	if (!in_turn) {
		in_turn = true;
		plain_attack = tav::util::rand(0, 2) != 0;
		if (!plain_attack) {
			animate("bite");
			announce(bite_text);
			// Null only when no werewolf has loaded the shared sound.
			if (shared.get()) {
				velk::play_sound(shared.get()->bite_sound.get());
			}
			return false;
		}
	}
	if (plain_attack) {
		return turn_plain_attack(in_turn);
	}
	if (sprite && sprite->get_animation() == "bite" && !sprite->is_finished()) {
		return false;
	}
	animate("idle");
	strike(rand_living_player(), bite_multiplier);
	in_turn = false;
	return true;
}
