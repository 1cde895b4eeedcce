// The sea in the whole game, driven through SDL's queue on the test's clock: the eastward
// voyage with its battles (won at once), the deck and the sea boss, the captain's orders, the
// western beach's captain, the crew swaying on board, the hold's way up and fishing at the rail;
// with a party of two, the autosaves on coming aboard or ashore, a lost sea-boss battle fought
// again, and the voyage back west.
// Places come from the areas' tables in the game's data.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/boss_encounters.h"
#include "area_beats.h"
#include "area_play.h"
#include "beat_loop.h"
#include "core/dialogue_step.h"
#include "core/globals.h"
#include "core/instance.h"
#include "core/saves.h"
#include "core/story/ship.h"
#include "game_window.h"
#include "harness_map.h"
#include "menus/dialogs.h"
#include "sprock/sprite.h"
#include "sprock/sprock.h"
#include "sprock/tilemap.h"
#include "sprock/util.h"
#include "velk/area.h"
#include "velk/area_game.h"
#include "velk/battle_entity.h"
#include "velk/battle_game.h"
#include "velk/globals.h"
#include "velk/instance.h"
#include "velk/inventory.h"
#include "velk/map_entity.h"
#include "world/regions/beaches.h"
#include "world/regions/voyage.h"

namespace {

using game_test::area_plays;
using game_test::Beat;
using game_test::close_boxes;
using game_test::count_of;
using game_test::current_area;
using game_test::dialogues;
using game_test::follower;
using game_test::in_area;
using game_test::leader;
using game_test::opening_over;
using game_test::place_leader;
using game_test::saved;
using game_test::start_new_game;
using game_test::table_place;
using game_test::text;
using game_test::win_battle;
using tav::util::Point;

bool choice_box_up()
{
	return !tav::sprock::guis.empty() &&
		   dynamic_cast<Positioned_Multiple_Choice_GUI *>(tav::sprock::guis.back()) != nullptr;
}

// Texts of the boxes seen so far, each once, in the order they first showed.
struct Box_Log {
	std::vector<std::string> texts;
	void look()
	{
		for (Dialogue_Step *box : dialogues())
			if (box->is_initialised() &&
				(texts.empty() || texts.back() != box->get_text()) &&
				std::find(texts.begin(), texts.end(), box->get_text()) == texts.end())
				texts.push_back(box->get_text());
	}
	bool saw(const std::string &t) const { return std::find(texts.begin(), texts.end(), t) != texts.end(); }
};

// Once a choice box has been up for a while (its rows have slid in), picks the row with the keys;
// a question's box is paged with the action key until its answers show. A choice box still
// closing is waited out: the keys are for the next one.
Beat choose(int row)
{
	auto since = std::make_shared<std::int64_t>(-1);
	return {[since] {
				if (!choice_box_up()) {
					*since = -1;
					if (!dialogues().empty() && game_test::ticks_run() % 8 == 0)
						test::push_key(SDLK_RETURN);
					return false;
				}
				if (tav::sprock::guis.back()->is_transitioning_out()) {
					*since = -1;
					return false;
				}
				if (*since < 0)
					*since = game_test::ticks_run();
				return game_test::ticks_run() - *since >= 20;
			},
		[row] {
			for (int i = 0; i < row; i++)
				test::push_key(SDLK_DOWN);
			test::push_key(SDLK_RETURN);
		}};
}

// Confirms boxes and picks the highlighted answer every few ticks.
void confirm_now_and_then()
{
	if ((!dialogues().empty() || !tav::sprock::guis.empty()) && game_test::ticks_run() % 8 == 0)
		test::push_key(SDLK_RETURN);
}

class Voyage_GL : public game_test::Play_Window {
protected:
	// A new game with its opening played out, ready in the clearing.
	static std::vector<Beat> new_game() { return {start_new_game(), close_boxes(), opening_over()}; }

	// The captain's orders put the party on the open sea at the ship's saved tile, bound east.
	static Beat set_sail_from(Point<int> tile, bool eastward)
	{
		return {area_plays, [tile, eastward] {
					Ferrowyn_Globals::Instance &s = saved();
					// A party that reaches the ship has won its first battles and talked about them.
					s.set_milestone_complete(10, true);
					s.set_milestone_complete(11, true);
					s.boatin = true;
					s.boat_w = eastward;
					s.boatin_pos = tile;
					s.boatin_direction = eastward ? velk::DIRECTION_EAST : velk::DIRECTION_WEST;
					current_area()->set_next_area("boatin", {{0, 0}, {0, 0}},
						{velk::DIRECTION_SOUTH, velk::DIRECTION_SOUTH});
				}};
	}

	static Beat go_to(const std::string &area, Point<int> leader, Point<int> follower, velk::Direction facing)
	{
		return {area_plays, [area, leader, follower, facing] {
					current_area()->set_next_area(area, {leader, follower}, {facing, facing});
				}};
	}

	static Beat arrive(const std::string &area)
	{
		return {[area] { return area_plays() && in_area(area); }, [] {}};
	}
};

TEST_F(Voyage_GL, SeaEventsComeOnlyAtTheirColumns)
{
	std::vector<int> battles, bosses;
	for (int x = -30; x <= 400; x++) {
		const voyage::Sea_Event event = voyage::sea_event_at(x);
		if (event == voyage::Sea_Event::battle)
			battles.push_back(x);
		if (event == voyage::Sea_Event::boss)
			bosses.push_back(x);
	}
	EXPECT_EQ(battles, (std::vector<int>{30, 60, 90, 120, 150, 180, 210, 240, 270, 300}));
	EXPECT_EQ(bosses, (std::vector<int>{360}));
	std::vector<int> anchorages;
	for (int x = 0; x <= 400; x++)
		if (voyage::is_anchorage(x))
			anchorages.push_back(x);
	EXPECT_EQ(anchorages, (std::vector<int>{120, 150, 180, 270}));
	const struct {
		bool eastward, east_reached;
		float speed;
	} speeds[] = {{true, false, 0.1f}, {true, true, 0.2f}, {false, false, 0.2f}, {false, true, 0.2f}};
	for (const auto &c : speeds)
		EXPECT_FLOAT_EQ(voyage::sailing_speed(c.eastward, c.east_reached), c.speed);
}

TEST_F(Voyage_GL, TheRouteSailsStraightEastAndTurnsAboutOnTheFarLaneWest)
{
	velk::Area sea("boatin");
	Area_Hooks_Boatin script(&sea);
	const voyage::Route route = voyage::sea_route(script);
	const Point<int> west = table_place("boatin", "west_mooring"), east = table_place("boatin", "east_mooring");
	EXPECT_EQ(west, (Point<int>{8, 6}));
	EXPECT_EQ(east, (Point<int>{385, 6}));
	const struct {
		Point<int> at;
		bool eastward;
		bool arrive;
		Point<int> target;
	} cases[] = {
		{{8, 6}, true, false, {385, 6}},
		{{200, 7}, true, false, {385, 6}},
		{{385, 6}, true, true, {385, 6}},
		{{385, 6}, false, false, {386, 6}},
		{{386, 6}, false, false, {386, 7}},
		{{386, 7}, false, false, {7, 7}},
		{{385, 7}, false, false, {7, 7}},
		{{200, 7}, false, false, {7, 7}},
		{{200, 6}, false, false, {7, 7}},
		{{8, 7}, false, false, {7, 7}},
		{{7, 7}, false, false, {7, 6}},
		{{7, 6}, false, false, {8, 6}},
		{{7, 3}, false, false, {7, 7}},
		{{8, 6}, false, true, {8, 6}},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y << (c.eastward ? " east" : " west"));
		const voyage::Route_Step step = voyage::next_route_step(c.at, c.eastward, route);
		EXPECT_EQ(step.arrive, c.arrive);
		if (!c.arrive) {
			EXPECT_EQ(step.target, c.target);
		}
	}
}

