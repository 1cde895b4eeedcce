// Area mode in the whole engine with the game's globals and data, driven through SDL's queue on
// the test's clock: a new game starts in the world's first area with its script; the leader
// walks off an edge listed in the area's table and arrives where the table says; a step starts
// the random battle the area's bag deals, whose command menu a walking key still held leaves
// alone; and the desert winds stop when area mode ends.
#include <gtest/gtest.h>

#include <SDL.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "battle/encounters.h"
#include "battle/encounters_battle.h"
#include "battle/enemy_factory.h"
#include "battle/party_member.h"
#include "area_play.h"
#include "beat_loop.h"
#include "core/globals.h"
#include "core/story/ship.h"
#include "menus/dialogs.h"
#include "game_window.h"
#include "gl_window.h"
#include "harness_map.h"
#include "sprock/mt19937ar.h"
#include "sprock/sample.h"
#include "sprock/sprock.h"
#include "sprock/tilemap.h"
#include "velk/area.h"
#include "velk/area_game.h"
#include "velk/battle_game.h"
#include "velk/general.h"
#include "velk/globals.h"
#include "velk/instance.h"
#include "velk/map_entity.h"
#include "world/area_game.h"
#include "world/area_hooks.h"

namespace {

using game_test::Beat;
using game_test::current_area;
using game_test::current_script;
using game_test::key_for;
using game_test::leader;
using game_test::place_leader;
using tav::util::Point;

const velk::Direction all_ways[] = {velk::DIRECTION_NORTH, velk::DIRECTION_EAST, velk::DIRECTION_SOUTH,
    velk::DIRECTION_WEST};

// A tile the party can stand on: on the map, not solid, nobody there.
bool open_tile(velk::Area *area, Point<int> tile)
{
	tav::gfx::Tilemap *map = area->get_tilemap();
	const tav::util::Size<int> size = map->get_size();
	if (tile.x < 0 || tile.y < 0 || tile.x >= size.w || tile.y >= size.h || map->is_solid(-1, tile))
		return false;
	velk::Map_Entity *there = area->entity_on_tile(tile);
	return there == nullptr || there == leader();
}

class Area_Game_GL : public game_test::Play_Window {
protected:
	explicit Area_Game_GL(std::vector<std::string> extra = {}) : Play_Window(std::move(extra)) {}

	// A tile from which the leader steps that way onto an open tile that leads nowhere else.
	static std::optional<Point<int>> tile_with_a_plain_step(velk::Direction way)
	{
		velk::Area *area = current_area();
		Area_Hooks_Ferrowyn *script = current_script();
		const tav::util::Size<int> size = area->get_tilemap()->get_size();
		for (int y = 0; y < size.h; y++) {
			for (int x = 0; x < size.w; x++) {
				const Point<int> next = velk::add_direction({x, y}, way, 1);
				if (open_tile(area, {x, y}) && open_tile(area, next) &&
				    script->get_scroll_zones(next).empty() && script->get_fade_zone(next) == nullptr)
					return Point<int>{x, y};
			}
		}
		return std::nullopt;
	}

