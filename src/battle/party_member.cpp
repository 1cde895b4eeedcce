// A party member in battle: the turn, walking up and striking, defending, running away, taking damage, the
// second chance, game over and the member's drawing.
#include "battle/party_member.h"

#include <cstdint>

#include "battle/battle_game.h"
#include "battle/battle_milestones.h"
#include "battle/battle_rules.h"
#include "battle/transitions.h"
#include "core/general.h"
#include "core/globals.h"
#include "core/items.h"
#include "core/dialogue_step.h"
#include "core/story/area_script.h"
#include "sprock/image.h"
#include "sprock/mml.h"
#include "sprock/notifications.h"
#include "sprock/sprite.h"
#include "sprock/sprock.h"
#include "sprock/util.h"
#include "velk/battle_game.h"
#include "velk/general.h"
#include "velk/globals.h"
#include "velk/instance.h"
#include "velk/inventory.h"
#include "velk/omnipresent.h"
#include "velk/output.h"
#include "velk/stats.h"
#include "velk/system.h"
#include "velk/task.h"
#include "velk/text_format.h"

namespace {

constexpr int text_wren_talk = 1664;
constexpr int text_brann_talk = 1665;
constexpr int text_second_chance = 1354;
constexpr int text_game_over = 1355;

constexpr int second_chance_achievement = 4;
// After a turn with a notice still on screen, the next turn waits this long so it can be read.
constexpr int notice_delay = 2000;

// The slot holding a Second Chance, or -1.
int carried_second_chance_slot()
{
	velk::Globals::Instance *game = saved_game();
	return game ? second_chance_slot(game->inventory) : -1;
}

// The wipe into the battle has ended: the panels have shown. Once they have, a later hiding (the last boss's
// final blow hides them for the story) does not hold a member's turn for ever.
bool panels_up(velk::Battle_Game *battle)
{
	if (Ferrowyn_Battle_Game *game_battle = dynamic_cast<Ferrowyn_Battle_Game *>(battle))
		if (game_battle->are_panels_seen())
			return true;
	return battle->get_enemy_stats_shown() || battle->get_player_stats_shown();
}

void play(tav::audio::MML *sound)
{
	if (sound)
		velk::play_sound(sound);
}

} // namespace

Ferrowyn_Battle_Player::Ferrowyn_Battle_Player(int index)
	: velk::Battle_Player(index == 0 ? "Wren" : "Brann", index)
{
	// Without stats, a weapon, or the object interface, weapon_sprite stays empty, and draw then
	// shows the body alone; a weapon id of 0 means bare hands.
	if (!player_stats || player_stats->weapon.id == 0 || !velk::globals || !velk::globals->object_interface)
		return;
	velk::Object weapon =
		velk::globals->object_interface->make_object(velk::OBJECT_WEAPON, player_stats->weapon.id, 1);
	weapon_sprite.reset(velk::globals->object_interface->get_sprite(weapon));
}

Ferrowyn_Battle_Player::~Ferrowyn_Battle_Player()
{
	// Screens answer members by ticket, so closing them here leaves none still up to answer a
	// member that no longer exists.
	close_screens();
}

bool Ferrowyn_Battle_Player::start()
{
	if (velk::Battle_Game *battle = get_battle()) {
		// The run-away step gets its own task in the battle; the handle lets ran_away hand it to
		// the dialogue, so the battle ends once the message is read. With no battle the handle
		// stays empty.
		velk::Task *task = new_task_in(battle);
		auto *step = new Ran_Away_Step(task);
		task->get_steps().push_back(step);
		ran_away_step = velk::Step::handle_of<velk::Step>(step);
	}
	return velk::Battle_Player::start();
}

// ---- the turn ----

bool Ferrowyn_Battle_Player::take_turn()
{
	velk::Battle_Game *battle = get_battle();
	if (!battle)
		return true;
	// On the final blow Wren skips the panel check, since the story hides the panels. The first
	// poll queues the talk, and later polls wait while any dialogue is active.
	if (name == "Wren" && milestone(milestone_final_blow)) {
		if (!intro_talk_done) {
			intro_talk_done = true;
			queue_last_battle_talk();
			return false;
		}
		if (velk::globals->dialogue_active(battle, false))
			return false;
	} else if (!menu_shown && !panels_up(battle)) {
		return false; // the wipe into the battle still runs
	}
	// Opening the menu can fail, for example while another screen is up; the next poll tries
	// again.
	if (!menu_shown) {
		start_selecting_action();
		if (!menu_shown)
			return false;
	}
	// turn_done is set by walk_back or by the default branch of handle_action. While the command
	// menu is open (ACTION_CHOOSING), nothing runs and the member keeps waiting.
	if (!turn_done) {
		if (action != ACTION_CHOOSING)
			handle_action();
		return false;
	}
	// Both flags are cleared so the next turn opens the menu afresh.
	menu_shown = false;
	turn_done = false;
	if (!tav::gfx::get_current_notification().empty())
		battle->start_delay(notice_delay);
	return true;
}