TEST_F(Voyage_GL, TheHoldsWayUpLeadsWhereTheShipLies)
{
	const struct {
		bool boatin, boat_w;
		const char *area;
	} cases[] = {
		{true, true, "at_sea"},
		{true, false, "at_sea"},
		{false, true, "beach_w"},
		{false, false, "beach_e"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.area);
		const voyage::Shore up = voyage::hold_exit(c.boatin, c.boat_w);
		EXPECT_EQ(up.area, c.area);
		EXPECT_EQ(up.leader, table_place(c.area, "hatch"));
		EXPECT_EQ(up.follower, table_place(c.area, "hatch"));
	}
	EXPECT_EQ(table_place("at_sea", "hatch"), (Point<int>{12, 14}));
	EXPECT_EQ(table_place("beach_w", "hatch"), (Point<int>{12, 44}));
	EXPECT_EQ(table_place("beach_e", "hatch"), (Point<int>{12, 24}));
}

TEST_F(Voyage_GL, TheEastwardVoyageFightsEveryThirtyColumnsGoesOnDeckAtThreeHundredMeetsTheSeaBossAndLandsEast)
{
	std::vector<int> battle_columns;
	bool in_battle = false, boss_fought = false, boss_saved_before_it_rose = false;
	bool deck_ms28 = false;
	Point<int> deck_at{-1, -1}, landed{-1, -1};
	std::vector<Beat> beats = new_game();
	beats.push_back({area_plays, [] {
						 // The Rune keeps milestone 28 on deck (the captain's warning is for those without it).
						 saved().inventory.add(velk::globals->object_interface->make_object(velk::OBJECT_SPECIAL, 6, 1));
					 }});
	beats.push_back(set_sail_from(table_place("boatin", "west_mooring"), true));
	beats.push_back({[&] {
						 if (win_battle()) {
							 if (!in_battle) {
								 in_battle = true;
								 battle_columns.push_back(leader()->get_position().x);
								 if (dynamic_cast<Battle_Monster *>(velk::globals->battle_game)) {
									 boss_fought = true;
									 boss_saved_before_it_rose =
										 velk::globals->retry_boss_save.find("\"boatin_done\": false") != std::string::npos;
								 }
							 }
							 return false;
						 }
						 in_battle = false;
						 if (in_area("at_sea") && area_plays() && deck_at.x < 0) {
							 deck_at = leader()->get_position();
							 deck_ms28 = saved().is_milestone_complete(28);
							 // The captain stands north of the arrival: ask him to sail on.
							 place_leader(deck_at, velk::DIRECTION_NORTH);
							 test::push_key(SDLK_RETURN);
							 return false;
						 }
						 confirm_now_and_then();
						 return in_area("beach_e") && area_plays();
					 },
		[&] { landed = leader()->get_position(); }});
	const size_t expected = beats.size();
	ASSERT_EQ(game_test::run_beats(beats, 16000), expected) << "the voyage stopped early";
	EXPECT_EQ(battle_columns, (std::vector<int>{30, 60, 90, 120, 150, 180, 210, 240, 270, 300, 360}));
	EXPECT_EQ(deck_at, (Point<int>{6, 14}));
	EXPECT_TRUE(deck_ms28);
	EXPECT_TRUE(boss_fought);
	EXPECT_TRUE(boss_saved_before_it_rose) << "a retry would reload a sea without its boss";
	EXPECT_EQ(landed, (Point<int>{6, 24}));
	EXPECT_FALSE(saved().boat_w);
	EXPECT_FALSE(saved().boatin);
	EXPECT_TRUE(saved().boatin_done);
	EXPECT_TRUE(saved().is_milestone_complete(26)) << "no greeting on the first arrival";
}

// The ship's picture is set each tick to face the leader's way; setting it again when it has not
// changed would restart it every tick, and the ship would never animate.
TEST_F(Voyage_GL, WhileSailingTheShipsAnimationRunsOnInsteadOfRestartingEveryTick)
{
	unsigned ship_elapsed = 0, wake_elapsed = 0;
	std::string ship_animation;
	bool sailing = false;
	std::vector<Beat> beats = new_game();
	beats.push_back(set_sail_from(table_place("boatin", "west_mooring"), true));
	beats.push_back({[] { return area_plays() && in_area("boatin"); }, [] {}});
	beats.push_back(game_test::wait_ticks(90));
	beats.push_back({[] { return true; },
		[&] {
			auto *sea = dynamic_cast<Area_Hooks_Boatin *>(current_area()->get_hooks());
			ASSERT_NE(sea, nullptr);
			sailing = sea->is_sailing();
			ship_animation = sea->get_ship_sprite()->get_animation();
			ship_elapsed = sea->get_ship_sprite()->get_elapsed();
			wake_elapsed = sea->get_wake_sprite()->get_elapsed();
		}});
	const size_t expected = beats.size();
	ASSERT_EQ(game_test::run_beats(beats, 3000), expected);
	EXPECT_TRUE(sailing);
	EXPECT_EQ(ship_animation, "stand_e");
	// 90 ticks of about 16 ms: well over a second since the ship last turned.
	EXPECT_GT(ship_elapsed, 1000u);
	EXPECT_GT(wake_elapsed, 1000u);
}

