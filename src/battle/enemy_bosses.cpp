// The Fiddler.
#include "battle/enemy_bosses.h"

#include <algorithm>

#include "sprock/image.h"
#include "sprock/mml.h"
#include "sprock/sprite.h"
#include "sprock/sprock.h"
#include "velk/battle_game.h"
#include "velk/battle_player.h"
#include "velk/globals.h"

namespace {

// The attacks aimed by party position before the Fiddler picks its targets at random.
constexpr int aimed_attacks = 2;

} // namespace

Enemy_Fiddler::Enemy_Fiddler() : Ferrowyn_Battle_Enemy(enemy_kind_name(Enemy_Kind::fiddler)) {}

Enemy_Fiddler::~Enemy_Fiddler() = default;

bool Enemy_Fiddler::start()
{
	apply_kind(Enemy_Kind::fiddler);
	die_time = 1500;
	draw_as_boss = true;
	attack_sound = new tav::audio::MML("sfx/growl.mml");
	bottom = std::make_unique<tav::gfx::Sprite>("fiddler_bottom");
	return true;
}

bool Enemy_Fiddler::take_turn()
{
	if (turn_counter >= aimed_attacks) {
		return turn_attack();
	}
	if (!attack_started) {
		target = nullptr;
		velk::Battle_Game *battle = get_battle();
		std::vector<velk::Battle_Entity *> party = battle ? battle->get_players() : std::vector<velk::Battle_Entity *>{};
		if (static_cast<size_t>(turn_counter) < party.size()) {
			// Aimed by position, even at a member who has already fallen.
			target = static_cast<velk::Battle_Player *>(party[static_cast<size_t>(turn_counter)]);
		} else {
			// A party too small for the aimed blow: a standing member instead.
			target = rand_living_player();
		}
	}
	bool done = turn_attack(target, 0);
	if (done) {
		turn_counter++;
	}
	return done;
}

float Enemy_Fiddler::get_poison_odds()
{
	return turn_counter < aimed_attacks ? 1.0f : 0.0f;
}

void Enemy_Fiddler::draw()
{
	draw_part(bottom.get());
	Ferrowyn_Battle_Enemy::draw();
}
