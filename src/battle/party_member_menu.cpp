// A party member choosing: the command menu, the tutorial notices, a single target with keys, pad or pointer,
// browsing the party's statistics, the quit question and the member's overlay.
#include <algorithm>

#include "battle/battle_game.h"
#include "battle/battle_rules.h"
#include "battle/battle_tutorials.h"
#include "battle/party_member.h"
#include "core/general.h"
#include "core/globals.h"
#include "core/instance.h"
#include "core/items.h"
#include "core/texts.h"
#include "menus/battle_lists.h"
#include "menus/dialogs.h"
#include "menus/widgets/widget.h"
#include "sprock/image.h"
#include "sprock/mml.h"
#include "sprock/mt19937ar.h"
#include "sprock/notifications.h"
#include "sprock/primitives.h"
#include "sprock/sprite.h"
#include "sprock/sprock.h"
#include "sprock/util.h"
#include "velk/battle_enemy.h"
#include "velk/battle_game.h"
#include "velk/globals.h"
#include "velk/instance.h"
#include "velk/output.h"
#include "velk/stats.h"
#include "wulx3/event.h"

namespace {

constexpr int text_item = 1348;
constexpr int text_spell = 1349;
constexpr int text_vampire = 1350;
constexpr int text_defend = 1351;
constexpr int text_run = 1352;
constexpr int text_defending = 1340;
constexpr int text_run_failed = 1341;

// The one-time notices that teach the battle, each kept by its milestone.
constexpr Tutorial tutorial_menu = {0, 1336};
constexpr Tutorial tutorial_attack = {1, 1332};
constexpr Tutorial tutorial_item = {2, 1333};
constexpr Tutorial tutorial_spell = {4, 1334};
constexpr Tutorial tutorial_vampire = {23, 1335};
// The notice texts that cancel_tutorial_notification recognises. It compares translated strings,
// so a notice with any other text is left alone.
constexpr int tutorial_texts[] = {1332, 1333, 1336, 1334, 1335};

constexpr int short_delay = 1000;
// A palette index for the pulsing frame drawn around the browsed member.
constexpr int browse_colour = 12;

int command_text(party_rules::Command command)
{
	switch (command) {
	case party_rules::COMMAND_ATTACK:
		return text_attack;
	case party_rules::COMMAND_ITEM:
		return text_item;
	case party_rules::COMMAND_SPELL:
		return text_spell;
	case party_rules::COMMAND_VAMPIRE:
		return text_vampire;
	case party_rules::COMMAND_DEFEND:
		return text_defend;
	case party_rules::COMMAND_RUN:
		return text_run;
	}
	// A command outside the switch falls back to the attack text.
	return text_attack;
}

} // namespace

void Ferrowyn_Battle_Player::close_screens()
{
	// Exits each of the member's screens that is still on the stack and not already leaving, then
	// forgets every pointer, so no later call exits a screen twice.
	if (is_on_screen_stack(menu_gui) && !menu_gui->is_transitioning_out())
		menu_gui->exit();
	menu_gui = nullptr;
	for (tav::gui::GUI *screen : {static_cast<tav::gui::GUI *>(item_gui), static_cast<tav::gui::GUI *>(spell_gui),
			 static_cast<tav::gui::GUI *>(vampire_gui), static_cast<tav::gui::GUI *>(confirm_gui)}) {
		if (is_on_screen_stack(screen) && !screen->is_transitioning_out())
			screen->exit();
	}
	item_gui = nullptr;
	spell_gui = nullptr;
	vampire_gui = nullptr;
	confirm_gui = nullptr;
	stats_gui = nullptr; // it closes by itself; its answer finds no member by the ticket
}

// ---- the command menu ----

party_rules::Offer Ferrowyn_Battle_Player::offer() const
{
	party_rules::Offer offer;
	// Builds the facts the command menu is made from. Spells are offered only if any are known;
	// running is barred in boss battles and while game->boatin is set.
	offer.knows_spells = stats && stats->num_spells() > 0;
	auto *game = dynamic_cast<Ferrowyn_Globals::Instance *>(saved_game());
	// An ability is paid for by the partner: a member fighting alone is not offered any.
	offer.has_abilities = game && game->num_vampires() > 0 && game->players.size() >= 2;
	velk::Battle_Game *battle = get_battle();
	offer.may_run = !(battle && battle->is_boss_battle()) && !(game && game->boatin);
	return offer;
}

