// Map entities: defaults, footprint, facing and its animations, jump speed, where the image is
// drawn, and the entity's save text written and read back.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "sprock/json.h"
#include "sprock/sprite.h"
#include "velk/input.h"
#include "velk/map_entity.h"
#include "velk/save.h"
#include "world_fixture.h"

namespace world_test {
namespace {

using velk::Map_Entity;

// The entity parsed from "{ "<name>": { <text> } }".
std::unique_ptr<Map_Entity> read_entity(const std::string &name, const std::string &text)
{
	// Wraps the member text in a one-member object named for the entity, so the parsed root's
	// first child is the node the constructor reads; for example, name "odd" and text "\"speed\":
	// 0" give {"odd": {"speed": 0}}.
	std::string json = "{\"" + name + "\": {" + text + "}}";
	SDL_RWops *stream = SDL_RWFromConstMem(json.data(), static_cast<int>(json.size()));
	tav::util::JSON doc(stream);
	SDL_RWclose(stream);
	// The entity is built from that named child, which is where the name checked after a round
	// trip comes from.
	return std::make_unique<Map_Entity>(doc.get_root()->children.at(0));
}

// A 12 x 20 sprite with stand and walk animations for all four facings but jump animations only
// east and west, each of four frames lasting 100, 100, 200 and 200 ms; the north-facing jump cases
// depend on there being no jump_n.
tav::gfx::Sprite *walker_sprite()
{
	std::vector<tav::gfx::Sprite::Animation_Timing> timings;
	for (const char *name :
		{"stand_n", "stand_e", "stand_s", "stand_w", "walk_n", "walk_e", "walk_s", "walk_w", "jump_e", "jump_w"}) {
		timings.push_back({name, {100, 100, 200, 200}});
	}
	return new tav::gfx::Sprite("walker", timings, {12, 20});
}

TEST(Map_Entity_Basics, a_new_entity)
{
	Map_Entity e("sign");
	EXPECT_EQ(e.get_name(), "sign");
	EXPECT_TRUE(e.is_solid());
	EXPECT_TRUE(e.is_visible());
	EXPECT_EQ(e.get_size(), (Size<int>{1, 1}));
	// The layer stays -1 until start picks one from the area.
	EXPECT_EQ(e.get_layer(), -1);
	// 0.05 is also the speed that sane_speed falls back to.
	EXPECT_FLOAT_EQ(e.get_speed(), 0.05f);
	EXPECT_EQ(e.get_movement_type(), Map_Entity::MOVEMENT_INPUT);
	EXPECT_EQ(e.get_direction(), velk::DIRECTION_NONE);
	EXPECT_EQ(e.get_sprite(), nullptr);
	EXPECT_EQ(e.get_input_step(), nullptr);
}

TEST(Map_Entity_Basics, the_footprint_rises_and_widens_from_the_bottom_left_tile)
{
	Map_Entity e("cart");
	e.set_position({5, 10});
	e.set_size({2, 3});
	// The footprint grows up and right from the position tile: (5, 10) with size 2 x 3 covers x 5
	// to 6 and y 8 to 10, and the loops scan a wider border around it so tiles just outside are
	// checked too.
	for (int y = 6; y <= 12; y++) {
		for (int x = 3; x <= 8; x++) {
			bool inside = x >= 5 && x <= 6 && y >= 8 && y <= 10;
			EXPECT_EQ(e.covers({x, y}), inside) << x << "," << y;
		}
	}
}

TEST(Map_Entity_Basics, jump_speed_follows_the_jump_animation)
{
	struct Case {
		std::vector<unsigned> frames;
		velk::Ticks elapsed;
		float speed; // negative: not a jump, the plain speed applies
	};
	// The first two frames are a crouch at speed 0; after them the speed is 16 over the sum of the
	// remaining frames, e.g. 16 / (200 + 200) = 0.04, or 16 / (100 + 100 + 200) in the last case;
	// fewer than three frames, or remaining frames summing to 0, give -1.
	const Case cases[] = {
		{{100, 100, 200, 200}, 0, 0},
		{{100, 100, 200, 200}, 199, 0},
		{{100, 100, 200, 200}, 200, 0.04f},
		{{100, 100, 200, 200}, 5000, 0.04f},
		{{100, 100}, 500, -1},
		{{100, 100, 0}, 500, -1},
		{{50, 50, 100, 100, 200}, 100, 16.0f / 400},
	};
	for (const Case &c : cases) {
		EXPECT_FLOAT_EQ(Map_Entity::jump_speed(c.frames, c.elapsed), c.speed) << c.frames.size() << " " << c.elapsed;
	}
}

TEST(Map_Entity_Basics, stored_speeds_that_would_never_reach_a_tile_are_replaced)
{
	struct Case {
		double stored;
		float speed;
	};
	// Zero, negative and NaN speeds become 0.05, anything above 1 is clamped to 1, and a tiny
	// positive speed is kept as it is.
	const Case cases[] = {
		{0.05, 0.05f},
		{0.1, 0.1f},
		{0, 0.05f},
		{-0.5, 0.05f},
		{std::numeric_limits<double>::quiet_NaN(), 0.05f},
		{7, 1.0f},
		{1e-9, 1e-9f},
	};
	for (const Case &c : cases) {
		EXPECT_FLOAT_EQ(Map_Entity::sane_speed(c.stored), c.speed) << c.stored;
	}
}

class Map_Entity_Test : public World {};

TEST_F(Map_Entity_Test, starting_in_an_area_gives_the_input_step_of_the_movement_type_and_the_middle_layer)
{
	// With 5 layers, an entity still at layer -1 gets the middle one, 2; an explicit layer 4 is
	// kept.
	make_area({"....", "....", "...."}, 5);
	Map_Entity still("still");
	still.set_movement_type(Map_Entity::MOVEMENT_NONE);
	still.start(area);
	EXPECT_EQ(still.get_input_step(), nullptr);
	EXPECT_EQ(still.get_layer(), 2);
	EXPECT_EQ(still.get_area(), area);

	Map_Entity walker("walker");
	walker.set_layer(4);
	walker.start(area);
	EXPECT_NE(dynamic_cast<velk::Map_Entity_Input_Step *>(walker.get_input_step()), nullptr);
	EXPECT_EQ(walker.get_layer(), 4);

	Map_Entity sheep("sheep");
	sheep.set_wanders(true, false, true, false, {1, 1}, 2);
	sheep.start(area);
	EXPECT_NE(dynamic_cast<velk::Wander_Input_Step *>(sheep.get_input_step()), nullptr);

	Map_Entity guard("guard");
	guard.set_looks_around({velk::DIRECTION_NORTH});
	guard.start(area);
	EXPECT_NE(dynamic_cast<velk::Look_Around_Input_Step *>(guard.get_input_step()), nullptr);
}

TEST_F(Map_Entity_Test, facing_picks_the_walk_jump_or_stand_animation)
{
	struct Case {
		velk::Direction d;
		bool moving, jumping;
		const char *animation;
	};
	// A jump animation is chosen only when moving, jumping and one exists for the facing, so north
	// falls back to walk_n; DIRECTION_NONE keeps the animation of the case before it, stand_s.
	const Case cases[] = {
		{velk::DIRECTION_NORTH, false, false, "stand_n"}, {velk::DIRECTION_EAST, false, false, "stand_e"},
		{velk::DIRECTION_SOUTH, true, false, "walk_s"},	  {velk::DIRECTION_WEST, true, false, "walk_w"},
		{velk::DIRECTION_EAST, true, true, "jump_e"},	  {velk::DIRECTION_WEST, true, true, "jump_w"},
		{velk::DIRECTION_NORTH, true, true, "walk_n"},	  {velk::DIRECTION_SOUTH, false, true, "stand_s"},
		{velk::DIRECTION_NONE, true, false, "stand_s"}, // no direction: the animation stays
	};
	Map_Entity e("hero");
	e.set_sprite(walker_sprite());
	for (const Case &c : cases) {
		e.set_jumping(c.jumping);
		e.set_direction(c.d, true, c.moving);
		EXPECT_EQ(e.get_sprite()->get_animation(), c.animation) << c.d << c.moving << c.jumping;
		EXPECT_EQ(e.get_direction(), c.d);
	}
	// Without set_animation only the direction changes.
	e.set_direction(velk::DIRECTION_WEST, false, true);
	EXPECT_EQ(e.get_sprite()->get_animation(), "stand_s");
}

// A jump started at time 1000 keeps speed 0 through 1199 and moves at 0.04 from 1200, after the
// two 100 ms crouch frames; facing north, which has no jump animation, gives the plain 0.05 again.
TEST_F(Map_Entity_Test, a_jumping_entity_crouches_then_moves_by_its_frames)
{
	Map_Entity e("hero");
	e.set_sprite(walker_sprite());
	e.set_speed(0.05f);
	clock.set(1000);
	e.set_jumping(true);
	e.set_direction(velk::DIRECTION_EAST, true, true);
	EXPECT_FLOAT_EQ(e.get_speed(), 0);
	clock.set(1199);
	EXPECT_FLOAT_EQ(e.get_speed(), 0);
	clock.set(1200);
	EXPECT_FLOAT_EQ(e.get_speed(), 0.04f);
	e.set_direction(velk::DIRECTION_NORTH, true, true);
	EXPECT_FLOAT_EQ(e.get_speed(), 0.05f) << "no jump animation to the north";
	e.set_jumping(false);
	EXPECT_FLOAT_EQ(e.get_speed(), 0.05f);
}

// Makes the protected image_position callable from the test.
class Image_Position : public Map_Entity {
public:
	using Map_Entity::image_position;
	using Map_Entity::Map_Entity;
};

TEST_F(Map_Entity_Test, the_image_stands_on_the_tile_row_and_may_rise_above_it)
{
	Image_Position e("tree");
	e.set_position({3, 4});
	e.set_offset({0.5f, 0});
	e.set_extra_offset({1, -2});
	// x is origin 10 + extra 1 + (column 3 + offset 0.5) * 12; y is 20 - 2 + row 4 * 12, which
	// puts a 12-high image on its tile and makes a 30-high one rise 18 pixels above it.
	EXPECT_EQ(e.image_position({10, 20}, 12), (Point<float>{10 + 1 + 3.5f * 12, 20 - 2 + 48}));
	EXPECT_EQ(e.image_position({10, 20}, 30), (Point<float>{10 + 1 + 3.5f * 12, 20 - 2 + 48 - 18}));
}

TEST_F(Map_Entity_Test, the_save_text_of_each_movement_type)
{
	Map_Entity plain("plain");
	plain.set_position({3, 4});
	plain.set_direction(velk::DIRECTION_SOUTH, false, false);
	plain.set_layer(1);
	// Members are joined with commas and no trailing one, the speed is printed with six decimals
	// and south is written as 3.
	EXPECT_EQ(plain.save(), "\"position\": { \"x\": 3, \"y\": 4 },\"speed\": 0.050000,\"direction\": 3,"
							"\"solid\": true,\"size\": { \"w\": 1, \"h\": 1 },\"layer\": 1,\"visible\": true,"
							"\"extra_offset\": { \"x\": 0, \"y\": 0 }");

	Map_Entity sheep("sheep");
	sheep.set_wanders(true, false, true, false, {7, 8}, 2);
	// Wander and look-around entities write their movement members before "position", so comparing
	// only the text up to it checks that prefix.
	EXPECT_EQ(sheep.save().substr(0, sheep.save().find("\"position\"")),
		"\"movement_type\": \"wander\",\"can_wander_l\": true,\"can_wander_r\": false,\"can_wander_u\": true,"
		"\"can_wander_d\": false,\"home_position\": { \"x\": 7, \"y\": 8 },\"max_dist_from_home\": 2,");

	Map_Entity guard("guard");
	guard.set_looks_around({velk::DIRECTION_NORTH, velk::DIRECTION_WEST});
	// Look-around writes a false can_look member for each excluded direction only.
	EXPECT_EQ(guard.save().substr(0, guard.save().find("\"position\"")),
		"\"movement_type\": \"look_around\",\"can_look_n\": false,\"can_look_w\": false,");
}

TEST_F(Map_Entity_Test, save_text_reads_back_to_the_same_entity)
{
	Map_Entity guard("guard");
	guard.set_looks_around({velk::DIRECTION_NORTH, velk::DIRECTION_WEST});
	guard.set_position({-2, 9});
	guard.set_speed(0.1f);
	guard.set_solid(false);
	guard.set_size({2, 3});
	guard.set_layer(2);
	guard.set_visible(false);
	guard.set_extra_offset({4, -6});
	guard.set_direction(velk::DIRECTION_EAST, false, false);
	// The copy must save exactly the same text and hold the same excluded directions.
	std::unique_ptr<Map_Entity> copy = read_entity("guard", guard.save());
	EXPECT_EQ(copy->get_name(), "guard");
	EXPECT_EQ(copy->save(), guard.save());
	EXPECT_EQ(copy->get_excluded_look_directions(),
		(std::vector<velk::Direction>{velk::DIRECTION_NORTH, velk::DIRECTION_WEST}));

	Map_Entity sheep("sheep");
	sheep.set_wanders(false, true, false, true, {1, 2}, 3);
	std::unique_ptr<Map_Entity> sheep_copy = read_entity("sheep", sheep.save());
	EXPECT_EQ(sheep_copy->get_movement_type(), Map_Entity::MOVEMENT_WANDER);
	EXPECT_EQ(sheep_copy->save(), sheep.save());
}

TEST_F(Map_Entity_Test, reading_is_lenient_about_order_and_unknown_members)
{
	// Unknown members are ignored, an unknown movement_type leaves input movement, can_look_s
	// false excludes south while can_look_e true adds nothing, a stored speed of 0 is replaced and
	// the missing y reads as 0.
	std::unique_ptr<Map_Entity> e = read_entity("odd",
		"\"visible\": false, \"colour\": \"red\", \"movement_type\": \"dance\", \"can_look_e\": true,"
		"\"can_look_s\": false, \"speed\": 0, \"position\": { \"x\": 5 }");
	EXPECT_FALSE(e->is_visible());
	EXPECT_EQ(e->get_movement_type(), Map_Entity::MOVEMENT_INPUT);
	EXPECT_EQ(e->get_excluded_look_directions(), std::vector<velk::Direction>{velk::DIRECTION_SOUTH});
	EXPECT_FLOAT_EQ(e->get_speed(), 0.05f) << "a stored speed of 0 would never finish a move";
	EXPECT_EQ(e->get_position(), (Point<int>{5, 0}));
	EXPECT_EQ(e->save().find("\"sprite\""), std::string::npos) << "no sprite, no member";
}

} // namespace
} // namespace world_test