TEST_F(Voyage_GL, TheOrdersIgnoreTheBackKeyRefuseAnchorOffAnAnchorageAndAnchorAtOne)
{
	Box_Log boxes;
	bool box_stayed = false, orders_again = false;
	Point<int> deck_at{-1, -1};
	velk::Direction deck_facing = velk::DIRECTION_NONE;
	// Wins the next battle, then waits for the orders after it.
	auto win_until_orders = [] {
		auto fought = std::make_shared<bool>(false);
		return Beat{[fought] {
						if (win_battle()) {
							*fought = true;
							return false;
						}
						return *fought && choice_box_up();
					},
			[] {}};
	};
	std::vector<Beat> beats = new_game();
	beats.push_back(set_sail_from({88, 6}, true));
	beats.push_back(win_until_orders());
	beats.push_back(game_test::wait_ticks(20));
	beats.push_back({[] { return true; }, [] { test::push_key(SDLK_ESCAPE); }});
	beats.push_back(game_test::wait_ticks(30));
	beats.push_back({[] { return true; }, [&] { box_stayed = choice_box_up() && tav::sprock::guis.size() == 1; }});
	beats.push_back(choose(1)); // drop anchor at column 90
	beats.push_back({[&] {
						 boxes.look();
						 // The orders come back while the refusal goes out: the action key then
						 // would sail on.
						 if (!dialogues().empty() && !choice_box_up() && game_test::ticks_run() % 8 == 0)
							 test::push_key(SDLK_RETURN);
						 return boxes.saw(text(1282)) && dialogues().empty();
					 },
		[] {}});
	beats.push_back({[&] { return choice_box_up(); }, [&] { orders_again = true; }});
	beats.push_back(choose(0)); // sail on
	beats.push_back(win_until_orders()); // column 120, an anchorage
	beats.push_back(choose(1));
	beats.push_back({[] { return area_plays() && in_area("at_sea"); },
		[&] {
			deck_at = leader()->get_position();
			deck_facing = leader()->get_direction();
		}});
	const size_t expected = beats.size();
	ASSERT_EQ(game_test::run_beats(beats, 8000), expected)
		<< "the orders stopped early in " << (current_area() ? current_area()->get_name() : "-") << " at "
		<< (leader() ? leader()->get_position().x : -1) << " with " << tav::sprock::guis.size() << " screens";
	EXPECT_TRUE(box_stayed) << "the back key closed the orders";
	EXPECT_TRUE(orders_again);
	EXPECT_EQ(deck_at, (Point<int>{6, 14}));
	EXPECT_EQ(deck_facing, velk::DIRECTION_SOUTH);
	EXPECT_EQ(saved().boatin_pos, (Point<int>{120, 6}));
	EXPECT_TRUE(saved().boatin);
}

TEST_F(Voyage_GL, TurningBackSailsOneRowSouthThenWestOnTheFarLane)
{
	std::vector<Point<int>> tiles;
	std::vector<Beat> beats = new_game();
	beats.push_back(set_sail_from({208, 6}, true));
	beats.push_back({[] {
						 if (win_battle())
							 return false;
						 return choice_box_up() && velk::globals->battle_game == nullptr;
					 },
		[] {}});
	// The ship sets off as the answer is taken: the tile it turns on is noted then.
	Beat turn_back = choose(2);
	turn_back.act = [&tiles, answer = turn_back.act] {
		tiles.push_back(leader()->get_position());
		answer();
	};
	beats.push_back(turn_back);
	beats.push_back({[&] {
						 const Point<int> at = leader()->get_position();
						 if (tiles.empty() || tiles.back() != at)
							 tiles.push_back(at);
						 return tiles.size() >= 4;
					 },
		[] {}});
	const size_t expected = beats.size();
	ASSERT_EQ(game_test::run_beats(beats, 6000), expected) << "the ship did not sail on";
	EXPECT_FALSE(saved().boat_w);
	const std::vector<Point<int>> first = {{210, 6}, {210, 7}, {209, 7}, {208, 7}};
	EXPECT_EQ(tiles, first);
}

TEST_F(Voyage_GL, TheWesternCaptainSpeaksOnceThenAsksAndSettingSailPutsThePartyOnTheSea)
{
	Box_Log boxes;
	std::vector<Beat> beats = new_game();
	beats.push_back({area_plays, [] { saved().set_milestone_complete(beaches::milestone_ship_at_west_beach, true); }});
	beats.push_back(go_to("beach_w", table_place("beach_w", "voyage_arrival"),
		table_place("beach_w", "voyage_arrival_follower"), velk::DIRECTION_NORTH));
	beats.push_back({[] { return area_plays() && in_area("beach_w") && dialogues().empty(); },
		[] {
			// The captain stands north of the landing tile.
			place_leader(table_place("beach_w", "voyage_arrival"), velk::DIRECTION_NORTH);
			test::push_key(SDLK_RETURN);
		}});
	beats.push_back({[&] {
						 boxes.look();
						 confirm_now_and_then();
						 return in_area("boatin") && area_plays();
					 },
		[] {}});
	const size_t expected = beats.size();
	ASSERT_EQ(game_test::run_beats(beats, 6000), expected) << "the ship never sailed";
	const std::vector<std::string> said = {text(1245), text(1247), text(1249), text(1251), text(1253), text(1255),
		text(1257), text(1261), text(1368)};
	EXPECT_EQ(boxes.texts, said);
	EXPECT_TRUE(saved().is_milestone_complete(beaches::milestone_captain_met));
	EXPECT_TRUE(saved().boatin);
	EXPECT_TRUE(saved().boat_w);
}

TEST_F(Voyage_GL, WithoutTheShipTheGangwayIsClosedAndNoCrewStands)
{
	bool gangway_solid = false, crew = true, chest = false;
	std::vector<Beat> beats = new_game();
	beats.push_back(go_to("beach_w", {14, 2}, {15, 2}, velk::DIRECTION_SOUTH));
	beats.push_back({[] { return area_plays() && in_area("beach_w"); },
		[&] {
			gangway_solid = current_area()->get_tilemap()->is_solid(-1, table_place("beach_w", "gangway"));
			crew = current_area()->find_entity("captain") != nullptr ||
				   current_area()->find_entity("sailship_low") != nullptr;
			chest = current_area()->find_entity("chest") != nullptr;
		}});
	const size_t expected = beats.size();
	ASSERT_EQ(game_test::run_beats(beats, 3000), expected);
	EXPECT_TRUE(gangway_solid);
	EXPECT_FALSE(crew);
	EXPECT_TRUE(chest);
}

