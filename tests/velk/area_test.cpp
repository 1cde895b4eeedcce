// Areas: layers and the drawing order, the camera, the action key, the entity list, the party's
// place among the movement Tasks, area change requests and an area's start and end.
#include <gtest/gtest.h>

#include <algorithm>

#include "sprock/error.h"
#include "sprock/sprite.h"
#include "velk/input.h"
#include "velk/system.h"
#include "velk/task.h"
#include "velk/tile_movement.h"
#include "world_fixture.h"

namespace world_test {
namespace {

using velk::Area;
using velk::Map_Entity;

// Open map of h rows of w '.' tiles each.
std::vector<std::string> rows_of(int w, int h)
{
	return std::vector<std::string>(h, std::string(w, '.'));
}

class Area_Test : public World {
protected:
	// An area whose tile and overlay drawing goes to draw_log.
	Recording_Area *make_drawn_area(int layers, int w = 20, int h = 12)
	{
		// The map is written as drawn.map under misc/maps so the area named "drawn" finds it when
		// started.
		std::vector<unsigned char> bytes = make_map(rows_of(w, h), layers)->to_bytes();
		data.write("misc/maps/drawn.map", std::string(bytes.begin(), bytes.end()));
		auto *drawn = new Recording_Area("drawn", draw_log);
		drawn->start();
		// A fresh Test_Hooks is set on the new area, and the fixture's hooks pointer then refers
		// to this script.
		hooks = new Test_Hooks(drawn);
		hooks->log.clear();
		drawn->set_hooks(hooks);
		// Starting it in the game makes it the fixture's area for every helper that uses area.
		game->start_area(drawn);
		area = drawn;
		return drawn;
	}

	// Places a recording entity on a tile and layer; offset is a sub-tile shift that also moves it
	// in the y order.
	Recording_Entity *drawn_entity(const std::string &name, Point<int> tile, int layer, Point<float> offset = {0, 0})
	{
		auto *e = new Recording_Entity(name, draw_log);
		e->set_position(tile);
		e->set_offset(offset);
		e->set_layer(layer);
		area->add_entity(e);
		return e;
	}

	// The draw log with the script's calls merged in order.
	std::vector<std::string> draw(Area::Layer_Spec spec)
	{
		// Both logs are cleared so each call returns only this draw.
		draw_log.clear();
		hooks->log.clear();
		area->draw(Point<float>{0, 0}, spec);
		return draw_log;
	}

