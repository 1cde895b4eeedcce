// The riverside village, its inn, shops and houses.
#include "world/regions/village.h"

#include "core/dialogue_step.h"
#include "core/inn_step.h"
#include "core/story/area_script.h"
#include "core/story/scroll_steps.h"
#include "menus/shop.h"
#include "sprock/error.h"
#include "sprock/sprite.h"
#include "sprock/util.h"
#include "velk/area.h"
#include "velk/area_game.h"
#include "velk/check_positions_step.h"
#include "velk/chest.h"
#include "velk/generic_callback_step.h"
#include "velk/generic_immediate_callback_step.h"
#include "velk/give_object_step.h"
#include "velk/instance.h"
#include "velk/map_entity.h"
#include "velk/npc.h"
#include "velk/pause_presses_step.h"
#include "velk/set_direction_step.h"
#include "velk/shop_step.h"
#include "velk/system.h"
#include "velk/task.h"
#include "velk/wait_step.h"
#include "world/scene_walk_step.h"
#include "world/script_kit.h"

using tav::util::Point;
using tav::util::Size;

namespace {

using script_kit::say;
using script_kit::speech;
using script_kit::make_object;
using script_kit::add_chest;
using script_kit::add_character;
using script_kit::add_npc;
using script_kit::put_on_map;
using script_kit::set_sprite;
using script_kit::add_gold_chest;
using script_kit::hidden_chest;
using script_kit::is_leader;

// Texts.
constexpr int text_soldier = 84;
// Pieces of the guards' greeting; 5a and 5b are joined with "^" into one box in play_greeting.
constexpr int text_greeting_1 = 1070;
constexpr int text_greeting_2 = 1072;
constexpr int text_greeting_3 = 1074;
constexpr int text_greeting_4 = 1076;
constexpr int text_greeting_5a = 1078;
constexpr int text_greeting_5b = 1079;
constexpr int text_south_closed = 1081;
constexpr int text_sign_1 = 1083;
constexpr int text_sign_2 = 1085;
constexpr int text_inn_question = 1087;
constexpr int text_inn_declined = 1088;
constexpr int text_inn_accepted = 1089;
constexpr int text_woodsman = 1096;
constexpr int text_no_ring_a = 1097;
constexpr int text_no_ring_b = 1098;
constexpr int text_one_ring_a = 1100;
constexpr int text_one_ring_b = 1101;
constexpr int text_reward_a = 1103;
constexpr int text_reward_b = 1104;
constexpr int text_reward_c = 1105;
constexpr int text_reward_d = 1106;
constexpr int text_woodsman_thanks = 1109;
constexpr int text_chart = 1726;

// The sons' rings and the woodsman's scrolls.
constexpr int ring_1 = 1;
// Both rings are OBJECT_SPECIAL ids, and both must be in the bag for the reward. The two scrolls
// are OBJECT_ITEM ids, given heal first.
constexpr int ring_2 = 2;
constexpr int fire_scroll = 5;
constexpr int heal_scroll = 6;

// Must equal the class's num_soldiers; the static_assert in start checks it at compile time.
constexpr int number_of_soldiers = 6;
// How far the innkeeper paces from his home, and the woodsman from his.
constexpr int innkeep_reach = 2;
constexpr int woodsman_reach = 2;
// Wander radii, in the same sense as the two above, for the captain at home and the woman.
constexpr int captain_reach = 3;
constexpr int woman_reach = 4;

// Snapshot of the entity's moving state and direction, for reset_anim to restore later. It is
// allocated here. say_and_turn_back and give_reward delete it when they cannot add a scene;
// otherwise it is handed to a callback step.
Reset_Anim_Data *reset_record(velk::Map_Entity *entity)
{
	auto *record = new Reset_Anim_Data;
	record->moving = entity->is_moving();
	record->direction = entity->get_direction();
	record->entity = entity;
	return record;
}

// Appends, so a task's steps run in the order they are added.
void add_step(velk::Task *task, velk::Step *step)
{
	task->get_steps().push_back(step);
}

} // namespace

