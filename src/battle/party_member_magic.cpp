// A party member using items, spells and vampire abilities: the lists with their costs, choosing one or several
// targets, the confirm button, walking up, casting, and what the spell does to each target.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "battle/battle_game.h"
#include "battle/battle_milestones.h"
#include "battle/battle_rules.h"
#include "battle/battle_tutorials.h"
#include "battle/party_member.h"
#include "battle/spells.h"
#include "core/general.h"
#include "core/globals.h"
#include "core/instance.h"
#include "core/items.h"
#include "core/texts.h"
#include "menus/battle_lists.h"
#include "menus/dialogs.h"
#include "menus/widgets/widget.h"
#include "sprock/font.h"
#include "sprock/mml.h"
#include "sprock/notifications.h"
#include "sprock/sprite.h"
#include "sprock/sprock.h"
#include "velk/battle_enemy.h"
#include "velk/generic_callback_step.h"
#include "velk/globals.h"
#include "velk/instance.h"
#include "velk/inventory.h"
#include "velk/output.h"
#include "velk/stats.h"
#include "velk/system.h"
#include "velk/task.h"
#include "wulx3/event.h"

namespace {

constexpr int text_nothing_to_use = 1353;
constexpr int text_cast = 1342;

// The last ability, which ends the story's last battle.
const char *const last_ability = "vFire";
constexpr int text_wren_name = 0;
constexpr int text_brann_name = 1;
constexpr int text_last_ability_not_yet = 1708;

// Shown once each when the target choice for an item, a spell or an ability starts.
constexpr Tutorial tutorial_item_target = {3, 1332};
constexpr Tutorial tutorial_spell_target = {5, 1332};
constexpr Tutorial tutorial_ability_target = {24, 1332};

constexpr int colour_healed = 13;
constexpr int colour_damage = 20;
constexpr int colour_shadow = 27;

// Asks a screen to exit only while it is on the screen stack and not already leaving, so a second
// call, or one made after the screen began to leave, asks for no second exit.
void close_screen(tav::gui::GUI *screen)
{
	if (is_on_screen_stack(screen) && !screen->is_transitioning_out())
		screen->exit();
}

// May return null; every caller in this file checks the result before using it.
Ferrowyn_Spell_Interface *rules()
{
	return spell_interface();
}

// A screen or an effect answers the member only while it is in a battle: the member's record may be gone.
Ferrowyn_Battle_Player *member_of(void *data)
{
	// The data is the ticket from get_ticket() that the member gave when it made the screen or
	// effect. fighter_in_battle turns it back into the member, or gives null, and every caller
	// drops the answer on null.
	return fighter_in_battle<Ferrowyn_Battle_Player>(data);
}

} // namespace

// ---- the lists ----

template <class List> void Ferrowyn_Battle_Player::open_list(List *list, List *&gui, bool &list_open)
{
	// Sizes the list to the whole screen, puts it on top of tav::sprock::guis and hides the battle
	// panels while it is up. It then sets the caller's list pointer and open flag, which
	// handle_event and draw_cost_box read.
	list->resize(tav::sprock::screen_size);
	tav::sprock::guis.push_back(list);
	if (velk::Battle_Game *battle = get_battle()) {
		show_panels(battle, false);
	}
	gui = list;
	list_open = true;
}

// One static trampoline for each setter. The list only holds a plain function pointer and a
// ticket, so the setter is fixed as a template argument and the ticket is turned back into the
// member.
template <void (Ferrowyn_Battle_Player::*set_index)(int, bool)>
void Ferrowyn_Battle_Player::list_callback(void *record)
{
	auto *result = static_cast<List_Result *>(record);
	if (Ferrowyn_Battle_Player *member = member_of(result->callback_data))
		(member->*set_index)(result->choice, result->cancelled);
}

template <class List>
bool Ferrowyn_Battle_Player::take_list_answer(List *&gui, bool &gui_closing, bool &list_open, int row, bool cancelled,
	int count)
{
	// A cancel only marks the list as closing, and handle_event drops the pointer at the end of
	// the current event. A choice forgets the list at once.
	if (cancelled)
		gui_closing = true;
	else
		gui = nullptr;
	cancel_tutorial_notification();
	// Whether this returns true depends on the row alone. Any row in 0..count-1 keeps list_open
	// set; any other row clears it and returns to the command menu.
	if (row >= 0 && row < count)
		return true;
	list_open = false;
	back_to_command_menu();
	return false;
}

