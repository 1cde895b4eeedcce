// The clearing where a new game begins and the Fiddler's glade.
#include "world/regions/opening.h"

#include <cmath>

#include "battle/boss_encounters.h"
#include "battle/transitions.h"
#include "core/darkness_overlay.h"
#include "core/dialogue_step.h"
#include "core/general.h"
#include "core/globals.h"
#include "core/saves.h"
#include "core/story/area_script.h"
#include "core/texts.h"
#include "sprock/error.h"
#include "sprock/gfx.h"
#include "sprock/image.h"
#include "sprock/input.h"
#include "sprock/mml.h"
#include "sprock/notifications.h"
#include "sprock/primitives.h"
#include "sprock/shader.h"
#include "sprock/sprite.h"
#include "sprock/sprock.h"
#include "sprock/util.h"
#include "world/scene_walk_step.h"
#include "velk/area.h"
#include "velk/area_game.h"
#include "velk/delay_step.h"
#include "velk/delete_map_entity_step.h"
#include "velk/input.h"
#include "velk/instance.h"
#include "velk/inventory.h"
#include "velk/map_entity.h"
#include "velk/output.h"
#include "velk/pause_presses_step.h"
#include "velk/play_animation_step.h"
#include "velk/play_sound_step.h"
#include "velk/save.h"
#include "velk/system.h"
#include "velk/task.h"
#include "velk/wait_step.h"
#include "world/script_kit.h"

using tav::util::Point;
using tav::util::Size;

namespace {

using script_kit::pages;
using script_kit::say;
using script_kit::speech;
using script_kit::make_object;
using script_kit::add_chest;
using script_kit::is_leader;
using script_kit::add_character;
using script_kit::move_direction;

// Texts.
constexpr int text_brann_opening = 1018;
constexpr int text_hint_pad_or_touch = 1019;
constexpr int text_hint_touch = 1020;
constexpr int text_hint_arrows = 1023;
constexpr int text_hint_confirm = 1025;
constexpr int text_notice_confirm = 1032;
constexpr int text_south_barred = 1036;
constexpr int text_glade_call = 1038;
constexpr int text_scene_wren_1 = 1040;
constexpr int text_scene_brann_1 = 1042;
constexpr int text_scene_wren_2 = 1044;
constexpr int text_scene_brann_2 = 1046;
constexpr int text_scene_wren_3 = 1048;
constexpr int text_warning = 1050;
constexpr int text_kneeling = 1052;
constexpr int text_after_wren_1 = 1054;
constexpr int text_after_brann_a = 1056;
constexpr int text_after_brann_b = 1057;
constexpr int text_after_wren_a = 1059;
constexpr int text_after_wren_b = 1060;

// The hint waits this long after Brann's opening line is closed.
constexpr int hint_delay_ms = 2000;
// The pause between the growl and the battle.
constexpr int growl_pause_ms = 1000;
// Rows of the glade: the boss scene from here up, the warning down to the last.
constexpr int boss_row = 10;
constexpr int warning_last_row = 15;

} // namespace