void Ferrowyn_Battle_Player::queue_last_battle_talk()
{
	velk::Battle_Game *battle = get_battle();
	// Both dialogue steps share one task, so Brann's line plays only after Wren's has ended.
	velk::Task *task = new_task_in(battle);
	const std::string tag_end = velk::globals->tag_end();
	task->get_steps().push_back(new Dialogue_Step(velk::translate(text_wren) + tag_end,
		velk::translate(text_wren_talk), velk::DIALOGUE_SPEECH, velk::DIALOGUE_BOTTOM, task, false));
	task->get_steps().push_back(new Dialogue_Step(velk::translate(text_brann) + tag_end,
		velk::translate(text_brann_talk), velk::DIALOGUE_SPEECH, velk::DIALOGUE_BOTTOM, task, false));
}

void Ferrowyn_Battle_Player::handle_action()
{
	switch (action) {
	case ACTION_ATTACK:
		handle_attack();
		break;
	case ACTION_ITEM:
		handle_item();
		break;
	case ACTION_SPELL:
		handle_spell();
		break;
	case ACTION_VAMPIRE:
		handle_vampire();
		break;
	case ACTION_RUN:
	case ACTION_BROWSE:
		break;
	// Covers ACTION_DEFEND and any value not named above.
	default: // defending: the delay it started has passed
		turn_done = true;
		break;
	}
}

bool Ferrowyn_Battle_Player::walk_forward()
{
	// walk_offset.x is in tiles; party_rules decides the step and whether the member has arrived.
	party_rules::Walk walk = party_rules::walk_forward(walk_offset.x, walk_speed);
	walk_offset.x = walk.offset;
	return walk.arrived;
}

bool Ferrowyn_Battle_Player::walk_back()
{
	party_rules::Walk walk = party_rules::walk_back(walk_offset.x, walk_speed);
	walk_offset.x = walk.offset;
	// Arriving home ends the turn, and take_turn returns true on its next poll.
	if (walk.arrived) {
		set_animation("stand_w");
		turn_done = true;
	}
	return walk.arrived;
}

void Ferrowyn_Battle_Player::set_animation(const std::string &animation)
{
	if (sprite)
		sprite->set_animation(animation);
}

std::string Ferrowyn_Battle_Player::strike_animation() const
{
	int weapon = player_stats ? player_stats->weapon.id : 0;
	if (weapon == 0)
		return "punch";
	if (is_knife(weapon))
		return "stab";
	if (is_sickle(weapon))
		return "reap";
	return "attack";
}

void Ferrowyn_Battle_Player::handle_attack()
{
	// Stage 0 is choosing the target. Stage 1 walks up, stage 2 waits for the swing to end and
	// then hits, and stage 3 walks back.
	switch (attack_stage) {
	case 1:
		if (walk_forward()) {
			attack_stage = 2;
			std::string strike = strike_animation();
			// A sprite without that swing strikes at once rather than waiting on a looping walk.
			striking = sprite && sprite->set_animation(strike);
			if (weapon_sprite)
				weapon_sprite->set_animation(strike);
			if (Ferrowyn_Globals *g = game_globals())
				play(g->sfx_melee.get());
		}
		break;
	case 2:
		// When no swing started, the hit lands on the tick after arrival instead of waiting on the
		// sprite.
		if (!striking || sprite->is_finished()) {
			if (velk::Battle_Entity *target = strike_target())
				get_battle()->hit(this, target, 1.0f, 0, 0);
			set_animation("walk_e");
			attack_stage = 3;
		}
		break;
	case 3:
		walk_back();
		break;
	default: // choosing the target: the keys decide
		break;
	}
}

