// Tile movement: moves that are decided at once and slide into place, refused moves, the walk
// carried on without a standing frame, and the party's followers walking after the leader.
#include "velk/tile_movement.h"

#include "sprock/sprite.h"
#include "velk/area.h"
#include "velk/area_game.h"
#include "velk/globals.h"
#include "velk/input.h"
#include "velk/instance.h"
#include "velk/map_entity.h"
#include "velk/save.h"

namespace velk {

using tav::util::Point;

namespace {

bool starts_with(const std::string &text, const char *prefix)
{
	return text.rfind(prefix, 0) == 0;
}

} // namespace

// The first move starts as soon as the step is built: go() either moves the entity onto the next
// tile and slides it there, or records a refused move that run() reports on its next call.
Tile_Movement_Step::Tile_Movement_Step(Map_Entity *entity, Direction direction, Task *task)
	: Step(task), entity(entity)
{
	go(direction);
}

// With entity cleared, go() does nothing and run() returns at once, including the check that run()
// makes right after sending its done signal.
void Tile_Movement_Step::abandon()
{
	entity = nullptr;
	die();
}

// Only party members with index 1 or more are kept inside the map bounds here. A solid mover is
// then stopped by a solid tile, and after that the first other entity covering the tile decides.
// For example, a follower stepping onto the leader's tile is let through because both are party
// members.
bool Tile_Movement_Step::refuses(Map_Entity *entity, Point<int> tile)
{
	Area *area = entity->get_area();
	tav::gfx::Tilemap *map = area ? area->get_tilemap() : nullptr;
	int index = party_index(entity);
	if (map && index >= 1) {
		tav::util::Size<int> size = map->get_size();
		if (tile.x < 0 || tile.y < 0 || tile.x >= size.w || tile.y >= size.h) {
			return true;
		}
	}
	if (map && entity->is_solid() && map->is_solid(-1, tile)) {
		return true;
	}
	if (area) {
		// The first entity on the tile decides; a large mover never blocks itself.
		for (Map_Entity *other : area->get_entities()) {
			if (other == entity || !other->covers(tile)) {
				continue;
			}
			bool both_party = index >= 0 && party_index(other) >= 0;
			return other->is_solid() && !both_party;
		}
	}
	return false;
}

void Tile_Movement_Step::go(Direction d)
{
	if (!entity) {
		return;
	}
	moving = true;
	// start_tile is recorded before any check, so a refused or invalid move still leaves it at the
	// current tile.
	start_tile = entity->get_position();
	if (!valid_direction(d)) {
		stand();
		return;
	}
	Point<int> destination = add_direction(start_tile, d, 1);
	// step is the one-tile vector, for example (1, 0) when moving from (3, 4) to (4, 4).
	Point<float> step(Point<int>(destination - start_tile));
	if (refuses(entity, destination)) {
		moving = false;
		// wall_hit makes the next run() send the done signal once, so a refused move still
		// finishes.
		wall_hit = true;
		entity->set_direction(d, true, false);
		entity->set_moving(false);
		return;
	}
	// The entity holds the destination tile at once, and the opposite offset draws it back at the
	// old tile. run() then moves the offset toward zero.
	entity->set_position(destination);
	entity->set_offset(Point<float>(-step.x, -step.y));
	velocity = step;
	tav::gfx::Sprite *sprite = entity->get_sprite();
	// Facing is reset only when this direction's walk animation is not already playing, so a
	// continued walk keeps its frames.
	if (!sprite || sprite->get_animation() != "walk_" + direction_to_string(d)) {
		entity->set_direction(d, true, true);
	}
	entity->set_moving(true);
	lead_follower(start_tile);
}

void Tile_Movement_Step::stand()
{
	moving = false;
	tav::gfx::Sprite *sprite = entity->get_sprite();
	if (sprite) {
		std::string animation = sprite->get_animation();
		if (starts_with(animation, "walk") || starts_with(animation, "stand")) {
			entity->set_direction(entity->get_direction(), true, false);
		}
	}
	entity->set_moving(false);
}

// Each moving party member pulls the member after it toward the tile it just left. That follower's
// own go() then pulls the next one, so the party walks as a chain. A follower already on a path
// has the tile appended, so it retraces the same steps.
void Tile_Movement_Step::lead_follower(Point<int> left_tile)
{
	if (!globals || !globals->instance || !globals->instance->party_following_player || !globals->area_game) {
		return;
	}
	int i = party_index(entity);
	if (i < 0) {
		return;
	}
	int j = i + 1;
	Map_Entity *follower = globals->area_game->get_player(j);
	if (!follower || follower->get_position() == left_tile) {
		return;
	}
	Map_Entity_Input_Step *step = follower->get_input_step();
	if (!step) {
		return;
	}
	if (!step->is_following_path()) {
		step->set_path(left_tile, true, true, false);
		if (Tile_Movement_Step *movement = step->get_movement_step()) {
			movement->delay_movement(j);
		}
	}
	else {
		step->add_to_path(left_tile);
	}
}

// Called from inside the done signal, the direction is only queued and run() starts it once the
// signal returns. Setting moving also makes any further calls in the same signal do nothing.
void Tile_Movement_Step::set_next_direction(Direction direction)
{
	if (moving) {
		return;
	}
	if (in_done_signal) {
		moving = true;
		next_direction = direction;
		return;
	}
	go(direction);
}

bool Tile_Movement_Step::run()
{
	if (!entity) {
		return true;
	}
	if (delay > 0) {
		delay--;
		return true;
	}
	if (wall_hit) {
		send_done_signal();
		wall_hit = false;
		return true;
	}
	if (!moving) {
		return true;
	}

	// Arrival is judged by the sign of the motion. For example, moving right at speed 0.25 takes
	// the offset from -1 to -0.75, -0.5, -0.25 and then 0, and any overshoot is snapped to 0.
	Point<float> offset = entity->get_offset() + velocity * entity->get_speed();
	bool arrived;
	if (velocity.x < 0) {
		arrived = offset.x <= 0;
	}
	else if (velocity.x > 0) {
		arrived = offset.x >= 0;
	}
	else if (velocity.y < 0) {
		arrived = offset.y <= 0;
	}
	else {
		arrived = offset.y >= 0;
	}
	if (!arrived) {
		entity->set_offset(offset);
		return true;
	}
	moving = false;
	entity->set_offset({0, 0});

	// A done handler may queue the next direction or abandon this step, which is why entity is
	// checked again straight after the signal.
	in_done_signal = true;
	send_done_signal();
	in_done_signal = false;
	if (!entity) {
		return true;
	}
	if (next_direction != DIRECTION_NONE) {
		Direction d = next_direction;
		next_direction = DIRECTION_NONE;
		go(d);
		return true;
	}
	// With no queued direction the entity takes its standing pose. This is skipped when it has no
	// input step, when the whole party is dead, or while it still follows a path.
	Map_Entity_Input_Step *input = entity->get_input_step();
	if (input && !Map_Entity_Input_Step::party_all_dead() && !input->is_following_path()) {
		entity->set_direction(entity->get_direction(), true, false);
		entity->set_moving(false);
	}
	moving = false;
	return true;
}

} // namespace velk