namespace village {

// One item-shop dealer. The table is a function-local static, built once and alive for the rest of
// the program.
const std::vector<Dealer> &item_shop_dealers()
{
	static const std::vector<Dealer> dealers = {
		{"dealer", "riverside_item_dealer", 1090, 1091, velk::OBJECT_ITEM,
			{{velk::OBJECT_ITEM, 1, 10}, {velk::OBJECT_ITEM, 2, 15}, {velk::OBJECT_ITEM, 4, 50},
				{velk::OBJECT_ITEM, 3, 50}}},
	};
	return dealers;
}

// Two dealers, weapons and armour, so the equipment shop's start and activate_with each handle
// both rows in this order.
const std::vector<Dealer> &equipment_shop_dealers()
{
	static const std::vector<Dealer> dealers = {
		{"weapons_dealer", "riverside_weapons_dealer", 1090, 1093, velk::OBJECT_WEAPON,
			{{velk::OBJECT_WEAPON, 1, 40}, {velk::OBJECT_WEAPON, 2, 50}, {velk::OBJECT_WEAPON, 3, 75}}},
		{"armour_dealer", "riverside_armour_dealer", 1094, 1095, velk::OBJECT_ARMOUR, {{velk::OBJECT_ARMOUR, 1, 50}}},
	};
	return dealers;
}

// True only for the leader facing north, in the same column and exactly two rows below `across`,
// with one tile, the counter, between. Example: across (5,3), and the leader at (5,5) facing
// north, gives true; at (5,4), or facing west, gives false.
bool faces_across_counter(velk::Map_Entity *entity, Point<int> across)
{
	if (!is_leader(entity) || entity->get_direction() != velk::DIRECTION_NORTH) {
		return false;
	}
	const Point<int> at = entity->get_position();
	return at.x == across.x && at.y == across.y + 2;
}

// Two neighbouring tiles on meeting_row, first guard's then second guard's, placed at the leader's
// column. With the leader at x 7 and the second guard's column 7, the result is (6,row) and
// (7,row). With the leader at x 4 it is (4,row) and (5,row).
std::pair<Point<int>, Point<int>> guards_meeting_tiles(Point<int> leader, int second_guard_column, int meeting_row)
{
	if (leader.x == second_guard_column) {
		return {{leader.x - 1, meeting_row}, {leader.x, meeting_row}};
	}
	return {{leader.x, meeting_row}, {leader.x + 1, meeting_row}};
}

} // namespace village

// ---- the village ----

Area_Hooks_Riverside::Area_Hooks_Riverside(velk::Area *area) : Area_Hooks_Ferrowyn(area)
{
	// Each array slot is watched by reference, so the registered pointers are the members
	// themselves.
	for (velk::Map_Entity *&soldier : soldiers) {
		watch(&soldier);
	}
	for (velk::Map_Entity *&sign : signs) {
		watch(&sign);
	}
}