// ---- the item list ----

void Ferrowyn_Battle_Player::start_selecting_item()
{
	velk::Battle_Game *battle = get_battle();
	velk::Globals::Instance *game = saved_game();
	if (!battle || !game)
		return;
	std::vector<std::pair<int, std::string>> rows;
	std::vector<std::string> descriptions;
	item_rows.clear();
	const velk::Inventory::Slots &slots = game->inventory.get_all();
	// Only items with a positive quantity that are not scrolls get a row. item_rows maps each row
	// back to its inventory slot: items in slots 0, 3 and 7 give rows 0..2 and item_rows {0, 3,
	// 7}.
	for (size_t i = 0; i < slots.size(); i++) {
		const velk::Object &object = slots[i];
		if (object.type != velk::OBJECT_ITEM || object.quantity <= 0 || is_scroll(object.id))
			continue;
		rows.emplace_back(object.quantity, velk::translate_english(object.name));
		descriptions.push_back(object.description);
		item_rows.push_back(static_cast<int>(i));
	}
	// With nothing usable, no list opens at all: a notice is shown and the command menu comes
	// back.
	if (rows.empty()) {
		tav::gfx::add_notification(velk::translate(text_nothing_to_use));
		back_to_command_menu();
		return;
	}
	// -1 keeps handle_item in stage 0 until the list answers.
	item_slot = -1;
	auto *list = new Battle_List_GUI(rows, velk::Inventory::num_slots,
		list_callback<&Ferrowyn_Battle_Player::set_item_index>, get_ticket());
	list->set_descriptions(descriptions);
	open_list(list, item_gui, item_list_open);
}

void Ferrowyn_Battle_Player::set_item_index(int row, bool cancelled)
{
	const int count = static_cast<int>(item_rows.size());
	// Stores the slot that item_rows maps the row to, not the row itself; use_item and item_helps
	// index the inventory with it.
	if (take_list_answer(item_gui, item_gui_closing, item_list_open, row, cancelled, count))
		item_slot = item_rows[static_cast<size_t>(row)];
}

// ---- the spell list ----

void Ferrowyn_Battle_Player::start_selecting_spell()
{
	velk::Battle_Game *battle = get_battle();
	if (!battle || !stats)
		return;
	const std::vector<std::string> known = stats->get_spells();
	std::vector<std::pair<int, std::string>> rows;
	for (const std::string &spell : known)
		rows.emplace_back(spells::cost_of(spell), velk::translate_english(spell));
	// -1 keeps handle_spell in stage 0 until the list answers.
	spell_index = -1;
	auto *list = new Battle_List_GUI(rows, static_cast<int>(known.size()),
		list_callback<&Ferrowyn_Battle_Player::set_spell_index>, get_ticket());
	// Spells that cost more than the member's current MP stay listed but disabled. With 4 MP, a
	// spell costing 5 is disabled and one costing 4 can be picked.
	for (size_t i = 0; i < known.size(); i++)
		list->set_disabled(static_cast<int>(i), stats->mp < spells::cost_of(known[i]));
	open_list(list, spell_gui, spell_list_open);
}

void Ferrowyn_Battle_Player::set_spell_index(int row, bool cancelled)
{
	// The count comes from the same spell list the rows were built from, so a row can be used
	// directly as an index into stats->spell.
	const int count = stats ? stats->num_spells() : 0;
	if (take_list_answer(spell_gui, spell_gui_closing, spell_list_open, row, cancelled, count))
		spell_index = row;
}

// ---- the ability list ----

velk::Battle_Entity *Ferrowyn_Battle_Player::get_partner()
{
	// The partner is party[0], unless that is this member, in which case it is party[1]. With [A,
	// B], A gets B and B gets A; a lone member or an empty party gets null.
	velk::Battle_Game *battle = get_battle();
	if (!battle)
		return nullptr;
	std::vector<velk::Battle_Entity *> party = battle->get_players();
	if (party.empty())
		return nullptr;
	if (party[0] != this)
		return party[0];
	return party.size() > 1 ? party[1] : nullptr;
}

