// Map-entity input: keys, the pad's stick, hat and action button and clicks turned into tile
// moves, the stash of held keys, and the step's movement step and re-homing.
#include "velk/input.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "sprock/input.h"
#include "sprock/sprock.h"
#include "velk/area.h"
#include "velk/globals.h"
#include "velk/instance.h"
#include "velk/map_entity.h"
#include "velk/system.h"
#include "velk/task.h"
#include "velk/tile_movement.h"
#include "wulx3/event.h"

namespace velk {

using tav::util::Point;
using tav::util::Size;

namespace {

float read_pad_axis(int joystick_id, int axis)
{
	SDL_Joystick *joystick = SDL_JoystickFromInstanceID(joystick_id);
	if (!joystick) {
		return 0;
	}
	float raw = SDL_JoystickGetAxis(joystick, axis);
	// Maps the raw range -32768..32767 onto -1..1; a raw 0 gives (32768 / 65535) × 2 − 1, just
	// above zero.
	return (raw + 32768.0f) / 65535.0f * 2 - 1;
}

// handle_stick reads the other stick axis through this; set_axis_reader replaces it, and a null
// reader restores the SDL one.
Map_Entity_Input_Step::Axis_Reader axis_reader = read_pad_axis;

WULX_Event key_event(int code, bool down)
{
	WULX_Event event;
	event.type = down ? WULX_KEY_DOWN : WULX_KEY_UP;
	event.keyboard.code = code;
	event.keyboard.is_repeat = false;
	return event;
}

} // namespace

std::uint64_t Map_Entity_Input_Step::path_searches = 0;

Map_Entity_Input_Step::Map_Entity_Input_Step(Map_Entity *entity, Task *task) : Step(task), entity(entity)
{
	// The movement step is made at construction, so the step must already have a task with a
	// system.
	create_movement_step();
}

Map_Entity_Input_Step::~Map_Entity_Input_Step() = default;

void Map_Entity_Input_Step::set_axis_reader(Axis_Reader reader)
{
	axis_reader = reader ? reader : read_pad_axis;
}

// ---- keys ----

Map_Entity_Input_Step::Key Map_Entity_Input_Step::key_of(int code)
{
	// KEY_COUNT means the code is not one of the four direction keys.
	if (!globals) {
		return KEY_COUNT;
	}
	if (code == globals->key_l) {
		return KEY_LEFT;
	}
	if (code == globals->key_r) {
		return KEY_RIGHT;
	}
	if (code == globals->key_u) {
		return KEY_UP;
	}
	if (code == globals->key_d) {
		return KEY_DOWN;
	}
	return KEY_COUNT;
}

// Any key other than left, right and up gives key_d; globals must be non-null here.
int Map_Entity_Input_Step::code_of(Key key)
{
	switch (key) {
	case KEY_LEFT:
		return globals->key_l;
	case KEY_RIGHT:
		return globals->key_r;
	case KEY_UP:
		return globals->key_u;
	default:
		return globals->key_d;
	}
}

Direction Map_Entity_Input_Step::direction_of(Key key)
{
	switch (key) {
	case KEY_LEFT:
		return DIRECTION_WEST;
	case KEY_RIGHT:
		return DIRECTION_EAST;
	case KEY_UP:
		return DIRECTION_NORTH;
	case KEY_DOWN:
		return DIRECTION_SOUTH;
	default:
		return DIRECTION_NONE;
	}
}

Direction Map_Entity_Input_Step::latest() const
{
	int best = -1;
	for (int k = 0; k < KEY_COUNT; k++) {
		// Picks the pressed key with the latest press time; on a tie the lower index stays, since
		// the comparison is strict.
		if (pressed[k] && (best < 0 || press_times[k] > press_times[best])) {
			best = k;
		}
	}
	return best < 0 ? DIRECTION_NONE : direction_of(static_cast<Key>(best));
}

void Map_Entity_Input_Step::set_stash(bool left, bool right, bool up, bool down)
{
	// held records keys that are down even while presses are paused or a path is followed;
	// repeat_pressed replays from it.
	held[KEY_LEFT] = left;
	held[KEY_RIGHT] = right;
	held[KEY_UP] = up;
	held[KEY_DOWN] = down;
}

void Map_Entity_Input_Step::clear()
{
	for (int k = 0; k < KEY_COUNT; k++) {
		press_times[k] = 0;
		pressed[k] = false;
		held[k] = false;
	}
}

void Map_Entity_Input_Step::repeat_pressed()
{
	// held is copied first because each replayed press changes it; the loop stops if the step dies
	// during a replay.
	bool stash[KEY_COUNT];
	std::copy(std::begin(held), std::end(held), stash);
	for (int k = 0; k < KEY_COUNT && alive(); k++) {
		if (stash[k]) {
			WULX_Event event = key_event(code_of(static_cast<Key>(k)), true);
			manual_handle_event(&event);
		}
	}
}

// ---- state ----

Tile_Movement_Step *Map_Entity_Input_Step::get_movement_step() const
{
	return movement_step.get();
}

bool Map_Entity_Input_Step::is_moving() const
{
	Tile_Movement_Step *movement = get_movement_step();
	return movement && movement->is_moving();
}

// No game in progress counts as a dead party, so manual_handle_event ignores all input.
bool Map_Entity_Input_Step::party_all_dead()
{
	Globals::Instance *saved = current_instance();
	if (!saved) {
		return true;
	}
	return std::none_of(saved->players.begin(), saved->players.end(),
		[](const Player_Stats &member) { return member.base.hp > 0; });
}

void Map_Entity_Input_Step::mini_pause()
{
	if (globals) {
		globals->mini_pause();
	}
}

// Hysteresis: from rest the value must pass the activate threshold, but once held it stays until
// it falls back under the deactivate one; with activate 0.5 and deactivate 0.3, 0.4 from 0 gives 0
// while -0.4 from -1 keeps -1.
int Map_Entity_Input_Step::JOYF_TO_I(float value, float previous)
{
	const float activate = tav::sprock::joystick_activate_threshold;
	const float deactivate = tav::sprock::joystick_deactivate_threshold;
	if (previous == 0) {
		return value < -activate ? -1 : value > activate ? 1 : 0;
	}
	if (previous < 0) {
		return value <= -deactivate ? -1 : 0;
	}
	return value >= deactivate ? 1 : 0;
}

// ---- the movement step and re-homing ----

void Map_Entity_Input_Step::create_movement_step()
{
	// The movement step runs in its own task in this step's system and is monitored by this step,
	// which keeps it only through Step::handle_of.
	System *system = get_task()->get_system();
	Task *task = new Task(system);
	Tile_Movement_Step *movement = new Tile_Movement_Step(entity, DIRECTION_NONE, task);
	task->get_steps().push_back(movement);
	system->get_tasks().push_back(task);
	movement->add_monitor(this);
	movement_step = Step::handle_of(movement);
}

// Moves this step into a new task in system; the old walk is ended and the old movement step
// abandoned before a new one is made there.
void Map_Entity_Input_Step::reset(System *system)
{
	std::fill(std::begin(pressed), std::end(pressed), false);
	// Sending done ends the walk for whatever waits on it.
	if (following_path) {
		// A script waiting for the walk would otherwise wait for ever.
		following_path = false;
		path.clear();
		send_done_signal();
	}
	path.clear();
	stop_after_tile = false;
	menu_after_tile = false;
	mini_pause_after_tile = false;
	path_interruptible = true;
	if (Tile_Movement_Step *old = get_movement_step()) {
		old->abandon();
	}
	// Monitors are dropped before the step leaves its old task, so no later signal from the old
	// movement step reaches it.
	remove_monitors();
	if (Task *old_task = get_task()) {
		old_task->remove_step(this);
	}
	Task *task = new Task(system);
	task->take_step(this);
	system->get_tasks().push_back(task);
	create_movement_step();
}

void Map_Entity_Input_Step::abandon()
{
	if (following_path) {
		following_path = false;
		path.clear();
		send_done_signal();
	}
	if (Tile_Movement_Step *movement = get_movement_step()) {
		movement->abandon();
	}
	// With the entity gone and the step dead, every later event is dropped by the alive check.
	entity = nullptr;
	die();
}

// ---- events ----

void Map_Entity_Input_Step::manual_handle_event(WULX_Event *event)
{
	// Input is dropped when the step is dead, there are no globals or every party member has no
	// hp.
	if (!alive() || !globals || party_all_dead()) {
		return;
	}
	// A focus event is turned into its original form so both switches can read it, and the change
	// is undone at the end.
	auto *focus = dynamic_cast<tav::input::Focus_Event *>(event);
	bool was_focus = focus && event->type == WULX_FOCUS;
	tav::input::convert_focus_to_original(event);

	switch (event->type) {
	case WULX_JOY_AXIS:
		handle_stick(event);
		break;
	case WULX_JOY_HAT:
		if (!event->joystick.is_repeat) {
			handle_hat(event);
		}
		break;
	case WULX_JOY_DOWN:
		// The pad's action button becomes key_b1 down, so the second switch handles it exactly
		// like the key.
		if (event->joystick.button == globals->joy_b1 && !event->joystick.is_repeat) {
			event->type = WULX_KEY_DOWN;
			event->keyboard.code = globals->key_b1;
			event->keyboard.is_repeat = false;
		}
		break;
	default:
		break;
	}

	// This switch sees the event as the first one left it, so stick and hat changes arrive as key
	// presses and releases.
	switch (event->type) {
	case WULX_KEY_DOWN:
		if (!event->keyboard.is_repeat) {
			handle_key_down(event->keyboard.code);
		}
		break;
	case WULX_KEY_UP:
		if (!event->keyboard.is_repeat) {
			handle_key_up(event->keyboard.code);
		}
		break;
	case WULX_MOUSE_DOWN:
		handle_click(event->mouse.x, event->mouse.y);
		break;
	default:
		break;
	}

	if (was_focus) {
		WULX_Event original = *event;
		tav::input::convert_to_focus_event(&original, focus);
	}
}

void Map_Entity_Input_Step::handle_stick(WULX_Event *event)
{
	int axis = event->joystick.axis;
	// Only axes 0 and 1 steer, and repeats are ignored.
	if ((axis != 0 && axis != 1) || event->joystick.is_repeat) {
		return;
	}
	const float deactivate = tav::sprock::joystick_deactivate_threshold;
	float value = event->joystick.value;
	int other = 1 - axis;
	float state[2] = {stick_x, stick_y};
	int old_x = static_cast<int>(stick_x), old_y = static_cast<int>(stick_y);
	// The other axis is read live from the pad, since its last event may be older than its
	// position.
	float other_now = axis_reader(event->joystick.id, other);

	// The other axis keeps its state only while this axis is near centre; this axis counts only
	// while the other, read live, is near centre.
	float new_other = std::fabs(value) < deactivate ? state[other] : 0;
	float new_axis = 0;
	if (std::fabs(other_now) < deactivate) {
		new_axis = static_cast<float>(JOYF_TO_I(value, state[axis]));
		// Never diagonal: the axis that moved last wins.
		if (new_axis != 0 && new_other != 0) {
			new_other = 0;
		}
	}
	// Held right (x 1), then a y event of 0.9 with x read at 0.1: x becomes 0 and y becomes 1, so
	// handle_joy releases right and presses down.
	state[axis] = new_axis;
	state[other] = new_other;
	stick_x = state[0];
	stick_y = state[1];
	handle_joy(event, static_cast<int>(stick_x), static_cast<int>(stick_y), old_x, old_y);
}

void Map_Entity_Input_Step::handle_hat(WULX_Event *event)
{
	int hx = event->joystick.hat_x;
	int hy = event->joystick.hat_y;
	int old_x = hat_x, old_y = hat_y;
	// On a diagonal the axis not yet held wins: left held, then up-left, leaves up only; a
	// diagonal from rest or with ignore_hat_diagonals gives no new press.
	if (hx != 0 && hy != 0) {
		if (tav::sprock::ignore_hat_diagonals) {
			hx = hy = 0;
		}
		else if (old_x != 0) {
			hat_x = 0;
			hat_y = hy;
			hx = 0;
		}
		else if (old_y != 0) {
			hat_x = hx;
			hat_y = 0;
			hy = 0;
		}
		else {
			hx = hy = 0;
		}
	}
	else {
		hat_x = hx;
		hat_y = hy;
	}
	handle_joy(event, hx, hy, old_x, old_y);
}

void Map_Entity_Input_Step::push_key(WULX_Event *event, bool &first, int code, bool down)
{
	// The first key change rewrites the current event in place and any further change is pushed as
	// a new event: stick from right to down releases right in place and pushes down.
	if (first) {
		event->type = down ? WULX_KEY_DOWN : WULX_KEY_UP;
		event->keyboard.code = code;
		event->keyboard.is_repeat = false;
		first = false;
		return;
	}
	tav::sprock::push_event(key_event(code, down));
}

void Map_Entity_Input_Step::handle_joy(WULX_Event *event, int new_x, int new_y, int old_x, int old_y)
{
	bool first = true;
	// On each axis the old key is released before the new one is pressed.
	if (new_x != old_x) {
		if (old_x != 0) {
			push_key(event, first, old_x < 0 ? globals->key_l : globals->key_r, false);
		}
		if (new_x != 0) {
			push_key(event, first, new_x < 0 ? globals->key_l : globals->key_r, true);
		}
	}
	if (new_y != old_y) {
		if (old_y != 0) {
			push_key(event, first, old_y < 0 ? globals->key_u : globals->key_d, false);
		}
		if (new_y != 0) {
			push_key(event, first, new_y < 0 ? globals->key_u : globals->key_d, true);
		}
	}
}

void Map_Entity_Input_Step::joy_axis_up()
{
	if (!alive()) {
		return;
	}
	Area *area = entity->get_area();
	// No releases are made during an area change or while presses are paused, so the keys stay
	// held.
	if ((area && !area->get_next_area_name().empty()) || presses_paused) {
		return;
	}
	if (stick_x != 0 || stick_y != 0) {
		// A blank event is filled by handle_joy with the first release and then handled as if it
		// had come in.
		WULX_Event event;
		event.type = WULX_UNKNOWN;
		handle_joy(&event, 0, 0, static_cast<int>(stick_x), static_cast<int>(stick_y));
		manual_handle_event(&event);
		stick_x = stick_y = 0;
	}
	// alive is checked again because handling the stick's release can end the step.
	if (alive() && (hat_x != 0 || hat_y != 0)) {
		WULX_Event event;
		event.type = WULX_UNKNOWN;
		handle_joy(&event, 0, 0, hat_x, hat_y);
		manual_handle_event(&event);
		hat_x = hat_y = 0;
	}
}

void Map_Entity_Input_Step::handle_key_down(int code)
{
	Key key = key_of(code);
	// While presses are paused only held is set; nothing moves.
	if (presses_paused) {
		if (key != KEY_COUNT) {
			held[key] = true;
		}
		return;
	}
	// Following a path, a press is stored in held if the path cannot be interrupted; otherwise a
	// walk in motion stops after the current tile; either way the press starts no move.
	if (following_path) {
		if (!path_interruptible) {
			if (key != KEY_COUNT) {
				held[key] = true;
			}
		}
		else if (is_moving()) {
			stop_after_tile = true;
		}
		return;
	}
	if (key != KEY_COUNT) {
		pressed[key] = true;
		press_times[key] = Globals::get_ticks();
		held[key] = true;
		// A press only turns the entity and starts a move when it is standing still; mid-move it
		// only updates the press state used by latest.
		if (!is_moving()) {
			Direction d = direction_of(key);
			entity->set_direction(d, true, false);
			start_moving(d);
		}
	}
	else if (code == globals->key_b1 && !is_moving()) {
		if (Area *area = entity->get_area()) {
			area->activate_with(entity);
		}
	}
}

void Map_Entity_Input_Step::handle_key_up(int code)
{
	Key key = key_of(code);
	if (key == KEY_COUNT) {
		return;
	}
	if (following_path) {
		held[key] = false;
		return;
	}
	pressed[key] = false;
	held[key] = false;
	// On release the entity goes on in the latest key still pressed, if any.
	if (!presses_paused && !is_moving()) {
		Direction d = latest();
		if (d != DIRECTION_NONE) {
			start_moving(d);
		}
	}
}

void Map_Entity_Input_Step::handle_click(float x, float y)
{
	// Clicks are ignored with the onscreen controller, with paused presses, or on a path that
	// cannot be interrupted.
	if (globals->use_onscreen_controller || presses_paused || (following_path && !path_interruptible)) {
		return;
	}
	const Size<int> screen = tav::sprock::screen_size;
	if (x < 0 || y < 0 || x >= screen.w || y >= screen.h) {
		return;
	}
	const int t = tav::sprock::tile_size;
	// A click in the top-left tile-sized square of the screen only clears the path.
	if (x < t && y < t) {
		path.clear();
		return;
	}
	Area *area = entity->get_area();
	tav::gfx::Tilemap *map = area ? area->get_tilemap() : nullptr;
	if (!map) {
		return;
	}
	// Floor, not truncation: a click left of or above a small centred map is outside it.
	Point<float> camera = area->get_camera_offset(entity);
	// With x at 5, a camera offset of 20 and 16-pixel tiles, (5 − 20) / 16 is -0.9375, which
	// floors to -1 and is rejected, where truncation would give tile 0.
	Point<int> tile(static_cast<int>(std::floor((x - camera.x) / t)), static_cast<int>(std::floor((y - camera.y) / t)));
	Size<int> size = map->get_size();
	if (tile.x < 0 || tile.y < 0 || tile.x >= size.w || tile.y >= size.h) {
		path.clear();
		return;
	}

	Point<int> position = entity->get_position();
	// In line means the same row or column as the entity, but not its own tile.
	bool in_line = (tile.x == position.x || tile.y == position.y) && tile != position;
	if (!is_moving() && in_line) {
		Map_Entity *other = area->entity_on_tile(tile);
		// An entity on the tile decides by its own solidity; with none there all_solid(map,
		// position, tile) decides.
		bool blocked = other ? other->is_solid() : all_solid(map, position, tile);
		Globals::Instance *saved = current_instance();
		bool following = saved && saved->party_following_player;
		bool other_is_follower = other && party_index(other) >= 1;
		// Only the leader acts on a blocked tile: it turns toward it, activates, then tries the
		// next tile that way, unless the party follows and the tile holds a follower.
		if (blocked && party_index(entity) == 0 && (!following || !other_is_follower)) {
			Direction d = direction_from_offset(tile - position);
			entity->set_direction(d, true, false);
			area->activate_with(entity);
			// Activation can end this step, so the tile is tried only if it still lives.
			if (alive()) {
				area->try_tile(entity, add_direction(position, d, 1));
			}
			return;
		}
	}

	// A walk in progress keeps going along the new path; otherwise set_path starts one.
	if (following_path) {
		// The walk in progress goes on along the new path.
		path = find_path(tile, true, false);
	}
	else {
		set_path(tile, true, true, false);
	}
}

} // namespace velk