bool Area_Hooks_Riverside::start(bool new_game, bool was_loaded, std::string saved)
{
	Area_Hooks_Ferrowyn::start(new_game, was_loaded, saved);
	static_assert(num_soldiers == number_of_soldiers);
	if (was_loaded) {
		for (int i = 0; i < num_soldiers; i++) {
			// The names soldier1 to soldier6 match those given when a fresh village creates them.
			soldiers[i] = area->find_entity("soldier" + std::to_string(i + 1));
		}
		signs[0] = area->find_entity("sign1");
		signs[1] = area->find_entity("sign2");
		return true;
	}
	for (int i = 0; i < num_soldiers; i++) {
		const std::string name = "soldier" + std::to_string(i + 1);
		// The first four keep the forest road, facing it; the last two the south gate.
		const velk::Direction facing = i < 4 ? velk::DIRECTION_NORTH : velk::DIRECTION_SOUTH;
		// Each soldier is a talking NPC whose dialogue name is its own entity name.
		soldiers[i] = add_npc(area, name, "Soldier", "soldier", name, place(name), facing);
	}
	// The table gives Coro's top-left tile; an entity stands on its bottom-left one.
	const Point<int> coro_seat = place("coro");
	const Size<int> coro_size = place_size("coro");
	// Example: Coro's top-left at (10,4) with height 2 puts the entity on (10,5); it then takes
	// the whole size.
	add_npc(area, "coro", "Coro", "coro", "coro", {coro_seat.x, coro_seat.y + coro_size.h - 1})->set_size(coro_size);
	for (int i = 0; i < 2; i++) {
		const std::string name = "sign" + std::to_string(i + 1);
		// Signs have no sprite and are made solid so the party cannot walk through them; activate
		// matches them by pointer.
		signs[i] = add_character(area, name, "", place(name));
		signs[i]->set_solid(true);
	}
	return true;
}

bool Area_Hooks_Riverside::on_tile(velk::Map_Entity *entity)
{
	if (Area_Hooks_Ferrowyn::on_tile(entity)) {
		return true;
	}
	// The greeting plays once. It needs the leader on the "greeting_row" place and the milestone
	// unset. The milestone is set before the scene is built, so stepping on the row again never
	// replays it, even when play_greeting returns early.
	if (!is_leader(entity) || !in_place("greeting_row", entity->get_position()) ||
		milestone(village::milestone_guards_greeted)) {
		return false;
	}
	set_milestone(village::milestone_guards_greeted);
	play_greeting(entity->get_position());
	return true;
}

void Area_Hooks_Riverside::play_greeting(Point<int> leader_tile)
{
	velk::Map_Entity *first = soldiers[0];
	velk::Map_Entity *second = soldiers[1];
	velk::Area_Game *game = velk::globals ? velk::globals->area_game : nullptr;
	// With either guard or the area game missing, no scene is built.
	if (first == nullptr || second == nullptr || game == nullptr) {
		return;
	}
	// The second guard's current column decides which side of the leader the first guard takes.
	const auto [meet_first, meet_second] =
		village::guards_meeting_tiles(leader_tile, second->get_position().x, place("guards_meet").y);
	// The guards' current tiles become their homes, so each one walks back to where the scene
	// found him.
	const Point<int> home_first = first->get_position();
	const Point<int> home_second = second->get_position();

	// Two tasks run together. The first walks guard one to his tile, waits until both guards stand
	// on their tiles, plays the lines and walks him home. The second walks guard two to his tile
	// and waits on the last line before going home.
	const std::vector<velk::Task *> tasks = add_area_scene(2);
	velk::Task *talk = tasks[0];
	add_step(talk, new velk::Pause_Presses_Step(true, false, talk));
	add_step(talk, new Scene_Walk_Step(first, meet_first, talk));
	add_step(talk, new velk::Check_Positions_Step({first, second}, {meet_first, meet_second}, true, talk));
	add_step(talk, speech(text_soldier, velk::translate(text_greeting_1), velk::DIALOGUE_BOTTOM, talk));
	add_step(talk, speech(text_wren, velk::translate(text_greeting_2), velk::DIALOGUE_BOTTOM, talk));
	add_step(talk, speech(text_soldier, velk::translate(text_greeting_3), velk::DIALOGUE_BOTTOM, talk));
	add_step(talk, speech(text_wren, velk::translate(text_greeting_4), velk::DIALOGUE_BOTTOM, talk));
	// Kept so the second guard's Wait_Step can monitor it and leave only after this line.
	velk::Step *last_line = speech(text_soldier,
		velk::translate(text_greeting_5a) + "^" + velk::translate(text_greeting_5b), velk::DIALOGUE_BOTTOM, talk);
	add_step(talk, last_line);
	add_step(talk, new Scene_Walk_Step(first, home_first, talk));
	add_step(talk, new velk::Set_Direction_Step(first, velk::DIRECTION_NORTH, true, false, talk));
	// Presses come back once guard one is home and facing north; guard two may still be walking.
	add_step(talk, new velk::Pause_Presses_Step(false, false, talk));

	velk::Task *second_walk = tasks[1];
	add_step(second_walk, new Scene_Walk_Step(second, meet_second, second_walk));
	auto *wait = new velk::Wait_Step(second_walk);
	last_line->add_monitor(wait);
	add_step(second_walk, wait);
	add_step(second_walk, new Scene_Walk_Step(second, home_second, second_walk));
	add_step(second_walk, new velk::Set_Direction_Step(second, velk::DIRECTION_NORTH, true, false, second_walk));

}