velk::Battle_Entity *Ferrowyn_Battle_Player::strike_target()
{
	velk::Battle_Game *battle = get_battle();
	if (!battle)
		return nullptr;
	// The confirmed target, unless it has left the battle meanwhile (then whoever stands in its place).
	for (velk::Battle_Entity *entity : battle->get_all_entities()) {
		if (entity == attack_target)
			return entity;
	}
	// Falls back to the entity at target_index among the selectable ones, then to the first of
	// them. It returns null only when nothing can be selected.
	std::vector<velk::Battle_Entity *> selectable = get_entities_that_can_be_selected();
	if (target_index >= 0 && target_index < static_cast<int>(selectable.size()))
		return selectable[static_cast<size_t>(target_index)];
	return selectable.empty() ? nullptr : selectable.front();
}

// ---- running away ----

void Ferrowyn_Battle_Player::run()
{
	// Polled every tick, not only on this member's turn, so both members walk off together.
	if (running)
		handle_run();
}

void Ferrowyn_Battle_Player::set_running(bool value)
{
	running = value;
	if (running)
		set_animation("walk_e");
}

void Ferrowyn_Battle_Player::handle_run()
{
	// The offset grows every tick. Checks start once the member has gone a whole tile, about 20
	// ticks at 0.05 per tick.
	walk_offset.x += walk_speed;
	velk::Battle_Game *battle = get_battle();
	if (!battle || run_handled || walk_offset.x < 1.0f)
		return;
	// Only the first member still standing leads the party off the field.
	for (velk::Battle_Entity *member : battle->get_players()) {
		velk::Base_Stats *s = member->get_stats();
		if (s && s->hp > 0) {
			if (member != this)
				return;
			break;
		}
	}
	run_handled = true;
	ran_away();
}

void Ferrowyn_Battle_Player::ran_away()
{
	velk::Battle_Game *battle = get_battle();
	velk::Globals::Instance *game = saved_game();
	// With no saved game the cost is worked out from 0 gold. A cost under 1 ends the battle at
	// once, with no message.
	int lost = battle_rules::run_away_cost(game ? game->get_gold() : 0);
	if (lost < 1) {
		battle->set_done(true);
		return;
	}
	// The message carries ran_away_step, which ends the battle once it is read. The gold is taken
	// as the message opens.
	velk::globals->do_dialogue("", velk::format_translation(battle_rules::ran_away_text_id, {lost}),
		velk::DIALOGUE_MESSAGE, velk::DIALOGUE_BOTTOM, ran_away_step.get());
	game->add_gold(-lost);
}

// ---- taking damage ----

void Ferrowyn_Battle_Player::take_damage(int amount, int kind, int number_offset)
{
	// An amount of 0 skips the base damage but still runs the knockout check below.
	if (amount != 0)
		velk::Battle_Entity::take_damage(amount, kind, number_offset);
	if (!stats)
		return;
	if (stats->hp > 0) {
		velk::rumble(500);
		return;
	}
	Ferrowyn_Battle_Game *battle = current_battle();
	// fall_outcome chooses among four results, based on whether the battle ends without the party,
	// whether another member stands, and whether a Second Chance is carried.
	const bool battle_ends_anyway = battle && battle->ends_without_party();
	party_rules::Fall fall =
		party_rules::fall_outcome(battle_ends_anyway, another_member_standing(), carried_second_chance_slot() >= 0);
	switch (fall) {
	case party_rules::Fall::down_no_end:
		// down_no_end keeps the member's status, while down clears it.
		set_animation("dead");
		velk::rumble(500);
		break;
	case party_rules::Fall::down:
		set_animation("dead");
		stats->status = 0;
		velk::rumble(1000);
		break;
	case party_rules::Fall::second_chance:
		use_second_chance();
		break;
	case party_rules::Fall::game_over:
		game_over();
		break;
	}
}

bool Ferrowyn_Battle_Player::another_member_standing() const
{
	velk::Globals::Instance *game = saved_game();
	if (!game)
		return false;
	// Reads the hp of the saved party, not the battle's stats, and skips this member's own index.
	for (size_t i = 0; i < game->players.size(); i++) {
		if (static_cast<int>(i) != index && game->players[i].base.hp > 0)
			return true;
	}
	return false;
}

