// A party member fighting, bound to its member of the saved game.
#include "velk/battle_player.h"

#include "sprock/mml.h"
#include "sprock/notifications.h"
#include "sprock/sprite.h"
#include "sprock/sprock.h"
#include "sprock/util.h"
#include "velk/battle_game.h"
#include "velk/general.h"
#include "velk/globals.h"
#include "velk/instance.h"
#include "velk/omnipresent.h"
#include "velk/output.h"
#include "velk/stats.h"

namespace velk {

namespace {

constexpr int text_party_down = 1355;

// Reads the saved party rather than the battle's fighters, so any member with hp above 0 counts,
// whether fighting or not.
bool any_member_standing()
{
	if (!globals || !globals->instance) {
		return false;
	}
	for (const Player_Stats &member : globals->instance->players) {
		if (member.base.hp > 0) {
			return true;
		}
	}
	return false;
}

} // namespace

Battle_Player::Battle_Player(std::string name, int index) : Battle_Entity(PLAYER, std::move(name)), index(index)
{
	// With no instance or an out-of-range index, the error is logged and stats, player_stats and
	// sprite are left unbound.
	if (!globals || !globals->instance || index < 0 ||
		static_cast<size_t>(index) >= globals->instance->players.size()) {
		tav::util::errormsg("Battle_Player: no party member %d\n", index);
		return;
	}
	player_stats = &globals->instance->players[static_cast<size_t>(index)];
	stats = &player_stats->base;
	sprite = player_stats->sprite;
	if (sprite) {
		// A member already at 0 hp enters the battle in the dead pose.
		sprite->set_animation(stats->hp <= 0 ? "dead" : "stand_w");
	}
}

bool Battle_Player::start()
{
	return true;
}

void Battle_Player::draw_fore() {}

// Always false: the battle reads a member's fall from hp, through hp_of and is_standing.
bool Battle_Player::is_dead()
{
	return false;
}

// x is two tiles short of the screen's right edge, counted in whole tiles, and rows step by a tile
// and a third. With tile 16 and width 320, x = 16*18 = 288, and index 1 gives y = 24 + 21 = 45.
tav::util::Point<float> Battle_Player::draw_pos(int index, int tile_size, int screen_width)
{
	int t = tile_size;
	int x = t * (screen_width / t - 2);
	int y = static_cast<int>(t * 1.5 + index * (t + t / 3));
	return {static_cast<float>(x), static_cast<float>(y)};
}

tav::util::Point<float> Battle_Player::get_draw_pos()
{
	// A zero or negative tile size becomes 1 so draw_pos never divides by zero.
	int t = tav::sprock::tile_size > 0 ? tav::sprock::tile_size : 1;
	return draw_pos(index, t, tav::sprock::screen_size.w);
}

tav::util::Point<float> Battle_Player::get_anchor()
{
	return get_draw_pos();
}

void Battle_Player::take_damage(int amount, int kind, int number_offset)
{
	Battle_Entity::take_damage(amount, kind, number_offset);
	if (!stats) {
		return;
	}
	// A survivor only rumbles. A fall sets the dead pose and clears status, and game over starts
	// only when no saved member stands.
	if (stats->hp > 0) {
		rumble(500);
		return;
	}
	if (sprite) {
		sprite->set_animation("dead");
	}
	stats->status = 0;
	if (any_member_standing()) {
		rumble(1000);
		return;
	}

	Battle_Game *battle = get_battle();
	// A fallen member hit again (an attack on every member) must not start game over twice.
	if (battle && battle->is_gameover()) {
		return;
	}
	tav::audio::stop_music();
	if (globals) {
		play_sound(globals->gameover_music.get(), tav::sprock::music_volume, true);
	}
	tav::gfx::add_notification(translate(text_party_down));
	if (battle) {
		battle->set_gameover(true);
	}
	if (globals && globals->omnipresent_game) {
		// The fade is handed gameover_delay minus gameover_fade_time, then the fade time, so 3000
		// and 1000 give 2000 and 1000.
		globals->omnipresent_game->start_fade(globals->gameover_fade_colour,
			globals->gameover_delay - globals->gameover_fade_time, globals->gameover_fade_time);
	}
	rumble(1000);
}

} // namespace velk