std::vector<party_rules::Command> Ferrowyn_Battle_Player::get_menu_commands()
{
	return party_rules::menu_commands(offer());
}

void Ferrowyn_Battle_Player::start_selecting_action()
{
	// The tutorial is shown even when the early return below then skips the menu.
	show_tutorial(tutorial_menu);
	defending = false; // defending lasts until the member's next turn
	velk::Battle_Game *battle = get_battle();
	// No menu appears once no enemies are left, or without a battle.
	if (!battle || enemies_all_dead())
		return;
	action = ACTION_CHOOSING;
	std::vector<std::string> rows;
	for (party_rules::Command command : get_menu_commands())
		rows.push_back(velk::translate(command_text(command)));
	auto *menu = new Battle_Multiple_Choice_GUI("", rows, -1, action_callback, get_ticket());
	menu->resize(tav::sprock::screen_size);
	tav::sprock::guis.push_back(menu);
	menu_gui = menu;
	battle->show_player_stats(true);
	battle->show_enemy_stats(false);
	menu_shown = true;
	// Starting at 0 lets the very first up press on the top row switch to browsing. After that,
	// handle_event records the row at the end of each event.
	last_menu_row = 0;
}

void Ferrowyn_Battle_Player::action_callback(void *record)
{
	auto *result = static_cast<Choice_Result *>(record);
	if (Ferrowyn_Battle_Player *member = fighter_in_battle<Ferrowyn_Battle_Player>(result->callback_data))
		member->set_action(result->choice);
}

void Ferrowyn_Battle_Player::set_action(int row)
{
	menu_gui = nullptr;
	cancel_tutorial_notification();
	// Rows map to commands through the same offer the menu was built from, so a command that is
	// not offered shifts the rows consistently. A negative result, or no battle, leaves the answer
	// ignored.
	int command = party_rules::command_for_row(row, offer());
	velk::Battle_Game *battle = get_battle();
	if (command < 0 || !battle)
		return;
	switch (command) {
	// Each case resets its own stage, choice and targets, so nothing from an earlier attempt
	// carries over.
	case party_rules::COMMAND_ATTACK:
		show_tutorial(tutorial_attack);
		action = ACTION_ATTACK;
		battle->show_enemy_stats(true);
		target_index = 0;
		can_target_enemies = true;
		can_target_party = false;
		attack_stage = 0;
		attack_target = nullptr;
		break;
	case party_rules::COMMAND_ITEM:
		action = ACTION_ITEM;
		item_stage = 0;
		item_slot = -1;
		item_list_open = false;
		item_target = nullptr;
		if (saved_game() && saved_game()->inventory.count(velk::OBJECT_ITEM) > 0)
			show_tutorial(tutorial_item);
		break;
	case party_rules::COMMAND_SPELL:
		action = ACTION_SPELL;
		spell_stage = 0;
		spell_index = -1;
		spell_list_open = false;
		spell_targets.clear();
		show_tutorial(tutorial_spell);
		break;
	case party_rules::COMMAND_VAMPIRE:
		action = ACTION_VAMPIRE;
		vampire_stage = 0;
		vampire_index = -1;
		vampire_list_open = false;
		vampire_targets.clear();
		show_tutorial(tutorial_vampire);
		break;
	case party_rules::COMMAND_DEFEND:
		defend();
		break;
	case party_rules::COMMAND_RUN:
		try_to_run();
		break;
	}
}

void Ferrowyn_Battle_Player::defend()
{
	velk::Battle_Game *battle = get_battle();
	// The flag holds until the next start_selecting_action clears it.
	defending = true;
	action = ACTION_DEFEND;
	battle->show_enemy_stats(true);
	tav::gfx::add_notification(velk::translate(text_defending));
	battle->start_delay(short_delay);
}

void Ferrowyn_Battle_Player::try_to_run()
{
	velk::Battle_Game *battle = get_battle();
	// A failed run still uses up the turn: a notice, a delay, and turn_done.
	if (battle_rules::run_away_fails(tav::util::rand(0, 1))) {
		tav::gfx::add_notification(velk::translate(text_run_failed));
		battle->show_enemy_stats(true);
		battle->start_delay(short_delay);
		turn_done = true;
		return;
	}
	action = ACTION_RUN;
	if (Ferrowyn_Globals *g = game_globals(); g && g->sfx_run)
		velk::play_sound(g->sfx_run.get());
	show_panels(battle, false);
	// Every living party member of this class starts running, not only this one.
	for (velk::Battle_Entity *member : battle->get_players()) {
		velk::Base_Stats *s = member->get_stats();
		if (s && s->hp > 0) {
			if (auto *fighter = dynamic_cast<Ferrowyn_Battle_Player *>(member))
				fighter->set_running(true);
		}
	}
}