void Ferrowyn_Battle_Player::start_selecting_vampire()
{
	velk::Battle_Game *battle = get_battle();
	auto *game = dynamic_cast<Ferrowyn_Globals::Instance *>(saved_game());
	if (!battle || !game)
		return;
	std::vector<std::pair<std::string, std::string>> rows;
	std::vector<std::string> abilities;
	// abilities keeps the raw names for the cost checks below, while each row pairs a cost text
	// with a translated name.
	for (int i = 0; i < game->num_vampires(); i++) {
		const std::string name = game->vampire(i);
		abilities.push_back(name);
		rows.emplace_back(spells::vampire_cost_text(name), velk::translate_english(name));
	}
	vampire_index = -1;
	auto *list = new Battle_Vampire_List_GUI(rows, static_cast<int>(rows.size()),
		list_callback<&Ferrowyn_Battle_Player::set_vampire_index>, get_ticket());
	// Every ability is disabled while any party member has no stats or under 1 HP, or while the
	// partner's MP is below that ability's MP cost.
	bool anyone_down = false;
	for (velk::Battle_Entity *member : battle->get_players())
		anyone_down = anyone_down || !member->get_stats() || member->get_stats()->hp < 1;
	velk::Battle_Entity *partner = get_partner();
	const int partner_mp = partner && partner->get_stats() ? partner->get_stats()->mp : 0;
	const bool first_always = milestone(milestone_final_blow);
	for (size_t i = 0; i < abilities.size(); i++) {
		// Without a partner nobody can pay.
		bool disabled = anyone_down || !partner || partner_mp < spells::vampire_cost(abilities[i]).mp;
		// Once milestone_final_blow is set, row 0 stays enabled whatever the health and costs say.
		if (i == 0 && first_always)
			disabled = false;
		list->set_disabled(static_cast<int>(i), disabled);
	}
	open_list(list, vampire_gui, vampire_list_open);
}

void Ferrowyn_Battle_Player::set_vampire_index(int row, bool cancelled)
{
	auto *game = dynamic_cast<Ferrowyn_Globals::Instance *>(saved_game());
	const int count = game ? game->num_vampires() : 0;
	if (take_list_answer(vampire_gui, vampire_gui_closing, vampire_list_open, row, cancelled, count))
		vampire_index = row;
}

// ---- several targets and the confirm button ----

void Ferrowyn_Battle_Player::push_confirm_button(void (*callback)(void *))
{
	// Closing any earlier button first keeps at most one confirm button per member.
	close_confirm_button();
	const int font_h = tav::sprock::font ? tav::sprock::font->get_height() : 0;
	// Puts the button's bottom padding above the screen edge. Example: a 480-pixel screen and a
	// 16-pixel font give 14 + 16 + 5 - 13 = 22. Without a font the height counts as 0, giving 14 +
	// 0 + 5 - 5 = 14.
	const int pad_bottom =
		static_cast<int>(static_cast<float>(tav::sprock::screen_size.h) * 0.03f) + font_h + 5 - (font_h + 10) / 2;
	auto *button = new Button_GUI(velk::translate(text_cast), 0, 1, 0, 0, 0, pad_bottom, 0.0f, 0.0f, callback,
		get_ticket());
	button->resize(tav::sprock::screen_size);
	tav::sprock::guis.push_back(button);
	confirm_gui = button;
}

void Ferrowyn_Battle_Player::close_confirm_button()
{
	close_screen(confirm_gui);
	confirm_gui = nullptr;
}

void Ferrowyn_Battle_Player::spell_mouse_callback(void *record)
{
	// Used for spells and abilities alike: answer_confirm_button picks the cast from action and
	// stage.
	auto *result = static_cast<Close_Result *>(record);
	if (Ferrowyn_Battle_Player *member = member_of(result->callback_data))
		member->answer_confirm_button(result->cancelled);
}

void Ferrowyn_Battle_Player::vampire_mouse_callback(void *record)
{
	spell_mouse_callback(record);
}

void Ferrowyn_Battle_Player::answer_confirm_button(bool cancelled)
{
	// The button has already answered, so its pointer is dropped before anything can call
	// close_confirm_button on it.
	confirm_gui = nullptr;
	if (cancelled) {
		back_to_command_menu();
		// Keeps this same back press from also opening the quit question in handle_event, which
		// clears the flag after one event.
		ignore_next_escape = true;
		return;
	}
	cancel_tutorial_notification();
	// Stage 1 is the target choice. An answer that arrives in any other state only returns to the
	// command menu.
	if (action == ACTION_SPELL && spell_stage == 1)
		cast_spell_now();
	else if (action == ACTION_VAMPIRE && vampire_stage == 1)
		cast_vampire_now();
	else
		back_to_command_menu();
}

