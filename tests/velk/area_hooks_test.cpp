// The script base: scroll and fade exits with the rule that the zone the party arrived in leads
// nowhere until left, doors passed at a corner, and the bag of random-battle types.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "sprock/mt19937ar.h"
#include "sprock/sprock.h"
#include "velk/input.h"
#include "world_fixture.h"

namespace world_test {
namespace {

using velk::Area_Hooks;

// Builds a map of h rows, each w '.' characters; the exit tests use a 30 by 30 open area so every
// walk is free.
std::vector<std::string> open_rows(int w, int h)
{
	return std::vector<std::string>(h, std::string(w, '.'));
}

// Counts calls of the render hook set in SetUp; the door test expects exactly one drawn frame
// before a fade starts.
int frames_drawn = 0;
void count_frame()
{
	frames_drawn++;
}

// Exits are looked at as the requests they make: this area game never carries a change out.
class Request_Only_Game : public velk::Area_Game {
public:
	// Leaving begin_area_change empty keeps the requested name, positions and directions on the
	// area for the tests to read.
	void begin_area_change(velk::Ticks) override {}
};

class Exits : public World {
protected:
	void SetUp() override
	{
		World::SetUp();
		// The area game made by World::SetUp is replaced before make_area, so the area is started
		// under the request-only game.
		delete game;
		game = new Request_Only_Game();
		g->area_game = game;
		make_area(open_rows(30, 30));
		// The counter is a global shared by every test in the file, so each test starts it at
		// zero.
		frames_drawn = 0;
		tav::sprock::user_render = count_frame;
	}
	void TearDown() override
	{
		// The render hook is a global; clearing it first keeps count_frame from running in tests
		// of other fixtures.
		tav::sprock::user_render = nullptr;
		World::TearDown();
	}

	// The party stands on its tiles and the area becomes the current one.
	void arrive(std::vector<Point<int>> tiles, velk::Direction facing)
	{
		add_party(tiles);
		leader()->set_direction(facing, false, false);
		// started() comes after the party stands, so the starting tiles are in place when the area
		// becomes the current one.
		area->started();
	}

