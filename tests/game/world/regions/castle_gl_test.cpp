// The castle in the whole game, driven through SDL's queue on the test's clock: the guards on
// the road north before and after the queen's audience, the free beds of the quarters, the
// scroll dealer's gift and the audience itself.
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
#include "harness_map.h"
#include "sprock/mt19937ar.h"
#include "velk/area.h"
#include "velk/area_game.h"
#include "velk/globals.h"
#include "velk/instance.h"
#include "velk/inventory.h"
#include "velk/map_entity.h"
#include "world/area_factory.h"
#include "world/regions/castle.h"

namespace {

using game_test::Beat;
using game_test::close_boxes;
using game_test::current_area;
using game_test::fade_to;
using game_test::follower;
using game_test::leader;
using game_test::plays_in;
using game_test::queued;
using game_test::saved;
using game_test::showing;
using game_test::start_new_game;
using game_test::step_from;
using game_test::text;
using tav::util::Point;

// Every test here builds a list of beats that game_test::run_beats works through in order while
// the game runs; run_beats returns how many finished, so a beat whose condition never comes true
// shows up as a count below the list's size.
class Castle_GL : public game_test::Play_Window {
protected:
	void SetUp() override
	{
		Play_Window::SetUp();
		// The seed is set after the base set-up, so the random draws the test itself causes start
		// from this same seed in every test, whatever the base set-up drew.
		tav::util::srand(4321);
	}