void Ferrowyn_Battle_Player::rebuild_group_targets(std::vector<velk::Battle_Entity *> &targets)
{
	velk::Battle_Game *battle = get_battle();
	std::vector<velk::Battle_Entity *> selectable = get_entities_that_can_be_selected();
	targets.clear();
	// target_index is either an index into the selectable list, which picks one entity, or one of
	// the party_rules::all_enemies and all_party markers, which pick a whole side. When both sides
	// are selectable, the list also holds the party, so all_enemies takes the battle's enemies
	// instead. An index out of range leaves no targets.
	if (target_index == party_rules::all_enemies) {
		if (can_target_party && can_target_enemies && battle)
			targets = battle->get_enemies();
		else
			targets = selectable;
	} else if (target_index == party_rules::all_party) {
		if (battle)
			targets = battle->get_players();
	} else if (target_index >= 0 && target_index < static_cast<int>(selectable.size())) {
		targets.push_back(selectable[static_cast<size_t>(target_index)]);
	}
}

void Ferrowyn_Battle_Player::start_group_targets(const std::string &magic, std::vector<velk::Battle_Entity *> &targets,
	void (*confirm)(void *))
{
	// Enemies are always selectable here, and party members only for white magic. target_index 0
	// preselects the first selectable entity: for white magic that is the first party member,
	// otherwise the enemy with the rightmost edge.
	show_panels(get_battle(), true);
	can_target_enemies = true;
	can_target_party = spells::is_white_magic(magic);
	targets.clear();
	std::vector<velk::Battle_Entity *> selectable = get_entities_that_can_be_selected();
	if (!selectable.empty())
		targets.push_back(selectable.front());
	target_index = 0;
	if (Ferrowyn_Battle_Game *game_battle = current_battle())
		game_battle->set_highlighted_entities(targets);
	push_confirm_button(confirm);
}

void Ferrowyn_Battle_Player::choose_group_targets(WULX_Event *event, std::vector<velk::Battle_Entity *> &targets)
{
	Ferrowyn_Battle_Game *battle = current_battle();
	if (!battle)
		return;
	std::vector<velk::Battle_Entity *> selectable = get_entities_that_can_be_selected();
	if (event->type == WULX_MOUSE_DOWN) {
		// A click toggles each selectable entity under the pointer in or out of the targets, so
		// several clicks can build any set. Clicks leave target_index alone.
		for (velk::Battle_Entity *entity : selectable) {
			if (!click_inside(entity, event))
				continue;
			widget_input::play_button_sound();
			auto found = std::find(targets.begin(), targets.end(), entity);
			if (found == targets.end())
				targets.push_back(entity);
			else
				targets.erase(found);
		}
	} else if (int direction = direction_of(event)) {
		// A direction moves target_index through party_rules::next_group_target, which can land on
		// one entity or on a whole-side marker. The targets are then rebuilt from it, and any set
		// built by clicks is dropped.
		widget_input::play_widget_sound();
		party_rules::Group_Choice choice;
		choice.party_size = static_cast<int>(battle->get_players().size());
		choice.living_enemies = static_cast<int>(battle->get_enemies().size());
		choice.count = static_cast<int>(selectable.size());
		choice.party_selectable = can_target_party;
		choice.enemies_selectable = can_target_enemies;
		target_index = party_rules::next_group_target(target_index, choice, direction);
		rebuild_group_targets(targets);
	}
	battle->set_highlighted_entities(targets);
}

// ---- acting: items ----

void Ferrowyn_Battle_Player::handle_item()
{
	velk::Battle_Game *battle = get_battle();
	if (!battle)
		return;
	// Stages: 0 is the list, 1 the target choice driven by handle_event, 2 the walk up, 3 the use
	// once the animation ends, 4 the walk back.
	switch (item_stage) {
	case 0:
		// The list's answer sets item_slot. Until it does, case 0 either opens the list once or
		// keeps the panels shown while the list is up.
		if (item_slot >= 0) {
			show_tutorial(tutorial_item_target);
			item_list_open = false;
			item_stage = 1;
			show_panels(battle, true);
			can_target_enemies = true;
			can_target_party = true;
			target_index = 0;
			show_highlighted(true);
		} else if (!item_list_open) {
			start_selecting_item();
		} else {
			show_panels(battle, true);
		}
		break;
	case 2:
		walk_up(item_stage, 3, "use");
		break;
	case 3:
		// striking is false when the use animation could not be started, so the item is used at
		// once instead of waiting on an animation that never plays.
		if (!striking || sprite->is_finished()) {
			use_item();
			set_animation("walk_e");
			item_stage = 4;
		}
		break;
	case 4:
		walk_back();
		break;
	default: // choosing the target: the keys decide
		break;
	}
}