// Refuses the leader's step into "south_gate" while the road milestone is unset, returning true.
// Other entities, other tiles and an open road return false.
bool Area_Hooks_Riverside::try_tile(velk::Map_Entity *entity, Point<int> tile)
{
	if (!is_leader(entity) || milestone(village::milestone_south_road_open) ||
	    !in_place("south_gate", tile)) {
		return false;
	}
	// A second try while the guards still stand in the gate is refused without a second scene.
	if (south_scene.get() == nullptr) {
		play_south_gate_refusal();
	}
	return true;
}

// The same two-task pattern for soldiers five and six (indices 4 and 5): west goes to the gate
// tile, and east to the tile just east of it.
void Area_Hooks_Riverside::play_south_gate_refusal()
{
	velk::Map_Entity *west = soldiers[4];
	velk::Map_Entity *east = soldiers[5];
	velk::Area_Game *game = velk::globals ? velk::globals->area_game : nullptr;
	if (west == nullptr || east == nullptr || game == nullptr) {
		return;
	}
	const Point<int> gate = place("south_gate");
	const Point<int> gate_west = gate;
	// Example: a gate at (8,12) sends west to (8,12) and east to (9,12).
	const Point<int> gate_east = {gate.x + 1, gate.y};
	const Point<int> home_west = west->get_position();
	const Point<int> home_east = east->get_position();

	const std::vector<velk::Task *> tasks = add_area_scene(2);
	velk::Task *talk = tasks[0];
	add_step(talk, new velk::Pause_Presses_Step(true, false, talk));
	add_step(talk, new Scene_Walk_Step(west, gate_west, talk));
	add_step(talk, new velk::Check_Positions_Step({west, east}, {gate_west, gate_east}, true, talk));
	add_step(talk, new velk::Set_Direction_Step(west, velk::DIRECTION_NORTH, true, false, talk));
	velk::Step *line = speech(text_soldier, velk::translate(text_south_closed), velk::DIALOGUE_BOTTOM, talk);
	add_step(talk, line);
	add_step(talk, new Scene_Walk_Step(west, home_west, talk));
	// Back facing south, as start placed soldiers five and six.
	add_step(talk, new velk::Set_Direction_Step(west, velk::DIRECTION_SOUTH, true, false, talk));
	velk::Step *resume = new velk::Pause_Presses_Step(false, false, talk);
	add_step(talk, resume);

	velk::Task *east_walk = tasks[1];
	add_step(east_walk, new Scene_Walk_Step(east, gate_east, east_walk));
	add_step(east_walk, new velk::Set_Direction_Step(east, velk::DIRECTION_NORTH, true, false, east_walk));
	auto *wait = new velk::Wait_Step(east_walk);
	line->add_monitor(wait);
	add_step(east_walk, wait);
	add_step(east_walk, new Scene_Walk_Step(east, home_east, east_walk));
	add_step(east_walk, new velk::Set_Direction_Step(east, velk::DIRECTION_SOUTH, true, false, east_walk));

	// Handle to the final step; while its get() is non-null, try_tile refuses without starting
	// another scene.
	south_scene = velk::Step::handle_of(resume);
}

