// Things that stand on an area's tile grid: party members, characters, chests and scenery, with
// their position, footprint, layer, sprite, speed, the kind of input that moves them, and their
// member text in an area's save text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sprock/geometry.h"
#include "sprock/json.h"
#include "velk/clock.h"
#include "velk/general.h"

namespace tav::gfx {
class Sprite;
}

namespace velk {

class Area;
class Map_Entity_Input_Step;

class Map_Entity {
public:
	enum Movement_Type {
		MOVEMENT_NONE = 0,		  // no input step
		MOVEMENT_INPUT = 1,		  // keys, pad, clicks and scripted paths
		MOVEMENT_WANDER = 2,	  // walks at random around a home tile
		MOVEMENT_LOOK_AROUND = 3, // stands and turns at random
	};

	static constexpr float default_speed = 0.05f;

	explicit Map_Entity(std::string name);
	// The name is the node's key without its quotes; the fields are read from its members.
	explicit Map_Entity(tav::util::JSON::Node *node);
	// Deletes the sprite when the entity owns it, and ends its input and movement steps, which
	// never touch the entity again.
	virtual ~Map_Entity();

	Map_Entity(const Map_Entity &) = delete;
	Map_Entity &operator=(const Map_Entity &) = delete;

	// Joins the area: the input step of the movement type in a Task of its own, and the area's
	// middle layer when no layer was set.
	virtual bool start(Area *area);
	// camera is the map's drawing offset in pixels.
	virtual void draw(tav::util::Point<float> camera);
	virtual void activate(Map_Entity *activator);
	// The entity's members of the area's save text, without braces, ending without a comma.
	virtual std::string save();

	const std::string &get_name() const { return name; }
	// A number no other entity of this run has: a step that may outlive the entity (it goes with
	// its area) keeps this, since an entity made later may be given the same address.
	std::uint64_t get_serial() const { return serial; }
	void set_name(std::string value) { name = std::move(value); }
	tav::util::Point<int> get_position() const { return position; }
	void set_position(tav::util::Point<int> value) { position = value; }
	tav::util::Point<float> get_offset() const { return offset; }
	void set_offset(tav::util::Point<float> value) { offset = value; }
	// While a jump animation plays, the speed follows its frames.
	float get_speed() const;
	void set_speed(float value) { speed = value; }
	bool is_moving() const { return moving; }
	void set_moving(bool value) { moving = value; }
	tav::gfx::Sprite *get_sprite() const { return sprite; }
	// The entity deletes the sprite when it is destroyed, unless told otherwise.
	void set_sprite(tav::gfx::Sprite *value) { sprite = value; }
	void set_destroy_sprite(bool value) { destroy_sprite = value; }
	Area *get_area() const { return area; }
	void set_area(Area *value) { area = value; }
	Map_Entity_Input_Step *get_input_step() const { return input_step; }
	void set_input_step(Map_Entity_Input_Step *value) { input_step = value; }
	Direction get_direction() const { return direction; }
	bool is_solid() const { return solid; }
	void set_solid(bool value) { solid = value; }
	tav::util::Size<int> get_size() const { return size; }
	void set_size(tav::util::Size<int> value) { size = value; }
	int get_layer() const { return layer; }
	void set_layer(int value) { layer = value; }
	bool is_visible() const { return visible; }
	void set_visible(bool value) { visible = value; }
	bool is_jumping() const { return jumping; }
	// Jumping also notes the game clock, from which the jump's speed is timed.
	void set_jumping(bool value);
	Movement_Type get_movement_type() const { return movement_type; }
	void set_movement_type(Movement_Type value) { movement_type = value; }
	tav::util::Point<int> get_extra_offset() const { return extra_offset; }
	void set_extra_offset(tav::util::Point<int> value) { extra_offset = value; }

	// The tiles the entity covers: x .. x + w - 1 and y - h + 1 .. y.
	bool covers(tav::util::Point<int> tile) const;
	void put_on_middle_layer();
	// Movement type 2, in effect from the next start.
	void set_wanders(bool left, bool right, bool up, bool down, tav::util::Point<int> home, int max_dist);
	// Movement type 3, never turning to the listed directions.
	void set_looks_around(std::vector<Direction> excluded);
	const std::vector<Direction> &get_excluded_look_directions() const { return excluded_look_directions; }
	bool get_can_wander(Direction d) const;
	tav::util::Point<int> get_home_position() const { return home_position; }
	int get_max_dist_from_home() const { return max_dist_from_home; }

	// With set_animation the sprite shows the direction's walk (or east and west jump) or stand
	// animation; a direction outside 1 to 4 changes no animation.
	void set_direction(Direction dir, bool set_animation, bool moving);
	void face(Map_Entity *other, bool moving);

	// The speed a jump animation gives after `elapsed` ms of the jump: 0 while its first two
	// frames (the crouch) show, then 16 tiles over the rest of its frames. Negative when the
	// frames do not make a jump (two or fewer, or no time after the crouch).
	static float jump_speed(const std::vector<unsigned> &frame_times, Ticks elapsed);
	// A speed read from stored text that would never carry the entity to its tile is replaced:
	// not above 0 (or not a number) by the default, above one tile per tick by one.
	static float sane_speed(double speed);

protected:
	// The pixel position of the image's top-left corner for a camera offset.
	tav::util::Point<float> image_position(tav::util::Point<float> camera, int image_height) const;
	// The mark over a party member whose status is not 0, at the entity image's top-left.
	void draw_status(tav::util::Point<float> image_topleft);

private:
	void read(tav::util::JSON::Node *node);

	const std::uint64_t serial = next_serial();
	std::string name;
	tav::util::Point<int> position;
	tav::util::Point<float> offset;
	float speed = default_speed;
	bool moving = false;
	tav::gfx::Sprite *sprite = nullptr;
	Area *area = nullptr;
	Map_Entity_Input_Step *input_step = nullptr;
	Direction direction = DIRECTION_NONE;
	bool solid = true;
	tav::util::Size<int> size{1, 1};
	bool destroy_sprite = true;
	int layer = -1;
	bool visible = true;
	bool jumping = false;
	Ticks jump_start = 0;
	Movement_Type movement_type = MOVEMENT_INPUT;
	bool can_wander_l = false;
	bool can_wander_r = false;
	bool can_wander_u = false;
	bool can_wander_d = false;
	tav::util::Point<int> home_position;
	int max_dist_from_home = 0;
	std::vector<Direction> excluded_look_directions;
	tav::util::Point<int> extra_offset;
};

// The party index of an entity in the area game (0 the leader), or -1 when it is not a member or
// there is no area game.
int party_index(const Map_Entity *entity);

} // namespace velk
