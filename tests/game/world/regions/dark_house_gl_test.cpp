// The dark house in the whole game, driven through SDL's queue on the test's clock: the
// platform of the upper floor carrying the party east, down the shaft when down is pressed on
// the way, and up from the bottom on a fresh floor; the leader's step in front of Palla in the
// basement keeping the retry save and leading through her words to her battle; and Palla's
// visit to the hall taking her out of the stored basement before the white fade to the palace,
// where the party arrives facing south.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "battle/battle_game.h"
#include "battle/boss_encounters.h"
#include "area_beats.h"
#include "area_play.h"
#include "beat_loop.h"
#include "core/dialogue_step.h"
#include "core/globals.h"
#include "game_window.h"
#include "harness_map.h"
#include "menus/title_gui.h"
#include "sprock/json.h"
#include "sprock/sprock.h"
#include "sprock/util.h"
#include "velk/save.h"
#include "velk/area.h"
#include "velk/area_game.h"
#include "velk/chest.h"
#include "velk/globals.h"
#include "velk/input.h"
#include "velk/instance.h"
#include "velk/map_entity.h"
#include "world/area_game.h"
#include "world/area_table.h"
#include "world/regions/dark_house.h"

namespace {

using game_test::area_plays;
using game_test::Beat;
using game_test::close_boxes;
using game_test::current_area;
using game_test::dialogues;
using game_test::follower;
using game_test::in_area;
using game_test::leader;
using game_test::table_place;
using game_test::text;
using tav::util::Point;

// The leader can walk again: nothing holds its presses and it stands on a tile.
bool leader_can_walk()
{
	velk::Map_Entity *lead = leader();
	velk::Map_Entity_Input_Step *input = lead ? lead->get_input_step() : nullptr;
	return game_test::leader_at_rest() && input != nullptr && !input->are_presses_paused() &&
		   !velk::are_presses_paused() && dialogues().empty();
}

void place(velk::Map_Entity *entity, Point<int> tile, velk::Direction facing)
{
	entity->set_position(tile);
	entity->set_offset({0, 0});
	entity->set_direction(facing, true, false);
}

class Dark_House_GL : public game_test::Play_Window {
protected:
	// A new game whose opening has played out.
	std::vector<Beat> new_game()
	{
		return {
			game_test::start_new_game(),
			{area_plays, [] {}},
			close_boxes(),
			{area_plays, [] { game_test::join_second_member(leader()->get_position() + Point<int>{0, 1}); }},
		};
	}

	// The party goes through a door to the area, the leader onto the first tile.
	static Beat go_to(const std::string &area, Point<int> lead_tile, Point<int> second_tile, velk::Direction facing)
	{
		return {area_plays, [=] { current_area()->set_next_area(area, {lead_tile, second_tile}, {facing, facing}); }};
	}

	static Beat arrive(const std::string &area)
	{
		return {[area] { return area_plays() && in_area(area) && leader_can_walk(); }, [] {}};
	}

	// The leader steps once with the key from the tile before, facing that way.
	static Beat step(Point<int> from, velk::Direction facing, SDL_Keycode key)
	{
		return {leader_can_walk, [=] {
					place(leader(), from, facing);
					test::push_key(key);
				}};
	}