void Ferrowyn_Battle_Player::use_item()
{
	velk::Battle_Game *battle = get_battle();
	velk::Globals::Instance *game = saved_game();
	// The target is checked against the battle again, because it may have left while the member
	// walked up.
	velk::Battle_Entity *target = in_battle(item_target) ? item_target : nullptr;
	if (!battle || !game || !target || !target->get_stats())
		return;
	if (item_slot < 0 || item_slot >= velk::Inventory::num_slots)
		return;
	// The slot is copied before inventory.use, so its type and id stay readable even if the use
	// changes or empties the slot.
	const velk::Object object = game->inventory.get_all()[static_cast<size_t>(item_slot)];
	if (object.type != velk::OBJECT_ITEM || object.quantity <= 0)
		return;
	const int amount = game->inventory.use(item_slot, target->get_stats());
	SDL_Color colour{};
	SDL_Color shadow{};
	std::string text;
	get_use_item_info(amount, object.id, colour, shadow, text);
	// Both colours start fully transparent. If get_use_item_info sets neither, no text is shown
	// and the battle is not told to wait for one.
	if (colour.a != 0 || shadow.a != 0) {
		battle->inc_waiting_for_hit(1);
		show_floating_text(battle, target, text, colour, shadow, true);
	}
	// A living party member other than the user goes back to its stand_w animation.
	if (target != this && target->get_type() == velk::Battle_Entity::PLAYER && target->get_stats()->hp > 0 &&
		target->get_sprite())
		target->get_sprite()->set_animation("stand_w");
}

// ---- acting: spells ----

void Ferrowyn_Battle_Player::handle_spell()
{
	velk::Battle_Game *battle = get_battle();
	if (!battle || !stats)
		return;
	// Stages: 0 is the list, 1 the targets, 2 the walk up, 3 the start of the effect, 4 waiting
	// for the effect's callbacks, 5 the walk back.
	switch (spell_stage) {
	case 0:
		if (spell_index >= 0) {
			show_tutorial(tutorial_spell_target);
			spell_list_open = false;
			spell_stage = 1;
			start_group_targets(stats->spell(spell_index), spell_targets, spell_mouse_callback);
		} else if (!spell_list_open) {
			start_selecting_spell();
		} else {
			show_panels(battle, true);
		}
		break;
	case 2:
		walk_up(spell_stage, 3, "cast");
		break;
	case 3:
		// As with items, no animation means the effect starts without waiting.
		if (!striking || sprite->is_finished()) {
			const std::string spell = stats->spell(spell_index);
			set_animation("stand_w");
			spell_effects_done = 0;
			// Targets that left the battle while the member walked up get no effect.
			drop_absent(spell_targets);
			if (Ferrowyn_Spell_Interface *spell_rules = rules()) {
				spell_rules->play_sound(spell);
				battle->set_indicator(velk::translate_english(spell), false);
				spell_stage = 4;
				spell_rules->start_effect(spell, spell_targets, spell_effect_callback, get_ticket());
			} else {
				// Without spell rules the effect count is filled at once, so stage 4 goes straight
				// on; resolve then returns early.
				spell_stage = 4;
				spell_effects_done = static_cast<int>(spell_targets.size());
			}
		}
		break;
	case 4:
		// Each target's effect reports once through spell_effect_callback, so 3 targets need 3
		// callbacks. If drop_absent left no targets, the check passes on the first update.
		if (spell_effects_done >= static_cast<int>(spell_targets.size())) {
			spell_effects_done = 0;
			resolve(stats->spell(spell_index), spell_targets, false);
			set_animation("walk_e");
			spell_stage = 5;
		}
		break;
	case 5:
		walk_back();
		break;
	default: // choosing targets: the keys and the confirm button decide
		break;
	}
}