	// One tile's walk of the leader; true when it asked for a change of area.
	bool walk(velk::Direction d)
	{
		// from is kept to check that the walk moved exactly one tile in direction d.
		Point<int> from = leader()->get_position();
		int key = d == velk::DIRECTION_WEST	   ? g->key_l
				  : d == velk::DIRECTION_EAST  ? g->key_r
				  : d == velk::DIRECTION_NORTH ? g->key_u
											   : g->key_d;
		// A press and release of the matching key starts one step; the wait below allows up to 100
		// ticks for it to finish.
		press(key);
		release(key);
		tick_until([&] { return !leader()->get_input_step()->is_moving(); }, 100);
		EXPECT_EQ(leader()->get_position(), velk::add_direction(from, d, 1));
		// Any non-empty next area name counts as a request.
		return !area->get_next_area_name().empty();
	}
};

TEST_F(Exits, each_tile_of_an_edge_zone_leads_to_the_matching_tile)
{
	// The zone starts at (0, 6) and is 1 by 20 tiles; its target (29, 11) is where the zone's own
	// first tile leads.
	hooks->get_scroll_zone_list().push_back({{0, 6}, {1, 20}, "west", {29, 11}, velk::DIRECTION_WEST});
	arrive({{1, 8}}, velk::DIRECTION_WEST);
	EXPECT_TRUE(walk(velk::DIRECTION_WEST));
	EXPECT_EQ(area->get_next_area_name(), "west");
	// The step lands on (0, 8), 2 tiles below the zone's top, so the target is (29, 11 + 2) = (29,
	// 13).
	EXPECT_EQ(area->get_next_area_positions(), (std::vector<Point<int>>{{29, 13}}));
	EXPECT_EQ(area->get_next_area_directions(), std::vector<velk::Direction>{velk::DIRECTION_WEST});
	EXPECT_TRUE(area->get_next_area_scrolls_in());
}

TEST_F(Exits, arriving_on_an_edge_zone_does_not_send_the_party_back_until_it_walks_that_way)
{
	// Two tiles wide here, so (1, 7) and (1, 8) are inside the zone, and facing east the party has
	// not walked the zone's way.
	hooks->get_scroll_zone_list().push_back({{0, 6}, {2, 20}, "west", {29, 11}, velk::DIRECTION_WEST});
	arrive({{1, 8}}, velk::DIRECTION_EAST);
	EXPECT_FALSE(walk(velk::DIRECTION_NORTH)) << "inside the zone it arrived in";
	EXPECT_FALSE(walk(velk::DIRECTION_SOUTH));
	EXPECT_TRUE(walk(velk::DIRECTION_WEST)) << "walking the zone's way";
	// Same offset rule as before: (0, 8) gives (29 + 0, 11 + 2).
	EXPECT_EQ(area->get_next_area_positions(), (std::vector<Point<int>>{{29, 13}}));
}

TEST_F(Exits, an_edge_zone_left_and_entered_again_leads_on)
{
	hooks->get_scroll_zone_list().push_back({{0, 6}, {2, 20}, "west", {29, 11}, velk::DIRECTION_WEST});
	arrive({{1, 8}}, velk::DIRECTION_EAST);
	// Stepping east to (2, 8) leaves the zone, which ends the arrival rule for it.
	EXPECT_FALSE(walk(velk::DIRECTION_EAST));
	EXPECT_TRUE(walk(velk::DIRECTION_WEST)) << "entered again, in any direction";
}

TEST_F(Exits, the_door_the_party_came_through_fades_only_once_left)
{
	// The door covers (5, 5) and (6, 5) and leads to two fixed tiles, one per party member, with
	// no offset from where it was entered.
	hooks->get_fade_zone_list().push_back(
		{{5, 5}, {2, 1}, "house", {{2, 2}, {3, 2}}, {velk::DIRECTION_NORTH, velk::DIRECTION_NORTH}});
	arrive({{5, 5}}, velk::DIRECTION_SOUTH);
	// (6, 5) is still in the door; the next step east to (7, 5) leaves it, and the step back west
	// to (6, 5) is a fresh entry.
	EXPECT_FALSE(walk(velk::DIRECTION_EAST)) << "still in the door";
	EXPECT_FALSE(walk(velk::DIRECTION_EAST));
	EXPECT_EQ(frames_drawn, 0);
	EXPECT_TRUE(walk(velk::DIRECTION_WEST));
	EXPECT_EQ(area->get_next_area_name(), "house");
	EXPECT_EQ(area->get_next_area_positions(), (std::vector<Point<int>>{{2, 2}, {3, 2}}));
	// A fade zone's request does not scroll in, unlike an edge zone's.
	EXPECT_FALSE(area->get_next_area_scrolls_in());
	EXPECT_EQ(frames_drawn, 1) << "a frame is drawn before the fade";
}

TEST_F(Exits, a_fade_stops_everyone_else_on_the_map)
{
	hooks->get_fade_zone_list().push_back({{5, 5}, {1, 1}, "house", {{2, 2}}, {velk::DIRECTION_NORTH}});
	// From (3, 5) the leader needs two steps east to reach the door at (5, 5); the follower starts
	// one tile behind.
	arrive({{3, 5}, {2, 5}}, velk::DIRECTION_EAST);
	velk::Map_Entity *sheep = add_entity("sheep", {20, 20}, velk::Map_Entity::MOVEMENT_INPUT);
	velk::Map_Entity_Input_Step *leader_step = leader()->get_input_step();
	EXPECT_FALSE(walk(velk::DIRECTION_EAST));
	EXPECT_TRUE(walk(velk::DIRECTION_EAST));
	// The leader keeps its own input step while the follower's and the sheep's are taken away.
	EXPECT_EQ(leader()->get_input_step(), leader_step);
	EXPECT_EQ(follower()->get_input_step(), nullptr);
	EXPECT_EQ(sheep->get_input_step(), nullptr);
	// A few ticks run after the others have lost their steps.
	tick(5);
}

TEST_F(Exits, without_pausing_movement_the_others_keep_their_input)
{
	// With pausing off, the same door request leaves every other entity's input in place.
	game->set_pause_entity_movement_on_next_area_change(false);
	hooks->get_fade_zone_list().push_back({{5, 5}, {1, 1}, "house", {{2, 2}}, {velk::DIRECTION_NORTH}});
	arrive({{4, 5}}, velk::DIRECTION_EAST);
	velk::Map_Entity *sheep = add_entity("sheep", {20, 20}, velk::Map_Entity::MOVEMENT_INPUT);
	EXPECT_TRUE(walk(velk::DIRECTION_EAST));
	EXPECT_NE(sheep->get_input_step(), nullptr);
}

TEST_F(Exits, a_tile_in_both_an_edge_zone_and_a_new_door_scrolls)
{
	// The edge zone covers the two westmost columns of the whole map, and the door at (1, 5) lies
	// inside it.
	hooks->get_scroll_zone_list().push_back({{0, 0}, {2, 30}, "west", {29, 0}, velk::DIRECTION_WEST});
	hooks->get_fade_zone_list().push_back({{1, 5}, {1, 1}, "house", {{2, 2}}, {velk::DIRECTION_NORTH}});
	arrive({{3, 5}}, velk::DIRECTION_WEST);
	// The first step reaches (2, 5), outside both zones; the second reaches (1, 5), inside both.
	EXPECT_FALSE(walk(velk::DIRECTION_WEST));
	EXPECT_TRUE(walk(velk::DIRECTION_WEST));
	EXPECT_EQ(area->get_next_area_name(), "west");
	// The edge zone wins: (29 + 1, 0 + 5) = (30, 5), and no frame is drawn, unlike the fade above.
	EXPECT_EQ(area->get_next_area_positions(), (std::vector<Point<int>>{{30, 5}}));
	EXPECT_EQ(frames_drawn, 0);
}

TEST_F(Exits, a_follower_stepping_onto_an_exit_starts_nothing)
{
	hooks->get_fade_zone_list().push_back({{5, 5}, {1, 1}, "house", {{2, 2}}, {velk::DIRECTION_NORTH}});
	// The leader stands far off at (9, 9); the follower at (4, 5) is sent along row 5 across the
	// door to (6, 5).
	arrive({{9, 9}, {4, 5}}, velk::DIRECTION_EAST);
	follower()->get_input_step()->set_path({6, 5}, false, true, false);
	tick(60);
	EXPECT_EQ(follower()->get_position(), (Point<int>{6, 5}));
	EXPECT_TRUE(area->get_next_area_name().empty());
}

TEST_F(Exits, a_path_may_cut_through_a_door_corner_on_its_way_elsewhere)
{
	hooks->get_fade_zone_list().push_back({{5, 5}, {1, 1}, "house", {{2, 2}}, {velk::DIRECTION_NORTH}});
	// Marking (5, 5) as a corner portal lets a path pass over it without the door firing.
	hooks->corner_portals = {{5, 5}};
	arrive({{3, 5}}, velk::DIRECTION_EAST);
	// The path runs from (3, 5) through the door at (5, 5) to (8, 5).
	leader()->get_input_step()->set_path({8, 5}, true, true, false);
	tick(120);
	EXPECT_EQ(leader()->get_position(), (Point<int>{8, 5})) << "walked through the corner";
	EXPECT_TRUE(area->get_next_area_name().empty());

	// A path that ends on the corner, or no corner rule, takes the door.
	leader()->get_input_step()->set_path({5, 5}, true, true, false);
	tick(120);
	EXPECT_EQ(area->get_next_area_name(), "house");
}

TEST_F(Exits, a_path_through_a_door_that_is_no_corner_takes_the_door)
{
	// Same door and path as the corner test, but with no corner_portals set.
	hooks->get_fade_zone_list().push_back({{5, 5}, {1, 1}, "house", {{2, 2}}, {velk::DIRECTION_NORTH}});
	arrive({{3, 5}}, velk::DIRECTION_EAST);
	leader()->get_input_step()->set_path({8, 5}, true, true, false);
	tick(120);
	// The walk stops on the door tile instead of reaching (8, 5).
	EXPECT_EQ(leader()->get_position(), (Point<int>{5, 5}));
	EXPECT_EQ(area->get_next_area_name(), "house");
}

TEST_F(Exits, the_base_script_has_no_battles_no_saving_and_no_layer_hooks)
{
	// A bare Area_Hooks built on the fixture's area, rather than the test script, shows the
	// defaults.
	Area_Hooks base(area);
	EXPECT_FALSE(base.has_battles());
	EXPECT_EQ(base.get_random_battle(), nullptr);
	EXPECT_FALSE(base.can_save());
	EXPECT_TRUE(base.get_pre_draw_layers().empty());
	EXPECT_TRUE(base.get_post_draw_layers().empty());
	EXPECT_EQ(base.save(), "");
	// start returns true here even with empty save data.
	EXPECT_TRUE(base.start(false, false, ""));
}

// ---- the random-battle bag ----

TEST(Battle_Bag, a_refill_holds_every_type_once_or_twice_and_remembers_the_first_to_come)
{
	Area_Hooks hooks(nullptr);
	// Counts how many seeds gave each bag size.
	std::map<size_t, int> sizes;
	for (uint32_t seed = 1; seed <= 10000; seed++) {
		// Each seed refills a fresh hooks object, so 10000 separate bags are checked.
		tav::util::srand(seed);
		Area_Hooks fresh(nullptr);
		int first = fresh.gen_rand_battle_table(3);
		std::vector<int> &bag = fresh.get_rand_battle_bag();
		// With 3 types present once or twice each, the size lies from 3 to 6.
		ASSERT_GE(bag.size(), 3u);
		ASSERT_LE(bag.size(), 6u);
		for (int type = 0; type < 3; type++) {
			auto n = std::count(bag.begin(), bag.end(), type);
			ASSERT_TRUE(n == 1 || n == 2) << seed << " type " << type;
		}
		// The type a refill returns, which is also the remembered last type, is the bag's final
		// element.
		ASSERT_EQ(first, bag.back());
		ASSERT_EQ(fresh.get_last_rand_battle_type(), bag.back());
		sizes[bag.size()]++;
	}
	EXPECT_EQ(sizes.size(), 4u) << "every size from 3 to 6 comes up";
}

TEST(Battle_Bag, the_type_that_came_first_is_kept_off_the_front_two_places_when_it_is_already_first)
{
	// Seeded once, so the 2000 rounds draw on successive parts of the same random stream.
	tav::util::srand(5);
	int others_at_front = 0;
	for (int round = 0; round < 2000; round++) {
		Area_Hooks hooks(nullptr);
		int remembered = hooks.gen_rand_battle_table(4);
		std::vector<int> &bag = hooks.get_rand_battle_bag();
		// The bag is rewritten by hand: the remembered type comes first, and 8 and 9, which lie
		// outside the 4 types, mark the places.
		bag.assign({remembered, 8, 9});
		hooks.insert_rand_battle_type(remembered);
		ASSERT_EQ(bag[0], remembered);
		// Had the remembered type gone to place 0 or 1, the bag would read {r, r, 8, 9} and bag[1]
		// would no longer be 8.
		ASSERT_EQ(bag[1], 8) << "inserted at 2 or later";
		bag.assign({remembered, 8, 9});
		// (remembered + 1) % 4 always names another of the 4 types, so the front rule for the
		// remembered type does not hold for it.
		hooks.insert_rand_battle_type((remembered + 1) % 4);
		others_at_front += bag[0] != remembered;
	}
	// More than 300 of the 2000 insertions putting that type at place 0 shows that place 0 is open
	// to it.
	EXPECT_GT(others_at_front, 300) << "any other type may go first";
}

TEST(Battle_Bag, an_area_with_no_battle_types_gets_an_empty_bag)
{
	Area_Hooks hooks(nullptr);
	// Zero types give -1 as the returned type and leave the bag empty.
	EXPECT_EQ(hooks.gen_rand_battle_table(0), -1);
	EXPECT_TRUE(hooks.get_rand_battle_bag().empty());
	EXPECT_EQ(hooks.get_last_rand_battle_type(), -1);
}

TEST(Battle_Bag, a_remembered_type_is_refilled_too)
{
	tav::util::srand(11);
	Area_Hooks hooks(nullptr);
	// The first refill sets the remembered type; the second refills while it is still remembered.
	hooks.gen_rand_battle_table(2);
	int remembered = hooks.get_last_rand_battle_type();
	hooks.gen_rand_battle_table(2);
	std::vector<int> &bag = hooks.get_rand_battle_bag();
	EXPECT_GE(std::count(bag.begin(), bag.end(), remembered), 1);
	// With types 0 and 1, 1 - remembered is the other one; both appear, and the size is at most 2
	// types times 2.
	EXPECT_GE(std::count(bag.begin(), bag.end(), 1 - remembered), 1);
	EXPECT_LE(bag.size(), 4u);
}

} // namespace
} // namespace world_test
