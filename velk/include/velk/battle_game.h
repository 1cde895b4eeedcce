// The battle base: the Game in the battle slot while a turn-based battle is fought. It gives the
// fighters their turns, applies poison, clears away the dead, plays the closing sequence of
// rewards and level-ups, handles a lost battle and the retry of a lost boss battle, and keeps the
// area's music for when the battle ends. The game derives its battles from it.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "sprock/geometry.h"
#include "velk/clock.h"
#include "velk/game.h"
#include "velk/inventory.h"

namespace tav::audio {
class MML;
}
namespace tav::gfx {
class Image;
}

namespace velk {

class Battle_End_Step;
class Battle_Entity;
class Battle_Player;

class Battle_Game : public Game {
public:
	// How long the indicator text shows, in game-clock ms.
	static constexpr Ticks indicator_display_time = 1500;

	// The frames "battle_bgs/<background>1.tga", 2, ... up to the first that does not load, shown
	// frame_delay ms each.
	Battle_Game(std::string background, int frame_delay);
	// Deletes the fighters and the backgrounds; with an area game left, the area's music plays
	// again.
	~Battle_Game() override;

	// The battle's music, the party's fighters, the closing messages' watcher and the enemies'
	// chance to strike first.
	bool start() override;
	// The fighter whose turn it is gets the event first; during an enemy's turn the back button
	// opens the quit question.
	void handle_event(WULX_Event *event) override;
	// One tick of the turn loop, the closing sequence or the game-over wait; false once a lost
	// battle is over, and the engine then deletes the battle.
	bool run() override;
	void draw() override = 0;
	void draw_fore() override;
	void lost_device() override;
	void found_device() override;
	void resize(tav::util::Size<int> new_size) override;

	// A new fighter for party member index.
	virtual Battle_Player *create_player(int index) = 0;
	// Called by whoever starts the battle, before the battle takes the slot.
	virtual void start_transition_in();
	// The battle is won and over (or set_done(true)): the game's transition ends by deleting it.
	virtual void start_transition_out() = 0;
	virtual void start_hit_effect(Battle_Entity *target) = 0;
	// Asks whether to retry a lost boss battle; the answer goes to the globals'
	// retry_boss_answer, then set_retry_boss_choice_received(true).
	virtual void show_retry_boss_gui() = 0;
	// One hit of attacker on target: damage 0 asks get_damage (0 then is a miss), the
	// multiplier scales it, the offset moves the floating number. Returns the damage dealt.
	virtual int hit(Battle_Entity *attacker, Battle_Entity *target, float multiplier = 1.0f, int number_offset = 0,
		int damage = 0);
	// The damage of one attack, 0 for a miss.
	virtual int get_damage(Battle_Entity *attacker, Battle_Entity *target, int number_offset);
	// What the party finds after a victory; type none for nothing.
	virtual Object get_found_object();

	// Enemies with hp above 0, in list order.
	std::vector<Battle_Entity *> get_enemies() const;
	// Party fighters, down or not, in list order.
	std::vector<Battle_Entity *> get_players() const;
	std::vector<Battle_Entity *> get_all_entities() const;
	// The battle owns the fighter from now on.
	void add_entity(Battle_Entity *entity);
	void add_gold(int amount);
	void add_experience(int amount);
	// No new turn begins before now + ms.
	void start_delay(int ms);
	void inc_waiting_for_hit(int n);
	void hit_done();
	// One closing message has been read.
	void battle_end_signal();
	// Shows a short text (an attack's or spell's name) for indicator_display_time from now;
	// the flag is the game's (which side the box stands on).
	void set_indicator(std::string text, bool flag);
	// True while the indicator has a text and was set less than indicator_display_time ago.
	bool is_indicator_shown() const;
	void show_enemy_stats(bool shown) { enemy_stats_shown = shown; }
	void show_player_stats(bool shown) { player_stats_shown = shown; }
	bool get_enemy_stats_shown() const { return enemy_stats_shown; }
	bool get_player_stats_shown() const { return player_stats_shown; }
	bool is_boss_battle() const { return boss_battle; }
	void set_done(bool value);
	bool is_done() const { return done; }
	void set_gameover(bool value);
	bool is_gameover() const { return gameover; }
	void set_retry_boss_choice_received(bool value) { retry_choice_received = value; }
	// The battle owns it from now on; the one it held is deleted.
	void set_music_backup(tav::audio::MML *music);
	// Where the background is drawn: centred on the virtual screen; (0, 0) without frames.
	tav::util::Point<int> get_offset() const;
	// Raises party member index's level as far as the level table allows; the number of levels.
	int level_up(int index);

	int get_turn() const { return turn; }
	int get_acting() const { return acting; }
	// Turns begun in this battle, the one under way included: tells two turns of one fighter apart.
	int get_turns_begun() const { return turns_begun; }
	int get_waiting_for_hit() const { return waiting_for_hit; }
	int get_end_signals() const { return end_signals; }
	int get_gold() const { return gold; }
	int get_experience() const { return experience; }
	Ticks get_next_turn_time() const { return next_turn_time; }
	Battle_End_Step *get_battle_end_step() const { return battle_end_step; }
	const std::string &get_indicator() const { return indicator; }
	Ticks get_indicator_time() const { return indicator_time; }
	bool get_indicator_flag() const { return indicator_flag; }

protected:
	// The steps of the turn loop; each returns what run returns.
	bool take_turns(bool players_down, bool enemies_down);
	bool act(Battle_Entity *fighter, int status_at_start);
	bool advance(bool stop);
	bool wait(bool players_down);
	bool clean_up();
	bool victory();
	bool end_test();
	// The Systems' tick; a battle lives on when its Systems have all ended.
	bool run_systems();
	// One closing message, watched by the battle-end step.
	void show_closing_message(const std::string &text);
	bool any_player_standing() const;
	int party_size() const;

	std::vector<std::unique_ptr<Battle_Entity>> entities;
	int turn = 0;
	int acting = -1;
	int turns_begun = 0;
	std::vector<std::unique_ptr<tav::gfx::Image>> backgrounds;
	int frame_delay;
	Ticks start_time = 0;
	bool done = false;
	std::unique_ptr<tav::audio::MML> music_backup;
	bool music_taken = false; // start put the battle's music in the area's place
	bool enemy_stats_shown = true;
	bool player_stats_shown = true;
	bool gold_shown = false;
	bool experience_given = false;
	bool found_object_given = false;
	int end_signals = 0;
	int gold = 0;
	int experience = 0;
	Battle_End_Step *battle_end_step = nullptr; // owned by its Task
	bool boss_battle = false;
	bool gameover = false;
	Ticks gameover_time = 0;
	std::string indicator;
	Ticks indicator_time = 0;
	bool indicator_flag = false;
	std::vector<bool> levelled;
	int waiting_for_hit = 0;
	Ticks next_turn_time = 0;
	bool retry_gui_shown = false;
	bool retry_choice_received = false;
};

// For a Generic_Callback_Step: one hit effect of the battle given as data has ended.
void battle_hit_callback(void *battle);

} // namespace velk
