// Map entities: footprint, facing and animations, jump speed, drawing with the party's status
// marks, the input step of each movement type, and the entity's save text.
#include "velk/map_entity.h"

#include <algorithm>
#include <cmath>

#include "sprock/image.h"
#include "sprock/sprite.h"
#include "sprock/sprock.h"
#include "sprock/util.h"
#include "velk/area.h"
#include "velk/area_game.h"
#include "velk/globals.h"
#include "velk/input.h"
#include "velk/instance.h"
#include "velk/save.h"
#include "velk/system.h"
#include "velk/task.h"

namespace velk {

using tav::util::JSON;
using tav::util::Point;
using tav::util::Size;

namespace {

// These tables are indexed by Direction, and index 0 is empty. set_direction checks
// valid_direction before reading them.
const char *stand_animations[] = {"", "stand_n", "stand_e", "stand_s", "stand_w"};
const char *walk_animations[] = {"", "walk_n", "walk_e", "walk_s", "walk_w"};

// Any other value gives null, and save then writes nothing for that direction.
const char *direction_letter(Direction d)
{
	switch (d) {
	case DIRECTION_NORTH:
		return "n";
	case DIRECTION_EAST:
		return "e";
	case DIRECTION_SOUTH:
		return "s";
	case DIRECTION_WEST:
		return "w";
	default:
		return nullptr;
	}
}

} // namespace

int party_index(const Map_Entity *entity)
{
	// The result is the entity's place in the area game's player list, or -1 when it is not a
	// player or no area game exists.
	if (!entity || !globals || !globals->area_game) {
		return -1;
	}
	const std::vector<Map_Entity *> players = globals->area_game->get_players();
	for (size_t i = 0; i < players.size(); i++) {
		if (players[i] == entity) {
			return static_cast<int>(i);
		}
	}
	return -1;
}

Map_Entity::Map_Entity(std::string name) : name(std::move(name)) {}

// The name is the node's key without its quotes; a null node gives an empty name, and read then
// returns at once.
Map_Entity::Map_Entity(JSON::Node *node) : name(tav::util::trim_quotes(node ? node->key : ""))
{
	read(node);
}

Map_Entity::~Map_Entity()
{
	// The input step is handed back through abandon rather than deleted here. The sprite is
	// destroyed only when this entity is marked as owning it.
	if (input_step) {
		input_step->abandon();
		input_step = nullptr;
	}
	if (destroy_sprite) {
		velk::destroy_sprite(sprite);
	}
	sprite = nullptr;
}

void Map_Entity::read(JSON::Node *node)
{
	if (!node) {
		return;
	}
	// Keys are compared with their quotes. Unknown keys are ignored, and a key that appears twice
	// keeps its last value.
	for (JSON::Node *child : node->children) {
		const std::string &key = child->key;
		if (key == "\"position\"") {
			position = json_to_integer_point(child);
		}
		else if (key == "\"speed\"") {
			speed = sane_speed(std::strtod(child->value.c_str(), nullptr));
		}
		else if (key == "\"sprite\"") {
			// An owned sprite is released before a new one replaces it.
			if (destroy_sprite) {
				velk::destroy_sprite(sprite);
			}
			sprite = json_to_sprite(child);
		}
		else if (key == "\"direction\"") {
			direction = static_cast<Direction>(json_to_integer(child));
		}
		else if (key == "\"solid\"") {
			solid = json_to_bool(child);
		}
		else if (key == "\"size\"") {
			size = json_to_integer_size(child);
		}
		else if (key == "\"movement_type\"") {
			std::string type = tav::util::trim_quotes(child->value);
			// Any other type name leaves the current movement type unchanged.
			if (type == "wander") {
				movement_type = MOVEMENT_WANDER;
			}
			else if (type == "look_around") {
				movement_type = MOVEMENT_LOOK_AROUND;
			}
		}
		else if (key == "\"can_wander_l\"") {
			can_wander_l = json_to_bool(child);
		}
		else if (key == "\"can_wander_r\"") {
			can_wander_r = json_to_bool(child);
		}
		else if (key == "\"can_wander_u\"") {
			can_wander_u = json_to_bool(child);
		}
		else if (key == "\"can_wander_d\"") {
			can_wander_d = json_to_bool(child);
		}
		else if (key == "\"home_position\"") {
			home_position = json_to_integer_point(child);
		}
		else if (key == "\"max_dist_from_home\"") {
			max_dist_from_home = json_to_integer(child);
		}
		else if (key == "\"can_look_e\"" || key == "\"can_look_w\"" || key == "\"can_look_s\"" ||
			key == "\"can_look_n\"") {
			if (!json_to_bool(child)) {
				// Index 10 is the letter right after the quoted prefix can_look_. Only false
				// values are recorded; a true value does not remove an earlier exclusion.
				char letter = key[10];
				Direction d = letter == 'e'	  ? DIRECTION_EAST
							  : letter == 'w' ? DIRECTION_WEST
							  : letter == 's' ? DIRECTION_SOUTH
											  : DIRECTION_NORTH;
				excluded_look_directions.push_back(d);
			}
		}
		else if (key == "\"layer\"") {
			layer = json_to_integer(child);
		}
		else if (key == "\"visible\"") {
			visible = json_to_bool(child);
		}
		else if (key == "\"extra_offset\"") {
			extra_offset = json_to_integer_point(child);
		}
	}
}

float Map_Entity::sane_speed(double value)
{
	// Zero, negative and NaN values all fail this test and get default_speed. Values above 1 are
	// cut to 1, so 2.5 becomes 1.
	if (!(value > 0)) {
		return default_speed;
	}
	return static_cast<float>(std::min(value, 1.0));
}

std::string Map_Entity::save()
{
	// The text is a list of key and value pairs with no braces, in the form read accepts, and the
	// last pair has no trailing comma.
	std::string text;
	if (movement_type == MOVEMENT_WANDER) {
		text += "\"movement_type\": \"wander\",";
		text += "\"can_wander_l\": " + bool_to_string(can_wander_l) + ",";
		text += "\"can_wander_r\": " + bool_to_string(can_wander_r) + ",";
		text += "\"can_wander_u\": " + bool_to_string(can_wander_u) + ",";
		text += "\"can_wander_d\": " + bool_to_string(can_wander_d) + ",";
		text += "\"home_position\": " + integer_point_to_string(home_position) + ",";
		text += tav::util::string_printf("\"max_dist_from_home\": %d,", max_dist_from_home);
	}
	else if (movement_type == MOVEMENT_LOOK_AROUND) {
		text += "\"movement_type\": \"look_around\",";
		// Only the excluded directions are written, each as false, which read turns back into the
		// same list.
		for (Direction d : excluded_look_directions) {
			if (const char *letter = direction_letter(d)) {
				text += std::string("\"can_look_") + letter + "\": false,";
			}
		}
	}
	text += "\"position\": " + integer_point_to_string(position) + ",";
	// %f writes six decimal places.
	text += tav::util::string_printf("\"speed\": %f,", speed);
	if (sprite) {
		text += "\"sprite\": " + sprite_to_string(sprite) + ",";
	}
	text += tav::util::string_printf("\"direction\": %d,", static_cast<int>(direction));
	text += "\"solid\": " + bool_to_string(solid) + ",";
	text += "\"size\": " + integer_size_to_string(size) + ",";
	text += tav::util::string_printf("\"layer\": %d,", layer);
	text += "\"visible\": " + bool_to_string(visible) + ",";
	text += "\"extra_offset\": " + integer_point_to_string(extra_offset);
	return text;
}

bool Map_Entity::start(Area *new_area)
{
	area = new_area;
	// An input step is made only when a movement type is set and the area has a movement system;
	// the new task is added to that system.
	if (movement_type != MOVEMENT_NONE && area && area->get_entity_movement_system()) {
		System *system = area->get_entity_movement_system();
		Task *task = new Task(system);
		Map_Entity_Input_Step *step;
		switch (movement_type) {
		case MOVEMENT_WANDER:
			step = new Wander_Input_Step(this, can_wander_l, can_wander_r, can_wander_u, can_wander_d,
				home_position, max_dist_from_home, task);
			break;
		case MOVEMENT_LOOK_AROUND:
			step = new Look_Around_Input_Step(this, excluded_look_directions, task);
			break;
		default:
			step = new Map_Entity_Input_Step(this, task);
			break;
		}
		task->get_steps().push_back(step);
		system->get_tasks().push_back(task);
		input_step = step;
	}
	// A layer of -1 means the area's middle layer, chosen here once the area is known.
	if (layer == -1 && area) {
		layer = area->get_middle_layer();
	}
	return true;
}

void Map_Entity::activate(Map_Entity *) {}

bool Map_Entity::covers(Point<int> tile) const
{
	// position is the bottom-left tile of the footprint, which spreads right and upward. For
	// example, position (3, 5) with size 2x2 covers x 3 to 4 and y 4 to 5.
	return tile.x >= position.x && tile.x < position.x + size.w && tile.y > position.y - size.h &&
		   tile.y <= position.y;
}

void Map_Entity::set_jumping(bool value)
{
	jumping = value;
	if (value) {
		// The start time is recorded only when jumping turns on.
		jump_start = Globals::get_ticks();
	}
}

float Map_Entity::jump_speed(const std::vector<unsigned> &frame_times, Ticks elapsed)
{
	// With two frames or fewer there is no jump phase, so -1 tells the caller to use the normal
	// speed.
	if (frame_times.size() <= 2) {
		return -1;
	}
	// The first two frames are the crouch, and the speed is 0 during them. For example, frames
	// {50, 50, 100, 100} give 0 until 100 ms, then 16 / 200 = 0.08.
	Ticks crouch = static_cast<Ticks>(frame_times[0]) + frame_times[1];
	if (elapsed < crouch) {
		return 0;
	}
	Ticks rest = 0;
	for (size_t i = 2; i < frame_times.size(); i++) {
		rest += frame_times[i];
	}
	if (rest <= 0) {
		return -1;
	}
	return 16.0f / static_cast<float>(rest);
}

float Map_Entity::get_speed() const
{
	if (!jumping || !sprite) {
		return speed;
	}
	// The jump speed applies only while an animation whose name starts with "jump" is playing.
	if (sprite->get_animation().rfind("jump", 0) != 0) {
		return speed;
	}
	float s = jump_speed(sprite->get_frame_times(), Globals::get_ticks() - jump_start);
	return s < 0 ? speed : s;
}

void Map_Entity::put_on_middle_layer()
{
	if (area) {
		layer = area->get_middle_layer();
	}
}

void Map_Entity::set_wanders(bool left, bool right, bool up, bool down, Point<int> home, int max_dist)
{
	can_wander_l = left;
	can_wander_r = right;
	can_wander_u = up;
	can_wander_d = down;
	home_position = home;
	max_dist_from_home = max_dist;
	movement_type = MOVEMENT_WANDER;
}

void Map_Entity::set_looks_around(std::vector<Direction> excluded)
{
	excluded_look_directions = std::move(excluded);
	movement_type = MOVEMENT_LOOK_AROUND;
}

bool Map_Entity::get_can_wander(Direction d) const
{
	switch (d) {
	case DIRECTION_WEST:
		return can_wander_l;
	case DIRECTION_EAST:
		return can_wander_r;
	case DIRECTION_NORTH:
		return can_wander_u;
	case DIRECTION_SOUTH:
		return can_wander_d;
	default:
		return false;
	}
}

void Map_Entity::set_direction(Direction dir, bool set_animation, bool is_moving)
{
	direction = dir;
	// The direction is stored even when the animation is left unchanged.
	if (!set_animation || !sprite || !valid_direction(dir)) {
		return;
	}
	std::string animation;
	if (!is_moving) {
		animation = stand_animations[dir];
	}
	else if (jumping && dir == DIRECTION_EAST) {
		animation = "jump_e";
	}
	else if (jumping && dir == DIRECTION_WEST) {
		animation = "jump_w";
	}
	else {
		animation = walk_animations[dir];
	}
	sprite->set_animation(animation);
}

void Map_Entity::face(Map_Entity *other, bool is_moving)
{
	set_direction(direction_from_offset(other->get_position() - position), true, is_moving);
}

Point<float> Map_Entity::image_position(Point<float> camera, int image_height) const
{
	const float t = static_cast<float>(tav::sprock::tile_size);
	Point<float> o = camera + Point<float>(extra_offset);
	// offset is in tiles and extra_offset in pixels. A taller image rises above the tile, so its
	// bottom lines up with the tile's bottom. For example, with tile 16, image height 32, y 5 and
	// all offsets 0, the image top is at 80 - 16 = 64.
	return {o.x + (position.x + offset.x) * t, o.y + (position.y + offset.y) * t - (image_height - t)};
}

void Map_Entity::draw(Point<float> camera)
{
	if (!visible || !sprite) {
		return;
	}
	tav::gfx::Image *image = sprite->get_current_image();
	if (!image) {
		return;
	}
	Point<float> topleft = image_position(camera, image->size.h);
	image->draw(topleft, 0);
	// The status mark is drawn over the sprite.
	draw_status(topleft);
}

void Map_Entity::draw_status(Point<float> topleft)
{
	int index = party_index(this);
	// A mark is drawn only for a party member with a matching player entry in the instance.
	if (index < 0 || !globals->instance || index >= static_cast<int>(globals->instance->players.size())) {
		return;
	}
	int status = globals->instance->players[index].base.status;
	// Status 0 draws nothing, 1 draws the poison sprite's current frame, and any other value is
	// left to draw_custom_status.
	if (status == 0) {
		return;
	}
	if (status != 1) {
		globals->draw_custom_status(this, status, topleft);
		return;
	}
	tav::gfx::Sprite *poison = globals->poison_sprite.get();
	tav::gfx::Image *mark = poison ? poison->get_current_image() : nullptr;
	if (!mark) {
		return;
	}
	Point<int> tl, br;
	sprite->get_bounds(tl, br);
	// The mark is centred on the middle of the sprite's bounds, measured from the image's top-left
	// corner.
	Point<int> centre = tl + (br - tl) / 2;
	Point<float> at(topleft.x + centre.x - mark->size.w / 2, topleft.y + centre.y - mark->size.h / 2);
	mark->draw(at, 0);
}

} // namespace velk