TEST_F(Voyage_GL, OnTheBeachesOnlyTheCrewBelowTheShoreRowSwaysWithTheShip)
{
	const struct {
		const char *beach;
		int row;
		bool sways;
	} cases[] = {
		{"beach_w", 40, false},
		{"beach_w", 41, true},
		{"beach_e", 20, false},
		{"beach_e", 21, true},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << c.beach << " row " << c.row);
		bool swayed = !c.sways;
		Point<float> pivot{-1, -1}, ship_centre{-2, -2};
		std::vector<Beat> beats = new_game();
		beats.push_back({area_plays, [] { saved().set_milestone_complete(beaches::milestone_ship_at_west_beach, true); }});
		beats.push_back(go_to(c.beach, table_place(c.beach, "voyage_arrival"),
			table_place(c.beach, "voyage_arrival_follower"), velk::DIRECTION_SOUTH));
		beats.push_back({[&] { return area_plays() && in_area(c.beach); },
			[&] { current_area()->find_entity("sailor1")->set_position({25, c.row}); }});
		beats.push_back(game_test::wait_ticks(5));
		beats.push_back({[] { return true; },
			[&] {
				auto *sailor = dynamic_cast<Sailor *>(current_area()->find_entity("sailor1"));
				ASSERT_NE(sailor, nullptr);
				swayed = sailor->uses_pivot();
				pivot = sailor->get_pivot();
				ship_centre = ship_rotation_centre(current_area()->find_entity("sailship_low"));
			}});
		const size_t expected = beats.size();
		ASSERT_EQ(game_test::run_beats(beats, 3000), expected);
		EXPECT_EQ(swayed, c.sways);
		if (c.sways) {
			EXPECT_EQ(pivot, ship_centre);
		}
		TearDown();
		SetUp();
	}
}

TEST_F(Voyage_GL, DuringAVoyageTheHoldsLadderLeadsUpToTheDeck)
{
	Point<int> up_at{-1, -1};
	velk::Direction facing = velk::DIRECTION_NONE;
	std::vector<Beat> beats = new_game();
	beats.push_back({area_plays, [] { saved().boatin = true; }});
	beats.push_back(go_to("below_deck", {2, 5}, {3, 5}, velk::DIRECTION_WEST));
	beats.push_back({[] { return area_plays() && in_area("below_deck"); }, [] { test::push_key(SDLK_LEFT); }});
	beats.push_back({[] { return area_plays() && in_area("at_sea"); },
		[&] {
			up_at = leader()->get_position();
			facing = leader()->get_direction();
		}});
	const size_t expected = beats.size();
	ASSERT_EQ(game_test::run_beats(beats, 3000), expected) << "the ladder led nowhere";
	EXPECT_EQ(up_at, (Point<int>{12, 14}));
	EXPECT_EQ(facing, velk::DIRECTION_SOUTH);
}

TEST_F(Voyage_GL, TheRailAsksToFishOnEachArrivalAndOnEachStepOverItAndACastTakesBait)
{
	int questions = 0;
	bool asking = false;
	auto count_questions = [&] {
		const bool now = [] {
			for (Dialogue_Step *box : dialogues())
				if (box->is_initialised() && box->get_text() == velk::translate(1276))
					return true;
			return false;
		}();
		if (now && !asking)
			questions++;
		asking = now;
	};
	// Answers the fishing question: the action key pages to the answers, then picks one.
	auto answer = [&](int row) {
		return Beat{[&] {
						count_questions();
						if (choice_box_up())
							return true;
						if (!dialogues().empty() && game_test::ticks_run() % 8 == 0)
							test::push_key(SDLK_RETURN);
						return false;
					},
			[row] {
				for (int i = 0; i < row; i++)
					test::push_key(SDLK_DOWN);
				test::push_key(SDLK_RETURN);
			}};
	};
	auto settle = [&] {
		return Beat{[&] {
						count_questions();
						confirm_now_and_then();
						velk::Map_Entity *lead = leader();
						auto *deck = dynamic_cast<Area_Hooks_At_Sea *>(current_area()->get_hooks());
						return area_plays() && dialogues().empty() && deck && !deck->is_fishing() &&
							   lead->get_offset().x == 0 && lead->get_offset().y == 0;
					},
			[] {}};
	};
	int bait_before = -1, bait_after = -1, fish_after = -1;
	const Point<int> rail = table_place("at_sea", "rail");
	std::vector<Beat> beats = new_game();
	beats.push_back({area_plays, [] { saved().boatin = true; }});
	beats.push_back(go_to("at_sea", {rail.x, rail.y + 1}, {rail.x + 1, rail.y + 1}, velk::DIRECTION_NORTH));
	beats.push_back({[] { return area_plays() && in_area("at_sea"); }, [] { test::push_key(SDLK_UP); }});
	beats.push_back(answer(1)); // no
	beats.push_back(settle());
	beats.push_back({[] { return true; }, [] { test::push_key(SDLK_DOWN); }});
	beats.push_back(settle());
	beats.push_back({[] { return true; }, [] { test::push_key(SDLK_UP); }}); // onto the rail again
	beats.push_back(answer(1));
	beats.push_back(settle());
	beats.push_back({[&] { return true; },
		[&] {
			saved().inventory.add(velk::globals->object_interface->make_object(velk::OBJECT_ITEM, 10, 2));
			bait_before = count_of(velk::OBJECT_ITEM, 10);
			place_leader(rail, velk::DIRECTION_NORTH);
			test::push_key(SDLK_UP); // over the rail
		}});
	beats.push_back(answer(0)); // cast
	beats.push_back(settle());
	beats.push_back({[] { return true; },
		[&] {
			bait_after = count_of(velk::OBJECT_ITEM, 10);
			fish_after = count_of(velk::OBJECT_ITEM, 13);
		}});
	const size_t expected = beats.size();
	ASSERT_EQ(game_test::run_beats(beats, 6000), expected) << "the fishing stopped early";
	EXPECT_EQ(questions, 3);
	EXPECT_EQ(bait_after, bait_before - 1);
	EXPECT_EQ(fish_after, 1);
	EXPECT_EQ(leader() ? leader()->get_position() : rail, rail) << "the step over the rail was taken";
}