	// The encounter of the battle in the slot, or -1 without one.
	static int battle_in_slot()
	{
		auto *battle = dynamic_cast<Encounter_Battle *>(velk::globals->battle_game);
		return battle ? static_cast<int>(battle->get_encounter()) : -1;
	}

};

TEST_F(Area_Game_GL, ANewGameStartsInTheFirstAreaWithItsScriptAndAnEdgeLeadsWhereTheTableSays)
{
	std::string first_area, arrived_area, expected_area;
	bool scripted = false, is_world_game = false, leader_is_sailor = false;
	Point<int> expected_arrival{-1, -1}, arrival{-2, -2};
	int areas_before = -1, areas_after = -1;
	const size_t beats = game_test::run_beats({
	    game_test::start_new_game(),
	    game_test::close_boxes(),
	    game_test::opening_over(),
	    {game_test::area_plays,
	     [&] {
		     first_area = current_area()->get_name();
		     Area_Hooks_Ferrowyn *script = current_script();
		     scripted = script != nullptr;
		     auto *world_game = dynamic_cast<Ferrowyn_Area_Game *>(velk::globals->area_game);
		     is_world_game = world_game != nullptr;
		     ASSERT_TRUE(scripted && is_world_game);
		     areas_before = world_game->get_num_areas_created();
		     leader_is_sailor = dynamic_cast<Sailor *>(leader()) != nullptr;
		     // An edge of the area's table, with a walkable tile and a walkable tile before it.
		     for (const world::Area_Exit &exit : script->get_table().exits) {
			     if (!exit.scroll || !expected_area.empty())
				     continue;
			     const auto d = static_cast<velk::Direction>(exit.directions.front());
			     const auto back = static_cast<velk::Direction>(d == 1 ? 3 : d == 2 ? 4 : d == 3 ? 1 : 2);
			     for (int y = exit.position.y; y < exit.position.y + exit.size.h && expected_area.empty();
			          y++) {
				     for (int x = exit.position.x; x < exit.position.x + exit.size.w; x++) {
					     const Point<int> edge{x, y};
					     const Point<int> before = velk::add_direction(edge, back, 1);
					     if (open_tile(current_area(), edge) && open_tile(current_area(), before)) {
						     place_leader(before, d);
						     expected_area = exit.area;
						     expected_arrival = exit.destinations.front() + (edge - exit.position);
						     test::push_key(key_for(d));
						     break;
					     }
				     }
			     }
		     }
		     ASSERT_FALSE(expected_area.empty()) << "the first area's table has no edge to walk off";
	     }},
	    {[&] { return game_test::area_plays() && current_area()->get_name() == expected_area; },
	     [&] {
		     arrived_area = current_area()->get_name();
		     arrival = leader()->get_position();
		     areas_after =
		         dynamic_cast<Ferrowyn_Area_Game *>(velk::globals->area_game)->get_num_areas_created();
	     }},
	});
	ASSERT_EQ(beats, 5u) << "the script stopped early";
	EXPECT_EQ(first_area, "start");
	EXPECT_TRUE(leader_is_sailor) << "the party must turn with the ship on deck";
	EXPECT_EQ(arrived_area, expected_area);
	EXPECT_EQ(arrival, expected_arrival);
	EXPECT_EQ(areas_before, 1);
	EXPECT_EQ(areas_after, 2);
}

// A door of the area's table: the screen fades through the area game's fade colour (white
// here, read back from the frames: full at the middle of the fade), and the party arrives on
// the door's arrival tile in the area it leads to.
TEST_F(Area_Game_GL, ADoorFadesThroughTheFadeColourAndThePartyArrivesWhereTheTableSays)
{
	std::string expected_area, arrived_area;
	Point<int> expected_arrival{-1, -1}, arrival{-2, -2};
	bool white_frame = false, fading_seen = false;
	test_support::RGBA after_fade{0, 0, 0, 0};
	bool after_fade_read = false;
	auto on_frame = [&] {
		velk::Area_Game *g = velk::globals->area_game;
		if (!g)
			return;
		const test_support::RGBA centre = test_support::target_pixel(144, 81);
		if (g->is_fading()) {
			fading_seen = true;
			white_frame = white_frame || (centre.r == 255 && centre.g == 255 && centre.b == 255);
		} else if (fading_seen && !after_fade_read && !expected_area.empty() &&
		           current_area()->get_name() == expected_area) {
			after_fade = centre;
			after_fade_read = true;
		}
	};
	const size_t beats = game_test::run_beats(
	    {
	        game_test::start_new_game(),
	        game_test::close_boxes(),
	        game_test::opening_over(),
	        {game_test::area_plays,
	         [&] {
		         Area_Hooks_Ferrowyn *script = current_script();
		         ASSERT_NE(script, nullptr);
		         dynamic_cast<Ferrowyn_Area_Game *>(velk::globals->area_game)
		             ->set_next_fadeout_colour({255, 255, 255, 255});
		         // A door put into the area's table beside the leader, leading back into this area
		         // onto the tile the leader stands on.
		         const Point<int> at = leader()->get_position();
		         for (velk::Direction d : all_ways) {
			         if (!expected_area.empty())
				         break;
			         const Point<int> door = velk::add_direction(at, d, 1);
			         if (!open_tile(current_area(), door) || !script->get_scroll_zones(door).empty() ||
			             script->get_fade_zone(door) != nullptr)
				         continue;
			         world::Area_Table table = script->get_table();
			         world::Area_Exit exit;
			         exit.position = door;
			         exit.size = {1, 1};
			         exit.area = current_area()->get_name();
			         exit.destinations = {at};
			         exit.directions = {velk::DIRECTION_SOUTH};
			         table.exits.push_back(exit);
			         script->set_table(table);
			         expected_area = exit.area;
			         expected_arrival = at;
			         test::push_key(key_for(d));
		         }
		         ASSERT_FALSE(expected_area.empty()) << "the leader cannot step anywhere";
	         }},
	        {[&] { return game_test::area_plays() && current_area()->get_name() == expected_area && after_fade_read; },
	         [&] {
		         arrived_area = current_area()->get_name();
		         arrival = leader()->get_position();
	         }},
	    },
	    6000, on_frame);
	ASSERT_EQ(beats, 5u) << "the script stopped early";
	EXPECT_EQ(arrived_area, expected_area);
	EXPECT_EQ(arrival, expected_arrival);
	EXPECT_TRUE(white_frame) << "no frame of the fade was all the fade colour";
	EXPECT_FALSE(after_fade.r == 255 && after_fade.g == 255 && after_fade.b == 255)
	    << "the fade colour stayed after the fade";
}

TEST_F(Area_Game_GL, AStepDealsTheNextEncounterOfTheAreasBag)
{
	struct Case {
		unsigned seed;
		std::vector<int> bag; // before the step; drawn from its end
		Encounter expected;   // the encounter of the bag's last index
		size_t bag_after;
	};
	const Case cases[] = {
	    {11, {0, 2, 1}, Encounter::mushroom, 2},
	    {12, {1, 0}, Encounter::three_bloated, 1},
	    {13, {2}, Encounter::two_goos, 0},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.seed);
		int seen = -1;
		size_t bag_after = 99;
		Area_Hooks_Ferrowyn *script = nullptr;
		const size_t beats = game_test::run_beats({
		    game_test::start_new_game(),
		    game_test::close_boxes(),
		    game_test::opening_over(),
		    {game_test::area_plays,
		     [&] {
			     script = current_script();
			     ASSERT_NE(script, nullptr);
			     world::Area_Table table = script->get_table();
			     table.battles = {"Battle_3Bloated", "Battle_Mushroom", "Battle_2Goos"};
			     script->set_table(table);
			     script->get_rand_battle_bag() = c.bag;
			     tav::util::srand(c.seed);
			     velk::globals->min_battle_steps = 1;
			     velk::globals->max_battle_steps = 1;
			     velk::globals->instance->step_count = 0;
			     // A step onto a walkable tile beside the leader that leads nowhere else.
			     const Point<int> at = leader()->get_position();
			     for (velk::Direction d : all_ways) {
				     const Point<int> next = velk::add_direction(at, d, 1);
				     if (open_tile(current_area(), next) && script->get_scroll_zones(next).empty() &&
				         script->get_fade_zone(next) == nullptr) {
					     test::push_key(key_for(d));
					     return;
				     }
			     }
			     ADD_FAILURE() << "the leader cannot step anywhere";
		     }},
		    {[] { return velk::globals->battle_game != nullptr; },
		     [&] {
			     seen = battle_in_slot();
			     bag_after = script->get_rand_battle_bag().size();
		     }},
		});
		ASSERT_EQ(beats, 5u) << "no battle came";
		EXPECT_EQ(seen, static_cast<int>(c.expected));
		EXPECT_EQ(bag_after, c.bag_after);
		TearDown();
		SetUp();
	}
}