void Ferrowyn_Battle_Player::back_to_command_menu()
{
	// Clears every action's stage and target so the next choice starts fresh. item_slot,
	// spell_index and vampire_index are left for set_action to reset.
	attack_stage = 0;
	attack_target = nullptr;
	item_stage = 0;
	item_target = nullptr;
	spell_stage = 0;
	spell_targets.clear();
	vampire_stage = 0;
	vampire_targets.clear();
	close_confirm_button();
	show_highlighted(false);
	start_selecting_action();
}

void Ferrowyn_Battle_Player::cancel_tutorial_notification()
{
	const std::string current = tav::gfx::get_current_notification();
	if (current.empty())
		return;
	for (int id : tutorial_texts) {
		if (current == velk::translate(id)) {
			tav::gfx::cancel_current_notification();
			return;
		}
	}
}

// ---- who can be chosen ----

bool Ferrowyn_Battle_Player::enemies_all_dead()
{
	velk::Battle_Game *battle = get_battle();
	// Having no battle counts as all enemies dead, which also stops menus and input.
	return !battle || battle->get_enemies().empty();
}

bool Ferrowyn_Battle_Player::enemy_x_compare(velk::Battle_Entity *a, velk::Battle_Entity *b)
{
	// Sorts enemies by rightmost edge first, and on a tie the smaller y first. An enemy at x 100
	// with width 40 (edge 140) comes before one at x 120 with width 10 (edge 130). Any pair
	// involving a non-enemy compares as equal.
	if (!a || !b || a->get_type() != velk::Battle_Entity::ENEMY || b->get_type() != velk::Battle_Entity::ENEMY)
		return false;
	auto right_edge = [](velk::Battle_Entity *e) {
		tav::gfx::Image *image = e->get_sprite() ? e->get_sprite()->get_current_image() : nullptr;
		return static_cast<velk::Battle_Enemy *>(e)->get_position().x + (image ? image->size.w : 0);
	};
	int ra = right_edge(a);
	int rb = right_edge(b);
	if (ra != rb)
		return ra > rb;
	return static_cast<velk::Battle_Enemy *>(a)->get_position().y <
		   static_cast<velk::Battle_Enemy *>(b)->get_position().y;
}

std::vector<velk::Battle_Entity *> Ferrowyn_Battle_Player::get_entities_that_can_be_selected()
{
	std::vector<velk::Battle_Entity *> selectable;
	velk::Battle_Game *battle = get_battle();
	if (!battle)
		return selectable;
	// Party members come first, in battle order, then the sorted enemies. target_index indexes
	// this list, so it only means the same entity while the can_target flags and the sides stay
	// unchanged.
	if (can_target_party)
		selectable = battle->get_players();
	if (can_target_enemies) {
		std::vector<velk::Battle_Entity *> enemies = battle->get_enemies();
		std::stable_sort(enemies.begin(), enemies.end(), enemy_x_compare);
		selectable.insert(selectable.end(), enemies.begin(), enemies.end());
	}
	return selectable;
}

void Ferrowyn_Battle_Player::show_highlighted(bool on)
{
	Ferrowyn_Battle_Game *battle = current_battle();
	if (!battle)
		return;
	std::vector<velk::Battle_Entity *> highlighted;
	std::vector<velk::Battle_Entity *> selectable = get_entities_that_can_be_selected();
	// An out-of-range index, or off, clears every highlight.
	if (on && target_index >= 0 && target_index < static_cast<int>(selectable.size()))
		highlighted.push_back(selectable[static_cast<size_t>(target_index)]);
	battle->set_highlighted_entities(highlighted);
}

// ---- input ----

bool Ferrowyn_Battle_Player::is_action(const WULX_Event *event)
{
	// Repeats are ignored, so holding the key acts only once.
	if (event->type == WULX_KEY_DOWN)
		return !event->keyboard.is_repeat && event->keyboard.code == velk::globals->key_b1;
	return event->type == WULX_JOY_DOWN && !event->joystick.is_repeat && event->joystick.button == velk::globals->joy_b1;
}