	Area_Hooks_HH3 *upper_floor()
	{
		velk::Area *area = current_area();
		return area ? dynamic_cast<Area_Hooks_HH3 *>(area->get_hooks()) : nullptr;
	}

};

// Where the party and the platform stand once a ride is over.
struct After_Ride {
	Point<int> leader{-1, -1};
	Point<int> follower{-1, -1};
	Point<int> platform{-1, -1};
};

After_Ride after_ride(Area_Hooks_HH3 *floor)
{
	After_Ride at;
	at.leader = leader()->get_position();
	at.follower = follower()->get_position();
	if (floor && floor->get_platform())
		at.platform = floor->get_platform()->get_position();
	return at;
}

TEST_F(Dark_House_GL, ThePlatformCarriesThePartyEastAndTheWalkOffItsFarStopStartsNoRideBack)
{
	After_Ride east, west;
	bool arrow_shown = false, arrow_gone = false;
	std::vector<Beat> beats = new_game();
	const Point<int> west_stop = table_place("hh3", "west_stop");
	const Point<int> east_stop = table_place("hh3", "east_stop");
	beats.push_back(go_to("hh3", {16, 5}, {15, 5}, velk::DIRECTION_EAST));
	beats.push_back(arrive("hh3"));
	beats.push_back(step({west_stop.x - 1, west_stop.y}, velk::DIRECTION_EAST, SDLK_RIGHT));
	beats.push_back({[&] { return upper_floor() && upper_floor()->is_arrow_shown(); }, [&] { arrow_shown = true; }});
	beats.push_back({[&] { return leader_can_walk() && leader()->get_position().x > east_stop.x; },
		[&] {
			east = after_ride(upper_floor());
			arrow_gone = !upper_floor()->is_arrow_shown();
		}});
	// Back onto the east stop from the east: the ride west.
	beats.push_back(step({east_stop.x + 1, east_stop.y}, velk::DIRECTION_WEST, SDLK_LEFT));
	beats.push_back({[&] { return leader_can_walk() && leader()->get_position().x < west_stop.x; },
		[&] { west = after_ride(upper_floor()); }});
	const size_t done = game_test::run_beats(beats, 9000);
	ASSERT_EQ(done, beats.size()) << "the rides stopped early";
	EXPECT_TRUE(arrow_shown);
	EXPECT_EQ(east.leader, (Point<int>{33, 5}));
	EXPECT_EQ(east.platform, (Point<int>{29, 7}));
	EXPECT_EQ(east.follower.y, 5);
	EXPECT_GT(east.follower.x, east_stop.x) << "the follower stayed behind";
	EXPECT_EQ(west.leader, (Point<int>{17, 5}));
	EXPECT_EQ(west.platform, (Point<int>{19, 7}));
	EXPECT_TRUE(arrow_gone);
}

TEST_F(Dark_House_GL, PressingDownOnTheWayEastDropsThePlatformDownTheShaft)
{
	After_Ride below;
	std::vector<Beat> beats = new_game();
	const Point<int> west_stop = table_place("hh3", "west_stop");
	beats.push_back(go_to("hh3", {16, 5}, {15, 5}, velk::DIRECTION_EAST));
	beats.push_back(arrive("hh3"));
	beats.push_back(step({west_stop.x - 1, west_stop.y}, velk::DIRECTION_EAST, SDLK_RIGHT));
	// Down while the arrow is up, before the leader is half way.
	beats.push_back({[&] { return upper_floor() && upper_floor()->is_arrow_shown(); },
		[] { test::push_key(SDLK_DOWN); }});
	beats.push_back({[&] { return leader_can_walk() && leader()->get_position().y > 11; },
		[&] { below = after_ride(upper_floor()); }});
	const size_t done = game_test::run_beats(beats, 9000);
	ASSERT_EQ(done, beats.size()) << "the drop stopped early";
	EXPECT_EQ(below.leader, (Point<int>{25, 25}));
	EXPECT_EQ(below.platform, (Point<int>{24, 24}));
	EXPECT_GT(below.follower.y, 11) << "the follower stayed up";
}

TEST_F(Dark_House_GL, OnAFreshFloorEnteredFromBelowThePlatformWaitsBelowAndRisesToTheEastStop)
{
	Point<int> waiting{-1, -1};
	After_Ride up;
	std::vector<Beat> beats = new_game();
	const Point<int> bottom_stop = table_place("hh3", "bottom_stop");
	beats.push_back(go_to("hh3", {25, 28}, {25, 28}, velk::DIRECTION_NORTH));
	beats.push_back({[&] { return area_plays() && in_area("hh3") && leader_can_walk(); },
		[&] { waiting = upper_floor()->get_platform()->get_position(); }});
	beats.push_back(step({bottom_stop.x, bottom_stop.y + 1}, velk::DIRECTION_NORTH, SDLK_UP));
	beats.push_back({[&] { return leader_can_walk() && leader()->get_position().y <= 11; },
		[&] { up = after_ride(upper_floor()); }});
	const size_t done = game_test::run_beats(beats, 9000);
	ASSERT_EQ(done, beats.size()) << "the ride up stopped early";
	EXPECT_EQ(waiting, (Point<int>{24, 24}));
	EXPECT_EQ(up.leader, (Point<int>{33, 5}));
	EXPECT_EQ(up.platform, (Point<int>{29, 7}));
	EXPECT_LE(up.follower.y, 11);
}

// The house's scenes in the order a player meets them, and the milestones each leaves set (the story's
// chain rests on them): Wren's greeting plays on the first entry to the first wing only, and the step in front
// of Palla begins her scene, which ends in her battle. The hall's scene is checked by its own test below.
TEST_F(Dark_House_GL, EachSceneOfTheWingsLeavesItsMilestonesSet)
{
	const Point<int> wing_door{24, 30}, hall_door{67, 41};
	// Enters the area and watches its first second there for the greeting.
	auto enter_watching = [](const std::string &area, Point<int> lead, velk::Direction facing, bool &greeting) {
		auto ticks_in_area = std::make_shared<int>(0);
		return std::vector<Beat>{
			go_to(area, lead, {lead.x + 1, lead.y}, facing),
			{[area, ticks_in_area, &greeting] {
				 if (!in_area(area) || velk::globals->area_game->changing_areas())
					 return false;
				 if (game_test::queued(text(1194)))
					 greeting = true;
				 return ++*ticks_in_area > 60;
			 },
				[] {}},
			close_boxes(),
			arrive(area),
		};
	};
	std::array<bool, 3> greeted{};
	const Point<int> retry_row = table_place("hh_basement", "retry_row");
	std::vector<game_test::Milestone_Scene> scenes;
	scenes.push_back({"the first entry to the first wing", {},
		enter_watching("hh1", wing_door, velk::DIRECTION_NORTH, greeted[0]), {15}});
	scenes.push_back({"back in the hall", {}, enter_watching("hh", hall_door, velk::DIRECTION_SOUTH, greeted[1]), {}});
	scenes.push_back({"the second entry to the first wing", {},
		enter_watching("hh1", wing_door, velk::DIRECTION_NORTH, greeted[2]), {}});
	scenes.push_back({"the step in front of Palla",
		{},
		{go_to("hh_basement", {19, 1}, {20, 1}, velk::DIRECTION_SOUTH), arrive("hh_basement"),
			{leader_can_walk,
				[retry_row] {
					place(leader(), retry_row, velk::DIRECTION_NORTH);
					place(follower(), {retry_row.x, retry_row.y + 1}, velk::DIRECTION_NORTH);
				}},
			{leader_can_walk, [] { test::push_key(SDLK_UP); }},
			{[] {
				 if (!dialogues().empty() && game_test::ticks_run() % 8 == 0)
					 test::push_key(SDLK_RETURN);
				 return dynamic_cast<Battle_Palla *>(velk::globals->battle_game) != nullptr;
			 },
				[] {}}},
		{18, 36, 38}});
	// Her scene ends in her battle, where the last row is noted.
	game_test::run_milestone_table("the house", new_game(), scenes, 12000,
		[] { return leader_can_walk() || velk::globals->battle_game != nullptr; });
	EXPECT_EQ(greeted, (std::array<bool, 3>{true, false, false})) << "the greeting on each entry";
}

// Battles won in the wings, as the area game hears of each: the first two wins anywhere bring the party's two
// talks, the first in each wing its own; each talk plays once and leaves its milestone set.
TEST_F(Dark_House_GL, EachWonBattleInTheWingsPlaysTheNextTalkOnceAndLeavesItsMilestoneSet)
{
	struct Win {
		const char *area;
		std::vector<int> milestones_added;
		std::string first_line; // "" for no talk
	};
	const std::vector<Win> wins = {
		{"hh1", {10}, text(1307)},
		{"hh1", {11}, text(1313)},
		{"hh1", {16}, text(1317)},
		{"hh1", {}, ""},
		{"hh2", {17}, text(1323)},
		{"hh2", {}, ""},
	};
	std::vector<std::vector<int>> added(wins.size());
	std::vector<std::string> first_lines(wins.size());
	std::vector<int> before;
	// Into the area, its greeting (if any) read.
	auto enter = [](const std::string &area, Point<int> tile, velk::Direction facing) {
		return std::vector<Beat>{go_to(area, tile, tile, facing), {[area] { return in_area(area) && area_plays(); }, [] {}},
			game_test::wait_ticks(60), close_boxes()};
	};
	std::vector<Beat> beats = new_game();
	for (const Beat &beat : enter("hh1", {24, 30}, velk::DIRECTION_NORTH))
		beats.push_back(beat);
	for (size_t i = 0; i < wins.size(); i++) {
		if (i > 0 && std::string(wins[i].area) != wins[i - 1].area) {
			// The second wing, by its door from the first.
			for (const Beat &beat : enter(wins[i].area, {49, 2}, velk::DIRECTION_WEST))
				beats.push_back(beat);
		}
		beats.push_back({[area = wins[i].area] { return in_area(area) && leader_can_walk(); }, [&before] {
							 before = game_test::completed_milestones();
							 Ferrowyn_Battle_Game battle("", 0);
							 velk::globals->area_game->battle_ended(&battle);
						 }});
		auto waited = std::make_shared<int>(0);
		beats.push_back({[&first_lines, waited, i] {
							 for (Dialogue_Step *box : dialogues())
								 if (first_lines[i].empty() && box->is_initialised())
									 first_lines[i] = box->get_text();
							 return !first_lines[i].empty() || ++*waited > 60;
						 },
			[&added, &before, i] { added[i] = game_test::milestones_added_since(before); }});
		beats.push_back(close_boxes());
	}
	const size_t done = game_test::run_beats(beats, 12000);
	ASSERT_EQ(done, beats.size()) << "the wins stopped early";
	for (size_t i = 0; i < wins.size(); i++) {
		SCOPED_TRACE(testing::Message() << "win " << i + 1 << " in " << wins[i].area);
		EXPECT_EQ(added[i], wins[i].milestones_added);
		EXPECT_EQ(first_lines[i], wins[i].first_line);
	}
}

TEST_F(Dark_House_GL, TheStepInFrontOfPallaKeepsTheRetrySaveAndHerWordsLeadToHerBattle)
{
	std::string save_before_step;
	Point<int> wren_at{-1, -1}, brann_at{-1, -1};
	bool palla_battle = false;
	std::vector<std::string> lines;
	std::vector<Beat> beats = new_game();
	const Point<int> retry_row = table_place("hh_basement", "retry_row");
	beats.push_back(go_to("hh_basement", {19, 1}, {20, 1}, velk::DIRECTION_SOUTH));
	beats.push_back(arrive("hh_basement"));
	beats.push_back({leader_can_walk, [&] {
						 place(leader(), retry_row, velk::DIRECTION_NORTH);
						 place(follower(), {retry_row.x, retry_row.y + 1}, velk::DIRECTION_NORTH);
						 EXPECT_TRUE(velk::globals->retry_boss_save.empty());
					 }});
	beats.push_back({leader_can_walk, [&] {
						 save_before_step = velk::save();
						 test::push_key(SDLK_UP);
					 }});
	beats.push_back({[&] {
						 if (velk::globals->battle_game != nullptr)
							 return true;
						 for (Dialogue_Step *box : dialogues())
							 if (box->is_initialised() &&
								 std::find(lines.begin(), lines.end(), box->get_text()) == lines.end())
								 lines.push_back(box->get_text());
						 if (!dialogues().empty() && game_test::ticks_run() % 8 == 0)
							 test::push_key(SDLK_RETURN);
						 wren_at = leader()->get_position();
						 brann_at = follower()->get_position();
						 return false;
					 },
		[&] { palla_battle = dynamic_cast<Battle_Palla *>(velk::globals->battle_game) != nullptr; }});
	const size_t done = game_test::run_beats(beats, 12000);
	ASSERT_EQ(done, beats.size()) << "the basement stopped early";
	EXPECT_TRUE(palla_battle);
	EXPECT_EQ(wren_at, (Point<int>{19, 10}));
	EXPECT_EQ(brann_at, (Point<int>{20, 10}));
	for (int n : {18, 36, 38})
		EXPECT_TRUE(velk::globals->instance->is_milestone_complete(n)) << "milestone " << n;
	// The game as it stood on the tile below the row, and the way of the step.
	EXPECT_EQ(velk::globals->retry_boss_save, save_before_step);
	EXPECT_EQ(velk::globals->retry_boss_direction, velk::DIRECTION_NORTH);
	const std::vector<std::string> expected = {text(1196), text(1198), text(1200), text(1202),
		text(1204) + "^" + text(1205), text(1207) + "^" + text(1208) + "^" + text(1209)};
	EXPECT_EQ(lines, expected);
}

TEST_F(Dark_House_GL, OnARetryTheStepOntoHerRowStartsHerSceneAgainAndKeepsTheFirstSave)
{
	bool scene_began = false;
	std::string kept_save;
	std::vector<Beat> beats = new_game();
	const Point<int> retry_row = table_place("hh_basement", "retry_row");
	beats.push_back(go_to("hh_basement", {19, 1}, {20, 1}, velk::DIRECTION_SOUTH));
	beats.push_back(arrive("hh_basement"));
	// As the title leaves a retried game: on the tile below the row, the first save kept.
	beats.push_back({leader_can_walk, [&] {
						 velk::globals->retrying_boss = true;
						 velk::globals->retry_boss_save = "the save of the first attempt";
						 velk::globals->retry_boss_direction = velk::DIRECTION_NORTH;
						 place(leader(), retry_row, velk::DIRECTION_NORTH);
						 place(follower(), {retry_row.x, retry_row.y + 1}, velk::DIRECTION_NORTH);
					 }});
	beats.push_back({leader_can_walk, [] { test::push_key(SDLK_UP); }});
	beats.push_back({[&] {
						 for (Dialogue_Step *box : dialogues())
							 if (box->is_initialised() && box->get_text() == text(1196))
								 return true;
						 return false;
					 },
		[&] {
			scene_began = true;
			kept_save = velk::globals->retry_boss_save;
		}});
	const size_t done = game_test::run_beats(beats, 9000);
	ASSERT_EQ(done, beats.size()) << "the retry stopped early";
	EXPECT_TRUE(scene_began);
	EXPECT_EQ(kept_save, "the save of the first attempt");
}

TEST_F(Dark_House_GL, PallaInTheHallLeavesTheStoredBasementAndTheScreenFadesWhiteToThePalace)
{
	bool palla_placed = false, palla_spoke = false;
	std::string stored_basement;
	SDL_Color fade{0, 0, 0, 0};
	std::vector<Point<int>> arrival;
	std::vector<velk::Direction> facing;
	bool palla_left_behind = false, presses_held_in_palace = true;
	std::vector<Beat> beats = new_game();
	beats.push_back(go_to("hh_basement", {19, 1}, {20, 1}, velk::DIRECTION_SOUTH));
	beats.push_back(arrive("hh_basement"));
	beats.push_back({leader_can_walk, [] { velk::globals->instance->set_milestone_complete(19, true); }});
	beats.push_back(go_to("hh", {9, 3}, {10, 3}, velk::DIRECTION_SOUTH));
	beats.push_back({[] { return in_area("hh") && area_plays(); },
		[&] { palla_placed = current_area()->find_entity("palla") != nullptr; }});
	beats.push_back({[&] {
						 for (Dialogue_Step *box : dialogues())
							 if (box->is_initialised() && box->get_text() == text(1192))
								 return true;
						 return false;
					 },
		[&] { palla_spoke = true; }});
	// Her words closed, she sends the party off: the fade turns white.
	beats.push_back({[&] {
						 if (!dialogues().empty() && game_test::ticks_run() % 8 == 0)
							 test::push_key(SDLK_RETURN);
						 auto *area_game = dynamic_cast<Ferrowyn_Area_Game *>(velk::globals->area_game);
						 const SDL_Color colour = area_game->get_next_fadeout_colour();
						 return colour.r == 255 && colour.g == 255 && colour.b == 255;
					 },
		[&] {
			fade = dynamic_cast<Ferrowyn_Area_Game *>(velk::globals->area_game)->get_next_fadeout_colour();
			stored_basement = velk::globals->instance->left_areas["hh_basement"];
		}});
	beats.push_back({[] { return in_area("palace1") && !velk::globals->area_game->changing_areas(); },
		[&] {
			arrival = {leader()->get_position(), follower()->get_position()};
			facing = {leader()->get_direction(), follower()->get_direction()};
			presses_held_in_palace = velk::are_presses_paused();
			palla_left_behind = !velk::globals->instance->left_areas["hh"].empty() &&
								velk::globals->instance->left_areas["hh"].find("\"palla\"") == std::string::npos;
		}});
	const size_t done = game_test::run_beats(beats, 9000);
	ASSERT_EQ(done, beats.size()) << "the hall stopped early";
	EXPECT_TRUE(palla_placed);
	EXPECT_TRUE(palla_spoke);
	EXPECT_TRUE(velk::globals->instance->is_milestone_complete(20));
	EXPECT_EQ(arrival, (std::vector<Point<int>>{{9, 3}, {10, 3}}));
	EXPECT_EQ(facing, (std::vector<velk::Direction>{velk::DIRECTION_SOUTH, velk::DIRECTION_SOUTH}));
	EXPECT_TRUE(palla_left_behind) << "Palla went into the hall's stored state";
	// Her scene held the party's presses and ended with the hall: the palace gives them back.
	EXPECT_FALSE(presses_held_in_palace);
	EXPECT_EQ(fade.r, 255);
	EXPECT_EQ(fade.g, 255);
	EXPECT_EQ(fade.b, 255);
	// The stored basement keeps its nine healing spots and has no Palla.
	size_t revives = 0;
	for (size_t at = stored_basement.find("\"revive\": {"); at != std::string::npos;
		 at = stored_basement.find("\"revive\": {", at + 1))
		revives++;
	EXPECT_EQ(stored_basement.find("\"palla\""), std::string::npos);
	EXPECT_EQ(revives, 9u);
}

} // namespace
