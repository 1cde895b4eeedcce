// The plain enemy kinds and the Goo's split.
#include "battle/enemy_plain.h"

#include "sprock/image.h"
#include "sprock/mml.h"
#include "sprock/sprite.h"
#include "sprock/sprock.h"
#include "velk/battle_game.h"
#include "velk/globals.h"
#include "velk/output.h"
#include "velk/stats.h"

namespace {

// Text id handed to announce on the first call of each Wave turn, so the attack's name shows
// before the wave moves.
constexpr int wave_indicator_text = 1415;
// The frames of the Wave's "attack" in which the water floods the deck.
constexpr int flood_first_frame = 6;
// The range is inclusive: attack frames 6 to 10 give five flood images, numbered 0 to 4.
constexpr int flood_last_frame = 10;

// Returns a newly allocated MML as a plain Sound pointer; each caller stores it in a member or
// hands it to a unique_ptr.
tav::audio::Sound *score(const char *name)
{
	return new tav::audio::MML(name);
}

} // namespace

Enemy_Goo::Enemy_Goo() : Ferrowyn_Battle_Enemy(enemy_kind_name(Enemy_Kind::goo)) {}

bool Enemy_Goo::start()
{
	apply_kind(Enemy_Kind::goo);
	use_die_shader = false;
	die_sound = score("sfx/goo_die.mml");
	return true;
}

bool Enemy_Goo::take_turn()
{
	return turn_attack();
}

void Enemy_Goo::set_dead()
{
	// The base handles death first. The split guard then keeps the MiniGoos from being added again
	// on later blows.
	Ferrowyn_Battle_Enemy::set_dead();
	// Every further blow on the dying Goo restarts its die effect; it splits only once.
	if (split) {
		return;
	}
	split = true;
	// The split flag is already set here, so a Goo that dies with no battle never splits, even if
	// it dies again later.
	velk::Battle_Game *battle = get_battle();
	if (!battle) {
		return;
	}
	// The MiniGoos are placed on the layout, so the Goo's own vertical offset is taken off first.
	tav::util::Point<int> at = get_layout_position();
	int tile = tav::sprock::tile_size;
	// Two spots: the layout position and one tile right and down. With a tile of 16 at (100, 40)
	// they are (100, 40) and (116, 56).
	for (tav::util::Point<int> p : {at, tav::util::Point<int>{at.x + tile, at.y + tile}}) {
		auto *mini = new Enemy_MiniGoo();
		mini->start();
		mini->set_position(p);
		// Each MiniGoo's gold and experience are added to the battle's totals as it joins.
		battle->add_gold(mini->get_gold());
		battle->add_experience(mini->get_experience());
		battle->add_entity(mini);
	}
}

Enemy_MiniGoo::Enemy_MiniGoo() : Ferrowyn_Battle_Enemy(enemy_kind_name(Enemy_Kind::minigoo)) {}

bool Enemy_MiniGoo::start()
{
	apply_kind(Enemy_Kind::minigoo);
	attack_sound = score("sfx/mini_enemy_attack.mml");
	return true;
}

bool Enemy_MiniGoo::take_turn()
{
	return turn_attack();
}

Enemy_Mushroom::Enemy_Mushroom() : Ferrowyn_Battle_Enemy(enemy_kind_name(Enemy_Kind::mushroom)) {}

bool Enemy_Mushroom::start()
{
	apply_kind(Enemy_Kind::mushroom);
	return true;
}

bool Enemy_Mushroom::take_turn()
{
	return turn_attack();
}

float Enemy_Mushroom::get_poison_odds()
{
	return 0.25f;
}

Enemy_Tentacle::Enemy_Tentacle() : Ferrowyn_Battle_Enemy(enemy_kind_name(Enemy_Kind::tentacle)) {}

bool Enemy_Tentacle::start()
{
	apply_kind(Enemy_Kind::tentacle);
	attack_sound = score("sfx/growl.mml");
	return true;
}

bool Enemy_Tentacle::take_turn()
{
	return turn_attack();
}

Enemy_Wave::Enemy_Wave() : Ferrowyn_Battle_Enemy(enemy_kind_name(Enemy_Kind::wave)) {}

Enemy_Wave::~Enemy_Wave() = default;

bool Enemy_Wave::start()
{
	apply_kind(Enemy_Kind::wave);
	attacks_all = true;
	attack_sound = score("sfx/wave.mml");
	deck_water = std::make_unique<tav::gfx::Sprite>("deck_water");
	big_splash.reset(score("sfx/big_splash.mml"));
	return true;
}

bool Enemy_Wave::take_turn()
{
	// While the base attack has not begun, the turn resets the splash flag and names the attack.
	// Later calls watch for the flood.
	if (!attack_started) {
		big_splash_played = false;
		announce(wave_indicator_text);
	} else if (!big_splash_played && current_flood_frame() >= 0) {
		big_splash_played = true;
		velk::play_sound(big_splash.get());
	}
	// turn_attack decides when the turn ends; the lines above only add sound and text.
	return turn_attack();
}

int Enemy_Wave::flood_frame(int attack_frame)
{
	// For example, attack frame 8 gives image 2, while frames 5 and 11 give -1.
	if (attack_frame < flood_first_frame || attack_frame > flood_last_frame) {
		return -1;
	}
	return attack_frame - flood_first_frame;
}

int Enemy_Wave::current_flood_frame() const
{
	// Outside an attack in progress, with no sprite, or in any animation but "attack", the deck
	// counts as dry.
	if (!attack_started || !sprite || sprite->get_animation() != "attack") {
		return -1;
	}
	return flood_frame(sprite->get_current_frame());
}

void Enemy_Wave::draw_back()
{
	int frame = current_flood_frame();
	if (frame < 0) {
		return;
	}
	velk::Battle_Game *battle = get_battle();
	// The flood frame indexes straight into the "deck_water" images; a missing sprite or image
	// draws nothing.
	tav::gfx::Image *water = deck_water ? deck_water->get_image(frame) : nullptr;
	if (battle && water) {
		// The water is drawn at the battle's own offset rather than at the Wave's position.
		tav::util::Point<int> at = battle->get_offset();
		water->draw({static_cast<float>(at.x), static_cast<float>(at.y)});
	}
}