// The captain's question asked while the rail's answers are up: each answer reaches the step that
// asked it. Refusing to fish gives the captain no order, and his "stay" casts no line. Then fishing
// after fishing, each ends by itself and only itself: each cast with bait lands its fish, the one
// without says there is none, and the rail asks again after each.
TEST_F(Voyage_GL, TheRailsAndTheCaptainsAnswersReachTheirOwnStepsAndEachFishingEndsByItself)
{
	const Point<int> rail = table_place("at_sea", "rail");
	auto deck = [] { return dynamic_cast<Area_Hooks_At_Sea *>(current_area()->get_hooks()); };
	struct Look {
		std::string area;
		int bait, fish;
		bool operator==(const Look &) const = default;
	};
	std::vector<Look> looks;
	Box_Log boxes;
	// The deck plays again with no fishing under way and no box up; then the bag is looked at.
	auto settle = [&] {
		return Beat{[&] {
						confirm_now_and_then();
						return game_test::leader_at_rest() && dialogues().empty() && deck() && !deck()->is_fishing();
					},
			[&] {
				looks.push_back({current_area()->get_name(), count_of(velk::OBJECT_ITEM, 10),
					count_of(velk::OBJECT_ITEM, 13)});
			}};
	};
	auto onto_the_rail_again = [&](std::vector<Beat> &beats) {
		beats.push_back({[] { return true; }, [] { test::push_key(SDLK_DOWN); }});
		beats.push_back(settle());
		beats.push_back({[] { return true; }, [] { test::push_key(SDLK_UP); }});
	};
	std::vector<Beat> beats = new_game();
	beats.push_back({area_plays,
		[] {
			saved().boatin = true;
			saved().inventory.add(velk::globals->object_interface->make_object(velk::OBJECT_ITEM, 10, 2));
		}});
	beats.push_back(go_to("at_sea", {rail.x, rail.y + 1}, {rail.x + 1, rail.y + 1}, velk::DIRECTION_NORTH));
	beats.push_back({[] { return area_plays() && in_area("at_sea"); }, [] { test::push_key(SDLK_UP); }});
	beats.push_back({[] {
						 if (!choice_box_up() && !dialogues().empty() && game_test::ticks_run() % 8 == 0)
							 test::push_key(SDLK_RETURN);
						 return game_test::top<Positioned_Multiple_Choice_GUI>() != nullptr;
					 },
		[&] { deck()->talk_to_captain(); }});
	beats.push_back(choose(1)); // the rail's: no
	beats.push_back(choose(2)); // the captain's: stay
	beats.push_back(settle());
	for (int cast = 0; cast < 3; cast++) { // two with bait, the third with none left
		onto_the_rail_again(beats);
		beats.push_back(choose(0));
		beats.push_back(settle());
	}
	const size_t expected = beats.size();
	ASSERT_EQ(game_test::run_beats(beats, 8000, [&] { boxes.look(); }), expected) << "the deck stopped early";
	const std::vector<Look> expected_looks = {
		{"at_sea", 2, 0}, // after the two answers
		{"at_sea", 2, 0}, // stepped off the rail
		{"at_sea", 1, 1}, // the first cast
		{"at_sea", 1, 1},
		{"at_sea", 0, 2}, // the second
		{"at_sea", 0, 2},
		{"at_sea", 0, 2}, // the third, without bait
	};
	EXPECT_EQ(looks, expected_looks);
	EXPECT_TRUE(boxes.saw(text(1372))) << "the captain did not answer his stay";
	EXPECT_FALSE(boxes.saw(text(1370))) << "the refusal to fish turned the ship back";
	EXPECT_FALSE(boxes.saw(text(1368))) << "the ship sailed on";
	EXPECT_TRUE(boxes.saw(text(1432))) << "the cast without bait said nothing";
}

// The game may end (the window closed) while a line is out: nothing of the cast outlives it.
TEST_F(Voyage_GL, TheGameEndsCleanlyWhileALineIsOut)
{
	bool casting = false;
	const Point<int> rail = table_place("at_sea", "rail");
	std::vector<Beat> beats = new_game();
	beats.push_back({area_plays,
		[] {
			saved().boatin = true;
			saved().inventory.add(velk::globals->object_interface->make_object(velk::OBJECT_ITEM, 10, 1));
		}});
	beats.push_back(go_to("at_sea", rail, {rail.x + 1, rail.y + 1}, velk::DIRECTION_NORTH));
	beats.push_back({[] { return area_plays() && in_area("at_sea"); }, [] { test::push_key(SDLK_UP); }});
	beats.push_back(choose(0));
	beats.push_back(game_test::wait_ticks(40));
	beats.push_back({[] { return true; },
		[&] {
			auto *deck = dynamic_cast<Area_Hooks_At_Sea *>(current_area()->get_hooks());
			casting = deck != nullptr && deck->is_fishing();
		}});
	const size_t expected = beats.size();
	ASSERT_EQ(game_test::run_beats(beats, 3000), expected);
	EXPECT_TRUE(casting) << "the line was not out when the game ended";
}

// ---- whole trips with a party of two ----

// The rotating autosave files present in the settings folder.
int autosave_files()
{
	int files = 0;
	for (int slot = 0; slot < num_autosaves; slot++)
		if (std::ifstream(save_filename(slot, "auto")).good())
			files++;
	return files;
}

void remove_autosaves()
{
	for (int slot = 0; slot < num_autosaves; slot++)
		std::remove(save_filename(slot, "auto").c_str());
}

// The leader steps onto the tile from a free tile beside it, facing it. Standing on it already
// (as on arriving by it), the leader first steps off, so that it counts as stepped onto.
std::vector<Beat> step_onto(Point<int> tile)
{
	auto side = std::make_shared<Point<int>>(-1, -1);
	auto facing = std::make_shared<velk::Direction>(velk::DIRECTION_NONE);
	return {{game_test::leader_at_rest,
				[tile, side, facing] {
					const struct {
						Point<int> from;
						velk::Direction facing, away;
					} sides[] = {
						{{tile.x, tile.y - 1}, velk::DIRECTION_SOUTH, velk::DIRECTION_NORTH},
						{{tile.x - 1, tile.y}, velk::DIRECTION_EAST, velk::DIRECTION_WEST},
						{{tile.x + 1, tile.y}, velk::DIRECTION_WEST, velk::DIRECTION_EAST},
						{{tile.x, tile.y + 1}, velk::DIRECTION_NORTH, velk::DIRECTION_SOUTH},
					};
					tav::gfx::Tilemap *map = current_area()->get_tilemap();
					for (const auto &s : sides) {
						if (map->is_solid(-1, s.from)) // as every tile off the map
							continue;
						*side = s.from;
						*facing = s.facing;
						if (leader()->get_position() == tile) {
							place_leader(tile, s.away);
							test::push_key(game_test::key_for(s.away));
						}
						else {
							place_leader(s.from, s.facing);
						}
						return;
					}
					ADD_FAILURE() << "no free tile beside " << tile.x << "," << tile.y;
				}},
		{[side] { return game_test::leader_at_rest() && leader()->get_position() == *side; },
			[side, facing] {
				place_leader(*side, *facing);
				// The partner goes along instead of standing in the way.
				if (velk::Map_Entity *partner = follower()) {
					partner->set_position(*side);
					partner->set_offset({0, 0});
				}
				test::push_key(game_test::key_for(*facing));
			}}};
}