namespace opening {

// Checks run in a fixed order, so a connected pad wins even while the on-screen controller is
// switched on, and the touch case needs both the globals and the flag.
Input_Device current_input_device()
{
	if (tav::input::is_joystick_connected()) {
		return Input_Device::pad;
	}
	if (velk::globals && velk::globals->use_onscreen_controller) {
		return Input_Device::touch;
	}
	return Input_Device::keyboard;
}

bool arrow_keys_bound()
{
	const velk::Globals &g = *velk::globals;
	// All four keys must match; rebinding any one of them, say up to W, makes this false and drops
	// the movement line from the keyboard hint.
	return g.key_l == SDLK_LEFT && g.key_r == SDLK_RIGHT && g.key_u == SDLK_UP && g.key_d == SDLK_DOWN;
}

std::string confirm_button_name(Input_Device device)
{
	if (device == Input_Device::pad) {
		// Only the pad case reads the joystick binding; touch and keyboard both fall through to
		// the confirm key's name.
		return get_joystick_button_name(velk::globals->joy_b1);
	}
	return get_key_name(velk::globals->key_b1);
}

std::string control_hint(Input_Device device, bool arrow_keys, const std::string &confirm_name)
{
	// The shared confirm sentence: the press text, the button's name, then the confirm hint text,
	// joined by single spaces.
	const std::string press = velk::translate(text_press) + " " + confirm_name + " " + velk::translate(text_hint_confirm);
	switch (device) {
	case Input_Device::pad:
		// Parts of a hint are joined with '^'; the pad gets the shared pad/touch line followed by
		// the confirm sentence.
		return velk::translate(text_hint_pad_or_touch) + "^" + press;
	case Input_Device::touch:
		// Touch never names a button: it gets the shared line followed by the touch-only text.
		return velk::translate(text_hint_pad_or_touch) + "^" + velk::translate(text_hint_touch);
	case Input_Device::keyboard:
		// The keyboard leaves the switch and is built below, as is any value the switch does not
		// name.
		break;
	}
	// Keyboard example: with the arrow keys bound the hint is the arrows line, '^', then the
	// confirm sentence; with other direction keys it is the confirm sentence alone.
	return (arrow_keys ? velk::translate(text_hint_arrows) + "^" : std::string()) + press;
}

std::string confirm_notification(const std::string &confirm_name)
{
	return velk::translate(text_press) + " " + confirm_name + " " + velk::translate(text_notice_confirm);
}

} // namespace opening

// ---- the clearing ----

Area_Hooks_Start::Area_Hooks_Start(velk::Area *area) : Area_Hooks_Ferrowyn(area)
{
	// Registering the pointer lets the base class forget Brann when she is removed, so end() sees
	// null instead of a removed entity.
	watch(&bran);
}

bool Area_Hooks_Start::start(bool new_game, bool was_loaded, std::string saved)
{
	Area_Hooks_Ferrowyn::start(new_game, was_loaded, saved);
	// A loaded or re-entered clearing gets only the base setup; Brann, the chest and the scene
	// exist only for a new game.
	if (!new_game) {
		return true;
	}
	bran = add_character(area, "bran", "brann", place("bran"), velk::DIRECTION_SOUTH);
	bran->set_solid(false);
	add_chest(area, "chest", place("chest"), make_object(velk::OBJECT_ITEM, 1, 3));

	// The device is asked once, when the game begins.
	const opening::Input_Device device = opening::current_input_device();
	// The device is computed once, so the hint and the notification always describe the same
	// device.
	play_opening_scene(
		opening::control_hint(device, opening::arrow_keys_bound(), opening::confirm_button_name(device)));
	tav::gfx::add_notification(opening::confirm_notification(opening::confirm_button_name(device)));
	return true;
}

void Area_Hooks_Start::play_opening_scene(const std::string &hint)
{
	// Two parallel tasks are asked for, index 0 for Brann and index 1 for the hint; an empty
	// result means no scene could be made and nothing is played.
	const std::vector<velk::Task *> tasks = add_area_scene(2);
	if (tasks.empty()) {
		return;
	}

	// Brann speaks, walks off the north edge in the exit's middle column and is gone.
	velk::Task *brann_task = tasks[0];
	auto *line = speech(text_brann, text_brann_opening, velk::DIALOGUE_BOTTOM, brann_task);
	brann_task->get_steps().push_back(line);
	// Brann's walk goal comes from the area table under the name "bran_leaves".
	const Point<int> exit = place("bran_leaves");
	auto *walk = new Scene_Walk_Step(bran, exit, brann_task);
	// The goal lies past the north edge, so the walk must be allowed out of bounds to get there;
	// the delete step then takes her off the map.
	walk->set_allow_out_of_bounds(true);
	brann_task->get_steps().push_back(walk);
	brann_task->get_steps().push_back(new velk::Delete_Map_Entity_Step(bran, brann_task));

	// The hint follows her line.
	velk::Task *hint_task = tasks[1];
	auto *wait = new velk::Wait_Step(hint_task);
	// The wait step watches Brann's line, so the hint task holds here until that line is closed
	// and only then starts its 2000 ms delay.
	line->add_monitor(wait);
	hint_task->get_steps().push_back(wait);
	hint_task->get_steps().push_back(new velk::Delay_Step(hint_delay_ms, hint_task));
	hint_task->get_steps().push_back(
		new Dialogue_Step("", hint, velk::DIALOGUE_MESSAGE, velk::DIALOGUE_AUTO, hint_task, false));

	// Keeping the tasks lets end() stop them with the area, since their steps point at area
	// entities.
	scenes.keep(tasks);
}