void Ferrowyn_Battle_Player::use_second_chance()
{
	velk::Globals::Instance *game = saved_game();
	int slot = carried_second_chance_slot();
	if (!game || slot < 0)
		return;
	// Only one Second Chance is used up. Every member, this one included, gets full hp and mp back
	// and stands again.
	game->inventory.remove(slot, 1);
	for (velk::Player_Stats &member : game->players) {
		member.base.hp = member.base.fixed.max_hp;
		member.base.mp = member.base.fixed.max_mp;
	}
	if (velk::Battle_Game *battle = get_battle()) {
		for (velk::Battle_Entity *member : battle->get_players()) {
			if (member->get_sprite())
				member->get_sprite()->set_animation("stand_w");
		}
	}
	if (Ferrowyn_Globals *g = game_globals())
		play(g->sfx_second_chance.get());
	tav::gfx::add_notification(velk::translate(text_second_chance));
	report_achievement(second_chance_achievement);
	velk::rumble(1000);
}

void Ferrowyn_Battle_Player::game_over()
{
	// The fallen pose and cleared status come before the early return, so a second hit during game
	// over still shows the member dead.
	set_animation("dead");
	stats->status = 0;
	velk::Battle_Game *battle = get_battle();
	// A member hit again after the fall (an attack on the whole party) must not start it twice.
	if (battle && battle->is_gameover())
		return;
	tav::audio::stop_music();
	if (velk::globals->gameover_music)
		velk::play_sound(velk::globals->gameover_music.get(), tav::sprock::music_volume, true);
	tav::gfx::add_notification(velk::translate(text_game_over));
	if (battle)
		battle->set_gameover(true);
	// The fade starts gameover_fade_time before gameover_delay, so it ends exactly at the delay.
	// For example, a 3000 ms delay with a 1000 ms fade starts fading at 2000.
	if (velk::globals->omnipresent_game) {
		velk::globals->omnipresent_game->start_fade(velk::globals->gameover_fade_colour,
			velk::globals->gameover_delay - velk::globals->gameover_fade_time, velk::globals->gameover_fade_time);
	}
	velk::rumble(1000);
}

// ---- drawing ----

tav::util::Point<float> Ferrowyn_Battle_Player::get_draw_pos()
{
	tav::util::Point<float> pos = velk::Battle_Player::get_draw_pos();
	const int screen_h = tav::sprock::screen_size.h;
	// Integer halving: a screen 121 high lowers the party 20 pixels. One 80 high gives (80 - 81) /
	// 2, which is 0.
	if (screen_h > 79)
		pos.y += static_cast<float>((screen_h - 81) / 2);
	const float tile = static_cast<float>(tav::sprock::tile_size);
	// walk_offset is in tiles, so it is scaled to pixels here.
	pos.x += walk_offset.x * tile;
	pos.y += walk_offset.y * tile;
	return pos;
}

tav::util::Point<int> Ferrowyn_Battle_Player::frame_size() const
{
	tav::gfx::Image *image = sprite ? sprite->get_current_image() : nullptr;
	// Gives 0 by 0 when there is no sprite or frame.
	return image ? tav::util::Point<int>{image->size.w, image->size.h} : tav::util::Point<int>{0, 0};
}

tav::util::Point<float> Ferrowyn_Battle_Player::frame_pos()
{
	tav::util::Point<int> size = frame_size();
	const int tile = tav::sprock::tile_size;
	tav::util::Point<float> pos = get_draw_pos();
	// Centred with integer division. A 24-pixel frame in a 16-pixel tile starts 4 pixels before
	// the tile on each axis.
	return {pos.x + static_cast<float>((tile - size.x) / 2), pos.y + static_cast<float>((tile - size.y) / 2)};
}

void Ferrowyn_Battle_Player::draw()
{
	tav::gfx::Image *image = sprite ? sprite->get_current_image() : nullptr;
	if (!image)
		return;
	tav::util::Point<float> at = frame_pos();
	image->draw(at);
	// The weapon is drawn only during the swing, stage 2 of an attack.
	if (action != ACTION_ATTACK || attack_stage != 2 || !weapon_sprite)
		return;
	// Matches the weapon's frame to the body's current frame before drawing.
	weapon_sprite->sync_with(sprite, false);
	if (tav::gfx::Image *weapon = weapon_sprite->get_current_image()) {
		// Shifted by the size difference so the bottom-right corners of weapon and body meet. A
		// weapon 8 pixels wider than the body starts 8 pixels further left.
		weapon->draw({at.x - static_cast<float>(weapon->size.w - image->size.w),
			at.y - static_cast<float>(weapon->size.h - image->size.h)});
	}
}
