// A party member in battle: the command menu, choosing a target, browsing the party's statistics and the quit
// question; then walking up, striking, defending, running away, taking damage, the second chance and game over.
//
// The battle makes one for each member of the saved party (create_player) and polls take_turn on the member's
// turn until it returns true. Choosing happens through screens on the platform's stack (the command menu, the
// statistics screen); the member keeps plain pointers to them and forgets each when it answers. Items, spells
// and vampire abilities plug into the same turn through handle_item, handle_spell and handle_vampire.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/party_member_rules.h"
#include "sprock/geometry.h"
#include "velk/battle_player.h"
#include "velk/step.h"

class Battle_List_GUI;
class Battle_Multiple_Choice_GUI;
class Battle_Vampire_List_GUI;
class Button_GUI;
class Player_Stats_GUI;
class WULX_Event;

namespace tav::gfx {
class Sprite;
}
namespace velk {
class Battle_Entity;
}

class Ferrowyn_Battle_Player : public velk::Battle_Player {
public:
	// What the member is doing this turn.
	enum Action {
		ACTION_NONE = -1,	// before the first turn
		ACTION_CHOOSING = 0, // the command menu is open
		ACTION_ATTACK = 1,
		ACTION_ITEM = 2,
		ACTION_SPELL = 3,
		ACTION_VAMPIRE = 4,
		ACTION_DEFEND = 5,
		ACTION_RUN = 6,
		ACTION_BROWSE = 7, // outlining party members to open their statistics
	};

	// Tiles walked per logic tick, both ways.
	static constexpr float walk_speed = 0.05f;

	// "Wren" for party index 0, "Brann" for any other; a member holding a weapon gets its swing sprite.
	explicit Ferrowyn_Battle_Player(int index);
	// Closes a command menu still open and frees the swing sprite.
	~Ferrowyn_Battle_Player() override;

	// Adds the step that ends the battle once the run-away message is read.
	bool start() override;
	void handle_event(WULX_Event *event) override;
	void draw() override;
	// The selection arrow beside the chosen target and the outline while browsing.
	void draw_fore() override;
	// Every tick: walks away while running.
	void run() override;
	bool take_turn() override;
	// Knocked out with nobody left standing: the second chance when one is carried, else game over.
	void take_damage(int amount, int kind, int number_offset) override;
	// The engine's column, lowered to the middle of a screen taller than 81, plus the walk offset.
	tav::util::Point<float> get_draw_pos() override;

	// ---- choosing (the command menu, targets, statistics) ----
	void start_selecting_action();
	// Carries out the chosen row of the command menu; a negative row does nothing.
	void set_action(int row);
	// The answer of the command menu (a Choice_Result whose callback_data is the member's ticket).
	static void action_callback(void *record);
	// Party members (when they may be chosen) top to bottom, then living enemies from right to left.
	std::vector<velk::Battle_Entity *> get_entities_that_can_be_selected();
	// True when a comes before b among the enemies: the right edge further right, then higher up.
	static bool enemy_x_compare(velk::Battle_Entity *a, velk::Battle_Entity *b);
	bool enemies_all_dead();
	void show_player_stats(int party_index);
	// The statistics box's answer (a Close_Result whose callback_data is the member's ticket).
	static void player_stats_callback(void *record);
	void end_player_stats_gui(bool closed_by_back);
	// Removes the notice on screen when it is one of the battle's tutorial notices.
	void cancel_tutorial_notification();
	void set_ignore_next_escape(bool value) { ignore_next_escape = value; }

	// ---- items, spells and abilities: the lists and several targets ----
	// The usable items of the bag (no scrolls); an empty bag tells so and the command menu returns.
	void start_selecting_item();
	// The member's spells with their costs; those the member cannot pay are greyed out.
	void start_selecting_spell();
	// The party's abilities with what the partner pays; greyed out when the partner cannot pay or anyone is down.
	void start_selecting_vampire();
	// A list's answer (a List_Result whose callback_data is the member's ticket), handed to that list's setter.
	template <void (Ferrowyn_Battle_Player::*set_index)(int row, bool cancelled)>
	static void list_callback(void *record);
	void set_item_index(int row, bool cancelled);
	void set_spell_index(int row, bool cancelled);
	void set_vampire_index(int row, bool cancelled);
	// The confirm button's answer while choosing several targets (a Close_Result).
	static void spell_mouse_callback(void *record);
	static void vampire_mouse_callback(void *record);
	// The member who pays for this member's abilities: the first of the party unless that is this member.
	velk::Battle_Entity *get_partner();

