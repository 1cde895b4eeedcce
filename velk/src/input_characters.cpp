// The leader's input (the back key, the menu and the quit question), wandering characters and
// characters that look around.
#include <algorithm>

#include "sprock/a_star.h"
#include "sprock/mt19937ar.h"
#include "sprock/sprock.h"
#include "sprock/tilemap.h"
#include "velk/area.h"
#include "velk/area_game.h"
#include "velk/globals.h"
#include "velk/input.h"
#include "velk/map_entity.h"
#include "wulx3/event.h"

namespace velk {

using tav::util::Point;

// ---- the leader ----

Player_Input_Step::Player_Input_Step(Map_Entity *entity, Task *task) : Map_Entity_Input_Step(entity, task) {}

void Player_Input_Step::handle_event(WULX_Event *event)
{
	if (!entity || !globals) {
		return;
	}
	// Only a fresh press counts as back: the b2 key or the joy_b2 button, with repeats from a held
	// key or button left out. Every other event goes to manual_handle_event unless input is
	// paused.
	bool back = (event->type == WULX_KEY_DOWN && event->keyboard.code == globals->key_b2 &&
					!event->keyboard.is_repeat) ||
				(event->type == WULX_JOY_DOWN && event->joystick.button == globals->joy_b2 &&
					!event->joystick.is_repeat);
	if (!back) {
		if (!input_paused) {
			manual_handle_event(event);
		}
		return;
	}
	// A back press during a pause, or during a walk that cannot be interrupted, only brings up the
	// mini pause.
	if (presses_paused || (following_path && !path_interruptible)) {
		mini_pause();
		return;
	}
	Area_Game *game = current_area_game();
	bool dialogue = globals->dialogue_active(game, false);
	// Mid-tile the request waits for the tile to end, when done_signal reads these flags and opens
	// the menu or the mini pause. While dialogue is on screen the menu is never opened and the
	// mini pause is used instead.
	if (is_moving()) {
		stop_after_tile = true;
		if (dialogue) {
			mini_pause_after_tile = true;
		}
		else {
			menu_after_tile = true;
		}
	}
	else if (!dialogue) {
		if (game) {
			game->start_menu();
		}
	}
	else {
		mini_pause();
	}
}

// ---- wandering ----

Wander_Input_Step::Wander_Input_Step(Map_Entity *entity, bool can_left, bool can_right, bool can_up, bool can_down,
	Point<int> home, int max_dist, Task *task)
	: Map_Entity_Input_Step(entity, task), can_wander{can_left, can_right, can_up, can_down}, home(home),
	  max_distance(std::max(0, max_dist))
{
	allowed_count = static_cast<int>(std::count(std::begin(can_wander), std::end(can_wander), true));
	// The wait starts at a random point, so the first move comes somewhere within the 2.5 s wait.
	// At logic_rate 60 a tick is about 16.7 ms, so ticks starts between 0 and 150.
	ticks = tav::util::rand(0, static_cast<int>(2500 / (1000.0f / tav::sprock::logic_rate)));
}

Point<int> Wander_Input_Step::choose_target(Point<int> p)
{
	// Indices 0 to 3 are left, right, up and down, in the same order as can_wander.
	static const Point<int> moves[4] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
	const int m = max_distance;
	// At or past max_distance from home on an axis, the character is turned back toward home
	// whatever can_wander allows. x is checked before y.
	if (p.x - home.x <= -m) {
		current_choice = 1;
	}
	else if (p.x - home.x >= m) {
		current_choice = 0;
	}
	else if (p.y - home.y <= -m) {
		current_choice = 3;
	}
	else if (p.y - home.y >= m) {
		current_choice = 2;
	}
	else if (current_choice < 0) {
		// The first choice takes the r-th allowed direction. With only right and down allowed, r =
		// 1 selects index 3.
		int r = tav::util::rand(0, allowed_count - 1);
		for (int i = 0; i < 4; i++) {
			if (can_wander[i] && r-- == 0) {
				current_choice = i;
				break;
			}
		}
	}
	else if (allowed_count > 1) {
		// Each other allowed direction, in index order, gets a chance of about x to replace the
		// current one. For n = 4, x = (1 - 0.375) / 3 ≈ 0.21, and for n = 2, x = 0.25. With a
		// single allowed direction the choice never changes.
		const int n = allowed_count;
		const float x = (1 - 1.5f / n) / (n - 1);
		for (int i = 0; i < 4; i++) {
			if (can_wander[i] && i != current_choice && tav::util::rand(0, 1000) <= x * 1000) {
				current_choice = i;
				break;
			}
		}
	}
	// While current_choice is still -1, p itself is returned, and run treats that as no move.
	return current_choice < 0 ? p : p + moves[current_choice];
}

bool Wander_Input_Step::target_blocked(Point<int> target)
{
	Area *area = entity->get_area();
	if (!area) {
		return true;
	}
	// A tile that leads a way point's path elsewhere is left to the path finder.
	for (const tav::util::A_Star::Way_Point &way : area->get_way_points(entity->get_position())) {
		if (std::find(way.goals.begin(), way.goals.end(), target) != way.goals.end()) {
			return false;
		}
	}
	tav::gfx::Tilemap *map = area->get_tilemap();
	if (!map || map->is_solid(-1, target)) {
		return true;
	}
	for (const tav::util::Rectangle<int> &r : area->get_entity_solids({})) {
		// Entity solids are half-open rectangles, so a tile at r.x + r.w lies outside.
		if (target.x >= r.x && target.x < r.x + r.w && target.y >= r.y && target.y < r.y + r.h) {
			return true;
		}
	}
	return false;
}

bool Wander_Input_Step::run()
{
	if (!entity) {
		return true;
	}
	// While walking nothing new is chosen. Once path_next has used up the path, the wait restarts
	// from zero.
	if (walking) {
		if (path.empty()) {
			ticks = 0;
			walking = false;
		}
		return true;
	}
	// A character that may go nowhere stands still.
	if (allowed_count == 0) {
		return true;
	}
	ticks++;
	// ticks is turned into milliseconds at 1000 / logic_rate per tick, so at logic_rate 60 the
	// move comes on the 150th tick.
	if (static_cast<int>(1000.0f / tav::sprock::logic_rate * ticks) < 2500) {
		return true;
	}
	Point<int> p = entity->get_position();
	Point<int> target = choose_target(p);
	// A blocked tile is known without a search; the next tick tries again.
	if (target == p || target_blocked(target)) {
		return true;
	}
	// The path checks solids and cannot be interrupted. If no path is found, walking stays false
	// and ticks keeps its elapsed value, so a new target is tried on the next tick.
	if (set_path(target, false, true, false)) {
		walking = true;
	}
	return true;
}

// ---- looking around ----

Look_Around_Input_Step::Look_Around_Input_Step(Map_Entity *entity, std::vector<Direction> excluded, Task *task)
	: Map_Entity_Input_Step(entity, task), excluded(std::move(excluded))
{
	ticks = tav::util::rand(0, static_cast<int>(5000 / (1000.0f / tav::sprock::logic_rate)));
}

bool Look_Around_Input_Step::run()
{
	if (!entity) {
		return true;
	}
	ticks++;
	// The timing is the same as for wandering but with a 5 s wait: at logic_rate 60, one turn
	// every 300 ticks.
	if (static_cast<int>(1000.0f / tav::sprock::logic_rate * ticks) < 5000) {
		return true;
	}
	std::vector<Direction> candidates;
	for (Direction d : {DIRECTION_EAST, DIRECTION_WEST, DIRECTION_NORTH, DIRECTION_SOUTH}) {
		if (std::find(excluded.begin(), excluded.end(), d) == excluded.end()) {
			candidates.push_back(d);
		}
	}
	// With every direction excluded the entity never turns, yet the wait still restarts.
	if (!candidates.empty()) {
		int r = tav::util::rand(0, static_cast<int>(candidates.size()) - 1);
		entity->set_direction(candidates[r], true, false);
	}
	ticks = 0;
	return true;
}

} // namespace velk