	// The new game, its opening over, with Brann in the party.
	std::vector<Beat> begin()
	{
		return {start_new_game(), close_boxes(), game_test::opening_over(),
			{game_test::area_plays, [] {
				 // The partner is joined on the tile just south of the leader; later tests rely on
				 // follower() being non-null.
				 const Point<int> at = leader()->get_position();
				 game_test::join_second_member({at.x, at.y + 1});
			 }}};
	}
};

TEST_F(Castle_GL, TheGuardsTurnTheLeaderBackFromTheRoadNorthUntilTheAudienceButNeverThePartner)
{
	const struct {
		Point<int> from, to;
	} steps[] = {
		{{15, 9}, {15, 8}},  // the west end of the guarded rows
		{{44, 9}, {44, 8}},  // the east end, far from the guards
		{{24, 9}, {24, 8}},  // the road itself
	};
	struct Seen {
		Point<int> before_audience{-1, -1}, after_audience{-1, -1};
		bool refused = false;
	};
	// The vector is never resized after this, so the pointers taken into it for the beats stay
	// valid until the run ends.
	std::vector<Seen> seen(std::size(steps));
	// This starts at true so that, if the beat that asks never runs, the EXPECT_FALSE below still
	// fails.
	bool partner_refused = true;
	std::vector<Beat> beats = begin();
	beats.push_back(fade_to("castle_back", {30, 20}, {30, 21}, velk::DIRECTION_NORTH));
	beats.push_back({[] { return plays_in("castle_back"); },
		[&] {
			// The partner's steps are never the guards' business.
			velk::Map_Entity *partner = follower();
			ASSERT_NE(partner, nullptr);
			// The area's hooks are asked directly about the partner's step onto the road at (24,
			// 8), with no key pressed; the result must be false.
			partner_refused = current_area()->get_hooks()->try_tile(partner, {24, 8});
		}});
	for (size_t i = 0; i < std::size(steps); i++) {
		Seen *into = &seen[i];
		const auto step = steps[i];
		beats.push_back(step_from(step.from, velk::DIRECTION_NORTH, SDLK_UP));
		beats.push_back({[] { return queued(text(1558)); }, [into] { into->refused = true; }});
		beats.push_back(close_boxes());
		// Recorded once area mode plays again after the box closes; the leader must still be on
		// the step's start tile.
		beats.push_back({[] { return plays_in("castle_back"); },
			[into] { into->before_audience = leader()->get_position(); }});
	}
	// The milestone is set directly instead of playing the audience; the last two tests play the
	// audience itself.
	beats.push_back({game_test::area_plays, [] { saved().set_milestone_complete(castle::milestone_audience, true); }});
	for (size_t i = 0; i < std::size(steps); i++) {
		Seen *into = &seen[i];
		const auto step = steps[i];
		beats.push_back(step_from(step.from, velk::DIRECTION_NORTH, SDLK_UP));
		// The condition waits for the leader to stand on row 8, so a refusal after the audience
		// stalls the run here.
		beats.push_back({[step] { return plays_in("castle_back") && leader()->get_position() == step.to; },
			[into] {
				into->after_audience = leader()->get_position();
				// A refusal still queued after the audience clears the flag, which then fails the
				// check on refused.
				if (queued(text(1558)))
					into->refused = false;
			}});
	}
	const size_t expected = beats.size();
	const size_t done = game_test::run_beats(beats, 12000);
	EXPECT_EQ(done, expected) << "the walk stopped early";
	EXPECT_FALSE(partner_refused);
	for (size_t i = 0; i < std::size(steps); i++) {
		SCOPED_TRACE(i);
		EXPECT_TRUE(seen[i].refused) << "no guard spoke";
		EXPECT_EQ(seen[i].before_audience, steps[i].from);
		EXPECT_EQ(seen[i].after_audience, steps[i].to);
	}
}

// No game is run: the quarters' hooks are made from the area factory and asked about each tile and
// facing. For example, (3, 3) offers rest facing west and facing east, while (3, 5) facing north,
// between the beds' feet, offers none.
TEST_F(Castle_GL, EachTileBesideABedFacingItOffersTheFreeRestAndNoOtherDoes)
{
	const struct {
		Point<int> tile;
		velk::Direction facing;
		bool rest;
	} spots[] = {
		{{1, 4}, velk::DIRECTION_EAST, true},
		{{2, 5}, velk::DIRECTION_NORTH, true},
		{{3, 3}, velk::DIRECTION_WEST, true},
		{{3, 3}, velk::DIRECTION_EAST, true},
		{{3, 4}, velk::DIRECTION_WEST, true},
		{{3, 4}, velk::DIRECTION_EAST, true},
		{{4, 5}, velk::DIRECTION_NORTH, true},
		{{5, 3}, velk::DIRECTION_WEST, true},
		{{5, 4}, velk::DIRECTION_WEST, true},
		{{3, 2}, velk::DIRECTION_SOUTH, false}, // above the beds
		{{2, 4}, velk::DIRECTION_NORTH, false}, // on a bed
		{{1, 4}, velk::DIRECTION_NORTH, false},
		{{3, 5}, velk::DIRECTION_NORTH, false}, // between the beds' feet
		{{1, 3}, velk::DIRECTION_EAST, false},
	};
	velk::Area area("castle_quarters");
	// The hooks are declared after the area, so they are destroyed before it.
	std::unique_ptr<Area_Hooks_Ferrowyn> hooks(make_area_hooks("castle_quarters", &area));
	// The cast checks that the factory made quarters hooks; the ASSERT stops the test before a
	// null pointer is used.
	auto *quarters = dynamic_cast<Area_Hooks_Castle_Quarters *>(hooks.get());
	ASSERT_NE(quarters, nullptr);
	for (const auto &spot : spots) {
		SCOPED_TRACE(testing::Message() << "(" << spot.tile.x << "," << spot.tile.y << ") facing " << spot.facing);
		EXPECT_EQ(quarters->faces_bed(spot.tile, spot.facing), spot.rest);
	}
}

TEST_F(Castle_GL, FacingABedAndPressingTheActionKeyAsksToRestForFree)
{
	bool asked = false;
	std::vector<Beat> beats = begin();
	beats.push_back(fade_to("castle_quarters", {4, 9}, {4, 10}, velk::DIRECTION_NORTH));
	beats.push_back({[] { return plays_in("castle_quarters"); }, [] {}});
	beats.push_back(close_boxes());
	// (3, 4) facing west is one of the spots the table above expects to offer rest.
	beats.push_back(step_from({3, 4}, velk::DIRECTION_WEST, SDLK_RETURN));
	beats.push_back({[] { return queued(text(1262)); }, [&] { asked = true; }});
	const size_t expected = beats.size();
	EXPECT_EQ(game_test::run_beats(beats, 6000), expected) << "no rest was offered";
	EXPECT_TRUE(asked);
}

// The three dealers answer at x 2, 4 and 6 on row 6, facing north; the tiles between them, a wrong
// facing and the row behind get no answer, and no shop may open for them.
TEST_F(Castle_GL, EachDealerSellsOnlyToTheLeaderFacingHimFromAcrossTheCounter)
{
	const struct {
		Point<int> tile;
		velk::Direction facing;
		int greeting; // 0: nobody answers
	} spots[] = {
		{{2, 6}, velk::DIRECTION_NORTH, 1565},
		{{4, 6}, velk::DIRECTION_NORTH, 1567},
		{{6, 6}, velk::DIRECTION_NORTH, 1569},
		{{3, 6}, velk::DIRECTION_NORTH, 0},
		{{5, 6}, velk::DIRECTION_NORTH, 0},
		{{2, 6}, velk::DIRECTION_EAST, 0},
		{{4, 7}, velk::DIRECTION_NORTH, 0},
	};
	struct Seen {
		int greeting = -1;
		bool shop = false;
	};
	std::vector<Seen> seen(std::size(spots));
	std::vector<Beat> beats = begin();
	beats.push_back(fade_to("castle_shop", {4, 9}, {4, 10}, velk::DIRECTION_NORTH));
	beats.push_back({[] { return plays_in("castle_shop"); }, [] {}});
	beats.push_back(close_boxes());
	for (size_t i = 0; i < std::size(spots); i++) {
		const auto spot = spots[i];
		Seen *into = &seen[i];
		beats.push_back(step_from(spot.tile, spot.facing, SDLK_RETURN));
		beats.push_back(game_test::wait_ticks(40));
		// All three greetings are checked; if more than one were queued, the last id in this list
		// would win, and 0 means none.
		beats.push_back({[] { return true; },
			[into] {
				into->greeting = 0;
				for (int id : {1565, 1567, 1569})
					if (queued(text(id)))
						into->greeting = id;
			}});
		// With no greeting expected, the shop beats are skipped and the next spot's step follows
		// at once.
		if (spot.greeting == 0)
			continue;
		// The greeting closed, the shop opens; the back key leaves it.
		beats.push_back({[into] {
							 if (velk::globals->shop_game != nullptr) {
								 into->shop = true;
								 return true;
							 }
							 // Return is pushed only every 8 ticks while the shop is not yet open,
							 // to close the greeting.
							 if (game_test::ticks_run() % 8 == 0)
								 test::push_key(SDLK_RETURN);
							 return false;
						 },
			[] {}});
		beats.push_back(game_test::wait_ticks(30));
		beats.push_back({[] {
							 if (velk::globals->shop_game == nullptr && game_test::area_plays())
								 return true;
							 // Escape is pushed every 10 ticks until the shop game is gone and
							 // area mode plays again.
							 if (game_test::ticks_run() % 10 == 0)
								 test::push_key(SDLK_ESCAPE);
							 return false;
						 },
			[] {}});
		beats.push_back(close_boxes());
	}
	const size_t expected = beats.size();
	EXPECT_EQ(game_test::run_beats(beats, 12000), expected) << "the visits stopped early";
	for (size_t i = 0; i < std::size(spots); i++) {
		SCOPED_TRACE(testing::Message() << "(" << spots[i].tile.x << "," << spots[i].tile.y << ") facing "
										<< spots[i].facing);
		EXPECT_EQ(seen[i].greeting, spots[i].greeting);
		// A shop must have opened exactly at the spots that have a greeting.
		EXPECT_EQ(seen[i].shop, spots[i].greeting != 0);
	}
}

TEST_F(Castle_GL, TheScrollDealerGivesHisScrollOnTheFirstTalkOnly)
{
	bool gift_line = false, later_line = false;
	int scrolls_after_first = -1, scrolls_after_second = -1;
	// Counts the inventory stack matching an item object made with id 15 and quantity 1; a
	// negative slot from find counts as none.
	auto count_scrolls = [] {
		velk::Object scroll = velk::globals->object_interface->make_object(velk::OBJECT_ITEM, 15, 1);
		const int slot = saved().inventory.find(scroll);
		return slot < 0 ? 0 : saved().inventory.get_all()[slot].quantity;
	};
	// Turning the leader west, away from the dealer in the east, keeps a later Return from
	// starting the talk again.
	auto look_away = [] { leader()->set_direction(velk::DIRECTION_WEST, true, false); };
	std::vector<Beat> beats = begin();
	// Scrolls were explained elsewhere already: no question follows the gift.
	beats.push_back({game_test::area_plays, [] { saved().set_milestone_complete(27, true); }});
	beats.push_back(fade_to("castle_scroll_dealer", {8, 12}, {7, 12}, velk::DIRECTION_SOUTH));
	beats.push_back({[] { return plays_in("castle_scroll_dealer"); }, [] {}});
	beats.push_back(close_boxes());
	beats.push_back(step_from({8, 13}, velk::DIRECTION_EAST, SDLK_RETURN));
	beats.push_back({[] { return showing(text(1562)); },
		[&, look_away] {
			gift_line = true;
			look_away();
		}});
	beats.push_back(close_boxes());
	beats.push_back({game_test::area_plays, [&] { scrolls_after_first = count_scrolls(); }});
	beats.push_back(step_from({8, 13}, velk::DIRECTION_EAST, SDLK_RETURN));
	beats.push_back({[] { return showing(text(1560)); },
		[&, look_away] {
			later_line = true;
			look_away();
		}});
	beats.push_back(close_boxes());
	beats.push_back({game_test::area_plays, [&] { scrolls_after_second = count_scrolls(); }});
	const size_t expected = beats.size();
	EXPECT_EQ(game_test::run_beats(beats, 8000), expected) << "the talk stopped early";
	EXPECT_TRUE(gift_line);
	EXPECT_TRUE(later_line);
	// One scroll after each talk: the second talk must add none.
	EXPECT_EQ(scrolls_after_first, 1);
	EXPECT_EQ(scrolls_after_second, 1);
	EXPECT_TRUE(saved().is_milestone_complete(castle::milestone_scroll_gift));
}

TEST_F(Castle_GL, TheQueensAudienceOpensTheRoadAndEndsWithThePartyBeforeHerFollowingOn)
{
	bool set_at_arrival = false, paused_at_arrival = false;
	Point<int> leader_at_arrival{-1, -1};
	std::vector<std::string> lines;
	Point<int> leader_end{-1, -1}, partner_end{-1, -1};
	bool following_end = false;
	int replays = -1;
	std::vector<Beat> beats = begin();
	beats.push_back(fade_to("castle_entrance", {8, 5}, {8, 6}, velk::DIRECTION_NORTH));
	beats.push_back({[] { return plays_in("castle_entrance"); }, [] {}});
	beats.push_back(close_boxes());
	// Through the hall's west door to the throne room.
	beats.push_back(step_from({8, 3}, velk::DIRECTION_NORTH, SDLK_UP));
	// As soon as the throne room is the current area (the fade still lifting).
	beats.push_back({[] { return game_test::in_area("castle_throne"); },
		[&] {
			set_at_arrival = saved().is_milestone_complete(castle::milestone_audience);
			paused_at_arrival = velk::are_presses_paused();
			leader_at_arrival = leader()->get_position();
		}});
	beats.push_back({[&] {
						 // A box's text is seen on many frames, so only lines not already
						 // collected are added, in the order they first appear.
						 for (Dialogue_Step *box : game_test::dialogues())
							 if (box->is_initialised() && std::find(lines.begin(), lines.end(), box->get_text()) == lines.end())
								 lines.push_back(box->get_text());
						 if (!game_test::dialogues().empty() && game_test::ticks_run() % 8 == 0)
							 test::push_key(SDLK_RETURN);
						 // Done only once all ten lines are in, no box is up, presses are free
						 // again and the party follows the leader.
						 return lines.size() >= 10 && game_test::dialogues().empty() && !velk::are_presses_paused() &&
								saved().party_following_player;
					 },
		[&] {
			leader_end = leader()->get_position();
			partner_end = follower()->get_position();
			following_end = saved().party_following_player;
		}});
	// Out through the other door and in again: no second audience.
	beats.push_back(step_from({9, 9}, velk::DIRECTION_SOUTH, SDLK_DOWN));
	beats.push_back({[] { return plays_in("castle_entrance"); }, [] {}});
	beats.push_back(step_from({8, 3}, velk::DIRECTION_NORTH, SDLK_UP));
	beats.push_back({[] { return plays_in("castle_throne"); }, [] {}});
	beats.push_back(game_test::wait_ticks(60));
	beats.push_back({game_test::area_plays, [&] { replays = static_cast<int>(game_test::dialogues().size()); }});
	const size_t expected = beats.size();
	EXPECT_EQ(game_test::run_beats(beats, 12000), expected) << "the audience stopped early";
	EXPECT_TRUE(set_at_arrival) << "the milestone comes before the scene's first step";
	EXPECT_TRUE(paused_at_arrival);
	EXPECT_NE(leader_at_arrival, (Point<int>{4, 6})) << "the leader was already before the queen";
	const std::vector<int> ids = {1571, 1573, 1575, 1577, 1579, 1581, 1583, 1585, 1587, 1589};
	std::vector<std::string> expected_lines;
	for (int id : ids)
		expected_lines.push_back(text(id));
	EXPECT_EQ(lines, expected_lines);
	EXPECT_EQ(leader_end, (Point<int>{4, 6}));
	EXPECT_EQ(partner_end, (Point<int>{5, 6}));
	EXPECT_TRUE(following_end);
	EXPECT_EQ(replays, 0);
}

} // namespace