bool Area_Hooks_Riverside::activate(velk::Map_Entity *, velk::Map_Entity *activated)
{
	// texts[i] belongs to signs[i]; any other entity returns false.
	const int texts[2] = {text_sign_1, text_sign_2};
	for (int i = 0; i < 2; i++) {
		if (activated != nullptr && activated == signs[i]) {
			say(text_wren, texts[i]);
			return true;
		}
	}
	return false;
}

// ---- the inn ----

Area_Hooks_Riverside_Inn::Area_Hooks_Riverside_Inn(velk::Area *area) : Area_Hooks_Ferrowyn(area)
{
	watch(&innkeep);
}

bool Area_Hooks_Riverside_Inn::start(bool new_game, bool was_loaded, std::string saved)
{
	Area_Hooks_Ferrowyn::start(new_game, was_loaded, saved);
	if (was_loaded) {
		innkeep = area->find_entity("innkeep");
		return true;
	}
	// Only a fresh inn creates the pacing innkeeper and the hidden chest holding item 1.
	const Point<int> home = place("innkeep");
	innkeep = new velk::Map_Entity("innkeep");
	// Back and forth behind the counter, never round it.
	innkeep->set_wanders(true, true, false, false, home, innkeep_reach);
	set_sprite(innkeep, "innkeep");
	put_on_map(area, innkeep, home);
	add_chest(area, "chest", place("chest"), make_object(velk::OBJECT_ITEM, 1, 1), hidden_chest);
	return true;
}

bool Area_Hooks_Riverside_Inn::activate_with(velk::Map_Entity *activator)
{
	velk::Area_Game *game = velk::globals ? velk::globals->area_game : nullptr;
	// The counter check uses where the innkeeper stands now, since he paces within innkeep_reach
	// of his home.
	if (innkeep == nullptr || game == nullptr ||
	    !village::faces_across_counter(activator, innkeep->get_position())) {
		return false;
	}
	// Taken before the sprite is forced to "stand_s", so reset_anim restores the earlier moving
	// state and direction.
	Reset_Anim_Data *record = reset_record(innkeep);
	const std::vector<velk::Task *> tasks = add_area_scene(2);
	// The innkeeper goes back to his pacing once the party is in bed or the stay is over.
	velk::Task *reset_task = tasks[0];
	auto *reset = new velk::Generic_Callback_Step(reset_anim, record, reset_task);
	add_step(reset_task, reset);
	if (tav::gfx::Sprite *sprite = innkeep->get_sprite()) {
		sprite->set_animation("stand_s");
	}
	velk::Task *stay_task = tasks[1];
	// The reset step is passed as Inn_Step's last argument. The stay sends the party to the "bed"
	// place.
	add_step(stay_task, new Inn_Step(velk::DIALOGUE_SPEECH, velk::translate(text_innkeeper),
							velk::translate(text_inn_question), velk::translate(text_inn_declined),
							velk::translate(text_inn_accepted), "", 0, place("bed"), stay_task, reset));
	return true;
}

Area_Hooks_Riverside_Inn_Upper::Area_Hooks_Riverside_Inn_Upper(velk::Area *area) : Area_Hooks_Ferrowyn(area) {}

bool Area_Hooks_Riverside_Inn_Upper::start(bool new_game, bool was_loaded, std::string saved)
{
	Area_Hooks_Ferrowyn::start(new_game, was_loaded, saved);
	if (!was_loaded) {
		// A fresh upper floor gets two hidden chests, with items 2 and 3.
		add_chest(area, "chest", place("chest"), make_object(velk::OBJECT_ITEM, 2, 1), hidden_chest);
		add_chest(area, "chest2", place("chest2"), make_object(velk::OBJECT_ITEM, 3, 1), hidden_chest);
	}
	return true;
}

// ---- the shops ----