bool Ferrowyn_Battle_Player::is_settings(const WULX_Event *event)
{
	Ferrowyn_Globals *g = game_globals();
	if (event->type == WULX_KEY_DOWN)
		return g && !event->keyboard.is_repeat && event->keyboard.code == g->key_b4;
	return event->type == WULX_JOY_DOWN && !event->joystick.is_repeat && event->joystick.button == velk::globals->joy_b4;
}

int Ferrowyn_Battle_Player::direction_of(const WULX_Event *event)
{
	// 0 means no direction, so callers use the result as a truth test.
	return event->type == WULX_FOCUS ? event->focus.type : 0;
}

bool Ferrowyn_Battle_Player::click_inside(velk::Battle_Entity *entity, const WULX_Event *event)
{
	if (event->type != WULX_MOUSE_DOWN || !entity || !entity->get_sprite())
		return false;
	tav::util::Point<int> tl, br;
	entity->get_sprite()->get_bounds(tl, br);
	// The hit box has the sprite's bounds size and sits at the decoration offset. For enemies the
	// offset is shifted left by the sprite's width: bounds from 0 to 48 give an extra_x of -48.
	int extra_x = entity->get_type() == velk::Battle_Entity::ENEMY ? tl.x - br.x : 0;
	tav::util::Point<int> at = entity->get_decoration_offset(0, {extra_x, 0}, nullptr);
	float x = event->mouse.x;
	float y = event->mouse.y;
	return x >= static_cast<float>(at.x) && x < static_cast<float>(at.x + br.x - tl.x) &&
		   y >= static_cast<float>(at.y) && y < static_cast<float>(at.y + br.y - tl.y);
}

bool Ferrowyn_Battle_Player::frame_contains(float x, float y)
{
	const tav::util::Point<int> size = frame_size();
	const tav::util::Point<float> at = frame_pos();
	// Half-open on both axes: a point on the right or bottom edge is outside.
	return x >= at.x && x < at.x + static_cast<float>(size.x) && y >= at.y && y < at.y + static_cast<float>(size.y);
}

bool Ferrowyn_Battle_Player::quit_question_allowed() const
{
	// Allowed while choosing, defending or running, and once an action is past its choice: attacks
	// from stage 1, and items, spells and abilities from stage 2, the walk up. During a target
	// choice, back cancels instead.
	switch (action) {
	case ACTION_CHOOSING:
	case ACTION_DEFEND:
	case ACTION_RUN:
		return true;
	case ACTION_ATTACK:
		return attack_stage >= 1;
	case ACTION_ITEM:
		return item_stage >= 2;
	case ACTION_SPELL:
		return spell_stage >= 2;
	case ACTION_VAMPIRE:
		return vampire_stage >= 2;
	default:
		return false;
	}
}

void Ferrowyn_Battle_Player::handle_event(WULX_Event *event)
{
	velk::Battle_Game *battle = get_battle();
	if (!event || !battle || !velk::globals)
		return;
	// While any list is up, back belongs to the list and not to the quit question.
	// ignore_next_escape swallows the back press that just closed a list, the confirm button or
	// the statistics screen.
	const bool list_open = item_gui || spell_gui || vampire_gui;
	if (!list_open && !ignore_next_escape && quit_question_allowed() && dialogs::is_back(event, true)) {
		velk::globals->mini_pause();
		return;
	}
	if (velk::globals->dialogue_active(battle, false) || enemies_all_dead())
		return;
	// The settings key is checked before settings_active, so it can open the settings; while they
	// are open, the member ignores all input.
	if (action == ACTION_CHOOSING && menu_shown && menu_gui && is_settings(event)) {
		show_settings();
	} else if (settings_active()) {
		return;
	} else if ((action == ACTION_ATTACK && attack_stage == 0) || (action == ACTION_ITEM && item_stage == 1)) {
		choose_single_target(event);
	} else if (action == ACTION_SPELL && spell_stage == 1) {
		choose_group_targets(event, spell_targets);
	} else if (action == ACTION_VAMPIRE && vampire_stage == 1) {
		choose_group_targets(event, vampire_targets);
	} else {
		show_highlighted(false);
		// Clicking a member's frame while the menu is up opens that member's statistics.
		if (action == ACTION_CHOOSING && menu_gui && event->type == WULX_MOUSE_DOWN) {
			for (velk::Battle_Entity *member : battle->get_players()) {
				auto *fighter = dynamic_cast<Ferrowyn_Battle_Player *>(member);
				if (fighter && fighter->frame_contains(event->mouse.x, event->mouse.y)) {
					show_player_stats(fighter->get_index());
					break;
				}
			}
		} else if (action == ACTION_BROWSE) {
			handle_browsing(event);
		} else if (action == ACTION_CHOOSING && menu_gui && direction_of(event) == WULX_FOCUS_UP &&
				   menu_gui->get_selected() == 0 && last_menu_row == 0 && menu_gui->began_while_open(event)) {
			// Up on the top row leaves the menu for the party's statistics, starting at the bottom.
			widget_input::play_widget_sound();
			action = ACTION_BROWSE;
			browse_index = static_cast<int>(battle->get_players().size()) - 1;
			if (is_on_screen_stack(menu_gui))
				menu_gui->exit();
			menu_gui = nullptr;
			show_panels(battle, true);
		}
	}
	// Lists cancelled during this event are forgotten only now, after every handler above has run.
	if (item_gui_closing)
		item_gui = nullptr;
	if (spell_gui_closing)
		spell_gui = nullptr;
	if (vampire_gui_closing)
		vampire_gui = nullptr;
	item_gui_closing = spell_gui_closing = vampire_gui_closing = false;
	ignore_next_escape = false;
	// Recorded after the event, so the up test above compares against the row as it was before
	// this event.
	last_menu_row = menu_gui && is_on_screen_stack(menu_gui) ? menu_gui->get_selected() : -1;
}

