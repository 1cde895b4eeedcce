// The battle base: turns, poison, clean-up, the closing sequence, game over and the boss retry.
#include "velk/battle_game.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "sprock/error.h"
#include "sprock/image.h"
#include "sprock/mml.h"
#include "sprock/mt19937ar.h"
#include "sprock/notifications.h"
#include "sprock/sprite.h"
#include "sprock/sprock.h"
#include "sprock/util.h"
#include "velk/area_game.h"
#include "velk/battle_end_step.h"
#include "velk/battle_enemy.h"
#include "velk/battle_player.h"
#include "velk/battle_rules.h"
#include "velk/general.h"
#include "velk/globals.h"
#include "velk/instance.h"
#include "velk/omnipresent.h"
#include "velk/output.h"
#include "velk/stats.h"
#include "velk/system.h"
#include "velk/task.h"
#include "velk/text_format.h"
#include "wulx3/wulx3.h"

namespace velk {

namespace {

// Caps the frame search; a background with more numbered frames keeps only the first 1000.
constexpr int max_background_frames = 1000;
// Milliseconds added to the tick count by start_delay when enemies strike first.
constexpr int first_strike_delay = 2000;

constexpr int text_enemies_first = 1000;
constexpr int text_gold_found = 1001;
constexpr int text_experience_gained = 1002;
constexpr int text_poisoned = 1008;

bool is_standing(const Battle_Entity *fighter)
{
	// get_stats is not const because it copies the name into the stats; a fighter without stats is
	// not standing.
	const Base_Stats *s = const_cast<Battle_Entity *>(fighter)->get_stats();
	return s && s->hp > 0;
}

int hp_of(Battle_Entity *fighter)
{
	Base_Stats *s = fighter->get_stats();
	// No stats counts as 0 hp, so such a fighter is treated as fallen.
	return s ? s->hp : 0;
}

// Plays a new score as the platform's current music (the old one is the caller's concern).
void start_music(const std::string &name)
{
	try {
		tav::audio::play_music(name);
	} catch (const tav::util::Error &e) {
		tav::util::errormsg("Battle music %s: %s\n", name.c_str(), e.error_message.c_str());
	}
}

bool is_back_press(const WULX_Event *event)
{
	if (!globals) {
		return false;
	}
	if (event->type == WULX_KEY_DOWN && event->keyboard.code == globals->key_b2) {
		return true;
	}
	return event->type == WULX_JOY_DOWN && event->joystick.button == globals->joy_b2;
}

} // namespace

// Entry point for Generic_Callback_Step, which passes the battle as void *. Each call lowers
// waiting_for_hit by one, never below zero.
void battle_hit_callback(void *battle)
{
	if (battle) {
		static_cast<Battle_Game *>(battle)->hit_done();
	}
}

Battle_Game::Battle_Game(std::string background, int frame_delay) : frame_delay(frame_delay)
{
	levelled.assign(static_cast<size_t>(party_size()), false);
	// No name: the game draws the battle without a background.
	for (int i = 1; !background.empty() && i <= max_background_frames; i++) {
		// Frames are read as battle_bgs/<name>1.tga, <name>2.tga and so on, stopping at the first
		// file that fails to load, so a gap ends the sequence.
		std::string name = "battle_bgs/" + background + std::to_string(i) + ".tga";
		try {
			backgrounds.push_back(std::make_unique<tav::gfx::Image>(name, false, false));
		} catch (const tav::util::Error &) {
			break;
		}
	}
	if (backgrounds.empty() && !background.empty()) {
		tav::util::errormsg("Battle background \"%s\" has no frames (battle_bgs/%s1.tga)\n", background.c_str(),
			background.c_str());
	}
	start_time = Globals::get_ticks();
}

Battle_Game::~Battle_Game()
{
	entities.clear();
	backgrounds.clear();
	// A battle that never started never took the area's music.
	if (music_taken && globals && globals->area_game) {
		// The battle's own score is deleted, and the area's paused score is handed back and
		// resumed looping at music_volume.
		delete tav::sprock::music;
		tav::sprock::music = music_backup.release();
		if (tav::sprock::music) {
			tav::sprock::music->play(tav::sprock::music_volume, true);
		}
	}
}

bool Battle_Game::start()
{
	if (globals) {
		play_sound(globals->battle_start_sound.get());
	}
	if (Globals::Instance *game = current_instance()) {
		game->step_count = 0;
	}

	// The area's music waits, paused, for the battle's end.
	if (tav::sprock::music) {
		tav::sprock::music->pause();
	}
	// music_backup now owns the area's score, and music_taken tells the destructor to give it
	// back.
	music_backup.reset(tav::sprock::music);
	tav::sprock::music = nullptr;
	music_taken = true;
	start_music(boss_battle ? "music/boss.mml" : "music/battle.mml");

	// A member may join between the battle's making and its start (the game's first battle).
	levelled.resize(static_cast<size_t>(party_size()), false);
	for (int i = 0; i < party_size(); i++) {
		// Indices with no created player are skipped, so positions in entities need not match
		// party indices.
		Battle_Player *player = create_player(i);
		if (!player) {
			continue;
		}
		player->set_battle(this);
		player->start();
		entities.emplace_back(player);
	}

	auto *system = new System(this);
	auto *task = new Task(system);
	// The end step is kept so that show_closing_message can tie each closing message to it.
	battle_end_step = new Battle_End_Step(task);
	task->get_steps().push_back(battle_end_step);
	system->get_tasks().push_back(task);
	get_systems().push_back(system);

	// Boss battles never open with the enemies. Otherwise turn jumps to the first entry after the
	// party, and the first turn waits first_strike_delay.
	if (!boss_battle && enemies_strike_first(tav::util::rand(1, 100))) {
		// The first enemy follows the party in the list, however many the party are.
		turn = static_cast<int>(get_players().size());
		tav::gfx::add_notification(translate(text_enemies_first));
		start_delay(first_strike_delay);
	}
	return true;
}

void Battle_Game::handle_event(WULX_Event *event)
{
	if (!event) {
		return;
	}
	Battle_Entity *fighter = (turn >= 0 && turn < static_cast<int>(entities.size())) ? entities[turn].get() : nullptr;
	if (fighter) {
		fighter->handle_event(event);
		// On an enemy's turn the back button opens the mini pause and Game never sees the event;
		// is_back_press is false without globals.
		if (fighter->get_type() == Battle_Entity::ENEMY && is_back_press(event) && !retry_gui_shown) {
			globals->mini_pause();
			return;
		}
	}
	Game::handle_event(event);
}

void Battle_Game::draw_fore()
{
	Game::draw_fore();
}

void Battle_Game::lost_device()
{
	Game::lost_device();
	for (auto &fighter : entities) {
		fighter->lost_device();
	}
}

void Battle_Game::found_device()
{
	Game::found_device();
	for (auto &fighter : entities) {
		fighter->found_device();
	}
}

void Battle_Game::resize(tav::util::Size<int> new_size)
{
	for (auto &fighter : entities) {
		fighter->resize(new_size);
	}
}

void Battle_Game::start_transition_in()
{
	rumble(1000);
}

// ---- the turn loop ----

bool Battle_Game::run()
{
	// By index: a fighter's run may add fighters (an enemy that splits).
	for (size_t i = 0; i < entities.size(); i++) {
		entities[i]->run();
	}
	// enemies_down means no enemy still has hp, even if dead enemies remain in the list.
	bool players_down = !any_player_standing();
	bool enemies_down = get_enemies().empty();

	// Fighters may have been added or removed since the last frame, so turn is pulled back into
	// range.
	if (turn < 0 || turn >= static_cast<int>(entities.size())) {
		turn = 0;
	}
	if (players_down && enemies_down) {
		return end_test();
	}
	// Turns go on while enemies stand or a fighter is part-way through its turn. Once all enemies
	// are down and nobody is acting, clean_up leads toward victory.
	if (!enemies_down || turn == acting) {
		return take_turns(players_down, enemies_down);
	}
	return clean_up();
}

bool Battle_Game::take_turns(bool players_down, bool)
{
	if (entities.empty()) {
		return wait(players_down);
	}
	if (Globals::get_ticks() < next_turn_time) {
		return wait(players_down);
	}
	Battle_Entity *fighter = entities[turn].get();
	Base_Stats *s = fighter->get_stats();
	// Status is read before the turn, so poison ticks only for a fighter that was poisoned when
	// its turn began, not one poisoned during it.
	int status_at_start = s ? s->status : 0;
	// A new turn begins only when no floating damage number is pending. It then marks the fighter
	// acting and counts turns_begun, and later frames continue it through act.
	if (turn != acting) {
		if (waiting_for_hit != 0) {
			return wait(players_down);
		}
		if (players_down) {
			return end_test();
		}
		acting = turn;
		turns_begun++;
	}
	return act(fighter, status_at_start);
}

bool Battle_Game::act(Battle_Entity *fighter, int status_at_start)
{
	// A fallen fighter's turn is skipped straight to advance.
	if (hp_of(fighter) > 0) {
		// false means the turn is not finished: acting stays set and act runs again next frame.
		if (!fighter->take_turn()) {
			return wait(!any_player_standing());
		}
		Base_Stats *s = fighter->get_stats();
		// Poison (status 1) costs 5 percent of max hp after the turn, and a fighter it kills loses
		// the poison status.
		if (s && s->hp > 0 && status_at_start == 1) {
			fighter->take_damage(poison_damage(s->fixed.max_hp), Battle_Entity::DAMAGE_POISON, 0);
			// An enemy killed by poison plays its die sound; every other case, including a fallen
			// member, plays the poison sound.
			if (fighter->get_type() == Battle_Entity::ENEMY && s->hp <= 0) {
				static_cast<Battle_Enemy *>(fighter)->play_die_sound();
			} else if (globals) {
				play_sound(globals->poison_sound.get());
			}
			if (s->hp <= 0) {
				s->status = 0;
			}
		}
	}

	if (any_player_standing()) {
		return advance(false);
	}
	if (get_enemies().empty()) {
		return end_test();
	}
	// With the party down and enemies left, advance moves the turn once and heads for end_test.
	return advance(true);
}

bool Battle_Game::advance(bool stop)
{
	int n = static_cast<int>(entities.size());
	if (n == 0) {
		acting = -1;
		return stop ? end_test() : clean_up();
	}
	// Fallen party members keep their places but never get turns; one round at most.
	for (int step = 0; step < n; step++) {
		// Take three members and two enemies, with member 2 fallen, starting from turn 1: turn
		// passes 2 and stops at 3. There are at most n steps, so an all-fallen list still ends.
		turn = (turn + 1) % n;
		acting = -1;
		if (stop) {
			return end_test();
		}
		Battle_Entity *next = entities[turn].get();
		if (!(next->get_type() == Battle_Entity::PLAYER && hp_of(next) <= 0)) {
			break;
		}
	}
	return clean_up();
}

// It does not wait: it picks end_test when the party is down and clean_up otherwise.
bool Battle_Game::wait(bool players_down)
{
	if (players_down) {
		return end_test();
	}
	return clean_up();
}

bool Battle_Game::clean_up()
{
	if (entities.empty()) {
		return victory();
	}
	// Only a fighter taken out of the list before the turn (or the acting fighter) moves them:
	// both then still name the same fighter.
	for (size_t i = 0; i < entities.size();) {
		Battle_Entity *fighter = entities[i].get();
		// Only dead enemies that ask to be removed leave the list; members always keep their
		// places.
		bool remove = fighter->is_dead() && fighter->get_type() == Battle_Entity::ENEMY &&
			static_cast<Battle_Enemy *>(fighter)->remove_when_dead();
		if (!remove) {
			i++;
			continue;
		}
		int index = static_cast<int>(i);
		entities.erase(entities.begin() + static_cast<std::ptrdiff_t>(i));
		// Indices above the removed one shift down, so turn 3 becomes 2 after index 1 is removed
		// and still names the same fighter. An acting fighter that was removed clears acting.
		if (turn > index) {
			turn--;
		}
		if (acting > index) {
			acting--;
		} else if (acting == index) {
			acting = -1;
		}
	}
	if (turn >= static_cast<int>(entities.size())) {
		turn = 0;
	}

	// Any living enemy keeps the battle going. Otherwise victory runs, and it runs again every
	// frame while this holds.
	for (auto &fighter : entities) {
		if (fighter->get_type() == Battle_Entity::ENEMY && !fighter->is_dead()) {
			return end_test();
		}
	}
	return victory();
}

// ---- the closing sequence ----

void Battle_Game::show_closing_message(const std::string &text)
{
	if (globals) {
		globals->do_dialogue("", text, DIALOGUE_MESSAGE, DIALOGUE_BOTTOM, battle_end_step);
	}
}

// Each call advances at most one closing stage, gated by end_signals: gold at 0, experience at 1,
// found object at 2, member i's level-ups at i+3, and done at party_size+3. A stage with nothing
// to show adds to end_signals itself; later stages wait until battle_end_signal raises it. A party
// of two finishes at 5.
bool Battle_Game::victory()
{
	enemy_stats_shown = false;
	player_stats_shown = false;
	Globals::Instance *game = current_instance();

	if (!gold_shown) {
		gold_shown = true;
		// With no gold there is no victory music and no message, and the stage passes at once.
		if (gold == 0) {
			end_signals++;
		} else {
			delete tav::sprock::music;
			tav::sprock::music = nullptr;
			start_music("music/victory.mml");
			if (game) {
				for (Player_Stats &member : game->players) {
					if (member.base.hp > 0 && member.sprite) {
						member.sprite->set_animation("victory");
					}
				}
				game->add_gold(gold);
			}
			show_closing_message(format_translation(text_gold_found, {gold}));
		}
	} else if (!experience_given) {
		if (end_signals >= 1) {
			experience_given = true;
			if (experience == 0) {
				end_signals++;
			} else {
				if (game) {
					for (Player_Stats &member : game->players) {
						if (member.base.hp > 0) {
							// Only standing members gain, and the sum is clamped, so 2147483000
							// plus 1000 stays at INT_MAX.
							std::int64_t sum = static_cast<std::int64_t>(member.experience) + experience;
							member.experience = static_cast<int>(std::clamp<std::int64_t>(sum, INT_MIN, INT_MAX));
						}
					}
				}
				show_closing_message(format_translation(text_experience_gained, {experience}));
			}
		}
	} else if (!found_object_given) {
		if (end_signals >= 2) {
			found_object_given = true;
			Object found = get_found_object();
			// Skipped when there is no object or no saved game to put it in.
			if (found.type == OBJECT_NONE || !game) {
				end_signals++;
			} else {
				// A partly stored object shows the full-inventory message.
				bool all_in = offer_to_inventory(game->inventory, found);
				std::string language = globals ? globals->language : "English";
				show_closing_message(found_object_message(found, all_in, translate_english(found.name), language));
			}
		}
	} else if (end_signals >= 3 && end_signals <= party_size() + 2) {
		for (int i = 0; i < party_size() && static_cast<size_t>(i) < levelled.size(); i++) {
			// Member i is handled once end_signals exceeds i+2, and levelled keeps it from being
			// handled twice. A member with no level-up adds to end_signals, which can open the
			// next member in the same loop.
			if (levelled[static_cast<size_t>(i)] || end_signals <= i + 2) {
				continue;
			}
			levelled[static_cast<size_t>(i)] = true;
			int gained = level_up(i);
			if (gained == 0) {
				end_signals++;
			} else {
				std::string name = translate_english(game->players[static_cast<size_t>(i)].name);
				show_closing_message(level_up_message(name, gained));
			}
		}
	}

	if (end_signals >= party_size() + 3 && !done) {
		set_done(true);
	}
	return end_test();
}

// ---- the end of a battle ----

bool Battle_Game::end_test()
{
	// Until game over has lasted gameover_delay, the battle just runs its systems and reports
	// true.
	if (!gameover || Globals::get_ticks() < gameover_time + (globals ? globals->gameover_delay : 0)) {
		return run_systems();
	}
	if (globals && globals->area_game) {
		Area_Game *area = globals->area_game;
		globals->area_game = nullptr;
		delete area;
	}
	// After the delay the area game is deleted. An ordinary battle then clears retrying_boss and
	// returns false. A boss battle shows the retry GUI once and ends the fade, and returns false
	// only after the choice arrives, copying the answer into retrying_boss.
	if (!boss_battle) {
		if (globals) {
			globals->retrying_boss = false;
		}
		return false;
	}
	if (!retry_gui_shown) {
		retry_gui_shown = true;
		show_retry_boss_gui();
		if (globals && globals->omnipresent_game) {
			globals->omnipresent_game->end_fade();
		}
		return run_systems();
	}
	if (retry_choice_received) {
		if (globals) {
			globals->retrying_boss = globals->retry_boss_answer;
		}
		return false;
	}
	return run_systems();
}

bool Battle_Game::run_systems()
{
	// Game::run's result is not passed on; the battle always reports true here.
	Game::run();
	return true;
}

// ---- hits ----

int Battle_Game::hit(Battle_Entity *attacker, Battle_Entity *target, float multiplier, int number_offset, int damage)
{
	if (!attacker || !target || !target->get_stats()) {
		return 0;
	}
	// 0 asks for a computed damage. get_damage yields 0 only when stats are missing, since
	// base_damage never goes below 1.
	if (damage == 0) {
		damage = get_damage(attacker, target, number_offset);
		if (damage == 0) {
			return 0;
		}
	}
	// 10 damage at multiplier 0.5 gives 5, and scaled_hit keeps positive damage at 1 or more.
	int amount = scaled_hit(damage, multiplier);
	target->take_damage(amount, Battle_Entity::DAMAGE_HIT, number_offset);

	Base_Stats *t = target->get_stats();
	// Only a survivor can be poisoned; the base get_poison_odds of 0 never poisons.
	if (t->hp > 0) {
		int draw = tav::util::rand(0, 1000);
		if (poison_takes(draw, attacker->get_poison_odds())) {
			tav::gfx::add_notification(translate(text_poisoned));
			t->status = 1;
		}
	}
	// A killed enemy plays its die sound if it uses one, else the hit sound, and switches to its
	// die animation.
	if (target->get_type() == Battle_Entity::ENEMY && t->hp < 1) {
		auto *enemy = static_cast<Battle_Enemy *>(target);
		if (enemy->use_death_sound()) {
			enemy->play_die_sound();
		} else if (globals) {
			play_sound(globals->hit_sound.get());
		}
		if (enemy->get_sprite()) {
			enemy->get_sprite()->set_animation("die");
		}
	} else if (globals) {
		play_sound(globals->hit_sound.get());
	}
	start_hit_effect(target);
	return amount;
}

int Battle_Game::get_damage(Battle_Entity *attacker, Battle_Entity *target, int)
{
	Base_Stats *a = attacker->get_stats();
	Base_Stats *t = target->get_stats();
	if (!a || !t) {
		return 0;
	}
	Damage_Side attacking{&a->fixed};
	// Only members bring weapon and armour, and base_damage counts equipment only when both are
	// set.
	if (attacker->get_type() == Battle_Entity::PLAYER) {
		if (Player_Stats *member = static_cast<Battle_Player *>(attacker)->get_player_stats()) {
			attacking.weapon = &member->weapon.stats;
			attacking.armour = &member->armour.stats;
		}
	}
	Damage_Side defending{&t->fixed};
	if (target->get_type() == Battle_Entity::PLAYER) {
		if (Player_Stats *member = static_cast<Battle_Player *>(target)->get_player_stats()) {
			defending.weapon = &member->weapon.stats;
			defending.armour = &member->armour.stats;
		}
	}
	Damage d = base_damage(attacking, defending, tav::util::rand(0, 1000));
	std::string notice = element_notice(d.effect, t->get_name());
	if (!notice.empty()) {
		tav::gfx::add_notification(notice);
	}
	return d.amount;
}

Object Battle_Game::get_found_object()
{
	return Object();
}

int Battle_Game::level_up(int index)
{
	Globals::Instance *game = current_instance();
	if (!game || index < 0 || static_cast<size_t>(index) >= game->players.size()) {
		return 0;
	}
	int gained = apply_level_ups(game->players[static_cast<size_t>(index)], globals->levels);
	// The sound plays only when at least one level was gained.
	if (gained > 0) {
		play_sound(globals->levelup_sound.get());
	}
	return gained;
}

// ---- small operations ----

std::vector<Battle_Entity *> Battle_Game::get_enemies() const
{
	std::vector<Battle_Entity *> list;
	for (const auto &fighter : entities) {
		// Fallen enemies are left out, unlike get_players, which lists fallen members too; start
		// relies on that full count for the first enemy's index.
		if (fighter->get_type() == Battle_Entity::ENEMY && is_standing(fighter.get())) {
			list.push_back(fighter.get());
		}
	}
	return list;
}

std::vector<Battle_Entity *> Battle_Game::get_players() const
{
	std::vector<Battle_Entity *> list;
	for (const auto &fighter : entities) {
		if (fighter->get_type() == Battle_Entity::PLAYER) {
			list.push_back(fighter.get());
		}
	}
	return list;
}

std::vector<Battle_Entity *> Battle_Game::get_all_entities() const
{
	std::vector<Battle_Entity *> list;
	for (const auto &fighter : entities) {
		list.push_back(fighter.get());
	}
	return list;
}

void Battle_Game::add_entity(Battle_Entity *entity)
{
	if (!entity) {
		return;
	}
	// The battle is set on the fighter before the list takes it over.
	entity->set_battle(this);
	entities.emplace_back(entity);
}

void Battle_Game::add_gold(int amount)
{
	// Summed in 64 bits and clamped, so a negative amount subtracts and neither end wraps.
	gold = static_cast<int>(std::clamp<std::int64_t>(static_cast<std::int64_t>(gold) + amount, INT_MIN, INT_MAX));
}

void Battle_Game::add_experience(int amount)
{
	experience = static_cast<int>(
		std::clamp<std::int64_t>(static_cast<std::int64_t>(experience) + amount, INT_MIN, INT_MAX));
}

void Battle_Game::start_delay(int ms)
{
	// A shorter delay never cuts a pending one: with 5000 pending, the clock at 4000 and ms 500,
	// the time stays 5000.
	next_turn_time = std::max(next_turn_time, Globals::get_ticks() + ms);
}

void Battle_Game::inc_waiting_for_hit(int n)
{
	waiting_for_hit += n;
}

void Battle_Game::hit_done()
{
	// Floors at 0, so a surplus callback cannot leave the counter negative.
	waiting_for_hit = std::max(waiting_for_hit - 1, 0);
}

void Battle_Game::battle_end_signal()
{
	end_signals++;
}

void Battle_Game::set_indicator(std::string text, bool flag)
{
	indicator = std::move(text);
	indicator_time = Globals::get_ticks();
	indicator_flag = flag;
}

bool Battle_Game::is_indicator_shown() const
{
	// Empty text is never shown; other text shows for indicator_display_time after set_indicator.
	return !indicator.empty() && Globals::get_ticks() < indicator_time + indicator_display_time;
}

void Battle_Game::set_done(bool value)
{
	// Repeated calls with the same value do nothing, so the transition out starts once.
	if (value == done) {
		return;
	}
	done = value;
	if (done) {
		start_transition_out();
	}
}

void Battle_Game::set_gameover(bool value)
{
	gameover = value;
	if (gameover) {
		// Only setting game over stamps the time that end_test measures the delay from.
		gameover_time = Globals::get_ticks();
	}
}

void Battle_Game::set_music_backup(tav::audio::MML *music)
{
	music_backup.reset(music);
}

tav::util::Point<int> Battle_Game::get_offset() const
{
	if (backgrounds.empty()) {
		return {0, 0};
	}
	tav::util::Size<int> screen = tav::sprock::screen_size;
	tav::util::Size<int> frame = backgrounds.front()->size;
	// Centres the first frame: a 320x240 screen with a 256x192 frame gives (32, 24), and a larger
	// frame gives negative offsets.
	return {(screen.w - frame.w) / 2, (screen.h - frame.h) / 2};
}

bool Battle_Game::any_player_standing() const
{
	for (const auto &fighter : entities) {
		if (fighter->get_type() == Battle_Entity::PLAYER && is_standing(fighter.get())) {
			return true;
		}
	}
	return false;
}

int Battle_Game::party_size() const
{
	Globals::Instance *game = current_instance();
	return game ? static_cast<int>(game->players.size()) : 0;
}

} // namespace velk