void Area_Hooks_Start::end()
{
	// Scenes are ended before Brann is removed, so no step still holding her keeps running after
	// she is gone.
	scenes.end_all();
	if (bran != nullptr) {
		area->remove_entity(bran, true);
	}
	Area_Hooks_Ferrowyn::end();
}

bool Area_Hooks_Start::try_tile(velk::Map_Entity *entity, Point<int> tile)
{
	// Once the Fiddler milestone is set (it is set as soon as his boss scene starts) or the tile
	// lies outside "south_exit", the step is left to the default handling.
	if (milestone(opening::milestone_fiddler_beaten) || !in_place("south_exit", tile)) {
		return false;
	}
	if (velk::Map_Entity_Input_Step *input = entity ? entity->get_input_step() : nullptr) {
		// Ending the entity's input movement stops the leader at the exit instead of letting a
		// held direction carry it on.
		input->end_movement();
	}
	say(text_brann, text_south_barred);
	// Returning true claims the step, so the leader does not move onto the barred tile.
	return true;
}

// ---- the glade ----

Area_Hooks_Fiddler::Area_Hooks_Fiddler(velk::Area *area) : Area_Hooks_Ferrowyn(area)
{
	watch(&bran);
	watch(&fiddler);
}

Area_Hooks_Fiddler::~Area_Hooks_Fiddler() = default;

bool Area_Hooks_Fiddler::start(bool new_game, bool was_loaded, std::string saved)
{
	Area_Hooks_Ferrowyn::start(new_game, was_loaded, saved);
	try {
		// A growl that fails to load is only logged; growl stays null and the boss scene is built
		// with it all the same.
		growl = std::make_unique<tav::audio::MML>("sfx/growl.mml");
	}
	catch (const tav::util::Error &e) {
		tav::util::errormsg("The Fiddler's growl cannot be loaded: %s\n", e.error_message.c_str());
	}
	if (was_loaded) {
		// A loaded glade already holds its entities, so they are found by name; either one may be
		// null if it is no longer on the map.
		bran = area->find_entity("bran");
		fiddler = area->find_entity("fiddler");
		// A game loaded after the Fiddler is beaten keeps the darkness from drawing.
		effect_allowed = !milestone(opening::milestone_fiddler_beaten);
		return true;
	}
	bran = add_character(area, "bran", "brann", place("bran"), velk::DIRECTION_EAST);
	if (tav::gfx::Sprite *sprite = bran->get_sprite()) {
		sprite->set_animation("kneel_e");
	}
	// The table gives the Fiddler's top-left tile; an entity stands on its bottom-left one.
	const Point<int> seat = place("fiddler");
	const Size<int> size = place_size("fiddler");
	// Example: a seat at (5,2) with a height of 3 puts the entity on (5,4), the bottom row of its
	// footprint.
	fiddler = add_character(area, "fiddler", "fiddler_glade", {seat.x, seat.y + size.h - 1}, velk::DIRECTION_SOUTH);
	fiddler->set_size(size);
	add_chest(area, "chest1", place("chest1"), make_object(velk::OBJECT_ITEM, 1, 3));
	add_chest(area, "chest2", place("chest2"), make_object(velk::OBJECT_ITEM, 3, 1));
	effect_allowed = true;
	return true;
}