Area_Hooks_Riverside_Shop::Area_Hooks_Riverside_Shop(velk::Area *area,
	const std::vector<village::Dealer> &dealers)
	: Area_Hooks_Ferrowyn(area), dealers(dealers), dealer_entities(dealers.size(), nullptr)
{
	// Sized in the initialiser list to match dealers, so index i of both vectors names the same
	// dealer.
	for (velk::Map_Entity *&entity : dealer_entities) {
		watch(&entity);
	}
}

bool Area_Hooks_Riverside_Shop::start(bool new_game, bool was_loaded, std::string saved)
{
	Area_Hooks_Ferrowyn::start(new_game, was_loaded, saved);
	// A loaded shop restores each dealer by its row's name; a fresh one creates it at the place of
	// that name.
	for (size_t i = 0; i < dealers.size(); i++) {
		const village::Dealer &row = dealers[i];
		if (was_loaded) {
			dealer_entities[i] = area->find_entity(row.name);
			continue;
		}
		dealer_entities[i] = add_character(area, row.name, row.sprite, place(row.name));
	}
	return true;
}

velk::Map_Entity *Area_Hooks_Riverside_Shop::get_dealer(size_t index) const
{
	// Out-of-range indices return null.
	return index < dealer_entities.size() ? dealer_entities[index] : nullptr;
}

bool Area_Hooks_Riverside_Shop::activate_with(velk::Map_Entity *activator)
{
	// The first dealer whose counter the leader faces gets the scene; missing dealers are skipped.
	for (size_t i = 0; i < dealers.size(); i++) {
		velk::Map_Entity *dealer = dealer_entities[i];
		if (dealer == nullptr || !village::faces_across_counter(activator, dealer->get_position())) {
			continue;
		}
		const village::Dealer &row = dealers[i];
		if (tav::gfx::Sprite *sprite = dealer->get_sprite()) {
			sprite->set_animation("stand_s");
		}
		// When no scene can be added, the dealer is already turned to "stand_s" and the call
		// returns false.
		velk::Task *task = add_scene();
		if (task == nullptr) {
			return false;
		}
		std::vector<velk::Object> goods;
		// Each table ware becomes a shop object through make_ware, keeping its type, id and price.
		for (const village::Ware &ware : row.wares) {
			goods.push_back(make_ware(ware.type, ware.id, ware.price));
		}
		add_step(task, new velk::Pause_Presses_Step(true, false, task));
		add_step(task, speech(row.speaker, velk::translate(row.greeting), velk::DIALOGUE_BOTTOM, task));
		add_step(task, new velk::Shop_Step(row.shop_type, goods, task));
		add_step(task, new velk::Pause_Presses_Step(false, false, task));
		return true;
	}
	return false;
}

Area_Hooks_Riverside_Item_Shop::Area_Hooks_Riverside_Item_Shop(velk::Area *area)
	: Area_Hooks_Riverside_Shop(area, village::item_shop_dealers())
{
}

Area_Hooks_Riverside_Equipment_Shop::Area_Hooks_Riverside_Equipment_Shop(velk::Area *area)
	: Area_Hooks_Riverside_Shop(area, village::equipment_shop_dealers())
{
}

// ---- the lumberjack's father ----

Area_Hooks_Lumberjacks_Dads::Area_Hooks_Lumberjacks_Dads(velk::Area *area) : Area_Hooks_Ferrowyn(area)
{
	watch(&dad);
}

bool Area_Hooks_Lumberjacks_Dads::start(bool new_game, bool was_loaded, std::string saved)
{
	Area_Hooks_Ferrowyn::start(new_game, was_loaded, saved);
	if (was_loaded) {
		dad = area->find_entity("dad");
		return true;
	}
	const Point<int> home = place("dad");
	dad = new velk::Map_Entity("dad");
	// The father wanders within woodsman_reach of his home.
	dad->set_wanders(true, true, true, true, home, woodsman_reach);
	set_sprite(dad, "lumberjacks_dad");
	put_on_map(area, dad, home);
	return true;
}