// Brann joins as after the first battle, beside the leader.
Beat party_of_two()
{
	return {area_plays, [] {
				const Point<int> at = leader()->get_position();
				game_test::join_second_member({at.x + 1, at.y});
			}};
}

// Wins any battle at once, loses none; confirms boxes and picks the first row now and then.
bool sail_on()
{
	if (win_battle())
		return false;
	confirm_now_and_then();
	return true;
}

// The autosave thread runs as in the program; every test starts with none written.
class Voyage_Autosave_GL : public Voyage_GL {
protected:
	void SetUp() override
	{
		Voyage_GL::SetUp();
		start_autosave_thread();
	}
	void TearDown() override
	{
		end_autosave_thread();
		Voyage_GL::TearDown();
	}
};

// Coming into the hold, onto the deck or first ashore in the east, the area's own autosave is the
// only one: the usual autosave on entering would write the same game again and push an older
// autosave out of the five.
TEST_F(Voyage_Autosave_GL, EachEntryIntoTheShipOrFirstOntoTheEasternBeachWritesOneAutosave)
{
	struct Entry {
		std::string area;
		int autosaves = -1;
	};
	std::vector<Entry> entries;
	// Once the party stands in the area: every autosave written (the thread finishes any it
	// holds), counted and cleared for the next entry.
	auto count_in = [&](const std::string &area) {
		return std::vector<Beat>{{[area] { return area_plays() && in_area(area); }, [] {}}, game_test::wait_ticks(30),
			{[] { return true; },
				[&entries, area] {
					end_autosave_thread();
					entries.push_back({area, autosave_files()});
					remove_autosaves();
					start_autosave_thread();
				}}};
	};
	auto add = [](std::vector<Beat> &to, std::vector<Beat> more) { to.insert(to.end(), more.begin(), more.end()); };
	bool greeted = false;
	std::vector<Beat> beats = new_game();
	beats.push_back(party_of_two());
	beats.push_back({area_plays, [] {
						 saved().set_milestone_complete(10, true);
						 saved().set_milestone_complete(11, true);
						 saved().set_milestone_complete(beaches::milestone_ship_at_west_beach, true);
					 }});
	beats.push_back(game_test::fade_to("beach_w", table_place("beach_w", "voyage_arrival"),
		table_place("beach_w", "voyage_arrival_follower"), velk::DIRECTION_SOUTH));
	add(beats, count_in("beach_w"));
	// Ashore: down into the hold and up again.
	add(beats, step_onto(table_place("beach_w", "hatch")));
	add(beats, count_in("below_deck"));
	add(beats, step_onto(table_place("below_deck", "ladder")));
	add(beats, count_in("beach_w"));
	// At sea: down from the deck into the hold and up onto the deck again.
	beats.push_back({area_plays, [] { saved().boatin = true; }});
	beats.push_back(game_test::fade_to("at_sea", table_place("at_sea", "voyage_arrival"),
		table_place("at_sea", "voyage_arrival_follower"), velk::DIRECTION_SOUTH));
	add(beats, count_in("at_sea"));
	add(beats, step_onto(table_place("at_sea", "hatch")));
	add(beats, count_in("below_deck"));
	add(beats, step_onto(table_place("below_deck", "ladder")));
	add(beats, count_in("at_sea"));
	// The last stretch east after the sea boss, and the first landing there.
	beats.push_back({area_plays, [] { saved().boatin_done = true; }});
	beats.push_back(set_sail_from({378, 6}, true));
	beats.push_back({[&] {
						 greeted = greeted || game_test::queued(text(1284) + "^" + text(1285));
						 return sail_on() && in_area("beach_e") && area_plays();
					 },
		[] {}});
	add(beats, count_in("beach_e"));
	const size_t expected = beats.size();
	std::string stopped_in;
	std::function<void()> where = [&] {
		stopped_in = current_area() ? current_area()->get_name() : "-";
		if (leader())
			stopped_in += " at " + std::to_string(leader()->get_position().x) + "," +
						  std::to_string(leader()->get_position().y);
	};
	ASSERT_EQ(game_test::run_beats(beats, 8000, where), expected) << "the entries stopped early in " << stopped_in;
	const std::vector<std::pair<std::string, int>> seen = [&] {
		std::vector<std::pair<std::string, int>> v;
		for (const Entry &e : entries)
			v.push_back({e.area, e.autosaves});
		return v;
	}();
	const std::vector<std::pair<std::string, int>> one_each = {{"beach_w", 1}, {"below_deck", 1}, {"beach_w", 1},
		{"at_sea", 1}, {"below_deck", 1}, {"at_sea", 1}, {"beach_e", 1}};
	EXPECT_EQ(seen, one_each);
	EXPECT_TRUE(saved().is_milestone_complete(26));
	EXPECT_TRUE(greeted) << "the captain did not greet the first landing";
}

// Fells every member of the party in the battle under way; true while one is up.
bool lose_battle()
{
	velk::Battle_Game *battle = velk::globals->battle_game;
	if (battle == nullptr)
		return false;
	if (!battle->is_gameover())
		for (velk::Battle_Entity *member : battle->get_players())
			if (member->get_stats()->hp > 0)
				member->take_damage(member->get_stats()->hp, velk::Battle_Entity::DAMAGE_HIT, 0);
	return true;
}

bool retry_question_up()
{
	return !tav::sprock::guis.empty() && dynamic_cast<Yes_No_GUI *>(tav::sprock::guis.back()) != nullptr;
}