void Area_Hooks_Fiddler::started()
{
	// The milestone is set before Brann speaks, so the call plays on the first entry only, even on
	// later loads.
	if (!milestone(opening::milestone_glade_entered)) {
		set_milestone(opening::milestone_glade_entered);
		say(text_brann, text_glade_call);
	}
	Area_Hooks_Ferrowyn::started();
}

bool Area_Hooks_Fiddler::try_tile(velk::Map_Entity *entity, Point<int> tile)
{
	// A lost Fiddler battle is fought again from the step that started it: the game as it is
	// before the leader's step onto the boss rows, and the way of that step.
	if (is_leader(entity) && !milestone(opening::milestone_fiddler_beaten) && !velk::globals->retrying_boss &&
		tile.y <= boss_row && entity->get_position().y > boss_row) {
		script_kit::keep_boss_retry_save(entity->get_position(), tile);
	}
	// Returning false never blocks the step; the retry save is only a side effect.
	return false;
}

bool Area_Hooks_Fiddler::on_tile(velk::Map_Entity *entity)
{
	// The base's handling, such as exits, comes first and ends the check when it claims the tile.
	if (Area_Hooks_Ferrowyn::on_tile(entity)) {
		return true;
	}
	if (entity == nullptr || milestone(opening::milestone_fiddler_beaten)) {
		return false;
	}
	const int row = entity->get_position().y;
	if (row <= boss_row) {
		// The milestone is set before the scene is queued, so standing on or re-entering a boss
		// row cannot start a second scene.
		set_milestone(opening::milestone_fiddler_beaten);
		velk::Area_Game *game = velk::globals->area_game;
		play_boss_scene(game ? game->get_player(0) : nullptr);
		return true;
	}
	// Rows 11 to 15 give the warning once; rows south of 15 do nothing.
	if (row <= warning_last_row && !milestone(opening::milestone_warned)) {
		say(text_brann, text_warning);
		set_milestone(opening::milestone_warned);
		return true;
	}
	return false;
}

void Area_Hooks_Fiddler::play_boss_scene(velk::Map_Entity *leader)
{
	velk::Task *task = add_scene();
	if (task == nullptr) {
		return;
	}
	auto &steps = task->get_steps();
	// Presses are paused for the whole scene; no step here resumes them, and the scene ends with
	// the battle.
	steps.push_back(new velk::Pause_Presses_Step(true, false, task));
	steps.push_back(new Scene_Walk_Step(leader, place("wren_faces_fiddler"), task));
	steps.push_back(speech(text_wren, text_scene_wren_1, velk::DIALOGUE_AUTO, task));
	steps.push_back(new Scene_Walk_Step(bran, place("bran_faces_fiddler"), task));
	steps.push_back(speech(text_brann, text_scene_brann_1, velk::DIALOGUE_AUTO, task));
	// With no Fiddler entity the animation steps receive a null sprite.
	tav::gfx::Sprite *sprite = fiddler ? fiddler->get_sprite() : nullptr;
	steps.push_back(new velk::Play_Animation_Step(sprite, "open", task));
	steps.push_back(new velk::Play_Animation_Step(sprite, "idle", task));
	steps.push_back(speech(text_wren, text_scene_wren_2, velk::DIALOGUE_AUTO, task));
	steps.push_back(speech(text_brann, text_scene_brann_2, velk::DIALOGUE_AUTO, task));
	steps.push_back(speech(text_wren, text_scene_wren_3, velk::DIALOGUE_AUTO, task));
	// Growl, a 1000 ms pause, then the battle, in this order.
	steps.push_back(new velk::Play_Sound_Step(growl.get(), false, false, 1.0f, task));
	steps.push_back(new velk::Delay_Step(growl_pause_ms, task));
	steps.push_back(new Start_Battle_Step(new Battle_Fiddler(), task));
}