void Ferrowyn_Battle_Player::choose_single_target(WULX_Event *event)
{
	std::vector<velk::Battle_Entity *> selectable = get_entities_that_can_be_selected();
	const int count = static_cast<int>(selectable.size());
	// A click on an entity picks it and confirms at once.
	for (int i = 0; i < count; i++) {
		if (click_inside(selectable[static_cast<size_t>(i)], event)) {
			target_index = i;
			widget_input::play_button_sound();
			cancel_tutorial_notification();
			confirm_single_target();
			show_highlighted(true);
			return;
		}
	}
	if (is_action(event)) {
		widget_input::play_button_sound();
		cancel_tutorial_notification();
		confirm_single_target();
	} else if (dialogs::is_back(event, true)) {
		widget_input::play_button_sound();
		back_to_command_menu();
		return;
	} else if (int direction = direction_of(event)) {
		widget_input::play_widget_sound();
		// Items can target the party, so their step rule is given the party size; attacks step
		// only through the enemies.
		if (action == ACTION_ITEM) {
			const int party = static_cast<int>(get_battle()->get_players().size());
			target_index = party_rules::next_item_target(target_index, party, count, direction);
		} else {
			target_index = party_rules::next_attack_target(target_index, count, direction);
		}
	}
	show_highlighted(true);
}

void Ferrowyn_Battle_Player::confirm_single_target()
{
	std::vector<velk::Battle_Entity *> selectable = get_entities_that_can_be_selected();
	if (selectable.empty())
		return;
	// An index out of range falls back to the first selectable entity.
	if (target_index < 0 || target_index >= static_cast<int>(selectable.size()))
		target_index = 0;
	if (action == ACTION_ITEM) {
		velk::Battle_Entity *target = selectable[static_cast<size_t>(target_index)];
		if (!item_helps(target)) {
			// Refused before the member walks up: the item stays in the bag for another target.
			tav::gfx::add_notification(velk::translate(text_item_would_have_no_effect));
			return;
		}
		item_target = target;
		item_stage = 2;
	} else {
		attack_target = selectable[static_cast<size_t>(target_index)];
		attack_stage = 1;
	}
	walk_offset = {0.0f, 0.0f};
	set_animation("walk_w");
}

bool Ferrowyn_Battle_Player::item_helps(velk::Battle_Entity *target)
{
	velk::Globals::Instance *game = saved_game();
	// Anything that cannot be checked counts as helping, so the choice goes through.
	if (!game || !target || !target->get_stats() || item_slot < 0 || item_slot >= velk::Inventory::num_slots)
		return true;
	const velk::Object object = game->inventory.get_all()[static_cast<size_t>(item_slot)];
	return object.type != velk::OBJECT_ITEM || item_takes_effect(object.id, *target->get_stats());
}