void Ferrowyn_Battle_Player::cast_spell_now()
{
	if (Ferrowyn_Battle_Game *battle = current_battle())
		battle->set_highlighted_entities({});
	// An empty choice costs nothing and returns to the menu. Otherwise MP is paid here, before the
	// walk, and never goes below 0: 3 MP and a cost of 5 leave 0.
	if (spell_targets.empty() || !stats) {
		back_to_command_menu();
		return;
	}
	stats->mp = std::max(0, stats->mp - spells::cost_of(stats->spell(spell_index)));
	walk_offset = {0.0f, 0.0f};
	spell_stage = 2;
	set_animation("walk_w");
}

void Ferrowyn_Battle_Player::spell_effect_callback(void *member)
{
	if (Ferrowyn_Battle_Player *caster = member_of(member))
		caster->set_spell_effect_done();
}

void Ferrowyn_Battle_Player::set_spell_effect_done()
{
	spell_effects_done++;
}

bool Ferrowyn_Battle_Player::in_battle(velk::Battle_Entity *entity)
{
	velk::Battle_Game *battle = get_battle();
	if (!battle || !entity)
		return false;
	// A linear search over every entity; each call rebuilds nothing.
	for (velk::Battle_Entity *e : battle->get_all_entities())
		if (e == entity)
			return true;
	return false;
}

void Ferrowyn_Battle_Player::drop_absent(std::vector<velk::Battle_Entity *> &targets)
{
	targets.erase(std::remove_if(targets.begin(), targets.end(),
					  [this](velk::Battle_Entity *target) { return !in_battle(target); }),
		targets.end());
}

void Ferrowyn_Battle_Player::walk_up(int &stage, int next, const char *animation)
{
	// walk_forward reports arrival. Only then does the stage advance, and striking records whether
	// the named animation started, which the next stage checks before waiting on it.
	if (walk_forward()) {
		stage = next;
		striking = sprite && sprite->set_animation(animation);
	}
}

void Ferrowyn_Battle_Player::resolve(const std::string &name, const std::vector<velk::Battle_Entity *> &targets,
	bool is_ability)
{
	Ferrowyn_Battle_Game *battle = current_battle();
	Ferrowyn_Spell_Interface *spell_rules = rules();
	if (!battle || !spell_rules)
		return;
	const bool white = spells::is_white_magic(name);
	std::vector<velk::Base_Stats *> entries;
	bool any_hit = false;
	// The story's finishing cast always takes its target: a miss would leave the last battle without an end.
	const bool luck_decides = (!white || is_ability) && name != last_ability;
	// When luck decides, each target rolls for a miss. entries holds nullptr for a miss, so it
	// stays index-aligned with targets and a missed target has no stats to act on.
	for (velk::Battle_Entity *target : targets) {
		bool miss = false;
		if (luck_decides) {
			bool critical = false;
			battle->get_lucky_misses(this, target, &miss, &critical);
		}
		entries.push_back(miss ? nullptr : target->get_stats());
		any_hit = any_hit || !miss;
	}
	// The hit sound plays once per cast, and only for non-white magic that hit at least one
	// target.
	if (!white && any_hit && velk::globals->hit_sound)
		velk::play_sound(velk::globals->hit_sound.get());
	const std::vector<int> amounts = spell_rules->use(name, entries, 1.0f);
	// The battle waits for one hit per amount. The branch below for white magic with no effect
	// answers its share with hit_done instead of showing text.
	battle->inc_waiting_for_hit(static_cast<int>(amounts.size()));
	// amounts and targets are read side by side, up to the shorter of the two.
	for (size_t i = 0; i < amounts.size() && i < targets.size(); i++) {
		const int amount = amounts[i];
		if (!entries[i]) {
			show_floating_text(battle, targets[i], velk::translate(battle_rules::miss_text_id),
				tav::sprock::palette[colour_healed], tav::sprock::palette[colour_shadow], white);
		} else if (white && amount == 0) {
			battle->hit_done();
		} else {
			// For non-white magic, a negative amount counts as healing and is shown by its size:
			// -12 shows as 12 in the healed colour.
			const bool healed = white || amount < 0;
			show_floating_text(battle, targets[i], std::to_string(std::abs(amount)),
				tav::sprock::palette[healed ? colour_healed : colour_damage], tav::sprock::palette[colour_shadow], white);
		}
	}
	for (velk::Battle_Entity *target : targets) {
		velk::Base_Stats *target_stats = target->get_stats();
		if (!target_stats)
			continue;
		// Living party members other than the caster go back to stand_w. An enemy at 0 HP or below
		// gets its die sound, is marked dead and plays its die animation.
		if (target->get_type() == velk::Battle_Entity::PLAYER && target != this && target_stats->hp > 0) {
			if (target->get_sprite())
				target->get_sprite()->set_animation("stand_w");
		} else if (target->get_type() == velk::Battle_Entity::ENEMY && target_stats->hp <= 0) {
			auto *enemy = static_cast<velk::Battle_Enemy *>(target);
			enemy->play_die_sound();
			enemy->set_dead();
			if (enemy->get_sprite())
				enemy->get_sprite()->set_animation("die");
		}
	}
	for (size_t i = 0; i < targets.size() && i < entries.size(); i++) {
		// Hit effects appear only on targets that were actually hit, and only for abilities or
		// non-white spells; white spells show none.
		if (entries[i] && (is_ability || !white))
			battle->start_hit_effect(targets[i]);
	}
}