TEST_F(Area_Game_GL, AKeyHeldIntoARandomBattleLeavesItsMenuOnAttackUntilANewPress)
{
	struct Case {
		SDL_Keycode held; // walked into the battle and kept down until the menu has been up a while
		int row_after_new_press; // the menu's row after the same key pressed anew; -1: the menu closed
	};
	const Case cases[] = {
	    {SDLK_DOWN, 1},
	    {SDLK_UP, -1}, // up on the top row leaves the menu for the party's statistics
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(SDL_GetKeyName(c.held));
		const velk::Direction way = c.held == SDLK_DOWN ? velk::DIRECTION_SOUTH : velk::DIRECTION_NORTH;
		std::int64_t held_since = 0, turn_since = -1;
		int row_while_held = -2, row_after_release = -2, row_after_new_press = -2;
		auto menu = [] { return game_test::top<Battle_Multiple_Choice_GUI>(); };
		// Wren's turn has begun: she chooses from the menu, or has left it for the statistics.
		auto wren_choosing = [] {
			velk::Battle_Game *battle = velk::globals->battle_game;
			auto *wren = battle && !battle->get_players().empty()
			                 ? dynamic_cast<Ferrowyn_Battle_Player *>(battle->get_players().front())
			                 : nullptr;
			return wren && wren->get_action() >= Ferrowyn_Battle_Player::ACTION_CHOOSING;
		};
		const size_t beats = game_test::run_beats({
		    game_test::start_new_game(),
		    game_test::close_boxes(),
		    game_test::opening_over(),
		    {game_test::area_plays,
		     [&] {
			     Area_Hooks_Ferrowyn *script = current_script();
			     ASSERT_NE(script, nullptr);
			     world::Area_Table table = script->get_table();
			     table.battles = {"Battle_2Goos"};
			     script->set_table(table);
			     script->get_rand_battle_bag() = {0};
			     velk::globals->min_battle_steps = 1;
			     velk::globals->max_battle_steps = 1;
			     velk::globals->instance->step_count = 0;
			     tav::util::srand(7);
			     const std::optional<Point<int>> from = tile_with_a_plain_step(way);
			     ASSERT_TRUE(from.has_value()) << "no tile to step " << SDL_GetKeyName(c.held) << " from";
			     place_leader(*from, way);
			     test::push_key_event(c.held, true);
			     held_since = game_test::ticks_run();
		     }},
		    // Held as a keyboard holds a key: after half a second it sends the press again every
		    // other tick, through the battle's wipe and a second of Wren's first turn.
		    {[&] {
			     const std::int64_t now = game_test::ticks_run(), held = now - held_since;
			     if (held >= 30 && held % 2 == 0)
				     test::push_key_event(c.held, true, true);
			     if (turn_since < 0 && wren_choosing())
				     turn_since = now;
			     return turn_since >= 0 && now - turn_since >= 60;
		     },
		     [&] {
			     row_while_held = menu() ? menu()->get_selected() : -1;
			     test::push_key_event(c.held, false);
		     }},
		    {game_test::wait_ticks(10).ready,
		     [&] {
			     row_after_release = menu() ? menu()->get_selected() : -1;
			     test::push_key(c.held);
		     }},
		    {game_test::wait_ticks(10).ready,
		     [&] { row_after_new_press = menu() ? menu()->get_selected() : -1; }},
		});
		ASSERT_EQ(beats, 7u) << "no battle came";
		EXPECT_EQ(row_while_held, 0) << "Attack";
		EXPECT_EQ(row_after_release, 0) << "Attack";
		EXPECT_EQ(row_after_new_press, c.row_after_new_press);
		TearDown();
		SetUp();
	}
}

TEST_F(Area_Game_GL, WhenAreaModeEndsTheDesertWindsStop)
{
	ASSERT_NE(game->sample_wind1, nullptr);
	velk::globals->area_game = new Ferrowyn_Area_Game();
	for (tav::audio::Sample *wind :
	     {game->sample_wind1.get(), game->sample_wind2.get(), game->sample_wind3.get()})
		wind->play(1.0f, true, 100);
	const bool sounding = game->sample_wind1->is_playing();
	delete velk::globals->area_game;
	velk::globals->area_game = nullptr;
	if (sounding) {
		for (tav::audio::Sample *wind :
		     {game->sample_wind1.get(), game->sample_wind2.get(), game->sample_wind3.get()})
			EXPECT_FALSE(wind->is_playing());
	} else {
		ADD_FAILURE() << "the winds never sounded, so their end shows nothing";
	}
}

} // namespace
