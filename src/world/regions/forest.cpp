// The clearing of the saving stones and the two woods.
#include "world/regions/forest.h"

#include "core/general.h"
#include "core/globals.h"
#include "core/texts.h"
#include "sprock/error.h"
#include "sprock/input.h"
#include "sprock/mml.h"
#include "sprock/tilemap.h"
#include "sprock/util.h"
#include "velk/area.h"
#include "velk/area_game.h"
#include "velk/delay_step.h"
#include "velk/delete_map_entity_step.h"
#include "velk/give_object_step.h"
#include "velk/instance.h"
#include "velk/inventory.h"
#include "velk/map_entity.h"
#include "velk/npc.h"
#include "velk/output.h"
#include "velk/pause_presses_step.h"
#include "velk/set_visible_step.h"
#include "velk/task.h"
#include "world/script_kit.h"

using tav::util::Point;
using tav::util::Size;

namespace {

using script_kit::make_object;
using script_kit::add_chest;
using script_kit::chest_sprite;
using script_kit::is_leader;

constexpr int text_save_touch = 1061;
constexpr int text_save_after_button = 1064;
constexpr int text_save_page_1 = 1067;
constexpr int text_save_page_2 = 1068;

// The Feller's blinks before he vanishes: visibility off and on three times.
constexpr int blink_steps = 6;
// Six steps of 250 ms give 1500 ms of blinking before the Feller is removed.
constexpr int blink_ms = 250;

void add_feller(velk::Area *area, Point<int> tile, const std::string &sprite_and_dialogue)
{
	// The one string serves as both his sprite and his dialogue.
	script_kit::add_npc(area, "Feller", "Feller", sprite_and_dialogue, sprite_and_dialogue, tile);
}

// The Feller blinks three times, vanishes and leaves his ring; the party waits meanwhile.
void play_feller_farewell(velk::Task *task, velk::Map_Entity *feller, int ring)
{
	// With no task nothing is queued: no blinks, no deletion and no ring.
	if (task == nullptr) {
		return;
	}
	// The steps are appended to the task's own list, after anything already queued on it.
	auto &steps = task->get_steps();
	// Presses are paused at the start and resumed by the last step, so the party cannot act during
	// the farewell.
	steps.push_back(new velk::Pause_Presses_Step(true, false, task));
	for (int i = 0; i < blink_steps; i++) {
		// i % 2 == 1 hides him at steps 0, 2 and 4 and shows him at 1, 3 and 5, so he is visible
		// again just before he is deleted.
		steps.push_back(new velk::Set_Visible_Step(feller, i % 2 == 1, task));
		steps.push_back(new velk::Delay_Step(blink_ms, task));
	}
	// He is removed before the ring is given, so the notice of the ring appears with him already
	// gone.
	steps.push_back(new velk::Delete_Map_Entity_Step(feller, task));
	steps.push_back(new velk::Give_Object_Step(make_object(velk::OBJECT_SPECIAL, ring, 1), velk::DIALOGUE_AUTO, task));
	steps.push_back(new velk::Pause_Presses_Step(false, false, task));
}

bool is_feller(velk::Map_Entity *entity)
{
	// Matched by name only, since add_feller gives every Feller the name "Feller".
	return entity != nullptr && entity->get_name() == "Feller";
}

} // namespace

namespace forest {

std::string save_tip_button_line()
{
	// A connected joystick takes precedence over the onscreen controller, and the keyboard is the
	// fallback.
	if (tav::input::is_joystick_connected()) {
		return velk::translate(text_press) + " " + get_joystick_button_name(velk::globals->joy_b2) + " " +
			   velk::translate(text_save_after_button);
	}
	if (velk::globals->use_onscreen_controller) {
		return velk::translate(text_save_touch);
	}
	return velk::translate(text_press) + " " + get_key_name(velk::globals->key_b2) + " " +
		   velk::translate(text_save_after_button);
}

std::string save_tip_text()
{
	// For example, pages "A" and "B" with button line "C" give "A^B^C".
	return velk::translate(text_save_page_1) + "^" + velk::translate(text_save_page_2) + "^" + save_tip_button_line();
}

} // namespace forest

// ---- the clearing of the saving stones ----

Area_Hooks_Forest_Save::Area_Hooks_Forest_Save(velk::Area *area) : Area_Hooks_Ferrowyn(area) {}

bool Area_Hooks_Forest_Save::on_tile(velk::Map_Entity *entity)
{
	// A step the base hook handles (an exit) returns at once and never shows the tip.
	if (Area_Hooks_Ferrowyn::on_tile(entity)) {
		return true;
	}
	if (!is_leader(entity) || !in_place("save_tip", entity->get_position()) ||
	    milestone(forest::milestone_save_tip)) {
		return false;
	}
	// The milestone is set before the dialogue opens, so the tip shows only once.
	set_milestone(forest::milestone_save_tip);
	velk::globals->do_dialogue("", forest::save_tip_text(), velk::DIALOGUE_MESSAGE, velk::DIALOGUE_BOTTOM,
		nullptr);
	return true;
}

// ---- the first wood ----

Area_Hooks_Forest1::Area_Hooks_Forest1(velk::Area *area) : Area_Hooks_Ferrowyn(area) {}