	// ---- acting ----
	void handle_action();
	void handle_attack();
	void handle_item();
	void handle_spell();
	// The chosen ability: walking up, casting, walking back while its effects play, then what it did to its
	// targets and what the partner pays. The last ability is refused until the story allows it.
	void handle_vampire();
	// Starts the walk to use the chosen ability on the chosen targets (nothing is paid yet); with no target the
	// command menu returns.
	void cast_vampire_now();
	// One ability effect has ended (data is the member's ticket).
	static void vampire_effect_callback(void *member);
	void set_vampire_effect_done();
	// The partner has said why the last ability must wait (data is the member's ticket): the command menu returns.
	static void vfire_callback(void *member);
	// Starts the walk to cast the chosen spell on the chosen targets, paying its magic points; with no target
	// the command menu returns and nothing is paid.
	void cast_spell_now();
	// One spell effect has ended (data is the member's ticket).
	static void spell_effect_callback(void *member);
	void set_spell_effect_done();
	void set_running(bool value);
	void handle_run();

	// ---- read by the battle's drawing and by tests ----
	int get_action() const { return action; }
	int get_attack_stage() const { return attack_stage; }
	int get_target_index() const { return target_index; }
	int get_browse_index() const { return browse_index; }
	int get_item_stage() const { return item_stage; }
	int get_item_slot() const { return item_slot; }
	int get_spell_stage() const { return spell_stage; }
	int get_spell_index() const { return spell_index; }
	const std::vector<velk::Battle_Entity *> &get_spell_targets() const { return spell_targets; }
	int get_vampire_stage() const { return vampire_stage; }
	int get_vampire_index() const { return vampire_index; }
	const std::vector<velk::Battle_Entity *> &get_vampire_targets() const { return vampire_targets; }
	Battle_List_GUI *get_item_gui() const { return item_gui; }
	Battle_List_GUI *get_spell_gui() const { return spell_gui; }
	Battle_Vampire_List_GUI *get_vampire_gui() const { return vampire_gui; }
	Button_GUI *get_confirm_gui() const { return confirm_gui; }
	bool is_menu_shown() const { return menu_shown; }
	bool is_turn_done() const { return turn_done; }
	bool is_running() const { return running; }
	tav::util::Point<float> get_walk_offset() const { return walk_offset; }
	Battle_Multiple_Choice_GUI *get_menu_gui() const { return menu_gui; }
	Player_Stats_GUI *get_stats_gui() const { return stats_gui; }
	// The command each menu row stands for, given what the member is offered.
	std::vector<party_rules::Command> get_menu_commands();

private:
	// One tick of walking: true once the member stands one tile forward (or back home).
	bool walk_forward();
	bool walk_back();
	void set_animation(const std::string &animation);
	// "punch" bare-handed, "stab" with a knife, "reap" with a sickle, else "attack".
	std::string strike_animation() const;
	velk::Battle_Entity *strike_target();
	void queue_last_battle_talk();
	party_rules::Offer offer() const;
	void choose_single_target(WULX_Event *event);
	void confirm_single_target();
	// Whether the chosen item would change anything for the target (a potion does not for a fallen member).
	bool item_helps(velk::Battle_Entity *target);
	// Several targets for a spell or ability: arrows move over members, enemies and the two groups; a click
	// adds or removes one.
	void choose_group_targets(WULX_Event *event, std::vector<velk::Battle_Entity *> &targets);
	void rebuild_group_targets(std::vector<velk::Battle_Entity *> &targets);
	// Opens the target choice of a spell or an ability named magic: the first selectable fighter
	// outlined, the party selectable for white magic, the button that casts (confirm) up.
	void start_group_targets(const std::string &magic, std::vector<velk::Battle_Entity *> &targets,
		void (*confirm)(void *));
	// Shows the list over the battle, whose panels hide while it is up, as the member's open list.
	template <class List> void open_list(List *list, List *&gui, bool &list_open);
	// What every list's answer does: forgets the list (when backed out of, once it has closed) and removes a
	// tutorial notice; a row outside 0..count-1 closes the list and brings back the command menu (false).
	template <class List>
	bool take_list_answer(List *&gui, bool &gui_closing, bool &list_open, int row, bool cancelled, int count);
	// The button that casts on the chosen targets; back returns to the command menu.
	void push_confirm_button(void (*callback)(void *));
	void close_confirm_button();
	void answer_confirm_button(bool cancelled);
	// The chosen item on its target: the floating number, the target standing up again.
	void use_item();
	// The chosen ability's name, or empty.
	std::string chosen_ability() const;
	void refuse_last_ability();
	void start_ability_targets(const std::string &ability);
	void start_ability_effect(const std::string &ability);
	// The partner pays the ability's cost (the last ability also fells this member).
	void pay_for_ability(const std::string &ability);
	// The spell's amounts on its targets: misses by luck (not for white magic), floating numbers, the fallen.
	void resolve(const std::string &name, const std::vector<velk::Battle_Entity *> &targets, bool is_ability);
	// Whether an entity is still in the battle (a target may have left it while the effect played).
	bool in_battle(velk::Battle_Entity *entity);
	// Keeps only the targets still in the battle.
	void drop_absent(std::vector<velk::Battle_Entity *> &targets);
	// One tick of walking up to use an item or cast: once there, the stage moves on to next and the
	// animation starts (one the sprite lacks leaves striking false, so the use comes at once).
	void walk_up(int &stage, int next, const char *animation);
	void draw_cost_box();
	void handle_browsing(WULX_Event *event);
	void back_to_command_menu();
	// Tells the battle's panels which entity is targeted (or none).
	void show_highlighted(bool on);
	void defend();
	void try_to_run();
	void ran_away();
	bool another_member_standing() const;
	void use_second_chance();
	void game_over();
	bool quit_question_allowed() const;
	// Closes the member's menus and lists as it goes; screens answer members by ticket, so one still
	// open afterwards answers nobody.
	void close_screens();
	tav::util::Point<int> frame_size() const;
	// Where the current frame is drawn: centred in the member's tile.
	tav::util::Point<float> frame_pos();
	// Whether a point of the screen falls in the current frame where it is drawn (transparent
	// pixels too): what a click on the member in the command menu must hit.
	bool frame_contains(float x, float y);
	// Whether the event is the action or settings binding (keys or game-pad buttons, never repeats; the back
	// binding is dialogs::is_back(event, true)).
	static bool is_action(const WULX_Event *event);
	static bool is_settings(const WULX_Event *event);
	// The focus direction of an event: 1 left, 2 right, 3 up, 4 down; 0 for anything else.
	static int direction_of(const WULX_Event *event);
	// Whether a pointer press falls on the entity's opaque bounds.
	static bool click_inside(velk::Battle_Entity *entity, const WULX_Event *event);