void Ferrowyn_Battle_Player::handle_browsing(WULX_Event *event)
{
	// Input is ignored while the statistics screen is up.
	if (stats_gui && is_on_screen_stack(stats_gui))
		return;
	velk::Battle_Game *battle = get_battle();
	const int party = static_cast<int>(battle->get_players().size());
	const int direction = direction_of(event);
	if (is_action(event)) {
		show_player_stats(browse_index);
	} else if (direction == WULX_FOCUS_LEFT || direction == WULX_FOCUS_UP) {
		// Left and up stop at the first member. Right and down past the last member go back to the
		// command menu.
		if (browse_index > 0) {
			widget_input::play_widget_sound();
			browse_index--;
		}
	} else if (direction == WULX_FOCUS_RIGHT || direction == WULX_FOCUS_DOWN) {
		widget_input::play_widget_sound();
		browse_index++;
		if (browse_index >= party)
			start_selecting_action();
	}
}

// ---- the statistics screen ----

void Ferrowyn_Battle_Player::show_player_stats(int party_index)
{
	// A statistics screen already on top is never stacked twice.
	if (!tav::sprock::guis.empty() && dynamic_cast<Player_Stats_GUI *>(tav::sprock::guis.back()))
		return;
	widget_input::play_button_sound();
	auto *screen = new Player_Stats_GUI(party_index, player_stats_callback, get_ticket());
	tav::sprock::guis.push_back(screen);
	stats_gui = screen;
}

void Ferrowyn_Battle_Player::player_stats_callback(void *record)
{
	auto *result = static_cast<Close_Result *>(record);
	if (Ferrowyn_Battle_Player *member = fighter_in_battle<Ferrowyn_Battle_Player>(result->callback_data))
		member->end_player_stats_gui(result->cancelled);
}

void Ferrowyn_Battle_Player::end_player_stats_gui(bool closed_by_back)
{
	stats_gui = nullptr;
	// A back press that closed the screen must not also open the quit question.
	if (closed_by_back)
		ignore_next_escape = true;
}

// ---- the overlay ----

void Ferrowyn_Battle_Player::draw_fore()
{
	Ferrowyn_Battle_Game *arrows = current_battle();
	// Single-target choices get one arrow at target_index; spell and ability choices get one arrow
	// on each chosen target.
	if ((action == ACTION_ATTACK && attack_stage == 0) || (action == ACTION_ITEM && item_stage == 1)) {
		std::vector<velk::Battle_Entity *> selectable = get_entities_that_can_be_selected();
		if (arrows && target_index >= 0 && target_index < static_cast<int>(selectable.size()))
			arrows->draw_selection_arrow(selectable[static_cast<size_t>(target_index)]);
	}
	if (arrows && action == ACTION_SPELL && spell_stage == 1)
		for (velk::Battle_Entity *target : spell_targets)
			arrows->draw_selection_arrow(target);
	if (arrows && action == ACTION_VAMPIRE && vampire_stage == 1)
		for (velk::Battle_Entity *target : vampire_targets)
			arrows->draw_selection_arrow(target);
	draw_cost_box();
	if (action != ACTION_BROWSE)
		return;
	velk::Battle_Game *battle = get_battle();
	std::vector<velk::Battle_Entity *> party = battle ? battle->get_players() : std::vector<velk::Battle_Entity *>{};
	if (browse_index < 0 || browse_index >= static_cast<int>(party.size()))
		return;
	auto *member = dynamic_cast<Ferrowyn_Battle_Player *>(party[static_cast<size_t>(browse_index)]);
	if (!member)
		return;
	// Pulses from nothing to full over half a second and back.
	const int phase = static_cast<int>(velk::Globals::get_ticks() % 1000);
	// A phase of 250 gives p 0.5, 500 gives 1, and 750 gives 0.5 again. Alpha is scaled along with
	// the colour.
	const float p = phase < 500 ? static_cast<float>(phase) / 500.0f : static_cast<float>(1000 - phase) / 500.0f;
	SDL_Color base = tav::sprock::palette[browse_colour];
	SDL_Color colour = {static_cast<Uint8>(base.r * p), static_cast<Uint8>(base.g * p), static_cast<Uint8>(base.b * p),
		static_cast<Uint8>(base.a * p)};
	tav::util::Point<int> size = member->frame_size();
	tav::gfx::draw_primitives_start();
	tav::gfx::draw_rectangle(colour, member->frame_pos(),
		tav::util::Size<float>(static_cast<float>(size.x), static_cast<float>(size.y)), 1);
	tav::gfx::draw_primitives_end();
}