bool Area_Hooks_Lumberjacks_Dads::activate(velk::Map_Entity *activator, velk::Map_Entity *activated)
{
	if (activated == nullptr || activated != dad) {
		return false;
	}
	// The record is taken before he turns toward the activator, or toward the party leader when
	// the activator is null, so the old direction can be restored.
	Reset_Anim_Data *record = reset_record(dad);
	dad->face(activator != nullptr ? activator : party_leader(), false);
	// Once the rings are returned only the thanks plays. Every branch returns false, even when it
	// starts a scene.
	if (milestone(village::milestone_rings_returned)) {
		say_and_turn_back(velk::translate(text_woodsman_thanks), record);
		return false;
	}
	velk::Inventory &bag = velk::globals->instance->inventory;
	const bool has_ring_1 = bag.find(make_object(velk::OBJECT_SPECIAL, ring_1, 1)) >= 0;
	const bool has_ring_2 = bag.find(make_object(velk::OBJECT_SPECIAL, ring_2, 1)) >= 0;
	// Both rings give the reward, exactly one gives the one-ring line, and none gives the no-ring
	// line.
	if (has_ring_1 && has_ring_2) {
		give_reward(record);
	}
	else if (has_ring_1 || has_ring_2) {
		say_and_turn_back(velk::translate(text_one_ring_a) + "^" + velk::translate(text_one_ring_b), record);
	}
	else {
		say_and_turn_back(velk::translate(text_no_ring_a) + "^" + velk::translate(text_no_ring_b), record);
	}
	return false;
}

void Area_Hooks_Lumberjacks_Dads::say_and_turn_back(const std::string &text, Reset_Anim_Data *record)
{
	// When no task can be added the record is deleted here. Otherwise it goes to the callback
	// step, which is added to the task and also handed to say.
	velk::Task *task = add_scene();
	if (task == nullptr) {
		delete record;
		return;
	}
	auto *turn_back = new velk::Generic_Callback_Step(reset_anim, record, task);
	add_step(task, turn_back);
	say(text_woodsman, text, turn_back);
}

void Area_Hooks_Lumberjacks_Dads::give_reward(Reset_Anim_Data *record)
{
	// The milestone is set and the rings leave the bag before any scene is built, so both happen
	// even when add_scene then fails.
	set_milestone(village::milestone_rings_returned);
	// The rings leave the bag before anything is shown, so their slots are free for the scrolls.
	velk::Inventory &bag = velk::globals->instance->inventory;
	for (int ring : {ring_1, ring_2}) {
		const int slot = bag.find(make_object(velk::OBJECT_SPECIAL, ring, 1));
		if (slot >= 0) {
			bag.remove(slot, 1);
		}
	}
	velk::Task *task = add_scene();
	if (task == nullptr) {
		delete record;
		return;
	}
	add_step(task, new velk::Pause_Presses_Step(true, false, task));
	// Four lines are joined with "^" into one box with DIALOGUE_AUTO placement.
	add_step(task,
		speech(text_woodsman,
			velk::translate(text_reward_a) + "^" + velk::translate(text_reward_b) + "^" +
				velk::translate(text_reward_c) + "^" + velk::translate(text_reward_d),
			velk::DIALOGUE_AUTO, task));
	// The heal scroll comes first, then the fire scroll, then the scroll help, then the reset of
	// the father's animation.
	add_step(task, new velk::Give_Object_Step(make_object(velk::OBJECT_ITEM, heal_scroll, 1), velk::DIALOGUE_AUTO, task));
	add_step(task, new velk::Give_Object_Step(make_object(velk::OBJECT_ITEM, fire_scroll, 1), velk::DIALOGUE_AUTO, task));
	add_step(task, new Scroll_Help_Step(velk::translate(text_woodsman), task));
	add_step(task, new velk::Generic_Immediate_Callback_Step(reset_anim, record, task));
	add_step(task, new velk::Pause_Presses_Step(false, false, task));
}

