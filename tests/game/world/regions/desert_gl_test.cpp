// The desert in the whole game, driven through SDL's queue on the test's clock: the maze's
// edges, Brann's remark when a wrong turn leads back to the start, the shorter battle window
// inside the desert, cactus fruit that stays taken when the first screen leads into itself,
// and the druid's gift.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "area_beats.h"
#include "beat_loop.h"
#include "core/dialogue_step.h"
#include "core/globals.h"
#include "core/instance.h"
#include "harness_map.h"
#include "sprock/mt19937ar.h"
#include "sprock/sample.h"
#include "sprock/tilemap.h"
#include "velk/area.h"
#include "velk/area_game.h"
#include "velk/chest.h"
#include "velk/globals.h"
#include "velk/instance.h"
#include "velk/map_entity.h"
#include "world/area_factory.h"
#include "world/area_hooks.h"
#include "world/regions/desert.h"

namespace {

using game_test::Beat;
using game_test::close_boxes;
using game_test::current_area;
using game_test::fade_to;
using game_test::leader;
using game_test::plays_in;
using game_test::queued;
using game_test::showing;
using game_test::start_new_game;
using game_test::step_from;
using game_test::text;
using tav::util::Point;

class Desert_GL : public game_test::Play_Window {
protected:
	void SetUp() override
	{
		Play_Window::SetUp();
		tav::util::srand(1234);
	}