	// Filled by Recording_Area and Recording_Entity, and shared by all the areas and entities the
	// fixture draws.
	std::vector<std::string> draw_log;
};

// Script whose layer hooks write into the draw log itself, so the order is one list.
class Drawing_Hooks : public Test_Hooks {
public:
	Drawing_Hooks(Area *area, std::vector<std::string> &log) : Test_Hooks(area), draw_log(log) {}
	// pre_draw and post_draw write to the same log as the tiles and entities, so their place among
	// them can be checked.
	void pre_draw(int layer, Point<float>) override { draw_log.push_back("pre_draw " + std::to_string(layer)); }
	void post_draw(int layer, Point<float>) override { draw_log.push_back("post_draw " + std::to_string(layer)); }
	std::vector<std::string> &draw_log;
};

TEST_F(Area_Test, the_middle_layer_splits_the_tile_layers)
{
	struct Case {
		int layers;
		int middle;
		std::vector<std::string> all, lower, upper;
	};
	// middle = (layers - 1) / 2; for example, 4 layers give 1, so the lower half draws 0-1 and the
	// upper half 2-3, while one layer leaves the upper half empty.
	const Case cases[] = {
		{1, 0, {"tiles 0"}, {"tiles 0"}, {}},
		{2, 0, {"tiles 0-1"}, {"tiles 0"}, {"tiles 1"}},
		{3, 1, {"tiles 0-2"}, {"tiles 0-1"}, {"tiles 2"}},
		{4, 1, {"tiles 0-3"}, {"tiles 0-1"}, {"tiles 2-3"}},
		{5, 2, {"tiles 0-4"}, {"tiles 0-2"}, {"tiles 3-4"}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.layers);
		// Each case gets a new area game because make_drawn_area starts its area in it.
		delete game;
		game = new velk::Area_Game();
		g->area_game = game;
		make_drawn_area(c.layers);
		EXPECT_EQ(area->get_middle_layer(), c.middle);
		EXPECT_EQ(draw(Area::LAYERS_ALL), c.all);
		EXPECT_EQ(draw(Area::LAYERS_LOWER), c.lower);
		EXPECT_EQ(draw(Area::LAYERS_UPPER), c.upper);
	}
}

TEST_F(Area_Test, layers_entities_and_the_scripts_layer_hooks_draw_in_order)
{
	// Five layers give middle layer 2, which receives the script's pre and post hooks here.
	make_drawn_area(5);
	auto *script = new Drawing_Hooks(area, draw_log);
	script->pre_layers = {2};
	script->post_layers = {2};
	area->set_hooks(script);
	hooks = script;
	drawn_entity("south", {3, 8}, 2);
	drawn_entity("north", {3, 2}, 2);
	// between stands at y 5 shifted up half a tile to 4.5, still between north at 2 and south at
	// 8.
	drawn_entity("between", {5, 5}, 2, {0, -0.5f});
	drawn_entity("sky", {1, 1}, 4);
	area->set_overlay_colour({0, 0, 0, 128});
	// Entities are drawn after their layer's tiles, in y order, and before the script's post_draw;
	// sky on layer 4 follows tiles 3-4, and the overlay, logged with its alpha 128, comes last.
	EXPECT_EQ(draw(Area::LAYERS_ALL),
		(std::vector<std::string>{"tiles 0-1", "pre_draw 2", "tiles 2", "draw north", "draw between", "draw south",
			"post_draw 2", "tiles 3-4", "draw sky", "overlay 128"}));
	// The halves: the script's layer and the entities fall in the lower one.
	EXPECT_EQ(draw(Area::LAYERS_LOWER),
		(std::vector<std::string>{"tiles 0-1", "pre_draw 2", "tiles 2", "draw north", "draw between", "draw south",
			"post_draw 2", "overlay 128"}));
	// The upper half holds layers 3-4 with sky, and the overlay is drawn in every half.
	EXPECT_EQ(draw(Area::LAYERS_UPPER), (std::vector<std::string>{"tiles 3-4", "draw sky", "overlay 128"}));
}

TEST_F(Area_Test, on_one_spot_the_leader_is_drawn_over_its_followers)
{
	make_drawn_area(3);
	// Both party members share the tile (4, 4).
	add_party({{4, 4}, {4, 4}});
	area->get_entities().sort(velk::entity_y_compare);
	// With equal y the follower sorts first and the leader last, so the leader is drawn on top.
	EXPECT_EQ(area->get_entities().front(), follower());
	EXPECT_EQ(area->get_entities().back(), leader());
	// One sub-tile offset apart, y alone decides.
	follower()->set_offset({0, 0.25f});
	area->get_entities().sort(velk::entity_y_compare);
	EXPECT_EQ(area->get_entities().back(), follower());
}

TEST_F(Area_Test, the_camera_centres_small_maps_and_stops_at_the_edges_of_large_ones)
{
	struct Case {
		int w, h;
		Point<int> tile;
		Point<float> offset;
	};
	// The screen is 144 x 81 with tiles of 12.
	const Case cases[] = {
		{5, 3, {0, 0}, {42, 22.5f}},
		{5, 3, {4, 2}, {42, 22.5f}},
		{40, 30, {20, 15}, {72 - 240, 40.5f - 180}},
		{40, 30, {1, 1}, {0, 0}},
		{40, 30, {39, 29}, {144 - 480, 81 - 360}},
		{12, 30, {11, 15}, {0, 40.5f - 180}}, // exactly the screen's width: the left edge holds
	};
	// A 5 by 3 map is 60 by 36 pixels, so it is centred at ((144 - 60) / 2, (81 - 36) / 2) = (42,
	// 22.5) whatever the tile. On the 480 by 360 map the tile's corner goes to the screen's middle
	// (72, 40.5), unless that would show past an edge, in which case the offset stops at 0 or at
	// screen size minus map size.
	for (const Case &c : cases) {
		delete game;
		game = new velk::Area_Game();
		g->area_game = game;
		make_area(rows_of(c.w, c.h));
		EXPECT_EQ(area->get_centred_offset(c.tile, {0, 0}, true), c.offset) << c.w << "x" << c.h << " " << c.tile.x;
	}
	// With false there is no clamping: on the 12-wide map from the last case, (11 + 0.5) * 12 =
	// 138 gives 72 - 138 = -66, where the clamped offset would be 0.
	EXPECT_EQ(area->get_centred_offset({11, 15}, {0.5f, 0}, false), (Point<float>{72 - 138, 40.5f - 180}));
}

TEST_F(Area_Test, the_camera_follows_the_middle_of_the_leaders_footprint)
{
	make_area(rows_of(40, 30));
	add_party({{20, 15}});
	leader()->set_size({2, 2});
	leader()->set_offset({-0.5f, 0});
	// Centre: (20 - 0.5 + 1, 15 + 1 - 1) tiles.
	EXPECT_EQ(area->get_camera_offset(leader()), (Point<float>{72 - 20.5f * 12, 40.5f - 15 * 12}));
}

TEST_F(Area_Test, the_action_key_activates_the_first_entity_in_front_and_always_tells_the_script)
{
	make_area(rows_of(10, 10));
	add_party({{2, 2}});
	std::vector<std::string> log;
	auto *lower = new Recording_Entity("lower", log);
	lower->set_position({2, 4});
	lower->set_size({1, 2}); // covers (2, 3) and (2, 4)
	area->add_entity(lower);
	auto *small = new Recording_Entity("small", log);
	small->set_position({2, 3});
	// small is added after lower, so both cover (2, 3) and lower comes first in the list.
	area->add_entity(small);
	leader()->set_direction(velk::DIRECTION_SOUTH, false, false);

	hooks->log.clear();
	// The leader at (2, 2) faces south, so the tile in front is (2, 3).
	area->activate_with(leader());
	EXPECT_EQ(log, std::vector<std::string>{"activate lower"});
	// The script hears of the entity activation first and then of the key itself.
	EXPECT_EQ(hooks->log, (std::vector<std::string>{"activate Wren lower", "activate_with Wren"}));

	// The script takes the activation over.
	log.clear();
	hooks->log.clear();
	// With handle_activation set, the script takes over the entity activation, so lower's own
	// activate is not called while both script calls still come.
	hooks->handle_activation = true;
	area->activate_with(leader());
	EXPECT_TRUE(log.empty());
	EXPECT_EQ(hooks->log.size(), 2u);

	// Nothing in front: the script still hears of the key.
	hooks->log.clear();
	leader()->set_direction(velk::DIRECTION_NORTH, false, false);
	area->activate_with(leader());
	EXPECT_EQ(hooks->log, std::vector<std::string>{"activate_with Wren"});
}

TEST_F(Area_Test, the_entity_list)
{
	make_area(rows_of(10, 10));
	Map_Entity *a = add_entity("a", {1, 1});
	Map_Entity *b = add_entity("b", {4, 6});
	// b stands at (4, 6) with size 3 by 2, covering x 4 to 6 and y 5 to 6, the rectangle {4, 5, 3,
	// 2} below.
	b->set_size({3, 2});
	Map_Entity *ghost = add_entity("ghost", {5, 5});
	ghost->set_solid(false);

	EXPECT_EQ(area->find_entity("b"), b);
	EXPECT_EQ(area->find_entity("nobody"), nullptr);
	EXPECT_EQ(area->entity_on_tile({6, 5}), b);
	// ghost is on (5, 5) as well, but b was added first.
	EXPECT_EQ(area->entity_on_tile({5, 5}), b) << "the first in list order";
	EXPECT_EQ(area->entity_on_tile({7, 6}), nullptr);
	// ghost is not solid and is left out, and the entities in the given list, here a, are excluded
	// too.
	EXPECT_EQ(area->get_entity_solids({}),
		(std::vector<tav::util::Rectangle<int>>{{1, 1, 1, 1}, {4, 5, 3, 2}}));
	EXPECT_EQ(area->get_entity_solids({a}), (std::vector<tav::util::Rectangle<int>>{{4, 5, 3, 2}}));

	hooks->log.clear();
	Map_Entity stranger("stranger");
	area->remove_entity(&stranger, true);
	EXPECT_TRUE(hooks->log.empty()) << "an entity not in the area is left alone";
	// The test deletes a itself after removing it with false; b, removed with true, is not deleted
	// here, which leaves only ghost.
	area->remove_entity(a, false);
	EXPECT_EQ(hooks->log, std::vector<std::string>{"remove_entity a"});
	EXPECT_EQ(area->find_entity("a"), nullptr);
	delete a;
	area->remove_entity(b, true);
	EXPECT_EQ(area->get_entities().size(), 1u);
}

TEST_F(Area_Test, the_party_moves_after_everyone_else_leader_first)
{
	make_area(rows_of(10, 10));
	add_party({{1, 1}, {2, 1}});
	add_entity("sheep", {5, 5}, Map_Entity::MOVEMENT_INPUT);
	std::list<velk::Task *> &tasks = area->get_entity_movement_system()->get_tasks();
	// The sheep's Tasks were added after the party's.
	ASSERT_NE(tasks.back()->get_steps().front(), follower()->get_input_step()->get_movement_step());

	// Adding an entity named like a party member puts the party last again.
	Map_Entity *twin = new Map_Entity("Tam");
	twin->set_movement_type(Map_Entity::MOVEMENT_NONE);
	area->add_entity(twin);
	std::vector<velk::Step *> last_four;
	// The last four Tasks hold each party member's input step, then each one's movement step,
	// leader before follower.
	for (auto it = std::prev(tasks.end(), 4); it != tasks.end(); ++it) {
		last_four.push_back((*it)->get_steps().front());
	}
	EXPECT_EQ(last_four, (std::vector<velk::Step *>{leader()->get_input_step(), follower()->get_input_step(),
							 leader()->get_input_step()->get_movement_step(),
							 follower()->get_input_step()->get_movement_step()}));
}

TEST_F(Area_Test, walking_entities_stand_on_request)
{
	make_area(rows_of(10, 10));
	Map_Entity *e = add_entity("e", {1, 1});
	e->set_sprite(new tav::gfx::Sprite("walker", {{"walk_e", {100}}, {"stand_e", {100}}, {"dance", {100}}}, {12, 12}));
	e->set_direction(velk::DIRECTION_EAST, true, true);
	// set_entities_standing swaps a walk animation for the stand animation of the same direction.
	area->set_entities_standing();
	EXPECT_EQ(e->get_sprite()->get_animation(), "stand_e");
	e->get_sprite()->set_animation("dance");
	// An animation that is not a walk one is left as it is.
	area->set_entities_standing();
	EXPECT_EQ(e->get_sprite()->get_animation(), "dance");
}

TEST_F(Area_Test, a_change_request_pauses_the_area_s_movement_when_the_area_game_says_so)
{
	make_area(rows_of(10, 10));
	// Lists of positions and directions make a fade request, which does not scroll in and by
	// default pauses the area's movement System.
	area->set_next_area("house", std::vector<Point<int>>{{1, 2}, {1, 3}},
		std::vector<velk::Direction>{velk::DIRECTION_NORTH, velk::DIRECTION_SOUTH});
	EXPECT_EQ(area->get_next_area_name(), "house");
	EXPECT_EQ(area->get_next_area_positions(), (std::vector<Point<int>>{{1, 2}, {1, 3}}));
	EXPECT_FALSE(area->get_next_area_scrolls_in());
	EXPECT_TRUE(area->get_entity_movement_system()->is_paused());

	game->set_pause_entity_movement_on_next_area_change(false);
	// A single position and direction make a scrolling request; with pausing turned off, the
	// System keeps running.
	area->set_next_area("field", {0, 4}, velk::DIRECTION_EAST);
	EXPECT_TRUE(area->get_next_area_scrolls_in());
	EXPECT_EQ(area->get_next_area_directions(), std::vector<velk::Direction>{velk::DIRECTION_EAST});
	EXPECT_FALSE(area->get_entity_movement_system()->is_paused());
}

TEST_F(Area_Test, an_area_lives_and_goes_with_its_movement_system)
{
	make_area(rows_of(4, 4));
	velk::System *system = area->get_entity_movement_system();
	auto &systems = game->get_systems();
	// Starting the area registered its movement System with the game.
	EXPECT_NE(std::find(systems.begin(), systems.end(), system), systems.end());
	// Without a moving entity the System stays.
	tick(3);
	EXPECT_NE(std::find(systems.begin(), systems.end(), system), systems.end());

	// A second started area adds its own System, and deleting that area removes the System again.
	auto *second = new Area("test");
	second->start();
	EXPECT_EQ(systems.size(), 2u);
	delete second;
	EXPECT_EQ(systems.size(), 1u);
}

TEST_F(Area_Test, the_first_area_of_a_new_game_is_start)
{
	std::vector<unsigned char> bytes = make_map(rows_of(3, 2), 3)->to_bytes();
	data.write("misc/maps/start.map", std::string(bytes.begin(), bytes.end()));
	// The name "--start--" opens a new game's first area, which is "start" by default, loading
	// start.map with its 3 layers.
	Area first("--start--");
	first.start();
	EXPECT_EQ(first.get_name(), "start");
	EXPECT_TRUE(first.is_new_game());
	EXPECT_FALSE(first.was_loaded());
	EXPECT_EQ(first.get_tilemap()->get_num_layers(), 3);
}

// A game whose new games begin on a map of another name.
class Meadow_Area_Game : public velk::Area_Game {
public:
	std::string get_first_area_name() const override { return "meadow"; }
};

TEST_F(Area_Test, a_game_may_name_the_first_area_of_a_new_game_otherwise)
{
	std::vector<unsigned char> bytes = make_map(rows_of(5, 2), 2)->to_bytes();
	data.write("misc/maps/meadow.map", std::string(bytes.begin(), bytes.end()));
	delete game;
	// The new-game name resolves through get_first_area_name, so the overriding game's "meadow"
	// map is loaded.
	game = new Meadow_Area_Game();
	g->area_game = game;
	Area first("--start--");
	first.start();
	EXPECT_EQ(first.get_name(), "meadow");
	EXPECT_TRUE(first.is_new_game());
	EXPECT_EQ(first.get_tilemap()->get_size(), (tav::util::Size<int>{5, 2}));
}

TEST_F(Area_Test, an_area_without_its_map_or_with_a_name_outside_the_data_fails_to_start)
{
	// A map one folder up exists, but an area name never leads out of the data folder.
	std::vector<unsigned char> bytes = make_map(rows_of(4, 4))->to_bytes();
	data.write("misc/outside.map", std::string(bytes.begin(), bytes.end()));
	// A missing map, a relative path leading out of the maps folder and an absolute path each
	// throw tav::util::Error on start.
	for (const char *name : {"nowhere", "../outside", "/etc/hostname"}) {
		Area lost(name);
		EXPECT_THROW(lost.start(), tav::util::Error) << name;
	}
}

TEST_F(Area_Test, without_a_script_every_query_gives_its_default)
{
	make_area(rows_of(4, 4));
	// With a null script, every query below must fall back to its default.
	area->set_hooks(nullptr);
	hooks = nullptr;
	add_party({{1, 1}});
	EXPECT_FALSE(area->on_tile(leader()));
	EXPECT_FALSE(area->try_tile(leader(), {2, 1}));
	EXPECT_TRUE(area->get_way_points({1, 1}).empty());
	EXPECT_FALSE(area->is_corner_portal({1, 1}));
	EXPECT_FALSE(area->has_battles());
	EXPECT_EQ(area->get_random_battle(), nullptr);
	EXPECT_FALSE(area->can_save());
	// These last calls only need to return without a script.
	area->activate_with(leader());
	area->started();
	area->run();
}

} // namespace
} // namespace world_test