// ---- the houses ----

Area_Hooks_Coros::Area_Hooks_Coros(velk::Area *area) : Area_Hooks_Ferrowyn(area) {}

Area_Hooks_Moryts::Area_Hooks_Moryts(velk::Area *area) : Area_Hooks_Ferrowyn(area) {}

bool Area_Hooks_Moryts::start(bool new_game, bool was_loaded, std::string saved)
{
	Area_Hooks_Ferrowyn::start(new_game, was_loaded, saved);
	if (!was_loaded) {
		// Moryt and the hidden chest holding item 4 are created only on a fresh house.
		add_npc(area, "Moryt", "Moryt", "moryt", "moryt", place("moryt"));
		add_chest(area, "chest", place("chest"), make_object(velk::OBJECT_ITEM, 4, 1), hidden_chest);
	}
	return true;
}

Area_Hooks_Captains1::Area_Hooks_Captains1(velk::Area *area) : Area_Hooks_Ferrowyn(area)
{
	watch(&captain);
}

bool Area_Hooks_Captains1::start(bool new_game, bool was_loaded, std::string saved)
{
	Area_Hooks_Ferrowyn::start(new_game, was_loaded, saved);
	if (was_loaded) {
		// A loaded house finds him by the entity name "Captain".
		captain = area->find_entity("Captain");
	}
	else {
		const Point<int> home = place("captain");
		auto *npc = new velk::NPC("Captain", "Captain", "captain", "captain");
		npc->set_wanders(true, true, true, true, home, captain_reach);
		// An old sailor ashore: he paces slowly.
		npc->set_speed(npc->get_speed() * 0.25f);
		put_on_map(area, npc, home, velk::DIRECTION_SOUTH);
		captain = npc;
	}
	// Once he has gone to his ship, he is not at home any more.
	if (captain != nullptr && milestone(village::milestone_captain_sailed)) {
		// The check runs on both paths: a freshly created captain is removed at once when the
		// milestone is already set.
		area->remove_entity(captain, true);
		captain = nullptr;
	}
	return true;
}

Area_Hooks_Captains2::Area_Hooks_Captains2(velk::Area *area) : Area_Hooks_Ferrowyn(area) {}

bool Area_Hooks_Captains2::start(bool new_game, bool was_loaded, std::string saved)
{
	Area_Hooks_Ferrowyn::start(new_game, was_loaded, saved);
	if (!was_loaded) {
		// A fresh house gets a hidden chest with 100 gold.
		add_gold_chest(area, "chest", place("chest"), 100, hidden_chest);
	}
	return true;
}

bool Area_Hooks_Captains2::activate_with(velk::Map_Entity *activator)
{
	// The chart line plays only for the leader on "chart_spot" facing north.
	if (!is_leader(activator) || activator->get_direction() != velk::DIRECTION_NORTH ||
		activator->get_position() != place("chart_spot")) {
		return false;
	}
	say(text_wren, text_chart);
	return true;
}

Area_Hooks_Womans::Area_Hooks_Womans(velk::Area *area) : Area_Hooks_Ferrowyn(area) {}

bool Area_Hooks_Womans::start(bool new_game, bool was_loaded, std::string saved)
{
	Area_Hooks_Ferrowyn::start(new_game, was_loaded, saved);
	if (was_loaded) {
		return true;
	}
	const Point<int> home = place("woman");
	// The woman wanders within woman_reach of her home. The girl is added facing south; both are
	// created only on a fresh house.
	auto *woman = new velk::NPC("Woman", "Woman", "woman", "woman");
	woman->set_wanders(true, true, true, true, home, woman_reach);
	put_on_map(area, woman, home, velk::DIRECTION_SOUTH);
	add_npc(area, "Girl", "Girl", "littlegirl", "littlegirl", place("girl"), velk::DIRECTION_SOUTH);
	return true;
}