// The sea boss beats the party; "yes" to fighting again brings the game back as it stood when
// the boss rose: the boss rises at once on the same tile of the sea, and beaten this time it lets
// the ship sail on to the eastern beach, where the party lands; it never rises again.
TEST_F(Voyage_GL, ALostSeaBossBattleRetriedRisesOnItsTileAgainAndWonTheShipLandsEast)
{
	const Point<int> boss_tile{voyage::boss_column, table_place("boatin", "west_mooring").y};
	struct Rise {
		Point<int> at{-1, -1};
		bool retrying = false;
		bool boss_done = false;
	};
	std::vector<Rise> rises;
	std::vector<int> other_battles;
	bool asked = false, stored_before_rise = false;
	Point<int> landed{-1, -1}, partner_landed{-1, -1};
	std::vector<Beat> beats = new_game();
	beats.push_back(party_of_two());
	beats.push_back(set_sail_from({voyage::boss_column - 12, 6}, true));
	// The sea boss rises and fells the party.
	beats.push_back({[&] {
						 velk::Battle_Game *battle = velk::globals->battle_game;
						 if (battle == nullptr) {
							 confirm_now_and_then();
							 return false;
						 }
						 if (rises.empty()) {
							 if (dynamic_cast<Battle_Monster *>(battle) == nullptr)
								 other_battles.push_back(leader()->get_position().x);
							 rises.push_back({leader()->get_position(), velk::globals->retrying_boss, saved().boatin_done});
							 stored_before_rise =
								 velk::globals->retry_boss_save.find("\"boatin_done\": false") != std::string::npos;
						 }
						 lose_battle();
						 if (game_test::ticks_run() % 8 == 0)
							 test::push_key(SDLK_RETURN);
						 return battle->is_gameover();
					 },
		[] {}});
	beats.push_back({retry_question_up, [&] { asked = true; }});
	beats.push_back({[] {
						 if (retry_question_up() && game_test::ticks_run() % 8 == 0)
							 test::push_key(SDLK_RETURN); // "yes"
						 return velk::globals->battle_game != nullptr && !retry_question_up() &&
								velk::globals->area_game != nullptr;
					 },
		[&] {
			velk::Battle_Game *battle = velk::globals->battle_game;
			if (dynamic_cast<Battle_Monster *>(battle) == nullptr)
				other_battles.push_back(leader() ? leader()->get_position().x : -1);
			rises.push_back({leader() ? leader()->get_position() : Point<int>{-1, -1}, velk::globals->retrying_boss,
				saved().boatin_done});
		}});
	// This time the party wins and the ship sails on.
	beats.push_back({[&] {
						 velk::Battle_Game *battle = velk::globals->battle_game;
						 if (battle != nullptr && dynamic_cast<Battle_Monster *>(battle) == nullptr &&
							 (other_battles.empty() || other_battles.back() != leader()->get_position().x))
							 other_battles.push_back(leader()->get_position().x);
						 if (!sail_on())
							 return false;
						 return in_area("beach_e") && area_plays();
					 },
		[&] {
			landed = leader()->get_position();
			partner_landed = follower() ? follower()->get_position() : Point<int>{-1, -1};
		}});
	const size_t expected = beats.size();
	ASSERT_EQ(game_test::run_beats(beats, 6000), expected)
		<< "the retried voyage stopped early in " << (current_area() ? current_area()->get_name() : "-");
	EXPECT_TRUE(asked);
	ASSERT_EQ(rises.size(), 2u);
	EXPECT_EQ(rises[0].at, boss_tile);
	EXPECT_FALSE(rises[0].retrying);
	EXPECT_TRUE(rises[0].boss_done);
	EXPECT_TRUE(stored_before_rise) << "the stored game has the boss risen already";
	EXPECT_EQ(rises[1].at, boss_tile) << "the retried battle rose elsewhere";
	EXPECT_TRUE(rises[1].retrying);
	EXPECT_TRUE(rises[1].boss_done) << "the boss could rise a third time";
	EXPECT_TRUE(other_battles.empty()) << "a sea battle came at column " << other_battles.front();
	EXPECT_EQ(landed, (Point<int>{6, 24}));
	EXPECT_EQ(partner_landed, (Point<int>{7, 24}));
	EXPECT_FALSE(velk::globals->retrying_boss);
	EXPECT_FALSE(saved().boatin);
	EXPECT_FALSE(saved().boat_w);
	EXPECT_TRUE(saved().boatin_done);
	EXPECT_EQ(velk::globals->instance->players.size(), 2u);
}

// The voyage west, by the captain's word at the eastern beach after the first landing there, or
// after turning back before the sea boss: no sea battle on the way, the ship turns about past the
// eastern mooring, keeps to the far lane, turns in at the west end and the party lands on the
// western beach.
TEST_F(Voyage_GL, TheWestwardVoyageMeetsNoBattleKeepsToTheFarLaneAndLandsWest)
{
	const struct {
		const char *name;
		bool from_east_beach;
		Point<int> from;
		bool boss_done;
	} trips[] = {
		{"from the eastern beach", true, table_place("boatin", "east_mooring"), true},
		{"turned back before the sea boss", false, {200, 7}, false},
	};
	for (const auto &trip : trips) {
		SCOPED_TRACE(trip.name);
		std::vector<int> battle_columns;
		std::vector<Point<int>> tiles;
		Point<int> landed{-1, -1}, partner_landed{-1, -1};
		std::vector<Beat> beats = new_game();
		beats.push_back(party_of_two());
		if (trip.from_east_beach) {
			// The ship lies in the east as the first voyage left it.
			beats.push_back({area_plays, [&trip] {
								 Ferrowyn_Globals::Instance &s = saved();
								 for (int ms : {10, 11, 20, 25, 26})
									 s.set_milestone_complete(ms, true);
								 s.boatin_done = trip.boss_done;
								 s.boat_w = false;
								 s.boatin_pos = trip.from;
								 s.boatin_direction = velk::DIRECTION_EAST;
							 }});
			beats.push_back(game_test::fade_to("beach_e", table_place("beach_e", "voyage_arrival"),
				table_place("beach_e", "voyage_arrival_follower"), velk::DIRECTION_SOUTH));
			// The captain stands north of the landing tile: ask him, and sail back west.
			beats.push_back({[] { return game_test::plays_in("beach_e") && dialogues().empty(); },
				[] {
					place_leader(table_place("beach_e", "voyage_arrival"), velk::DIRECTION_NORTH);
					test::push_key(SDLK_RETURN);
				}});
			beats.push_back(choose(0));
		}
		else {
			beats.push_back({area_plays, [&trip] { saved().boatin_done = trip.boss_done; }});
			beats.push_back(set_sail_from(trip.from, false));
		}
		beats.push_back({[&] {
							 if (in_area("boatin") && leader() != nullptr) {
								 const Point<int> at = leader()->get_position();
								 if (velk::globals->battle_game != nullptr &&
									 (battle_columns.empty() || battle_columns.back() != at.x))
									 battle_columns.push_back(at.x);
								 if (tiles.empty() || tiles.back() != at)
									 tiles.push_back(at);
							 }
							 if (!sail_on())
								 return false;
							 return in_area("beach_w") && area_plays();
						 },
			[&] {
				landed = leader()->get_position();
				partner_landed = follower() ? follower()->get_position() : Point<int>{-1, -1};
			}});
		const size_t expected = beats.size();
		ASSERT_EQ(game_test::run_beats(beats, 6000), expected)
			<< "the trip west stopped early in " << (current_area() ? current_area()->get_name() : "-") << " at "
			<< (leader() ? leader()->get_position().x : -1);
		EXPECT_TRUE(battle_columns.empty()) << "a sea battle came at column " << battle_columns.front();
		// The turns of the route, in order, and nothing off the far lane between them.
		const Point<int> east_turn = table_place("boatin", "east_turn"), west_turn = table_place("boatin", "west_turn");
		const Point<int> west_mooring = table_place("boatin", "west_mooring");
		std::vector<Point<int>> turns;
		bool off_lane = false;
		for (const Point<int> &at : tiles) {
			if (at.x == east_turn.x || at.x == west_turn.x || at == west_mooring)
				turns.push_back(at);
			else if (at.y != west_turn.y && at != trip.from)
				off_lane = true;
		}
		// Round the eastern end one column past the mooring, down to the far lane, west along it, and up into the
		// western mooring.
		std::vector<Point<int>> expected_turns;
		if (trip.from_east_beach)
			expected_turns = {{386, 6}, {386, 7}};
		for (Point<int> turn : {Point<int>{7, 7}, Point<int>{7, 6}, Point<int>{8, 6}})
			expected_turns.push_back(turn);
		EXPECT_EQ(turns, expected_turns);
		EXPECT_FALSE(off_lane) << "the ship left the far lane";
		EXPECT_EQ(landed, (Point<int>{6, 44}));
		EXPECT_EQ(partner_landed, (Point<int>{7, 44}));
		EXPECT_TRUE(saved().boat_w);
		EXPECT_FALSE(saved().boatin);
		EXPECT_EQ(saved().boatin_pos, west_mooring);
		TearDown();
		SetUp();
	}
}

} // namespace