namespace {

// The castle's scenes as a player meets them, each from a story standing just before it, and the milestones
// each leaves set (the story's chain rests on them): the scroll dealer's gift once, the queen's audience that
// opens the road north; the guards' refusal and the repeats set none.
TEST_F(Castle_GL, EachSceneOfTheCastleLeavesItsMilestonesSet)
{
	// Reads every box to its end; only a box still up takes the key (one more would reach whoever the leader
	// faces and talk again).
	auto read_all = [](size_t lines_at_least) {
		// The list is held through a shared pointer, so each copy of the returned Beat shares one
		// list that lasts across frames, and each read_all call gets its own.
		auto lines = std::make_shared<std::vector<std::string>>();
		return Beat{[lines, lines_at_least] {
						bool up = false;
						for (Dialogue_Step *box : game_test::dialogues()) {
							if (box->is_initialised() &&
								std::find(lines->begin(), lines->end(), box->get_text()) == lines->end())
								lines->push_back(box->get_text());
							// Only a box that has started and is not yet done counts as up, so no
							// key goes to the area once the boxes finish.
							up = up || (box->is_initialised() && !box->is_done());
						}
						if (up && game_test::ticks_run() % 8 == 0)
							test::push_key(SDLK_RETURN);
						// With lines_at_least at 0, this waits only for every box to close and
						// presses to be free.
						return lines->size() >= lines_at_least && game_test::dialogues().empty() &&
							   !velk::are_presses_paused();
					},
			[] {}};
	};
	// Three beats: face the dealer from (8, 13) and press Return, read every box, then turn west.
	auto talk_to_the_scroll_dealer = [read_all] {
		return std::vector<Beat>{step_from({8, 13}, velk::DIRECTION_EAST, SDLK_RETURN), read_all(1),
			{game_test::area_plays, [] { leader()->set_direction(velk::DIRECTION_WEST, true, false); }}};
	};
	std::vector<game_test::Milestone_Scene> scenes;
	// Each entry gives the scene's name, a first list of milestones (27 for the dealer's first
	// talk, the same milestone the scroll-dealer test sets before its gift), the beats, and the
	// milestones the scene must leave set.
	scenes.push_back({"the road north before the audience", {},
		{fade_to("castle_back", {30, 20}, {30, 21}, velk::DIRECTION_NORTH), {[] { return plays_in("castle_back"); }, [] {}},
			step_from({24, 9}, velk::DIRECTION_NORTH, SDLK_UP), {[] { return queued(text(1558)); }, [] {}},
			close_boxes()},
		{}});
	// Only the first talk fades into the dealer's room; the repeat entry reuses the talk beats
	// alone.
	std::vector<Beat> first_talk = {fade_to("castle_scroll_dealer", {8, 12}, {7, 12}, velk::DIRECTION_SOUTH),
		{[] { return plays_in("castle_scroll_dealer"); }, [] {}}, close_boxes()};
	for (const Beat &beat : talk_to_the_scroll_dealer())
		first_talk.push_back(beat);
	// Scrolls were explained elsewhere already: no question follows the gift.
	scenes.push_back({"the scroll dealer's first talk", {27}, first_talk, {30}});
	scenes.push_back({"the scroll dealer again", {}, talk_to_the_scroll_dealer(), {}});
	scenes.push_back({"the queen's audience",
		{},
		{fade_to("castle_entrance", {8, 5}, {8, 6}, velk::DIRECTION_NORTH),
			{[] { return plays_in("castle_entrance"); }, [] {}}, close_boxes(),
			step_from({8, 3}, velk::DIRECTION_NORTH, SDLK_UP), {[] { return game_test::in_area("castle_throne"); }, [] {}},
			read_all(10), {[] { return saved().party_following_player; }, [] {}}},
		{31}});
	scenes.push_back({"the throne room again",
		{},
		{step_from({9, 9}, velk::DIRECTION_SOUTH, SDLK_DOWN), {[] { return plays_in("castle_entrance"); }, [] {}},
			step_from({8, 3}, velk::DIRECTION_NORTH, SDLK_UP), {[] { return plays_in("castle_throne"); }, [] {}},
			game_test::wait_ticks(60), read_all(0)},
		{}});
	game_test::run_milestone_table("the castle", begin(), scenes, 20000);
}

} // namespace
