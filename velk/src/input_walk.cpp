// Map-entity walks: starting and ending moves, A* paths, and what the end of each tile brings:
// the area's tile hooks, the leader's step count, poison and random battles.
#include <algorithm>

#include "sprock/a_star.h"
#include "sprock/mml.h"
#include "sprock/mt19937ar.h"
#include "sprock/notifications.h"
#include "sprock/sprite.h"
#include "sprock/sprock.h"
#include "sprock/tilemap.h"
#include "sprock/util.h"
#include "velk/area.h"
#include "velk/area_game.h"
#include "velk/battle_game.h"
#include "velk/globals.h"
#include "velk/input.h"
#include "velk/instance.h"
#include "velk/map_entity.h"
#include "velk/output.h"
#include "velk/tile_movement.h"

namespace velk {

using tav::util::Point;

namespace {

// Maps a walking or jumping animation to the standing one that faces the same way; jumps exist
// only east and west here. nullptr leaves the animation as it is.
const char *standing_for(const std::string &animation)
{
	if (animation == "walk_n") {
		return "stand_n";
	}
	if (animation == "walk_e" || animation == "jump_e") {
		return "stand_e";
	}
	if (animation == "walk_s") {
		return "stand_s";
	}
	if (animation == "walk_w" || animation == "jump_w") {
		return "stand_w";
	}
	return nullptr;
}

} // namespace

// ---- moving ----

void Map_Entity_Input_Step::start_moving(Direction direction)
{
	if (!alive()) {
		return;
	}
	Area *area = entity->get_area();
	// try_tile returning true means the area handled the tile ahead itself, so no move starts and
	// the entity stands at once.
	if (area && area->try_tile(entity, add_direction(entity->get_position(), direction, 1))) {
		end_movement(false, true, true);
		return;
	}
	// The area's hook may have ended this step, so it is checked again before the movement step is
	// touched.
	if (!alive()) {
		return;
	}
	if (Tile_Movement_Step *movement = get_movement_step()) {
		movement->set_next_direction(direction);
	}
}

void Map_Entity_Input_Step::end_movement()
{
	if (!alive()) {
		return;
	}
	// Mid-tile the stop waits for the tile to end. done_signal then sees stop_after_tile and calls
	// the three-argument end_movement, which sends the done signal.
	if (is_moving()) {
		// The path's monitors hear of its end when the entity stands, at the end of this tile.
		path.clear();
		stop_after_tile = true;
		return;
	}
	end_movement(false, true, true);
}

void Map_Entity_Input_Step::end_movement(bool at_tile_end, bool release_stick, bool stop_followers)
{
	if (!alive()) {
		return;
	}
	// With at_tile_end only the flag is set, and only while moving; nothing stops yet.
	if (at_tile_end) {
		if (is_moving()) {
			stop_after_tile = true;
		}
		return;
	}
	stop_after_tile = false;
	tav::gfx::Sprite *sprite = entity->get_sprite();
	if (sprite) {
		sprite->stop();
	}
	Area_Game *game = current_area_game();
	// When the whole party is dead, every other member is stopped as well. in_end_movement guards
	// the loop, since each member's end_movement comes back here and would otherwise stop all
	// members again.
	if (party_all_dead()) {
		if (!in_end_movement && game) {
			in_end_movement = true;
			for (Map_Entity *member : game->get_players()) {
				if (member && member != entity && member->get_input_step()) {
					member->get_input_step()->end_movement(false, true, true);
				}
			}
			in_end_movement = false;
		}
		if (sprite) {
			sprite->set_animation("dead");
		}
	}
	else if (sprite) {
		if (const char *standing = standing_for(sprite->get_animation())) {
			sprite->set_animation(standing);
		}
	}

	// This is read before following_path is cleared below, so that the end of a walk that could
	// not be interrupted does not stop the followers.
	bool scripted_walk = following_path && !path_interruptible;
	if (following_path) {
		following_path = false;
		path.clear();
		// The done signal may end this step, hence the check after it.
		send_done_signal();
		if (!alive()) {
			return;
		}
	}
	if (release_stick) {
		std::fill(std::begin(pressed), std::end(pressed), false);
		joy_axis_up();
		if (!alive()) {
			return;
		}
	}
	// Only the leader stops followers, and only those without a path of their own; followers
	// walking their own path keep going. Each stopped follower's offset is set back to zero.
	if (stop_followers && !scripted_walk && game && party_index(entity) == 0) {
		std::vector<Map_Entity *> players = game->get_players();
		for (size_t i = 1; i < players.size(); i++) {
			Map_Entity_Input_Step *step = players[i] ? players[i]->get_input_step() : nullptr;
			if (step && step->get_path().empty()) {
				step->end_movement(false, true, true);
				players[i]->set_offset({0, 0});
			}
		}
	}
}

// ---- paths ----

std::list<Point<int>> Map_Entity_Input_Step::find_path(Point<int> goal, bool check_solids, bool allow_out_of_bounds)
{
	Area *area = entity->get_area();
	if (!area) {
		return {};
	}
	std::vector<Map_Entity *> ignore;
	Area_Game *game = current_area_game();
	Globals::Instance *saved = current_instance();
	// For the leader, the other party members are left out of the entity solids, so followers
	// never block its path. Members are counted from the saved instance, with index 0 as the
	// leader.
	if (game && saved && party_index(entity) == 0) {
		for (size_t i = 1; i < saved->players.size(); i++) {
			ignore.push_back(game->get_player(static_cast<int>(i)));
		}
	}
	Point<int> from = entity->get_position();
	tav::util::A_Star search(area->get_tilemap(), area->get_entity_solids(ignore), area->get_way_points(from));
	// path_searches counts every search made.
	path_searches++;
	std::list<Point<int>> tiles;
	// check_solids is passed for both solid checks of the search. Only the tile positions of the
	// nodes are kept.
	for (const tav::util::A_Star::Node &node : search.find_path(from, goal, check_solids, check_solids, allow_out_of_bounds)) {
		tiles.push_back(node.position);
	}
	return tiles;
}

bool Map_Entity_Input_Step::set_path(Point<int> goal, bool interruptible, bool check_solids, bool allow_out_of_bounds)
{
	// No new path is set while another is followed, while the entity's party is all dead, or
	// mid-tile. On these early returns path_interruptible is left unchanged.
	if (!alive() || following_path) {
		return false;
	}
	if (party_index(entity) >= 0 && party_all_dead()) {
		return false;
	}
	if (is_moving()) {
		return false;
	}
	path = find_path(goal, check_solids, allow_out_of_bounds);
	following_path = !path.empty();
	bool result = following_path;
	// result is read again after start_moving. If the area's hook handles the first tile,
	// end_movement clears following_path, and set_path returns false even though a path was found.
	if (following_path) {
		std::fill(std::begin(pressed), std::end(pressed), false);
		start_moving(path_next(entity->get_position()));
		result = following_path;
	}
	path_interruptible = interruptible;
	return result;
}

// Only an active path can grow. The result is the new length, or 0 when no path is being followed.
int Map_Entity_Input_Step::add_to_path(Point<int> tile)
{
	if (!following_path) {
		return 0;
	}
	path.push_back(tile);
	return static_cast<int>(path.size());
}

// Takes the next tile off the front of the path; if that tile is where the entity already stands,
// the whole path is dropped. Tiles are taken as adjacent and x is compared first, so going from
// (3,4) to (3,3) gives north.
Direction Map_Entity_Input_Step::path_next(Point<int> current)
{
	if (path.empty()) {
		return DIRECTION_NONE;
	}
	Point<int> next = path.front();
	if (next == current) {
		path.clear();
		return DIRECTION_NONE;
	}
	path.pop_front();
	if (next.x < current.x) {
		return DIRECTION_WEST;
	}
	if (next.x > current.x) {
		return DIRECTION_EAST;
	}
	return next.y < current.y ? DIRECTION_NORTH : DIRECTION_SOUTH;
}

// {-1, -1} means there is no goal.
Point<int> Map_Entity_Input_Step::get_path_goal() const
{
	if (following_path && !path.empty()) {
		return path.back();
	}
	return {-1, -1};
}

// True only when every tile on the straight line from `from` to `to`, both ends included, is solid
// or holds an entity. The same tile, a diagonal pair or no tilemap gives false. From (2,5) to
// (2,2) the step is (0,-1), and (2,5), (2,4), (2,3) and (2,2) are checked.
bool Map_Entity_Input_Step::all_solid(tav::gfx::Tilemap *map, Point<int> from, Point<int> to)
{
	if (from == to || (from.x != to.x && from.y != to.y) || !map) {
		return false;
	}
	Area *area = entity ? entity->get_area() : nullptr;
	Point<int> step((to.x > from.x) - (to.x < from.x), (to.y > from.y) - (to.y < from.y));
	for (Point<int> p = from;; p += step) {
		bool blocked = map->is_solid(-1, p) || (area && area->entity_on_tile(p));
		if (!blocked) {
			return false;
		}
		if (p == to) {
			return true;
		}
	}
}

// ---- the end of a tile ----

void Map_Entity_Input_Step::done_signal(Step *)
{
	// Runs as each tile of movement ends and decides in order: wall, area hook, leader step,
	// deferred stop, then keep walking.
	if (!alive()) {
		return;
	}
	Tile_Movement_Step *movement = get_movement_step();
	if (movement && movement->hit_wall()) {
		end_movement(false, false, true);
		return;
	}

	Area *area = entity->get_area();
	bool happened = false;
	// on_tile runs the area's hook for the tile reached; this is skipped when the party is all
	// dead.
	if (!party_all_dead() && area) {
		happened = area->on_tile(entity);
		if (!alive()) {
			return;
		}
		if (happened) {
			// pressed is copied into held when a hook fires. If the hook set a next area,
			// everything else is left to the area change.
			std::copy(std::begin(pressed), std::end(pressed), held);
			if (!area->get_next_area_name().empty()) {
				return;
			}
			// A deferred menu becomes a mini pause when the tile set something off.
			if (menu_after_tile) {
				menu_after_tile = false;
				mini_pause_after_tile = true;
			}
		}
	}

	bool stop_followers = true;
	// For the leader every tile counts as a step. A battle started here counts as something
	// happening and leaves the followers moving.
	if (party_index(entity) == 0 && count_leader_step()) {
		happened = true;
		stop_followers = false;
	}
	if (!alive()) {
		return;
	}

	movement = get_movement_step();
	if (movement && movement->is_moving()) {
		// A hook started another move.
		stop_after_tile = false;
		menu_after_tile = false;
		mini_pause_after_tile = false;
		return;
	}
	// A deferred stop, from the back key or from end_movement, opens the menu or the mini pause
	// now unless the whole party is dead.
	if (stop_after_tile) {
		stop_after_tile = false;
		if (!party_all_dead()) {
			if (menu_after_tile) {
				menu_after_tile = false;
				if (Area_Game *game = current_area_game()) {
					game->start_menu();
				}
			}
			else if (mini_pause_after_tile) {
				mini_pause_after_tile = false;
				mini_pause();
			}
		}
		end_movement(false, true, stop_followers);
		return;
	}
	// Anything set off on this tile ends the walk here.
	if (happened) {
		end_movement(false, true, stop_followers);
		return;
	}
	continue_walk(stop_followers);
}

void Map_Entity_Input_Step::continue_walk(bool stop_followers)
{
	// Path tiles come before input; with no path, the latest pressed direction is used.
	bool had_path = !path.empty();
	Direction d;
	if (had_path) {
		d = path_next(entity->get_position());
		if (d == DIRECTION_NONE) {
			if (following_path) {
				end_movement(false, true, stop_followers);
			}
			// The path is used up or dropped, so pressed is cleared.
			std::fill(std::begin(pressed), std::end(pressed), false);
			return;
		}
	}
	else {
		d = latest();
		if (d == DIRECTION_NONE) {
			if (following_path) {
				end_movement(false, true, stop_followers);
			}
			return;
		}
	}

	Area *area = entity->get_area();
	Point<int> ahead = add_direction(entity->get_position(), d, 1);
	Map_Entity *other = area ? area->entity_on_tile(ahead) : nullptr;
	// The leader walks through followers. Any other solid entity ahead stops the move, and the
	// walker only turns to face it. A path walk ends there, while an input walk just goes no
	// further.
	bool leader_passes = other && party_index(entity) == 0 && party_index(other) >= 1;
	if (other && other->is_solid() && !leader_passes) {
		entity->set_direction(d, true, false);
		if (following_path) {
			end_movement(false, true, stop_followers);
		}
	}
	else if (area && area->try_tile(entity, ahead)) {
		// try_tile true means the area handled the tile ahead, so the walk stops.
		end_movement(false, true, stop_followers);
	}
	else if (Tile_Movement_Step *movement = get_movement_step(); movement && alive()) {
		movement->set_next_direction(d);
	}
	// On a path, pressed is cleared every tile so that key presses do not mix with the path.
	if (had_path) {
		std::fill(std::begin(pressed), std::end(pressed), false);
	}
}

// Returns true only when a random battle has begun.
bool Map_Entity_Input_Step::count_leader_step()
{
	Globals::Instance *saved = current_instance();
	if (!saved) {
		return false;
	}
	saved->step_count++;
	// Poison is applied every tenth step.
	if (saved->step_count % 10 == 0) {
		apply_poison();
	}

	const int min = globals->min_battle_steps;
	const int max = globals->max_battle_steps;
	const int n = saved->step_count;
	bool due = false;
	// From max_battle_steps on, a battle is certain. From min on, each step has a 1 in (int)((max
	// - min) * 1.1) + 1 chance. With min 100 and max 300, rand(0, 220) must give 0, about 1 in
	// 221.
	if (n >= max) {
		due = true;
	}
	else if (n >= min) {
		due = tav::util::rand(0, static_cast<int>((max - min) * 1.1f)) == 0;
	}
	// The no-battles command-line flag turns random battles off.
	if (!due || party_all_dead() ||
		tav::util::bool_arg(false, tav::sprock::argc, tav::sprock::argv, "no-battles")) {
		return false;
	}
	Area *area = alive() ? entity->get_area() : nullptr;
	Battle_Game *battle = area ? area->get_random_battle() : nullptr;
	if (!battle) {
		return false;
	}
	battle->start_transition_in();
	return true;
}

// Called only from count_leader_step, after the instance was checked.
void Map_Entity_Input_Step::apply_poison()
{
	Globals::Instance *saved = current_instance();
	bool any = false;
	for (Player_Stats &member : saved->players) {
		// Only members with status 1 are hurt. Each loses 1% of max HP, at least 1 (max_hp 250
		// loses 2, 80 loses 1), and status drops to 0 when HP reaches 0.
		if (member.base.status != 1) {
			continue;
		}
		any = true;
		int loss = std::max(1, member.base.fixed.max_hp / 100);
		member.base.hp = std::max(0, member.base.hp - loss);
		if (member.base.hp < 1) {
			member.base.status = 0;
		}
	}
	// With no member affected there is no sound or rumble.
	if (!any) {
		return;
	}
	play_sound(globals->poison_sound.get());
	rumble(500);
	// If poison killed the last member, the walk stops at the end of the tile and the game-over
	// music, notification and state follow.
	if (!party_all_dead()) {
		return;
	}
	stop_after_tile = true;
	tav::audio::stop_music();
	play_sound(globals->gameover_music.get(), tav::sprock::music_volume, true);
	tav::gfx::add_notification(translate(1015));
	if (Area_Game *game = current_area_game()) {
		game->set_gameover(true);
	}
}

} // namespace velk