namespace {

// The beaches' and the voyage's scenes as a player meets them, each from a story standing just before it (the
// ship sets sail a few columns before the battle that leads on deck), and the milestones each leaves set or
// clears: the western captain met once; the battle at column 300 leads on deck, where the captain's warning
// takes its milestone back from a party without the Rune; the first arrival on the eastern beach, which also
// ends the desert's flag.
TEST_F(Voyage_GL, EachSceneOfTheBeachesAndTheVoyageLeavesItsMilestonesSet)
{
	const Point<int> mooring = table_place("boatin", "west_mooring");
	// Confirms a box still up every few ticks; whether one is. Only such a box takes the key: one more would
	// reach the captain the leader faces and ask him again.
	auto confirm_boxes_up = [] {
		for (Dialogue_Step *box : dialogues())
			if (box->is_initialised() && !box->is_done()) {
				if (game_test::ticks_run() % 8 == 0)
					test::push_key(SDLK_RETURN);
				return true;
			}
		return false;
	};
	// The party faces away from the captains when it lands: a key for a box never reaches them.
	const Beat boxes_read = {[confirm_boxes_up] { return !confirm_boxes_up() && area_plays() && dialogues().empty(); },
		[] {}};
	auto talk_to_the_western_captain = [confirm_boxes_up] {
		return std::vector<Beat>{{[] { return area_plays() && in_area("beach_w") && dialogues().empty(); },
									 [] {
										 place_leader(table_place("beach_w", "voyage_arrival"), velk::DIRECTION_NORTH);
										 test::push_key(SDLK_RETURN);
									 }},
			choose(1), // not yet
			{[confirm_boxes_up] { return !confirm_boxes_up() && area_plays() && dialogues().empty(); }, [] {}}};
	};
	// From a few columns before it, the ship sails into the battle at column 300, wins it and lands the party
	// on deck; there every box is read.
	auto battle_before_the_deck = [mooring, confirm_boxes_up](bool with_rune) {
		return std::vector<Beat>{{area_plays,
									 [with_rune] {
										 velk::Inventory &bag = saved().inventory;
										 const velk::Object rune = velk::globals->object_interface->make_object(
											 velk::OBJECT_SPECIAL, 6, 1);
										 const int slot = bag.find(rune);
										 if (with_rune && slot < 0)
											 bag.add(rune);
										 if (!with_rune && slot >= 0)
											 bag.remove(slot, 1);
									 }},
			set_sail_from({285, mooring.y}, true),
			{[] {
				 if (win_battle())
					 return false;
				 return in_area("at_sea") && area_plays();
			 },
				[] {}},
			// The captain's warning, if any, read.
			game_test::wait_ticks(30),
			{[confirm_boxes_up] { return !confirm_boxes_up() && area_plays() && dialogues().empty(); }, [] {}}};
	};
	auto join = [](std::vector<Beat> first, const std::vector<Beat> &more) {
		first.insert(first.end(), more.begin(), more.end());
		return first;
	};
	const Point<int> east_landing = table_place("beach_e", "voyage_arrival");
	const Point<int> east_landing_follower = table_place("beach_e", "voyage_arrival_follower");
	const Point<int> west_landing = table_place("beach_w", "voyage_arrival");
	const Point<int> west_landing_follower = table_place("beach_w", "voyage_arrival_follower");
	std::vector<game_test::Milestone_Scene> scenes;
	scenes.push_back({"the western captain met",
		{20},
		join({go_to("beach_w", west_landing, west_landing_follower, velk::DIRECTION_NORTH), arrive("beach_w")},
			talk_to_the_western_captain()),
		{25}});
	scenes.push_back({"the western captain again", {}, talk_to_the_western_captain(), {}});
	// Those who reach the ship have talked after their first two battles.
	scenes.push_back({"the battle at column 300 without the Rune", {10, 11}, battle_before_the_deck(false), {}});
	scenes.push_back({"the battle at column 300 with the Rune", {}, battle_before_the_deck(true), {28}});
	scenes.push_back({"the first landing on the eastern beach, from the desert's edge",
		{29},
		{go_to("beach_e", east_landing, east_landing_follower, velk::DIRECTION_SOUTH), arrive("beach_e"),
			game_test::wait_ticks(30), boxes_read},
		{26}, {29}});
	scenes.push_back({"the eastern beach again",
		{},
		{go_to("beach_w", west_landing, west_landing_follower, velk::DIRECTION_SOUTH), arrive("beach_w"),
			go_to("beach_e", east_landing, east_landing_follower, velk::DIRECTION_SOUTH), arrive("beach_e"),
			game_test::wait_ticks(60), boxes_read},
		{}});
	std::vector<Beat> beats = Voyage_GL::new_game();
	beats.push_back({area_plays, [] { game_test::join_second_member(leader()->get_position() + Point<int>{0, 1}); }});
	game_test::run_milestone_table("the voyage", beats, scenes, 20000,
		[] { return area_plays() && dialogues().empty() && !velk::are_presses_paused(); });
}

} // namespace