	// The new game, its opening over.
	std::vector<Beat> begin()
	{
		return {start_new_game(), close_boxes(), game_test::opening_over()};
	}
};

// ---- the maze's edges, from the areas' own tables ----

TEST_F(Desert_GL, EachEdgeOfEachScreenLeadsOnOrBackToTheStart)
{
	// The target of each screen's west, east, north and south edge ("" for no edge scroll).
	const struct {
		const char *area;
		const char *west, *east, *north, *south;
	} maze[] = {
		{"desert1", "desert1", "desert1", "desert2", ""},
		{"desert2", "desert1", "desert1", "desert3", "desert1"},
		{"desert3", "desert4", "desert1", "desert1", "desert1"},
		{"desert4", "desert1", "desert1", "desert5", "desert1"},
		{"desert5", "desert1", "desert6", "desert1", "desert1"},
		{"desert6", "desert1", "desert7", "desert1", "desert1"},
		{"desert7", "desert1", "desert1", "desert8", "desert1"},
		{"desert8", "desert1", "desert1", "", "desert1"},
	};
	for (const auto &screen : maze) {
		SCOPED_TRACE(screen.area);
		velk::Area area(screen.area);
		std::unique_ptr<Area_Hooks_Ferrowyn> hooks(make_area_hooks(screen.area, &area));
		ASSERT_NE(hooks, nullptr);
		std::string west, east, north, south;
		for (const velk::Area_Hooks::Scroll_Zone &zone : hooks->get_scroll_zone_list()) {
			const bool column = zone.size.w == 1 && zone.size.h == 20;
			const bool row = zone.size.w == 20 && zone.size.h == 1;
			if (column && zone.position == Point<int>{0, 0} && zone.direction == velk::DIRECTION_WEST) {
				west = zone.area;
				EXPECT_EQ(zone.destination, (Point<int>{19, 0}));
			}
			else if (column && zone.position == Point<int>{19, 0} && zone.direction == velk::DIRECTION_EAST) {
				east = zone.area;
				EXPECT_EQ(zone.destination, (Point<int>{0, 0}));
			}
			else if (row && zone.position == Point<int>{0, 0} && zone.direction == velk::DIRECTION_NORTH) {
				north = zone.area;
				EXPECT_EQ(zone.destination, (Point<int>{0, 19}));
			}
			else if (row && zone.position == Point<int>{0, 19} && zone.direction == velk::DIRECTION_SOUTH) {
				south = zone.area;
				EXPECT_EQ(zone.destination, (Point<int>{0, 0}));
			}
			else {
				ADD_FAILURE() << "an edge zone out of place, to " << zone.area;
			}
		}
		EXPECT_EQ(west, screen.west);
		EXPECT_EQ(east, screen.east);
		EXPECT_EQ(north, screen.north);
		EXPECT_EQ(south, screen.south);
	}
	// The last screen's north edge is the castle's gate.
	velk::Area last("desert8");
	std::unique_ptr<Area_Hooks_Ferrowyn> hooks(make_area_hooks("desert8", &last));
	ASSERT_EQ(hooks->get_fade_zone_list().size(), 1u);
	const velk::Area_Hooks::Fade_Zone &gate = hooks->get_fade_zone_list()[0];
	EXPECT_EQ(gate.area, "castle_front");
	EXPECT_EQ(gate.position, (Point<int>{0, 0}));
	EXPECT_EQ(gate.size, (tav::util::Size<int>{20, 1}));
	EXPECT_EQ(gate.destinations, (std::vector<Point<int>>{{14, 37}, {15, 37}}));
}

// ---- walking the maze ----

TEST_F(Desert_GL, AWrongTurnBackToTheStartBringsBrannsRemarkAndARightWayDoesNot)
{
	const struct {
		const char *from;
		Point<int> tile;
		velk::Direction facing;
		SDL_Keycode key;
		const char *to;
		Point<int> arrival;
		bool remark;
	} walks[] = {
		{"desert5", {1, 10}, velk::DIRECTION_WEST, SDLK_LEFT, "desert1", {19, 10}, true},
		{"desert2", {10, 18}, velk::DIRECTION_SOUTH, SDLK_DOWN, "desert1", {10, 0}, false},
		{"desert1", {1, 9}, velk::DIRECTION_WEST, SDLK_LEFT, "desert1", {19, 9}, true},
		{"desert1", {18, 11}, velk::DIRECTION_EAST, SDLK_RIGHT, "desert1", {0, 11}, true},
		{"desert3", {10, 1}, velk::DIRECTION_NORTH, SDLK_UP, "desert1", {10, 19}, true},
		{"desert1", {9, 1}, velk::DIRECTION_NORTH, SDLK_UP, "desert2", {9, 19}, false},
		{"desert3", {1, 9}, velk::DIRECTION_WEST, SDLK_LEFT, "desert4", {19, 9}, false},
	};
	struct Seen {
		std::string area;
		Point<int> arrival{-1, -1};
		bool remark = false;
	};
	std::vector<Seen> seen(std::size(walks));
	std::vector<Beat> beats = begin();
	for (size_t i = 0; i < std::size(walks); i++) {
		const auto &walk = walks[i];
		Seen *into = &seen[i];
		beats.push_back(fade_to(walk.from, {10, 10}, {11, 10}, velk::DIRECTION_SOUTH));
		beats.push_back({[walk] { return plays_in(walk.from); }, [] {}});
		beats.push_back(close_boxes());
		auto left = std::make_shared<velk::Area *>(nullptr);
		beats.push_back({game_test::area_plays, [walk, left] {
							 *left = current_area();
							 game_test::place_leader(walk.tile, walk.facing);
							 test::push_key(walk.key);
						 }});
		// The screen entered is a new one even when it has the same name.
		beats.push_back({[walk, left] {
							 return current_area() != *left && game_test::in_area(walk.to) &&
									!velk::globals->area_game->changing_areas();
						 },
			[into] {
				into->area = current_area()->get_name();
				into->arrival = leader()->get_position();
				into->remark = queued(text(1300));
			}});
		beats.push_back(close_boxes());
	}
	const size_t expected = beats.size();
	ASSERT_EQ(game_test::run_beats(beats, 30000), expected) << "the walk stopped early";
	for (size_t i = 0; i < std::size(walks); i++) {
		SCOPED_TRACE(std::string(walks[i].from) + " to " + walks[i].to);
		EXPECT_EQ(seen[i].area, walks[i].to);
		EXPECT_EQ(seen[i].arrival, walks[i].arrival);
		EXPECT_EQ(seen[i].remark, walks[i].remark);
	}
}

TEST_F(Desert_GL, InsideTheDesertBattlesComeSoonerUntilThePartyLeavesIt)
{
	// The battle window, and the desert's milestone (29) that keeps it while the party is inside.
	struct Window {
		int min = -1, max = -1;
		bool in_desert = false;
		bool operator==(const Window &) const = default;
	};
	auto window = [] {
		return Window{velk::globals->min_battle_steps, velk::globals->max_battle_steps,
			velk::globals->instance->is_milestone_complete(29)};
	};
	Window before, at_the_gate, in_the_castle, back_in_the_desert, first_screen_again;
	auto wind = [] { return game_globals(); };
	auto any_wind = [wind] {
		return wind()->sample_wind1->is_playing() || wind()->sample_wind2->is_playing() ||
			   wind()->sample_wind3->is_playing();
	};
	bool wind_at_gate = false, wind_in_castle = true;
	std::vector<Beat> beats = begin();
	beats.push_back({game_test::area_plays, [&] { before = window(); }});
	beats.push_back(fade_to("desert8", {10, 2}, {10, 3}, velk::DIRECTION_NORTH));
	beats.push_back({[] { return plays_in("desert8"); },
		[&] {
			at_the_gate = window();
			wind_at_gate = wind()->sample_wind1->is_playing();
		}});
	beats.push_back(close_boxes());
	beats.push_back(step_from({9, 1}, velk::DIRECTION_NORTH, SDLK_UP));
	beats.push_back({[] { return plays_in("castle_front"); },
		[&] {
			in_the_castle = window();
			wind_in_castle = any_wind();
		}});
	beats.push_back(close_boxes());
	// Off the arrival tile first: the exit under it answers only once the leader has left it.
	beats.push_back({game_test::area_plays, [] { test::push_key(SDLK_UP); }});
	beats.push_back({[] { return plays_in("castle_front") && leader()->get_position().y == 36; },
		[] { test::push_key(SDLK_DOWN); }});
	beats.push_back({[] { return plays_in("desert8"); }, [&] { back_in_the_desert = window(); }});
	beats.push_back(close_boxes());
	// Between screens of the desert the window stays as it is.
	beats.push_back({game_test::area_plays, [] { velk::globals->min_battle_steps = 20; }});
	beats.push_back(step_from({10, 18}, velk::DIRECTION_SOUTH, SDLK_DOWN));
	beats.push_back({[] { return plays_in("desert1"); }, [&] { first_screen_again = window(); }});
	const size_t expected = beats.size();
	ASSERT_EQ(game_test::run_beats(beats, 12000), expected) << "the walk stopped early";
	EXPECT_EQ(before, (Window{25, 50, false}));
	EXPECT_EQ(at_the_gate, (Window{16, 33, true}));
	EXPECT_EQ(in_the_castle, (Window{25, 50, true}));
	EXPECT_EQ(back_in_the_desert, (Window{16, 33, true}));
	EXPECT_EQ(first_screen_again, (Window{20, 33, true}));
	EXPECT_TRUE(wind_at_gate) << "the wind blows in the desert";
	EXPECT_FALSE(wind_in_castle) << "the wind stops outside it";
}

// A cactus chest of the screen, and a free tile beside it facing it.
struct Fruit {
	velk::Chest *chest = nullptr;
	Point<int> stand{-1, -1};
	velk::Direction facing = velk::DIRECTION_NONE;
	SDL_Keycode key = 0;
};

bool entity_at(velk::Area *area, Point<int> tile)
{
	for (velk::Map_Entity *entity : area->get_entities())
		if (entity->get_position() == tile)
			return true;
	return false;
}

Fruit find_fruit()
{
	Fruit fruit;
	velk::Area *area = current_area();
	tav::gfx::Tilemap *map = area->get_tilemap();
	const struct {
		Point<int> offset;
		velk::Direction facing;
		SDL_Keycode key;
	} sides[] = {{{0, 1}, velk::DIRECTION_NORTH, SDLK_UP}, {{0, -1}, velk::DIRECTION_SOUTH, SDLK_DOWN},
		{{1, 0}, velk::DIRECTION_WEST, SDLK_LEFT}, {{-1, 0}, velk::DIRECTION_EAST, SDLK_RIGHT}};
	for (velk::Map_Entity *entity : area->get_entities()) {
		auto *chest = dynamic_cast<velk::Chest *>(entity);
		if (!chest || entity->get_name().rfind("cactus", 0) != 0)
			continue;
		for (const auto &side : sides) {
			const Point<int> stand = entity->get_position() + side.offset;
			if (stand.x > 0 && stand.y > 0 && stand.x < 19 && stand.y < 19 && !map->is_solid(-1, stand) &&
				!entity_at(area, stand)) {
				return {chest, stand, side.facing, side.key};
			}
		}
	}
	return fruit;
}

TEST_F(Desert_GL, CactusFruitTakenOnTheFirstScreenStaysTakenWhenItsEdgeLeadsBackIntoIt)
{
	std::string fruit_name;
	bool opened = false, still_open = false, found_again = false;
	std::vector<Beat> beats = begin();
	// The seed right before the screen is made, which grows its fruit at random.
	beats.push_back({game_test::area_plays, [] {
						 tav::util::srand(1234);
						 current_area()->set_next_area("desert1", {{10, 10}, {11, 10}},
							 {velk::DIRECTION_SOUTH, velk::DIRECTION_SOUTH});
					 }});
	beats.push_back({[] { return plays_in("desert1"); },
		[&] {
			const Fruit fruit = find_fruit();
			ASSERT_NE(fruit.chest, nullptr) << "no cactus fruit grew on this seed";
			fruit_name = fruit.chest->get_name();
			game_test::place_leader({fruit.stand.x, fruit.stand.y}, fruit.facing);
			test::push_key(SDLK_RETURN);
		}});
	beats.push_back(close_boxes());
	beats.push_back({game_test::area_plays,
		[&] {
			auto *chest = dynamic_cast<velk::Chest *>(current_area()->find_entity(fruit_name));
			opened = chest && chest->is_open();
		}});
	beats.push_back(step_from({1, 9}, velk::DIRECTION_WEST, SDLK_LEFT));
	beats.push_back({[] { return plays_in("desert1") && leader()->get_position().x == 19; },
		[&] {
			auto *chest = dynamic_cast<velk::Chest *>(current_area()->find_entity(fruit_name));
			found_again = chest != nullptr;
			still_open = chest && chest->is_open();
		}});
	const size_t expected = beats.size();
	ASSERT_EQ(game_test::run_beats(beats, 8000), expected) << "the walk stopped early";
	EXPECT_TRUE(opened) << "the fruit was not taken";
	EXPECT_TRUE(found_again);
	EXPECT_TRUE(still_open) << "the fruit grew back";
}

TEST_F(Desert_GL, TheDruidGivesIceOnceAtTheFrontAndAfterwardsOnlyTalks)
{
	bool gift_line = false, notice = false, later_line = false;
	std::vector<std::string> after_first, after_second;
	std::vector<Beat> beats = begin();
	beats.push_back({game_test::area_plays,
		[] { dynamic_cast<Ferrowyn_Globals::Instance *>(velk::globals->instance.get())->add_vampire("vBolt", true); }});
	beats.push_back(fade_to("desert8", {10, 4}, {10, 5}, velk::DIRECTION_NORTH));
	beats.push_back({[] { return plays_in("desert8"); }, [] {}});
	beats.push_back(close_boxes());
	beats.push_back(step_from({10, 3}, velk::DIRECTION_NORTH, SDLK_RETURN));
	// Once a line shows the leader looks away, so that the key closing the boxes starts no new talk.
	auto look_away = [] { leader()->set_direction(velk::DIRECTION_SOUTH, true, false); };
	beats.push_back({[] { return showing(text(1305)); },
		[&, look_away] {
			gift_line = true;
			look_away();
		}});
	auto quiet = std::make_shared<int>(0);
	beats.push_back({[&, quiet] {
						 if (queued(text(1301)))
							 notice = true;
						 if (!game_test::dialogues().empty()) {
							 *quiet = 0;
							 if (game_test::ticks_run() % 8 == 0)
								 test::push_key(SDLK_RETURN);
							 return false;
						 }
						 return ++*quiet > 20;
					 },
		[] {}});
	beats.push_back(step_from({10, 3}, velk::DIRECTION_NORTH, SDLK_RETURN));
	beats.push_back({[] { return showing(text(1303)); },
		[&, look_away] {
			later_line = true;
			look_away();
			after_first = dynamic_cast<Ferrowyn_Globals::Instance *>(velk::globals->instance.get())->get_vampires();
		}});
	beats.push_back(close_boxes());
	beats.push_back({game_test::area_plays,
		[&] {
			after_second = dynamic_cast<Ferrowyn_Globals::Instance *>(velk::globals->instance.get())->get_vampires();
		}});
	const size_t expected = beats.size();
	ASSERT_EQ(game_test::run_beats(beats, 8000), expected) << "the talk stopped early";
	EXPECT_TRUE(gift_line);
	EXPECT_TRUE(notice);
	EXPECT_TRUE(later_line);
	EXPECT_EQ(after_first, (std::vector<std::string>{"vIce", "vBolt"}));
	EXPECT_EQ(after_second, after_first) << "the second talk gives nothing";
}

} // namespace