// ---- acting: vampire abilities ----

std::string Ferrowyn_Battle_Player::chosen_ability() const
{
	auto *game = dynamic_cast<Ferrowyn_Globals::Instance *>(saved_game());
	// Returns an empty string when nothing valid is chosen, and handle_vampire treats that as a
	// cancel.
	if (!game || vampire_index < 0 || vampire_index >= game->num_vampires())
		return "";
	return game->vampire(vampire_index);
}

void Ferrowyn_Battle_Player::handle_vampire()
{
	velk::Battle_Game *battle = get_battle();
	if (!battle)
		return;
	// Stages: 0 is the list, 1 the targets, 2 the walk up, 3 the start of the effect, 5 the walk
	// home while the effect plays, 4 waiting, then resolving and paying. Stage 5 comes before
	// stage 4.
	switch (vampire_stage) {
	case 0:
		if (vampire_index >= 0) {
			const std::string ability = chosen_ability();
			vampire_list_open = false;
			if (ability.empty()) {
				back_to_command_menu();
			} else if (ability == last_ability && !milestone(milestone_final_blow)) {
				refuse_last_ability();
			} else {
				start_ability_targets(ability);
			}
		} else if (!vampire_list_open) {
			start_selecting_vampire();
		} else {
			show_panels(battle, true);
		}
		break;
	case 2:
		walk_up(vampire_stage, 3, "cast");
		break;
	case 3:
		if (!striking || sprite->is_finished())
			start_ability_effect(chosen_ability());
		break;
	case 5:
		// The member walks home while the effect plays, and waits there for it.
		if (walk_back()) {
			// turn_done is cleared on arrival and set again only after the ability resolves in
			// stage 4.
			turn_done = false;
			vampire_stage = 4;
		}
		break;
	case 4:
		if (vampire_effects_done >= static_cast<int>(vampire_targets.size())) {
			vampire_effects_done = 0;
			const std::string ability = chosen_ability();
			// Targets are checked again after the walk home. resolve runs before pay_for_ability,
			// so the partner pays after the effect lands.
			drop_absent(vampire_targets);
			resolve(ability, vampire_targets, true);
			pay_for_ability(ability);
			turn_done = true;
		}
		break;
	default: // choosing targets: the keys and the confirm button decide
		break;
	}
}

void Ferrowyn_Battle_Player::refuse_last_ability()
{
	velk::Battle_Game *battle = get_battle();
	// Undoes the choice and hides the panels. A task with one callback step waits for the dialogue
	// to end, and inc_waiting_for_hit(1) holds the battle until vfire_callback answers with
	// hit_done.
	vampire_index = -1;
	action = ACTION_CHOOSING;
	show_panels(battle, false);
	velk::Task *task = new_task_in(battle);
	auto *answer = new velk::Generic_Callback_Step(vfire_callback, get_ticket(), task);
	task->get_steps().push_back(answer);
	battle->inc_waiting_for_hit(1);
	// The partner speaks: Brann when Wren asks, else Wren.
	const int speaker = name == "Wren" ? text_brann_name : text_wren_name;
	velk::globals->do_dialogue(velk::translate(speaker) + velk::globals->tag_end(),
		velk::translate(text_last_ability_not_yet), velk::DIALOGUE_SPEECH, velk::DIALOGUE_BOTTOM, answer);
}

void Ferrowyn_Battle_Player::vfire_callback(void *member)
{
	Ferrowyn_Battle_Player *refused = member_of(member);
	// hit_done is answered even when the member is no longer found, so the wait started in
	// refuse_last_ability still ends.
	if (velk::Battle_Game *battle = velk::globals ? velk::globals->battle_game : nullptr)
		battle->hit_done();
	if (refused)
		refused->back_to_command_menu();
}