bool Area_Hooks_Forest1::start(bool new_game, bool was_loaded, std::string saved)
{
	Area_Hooks_Ferrowyn::start(new_game, was_loaded, saved);
	// The back row's solidity is read before the was_loaded return, so stored screens get it
	// recorded too.
	below_ledge = true;
	back_row_solid.clear();
	if (tav::gfx::Tilemap *map = area->get_tilemap()) {
		const Point<int> back = place("ledge_top_back");
		// One entry per tile across the place's width; for a width of 4 the entries cover back.x
		// to back.x + 3 on row back.y.
		for (int i = 0; i < place_size("ledge_top_back").w; i++) {
			back_row_solid.push_back(map->is_solid(-1, {back.x + i, back.y}));
		}
	}
	if (was_loaded) {
		return true;
	}
	// Chests and the Feller are added only on a fresh area; a stored one already holds them.
	add_chest(area, "chest1", place("chest1"), make_object(velk::OBJECT_ITEM, 1, 1));
	// The chests on top of the ledge are drawn above everything the ledge has.
	const int top_layer = 5;
	add_chest(area, "chest2", place("chest2"), make_object(velk::OBJECT_WEAPON, 1, 1), chest_sprite, top_layer);
	add_chest(area, "chest3", place("chest3"), make_object(velk::OBJECT_WEAPON, 2, 1), chest_sprite, top_layer);
	add_feller(area, place("feller"), "lumberjack1");
	return true;
}

bool Area_Hooks_Forest1::on_tile(velk::Map_Entity *entity)
{
	if (Area_Hooks_Ferrowyn::on_tile(entity)) {
		return true;
	}
	if (!is_leader(entity)) {
		return false;
	}
	const Point<int> at = entity->get_position();
	// The guards on below_ledge keep a repeated step on the same tile from switching the ledge
	// again.
	if (at == place("ledge_up") && below_ledge) {
		set_below_ledge(false);
	}
	else if (at == place("ledge_down") && !below_ledge) {
		set_below_ledge(true);
	}
	// Answers false even after switching the ledge.
	return false;
}

// Up on the ledge the row behind it is open and the low path solid; below, the row has its own
// solid tiles back and the path is open. Either way the rim over the low path changes sides.
void Area_Hooks_Forest1::set_below_ledge(bool below)
{
	// Without a tilemap nothing changes, not even below_ledge.
	tav::gfx::Tilemap *map = area->get_tilemap();
	if (map == nullptr) {
		return;
	}
	const Point<int> back = place("ledge_top_back");
	const Point<int> path = place("ledge_path");
	const Size<int> path_size = place_size("ledge_path");
	if (below) {
		for (size_t i = 0; i < back_row_solid.size(); i++) {
			// Each tile is set back one by one from the values recorded in start.
			map->set_solid(-1, {back.x + static_cast<int>(i), back.y}, {1, 1}, back_row_solid[i]);
		}
	} else {
		// On top, the whole back row is made open regardless of what the map file had.
		map->set_solid(-1, back, place_size("ledge_top_back"), false);
	}
	map->set_solid(-1, path, path_size, !below);
	// The tiles are swapped on both the way up and the way down, which is why on_tile switches
	// only when the side actually changes.
	map->swap_tiles(2, 3, path, path_size);
	below_ledge = below;
}

void Area_Hooks_Forest1::dialogue_done(velk::Map_Entity *entity)
{
	if (is_feller(entity)) {
		// Each wood's Feller leaves his own ring, 1 here and 2 in the second wood.
		play_feller_farewell(add_scene(), entity, forest::ring_of_forest1);
	}
}

std::vector<tav::util::A_Star::Way_Point> Area_Hooks_Forest1::get_way_points(Point<int> tile)
{
	// On the ledge, no way points are needed; from anywhere else the way point makes a path to any
	// of the three goals pass through ledge_way.
	if (in_place("ledge", tile)) {
		return {};
	}
	tav::util::A_Star::Way_Point up;
	up.goals = {place("ledge_goal_west"), place("ledge_goal_middle"), place("ledge_goal_east")};
	up.via = {place("ledge_way")};
	return {up};
}

// ---- the second wood ----

Area_Hooks_Forest2::Area_Hooks_Forest2(velk::Area *area) : Area_Hooks_Ferrowyn(area) {}

bool Area_Hooks_Forest2::start(bool new_game, bool was_loaded, std::string saved)
{
	Area_Hooks_Ferrowyn::start(new_game, was_loaded, saved);
	if (was_loaded) {
		return true;
	}
	// Only a fresh area gets the Feller and the chests.
	add_feller(area, place("feller"), "lumberjack2");
	// Both chests are called "chest".
	add_chest(area, "chest", place("chest_holy_water"), make_object(velk::OBJECT_ITEM, 3, 1));
	add_chest(area, "chest", place("chest_potion"), make_object(velk::OBJECT_ITEM, 1, 1));
	return true;
}

bool Area_Hooks_Forest2::try_tile(velk::Map_Entity *entity, Point<int> tile)
{
	if (entity == nullptr) {
		return false;
	}
	const std::string &name = entity->get_name();
	const bool member = name == "Wren" || name == "Brann";
	tav::gfx::Tilemap *map = area->get_tilemap();
	// Only Wren and Brann, and only onto an open tile; anyone else keeps their current jumping
	// state.
	if (!member || map == nullptr || map->is_solid(-1, tile)) {
		return false;
	}
	// Either end on the stones makes a jump: stepping from the bank onto a stone is caught by the
	// target tile, stepping off onto the bank by the current position.
	if (in_place("stones", entity->get_position()) || in_place("stones", tile)) {
		entity->set_jumping(true);
		entity->set_direction(entity->get_direction(), true, true);
		Ferrowyn_Globals *g = game_globals();
		// The jump sound plays only when the game globals and the sound are both present.
		if (g != nullptr && g->sfx_jump) {
			velk::play_sound(g->sfx_jump.get());
		}
	}
	else {
		// Walking resumes as soon as neither tile is a stone.
		entity->set_jumping(false);
	}
	return false;
}

void Area_Hooks_Forest2::dialogue_done(velk::Map_Entity *entity)
{
	if (is_feller(entity)) {
		play_feller_farewell(add_scene(), entity, forest::ring_of_forest2);
	}
}