namespace {

// The desert's scenes as a player meets them, each from a story standing just before it, and the milestones
// each leaves set or clears: inside the desert its flag is set (the start screen's remark on a wrong turn rests
// on it), out on the beach it is cleared; the right way back south off the second screen clears it before the
// start screen sets it again.
TEST_F(Desert_GL, EachSceneOfTheDesertLeavesItsMilestonesSet)
{
	// The leader steps off the tile that way and the party arrives in the area.
	auto walk = [](Point<int> tile, velk::Direction facing, SDL_Keycode key, const char *to) {
		auto left = std::make_shared<velk::Area *>(nullptr);
		return std::vector<Beat>{{game_test::area_plays,
									 [=] {
										 *left = current_area();
										 game_test::place_leader(tile, facing);
										 test::push_key(key);
									 }},
			{[=] { return current_area() != *left && plays_in(to); }, [] {}}, close_boxes()};
	};
	std::vector<game_test::Milestone_Scene> scenes;
	scenes.push_back({"the start screen, come from the beach", {},
		{fade_to("desert1", {10, 18}, {11, 18}, velk::DIRECTION_NORTH), {[] { return plays_in("desert1"); }, [] {}},
			close_boxes()},
		{29}});
	// The eastern beach was reached before.
	scenes.push_back({"back out onto the beach", {26}, walk({10, 18}, velk::DIRECTION_SOUTH, SDLK_DOWN, "beach_e"),
		{}, {29}});
	scenes.push_back({"the second screen", {},
		{fade_to("desert2", {10, 10}, {11, 10}, velk::DIRECTION_SOUTH), {[] { return plays_in("desert2"); }, [] {}},
			close_boxes()},
		{29}});
	scenes.push_back({"south off the second screen's last row, back to the start", {},
		walk({10, 18}, velk::DIRECTION_SOUTH, SDLK_DOWN, "desert1"), {}});
	game_test::run_milestone_table("the desert", begin(), scenes, 12000);
}

} // namespace