void Ferrowyn_Battle_Player::start_ability_targets(const std::string &ability)
{
	show_tutorial(tutorial_ability_target);
	vampire_stage = 1;
	start_group_targets(ability, vampire_targets, vampire_mouse_callback);
}

void Ferrowyn_Battle_Player::cast_vampire_now()
{
	if (Ferrowyn_Battle_Game *battle = current_battle())
		battle->set_highlighted_entities({});
	if (vampire_targets.empty()) {
		back_to_command_menu();
		return;
	}
	// The last ability counts as used once its cast starts: a choice taken back leaves no mark.
	velk::Globals::Instance *game = saved_game();
	if (chosen_ability() == last_ability && game)
		set_milestone(milestone_last_ability);
	walk_offset = {0.0f, 0.0f};
	vampire_stage = 2;
	set_animation("walk_w");
}

void Ferrowyn_Battle_Player::start_ability_effect(const std::string &ability)
{
	velk::Battle_Game *battle = get_battle();
	set_animation("stand_w");
	vampire_effects_done = 0;
	drop_absent(vampire_targets);
	set_animation("walk_e");
	// Stage 5 starts the walk home at once, so the effect plays while the member walks back.
	vampire_stage = 5;
	Ferrowyn_Spell_Interface *spell_rules = rules();
	if (!spell_rules) {
		// Without spell rules no effect can play: the ability resolves as soon as the member is home.
		vampire_effects_done = static_cast<int>(vampire_targets.size());
		return;
	}
	spell_rules->play_sound(ability);
	battle->set_indicator(velk::translate_english(ability), false);
	spell_rules->start_effect(ability, vampire_targets, vampire_effect_callback, get_ticket());
}

void Ferrowyn_Battle_Player::vampire_effect_callback(void *member)
{
	if (Ferrowyn_Battle_Player *caster = member_of(member))
		caster->set_vampire_effect_done();
}

void Ferrowyn_Battle_Player::set_vampire_effect_done()
{
	vampire_effects_done++;
}

void Ferrowyn_Battle_Player::pay_for_ability(const std::string &ability)
{
	const spells::Vampire_Cost cost = spells::vampire_cost(ability);
	// If either part of the cost is negative, nothing is paid at all.
	if (cost.hp < 0 || cost.mp < 0)
		return;
	// The last ability also costs the caster its HP cost. Every ability costs the partner the HP
	// cost as a hit and the MP cost, with MP never below 0: partner MP 7 and a cost of 10 leave 0.
	if (ability == last_ability)
		take_damage(cost.hp, velk::Battle_Entity::DAMAGE_HIT, 0);
	velk::Battle_Entity *partner = get_partner();
	velk::Base_Stats *partner_stats = partner ? partner->get_stats() : nullptr;
	if (!partner_stats)
		return;
	partner->take_damage(cost.hp, velk::Battle_Entity::DAMAGE_HIT, 0);
	partner_stats->mp = std::max(0, partner_stats->mp - cost.mp);
	if (velk::Battle_Game *battle = get_battle())
		battle->start_hit_effect(partner);
}

// ---- the cost box ----

void Ferrowyn_Battle_Player::draw_cost_box()
{
	Ferrowyn_Battle_Game *battle = current_battle();
	if (!battle || !velk::globals)
		return;
	// With the spell list up, the box shows the member's MP as current/max. With the ability list
	// up, it shows the HP and MP cost of the highlighted row.
	if (spell_list_open && spell_gui && stats) {
		battle->draw_cost_box(velk::translate(text_mp) + velk::globals->tag_end() + std::to_string(stats->mp) + "/" +
			std::to_string(stats->fixed.max_mp));
	} else if (vampire_list_open && vampire_gui) {
		auto *game = dynamic_cast<Ferrowyn_Globals::Instance *>(saved_game());
		const int row = vampire_gui->get_selected();
		if (!game || row < 0 || row >= game->num_vampires())
			return;
		const spells::Vampire_Cost cost = spells::vampire_cost(game->vampire(row));
		battle->draw_cost_box(std::to_string(cost.hp) + " " + velk::translate(text_hp) + "/" + std::to_string(cost.mp) +
			" " + velk::translate(text_mp));
	}
}