bool Area_Hooks_Fiddler::activate(velk::Map_Entity *, velk::Map_Entity *activated)
{
	// Only activating the kneeling Brann answers; any other entity is left to other handling.
	if (activated == nullptr || activated != bran) {
		return false;
	}
	say(text_brann, text_kneeling);
	return true;
}

void Area_Hooks_Fiddler::remove_entity(velk::Map_Entity *entity)
{
	// Worked out before the base call, because the base forgets watched pointers and would leave
	// fiddler null, making the comparison fail afterwards.
	const bool fiddler_leaves = entity != nullptr && entity == fiddler;
	Area_Hooks_Ferrowyn::remove_entity(entity); // forgets the watched pointers
	if (!fiddler_leaves) {
		return;
	}
	set_milestone(opening::milestone_fiddler_beaten);
	// Ticks are stored as unsigned, so the later subtraction in post_draw still gives the right
	// elapsed time across one wrap of the counter.
	effect_start = static_cast<unsigned>(velk::Globals::get_ticks());
	effect_started = true;
	try {
		// A darkness sound that fails to load is only logged; the visual effect and the aftermath
		// go ahead regardless.
		darkness_sound = std::make_unique<tav::audio::MML>("sfx/darkness.mml");
		velk::play_sound(darkness_sound.get());
	}
	catch (const tav::util::Error &e) {
		tav::util::errormsg("The darkness cannot be heard: %s\n", e.error_message.c_str());
	}
	play_aftermath();
}

void Area_Hooks_Fiddler::play_aftermath()
{
	velk::Task *task = add_scene();
	if (task == nullptr) {
		return;
	}
	auto &steps = task->get_steps();
	// The aftermath's first step waits out darkness_ms, so the talk begins once the darkness has
	// run.
	steps.push_back(new velk::Delay_Step(static_cast<int>(darkness_ms), task));
	steps.push_back(speech(text_wren, text_after_wren_1, velk::DIALOGUE_AUTO, task));
	steps.push_back(speech(text_brann, pages({text_after_brann_a, text_after_brann_b}), velk::DIALOGUE_AUTO, task));
	steps.push_back(
		speech(text_wren, pages({text_after_wren_a, text_after_wren_b}), velk::DIALOGUE_AUTO, task));
	steps.push_back(new velk::Pause_Presses_Step(false, false, task));
	steps.push_back(new Autosave_Step(task));
}

std::vector<int> Area_Hooks_Fiddler::get_post_draw_layers()
{
	std::vector<int> layers = Area_Hooks_Ferrowyn::get_post_draw_layers();
	// Adding layer 3 makes the engine call post_draw with it, where the darkness is drawn.
	layers.push_back(3);
	return layers;
}

void Area_Hooks_Fiddler::post_draw(int layer, Point<float> offset)
{
	Area_Hooks_Ferrowyn::post_draw(layer, offset);
	// Darkness draws only on layer 3 and above, only after the Fiddler's removal has started it,
	// and only while his pointer is null.
	if (layer < 3 || !effect_allowed || !effect_started || fiddler != nullptr) {
		return;
	}
	const unsigned elapsed = static_cast<unsigned>(velk::Globals::get_ticks()) - effect_start;
	if (!darkness_phase(elapsed).running) {
		// Once the phase stops running the overlay is released, and every later frame lands here
		// again.
		darkness_overlay.release();
		return;
	}
	draw_darkness(elapsed);
}

void Area_Hooks_Fiddler::draw_darkness(unsigned elapsed)
{
	darkness_overlay.draw(darkness_phase(elapsed));
}

void Area_Hooks_Fiddler::lost_device()
{
	Area_Hooks_Ferrowyn::lost_device();
	// The overlay is released along with the base's device-bound resources when the graphics
	// device is lost.
	darkness_overlay.release();
}