	bool menu_shown = false;
	bool turn_done = false;
	int action = ACTION_NONE;
	int attack_stage = 0;
	bool striking = false; // the swing animation plays
	tav::util::Point<float> walk_offset{0.0f, 0.0f};
	bool can_target_enemies = false;
	bool can_target_party = false;
	int target_index = 0;
	// The entity confirmed as the attack's target; the strike hits it even if the list changed meanwhile.
	velk::Battle_Entity *attack_target = nullptr;
	// Items: 0 list, 1 choosing the target, 2 walking up, 3 using, 4 walking back.
	int item_stage = 0;
	bool item_list_open = false;
	std::vector<int> item_rows; // the bag slot of each row of the item list
	int item_slot = -1;
	Battle_List_GUI *item_gui = nullptr;
	bool item_gui_closing = false;
	velk::Battle_Entity *item_target = nullptr;
	// Spells: 0 list, 1 choosing targets, 2 walking up, 3 casting, 4 waiting for the effects, 5 walking back.
	int spell_stage = 0;
	bool spell_list_open = false;
	int spell_index = -1;
	bool spell_gui_closing = false;
	Battle_List_GUI *spell_gui = nullptr;
	std::vector<velk::Battle_Entity *> spell_targets;
	int spell_effects_done = 0;
	int vampire_stage = 0;
	bool vampire_list_open = false;
	int vampire_index = -1;
	bool vampire_gui_closing = false;
	Battle_Vampire_List_GUI *vampire_gui = nullptr;
	std::vector<velk::Battle_Entity *> vampire_targets;
	int vampire_effects_done = 0;
	Button_GUI *confirm_gui = nullptr;
	bool run_handled = false;
	velk::Step_Handle<velk::Step> ran_away_step; // owned by its Task in the battle
	Battle_Multiple_Choice_GUI *menu_gui = nullptr;
	bool running = false;
	std::unique_ptr<tav::gfx::Sprite> weapon_sprite; // the weapon's swing, synced to the body
	bool ignore_next_escape = false;
	int browse_index = 0;
	Player_Stats_GUI *stats_gui = nullptr;
	int last_menu_row = -1;
	bool intro_talk_done = false;
};
