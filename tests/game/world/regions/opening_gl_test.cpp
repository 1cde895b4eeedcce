// The opening in the whole game, driven through SDL's queue on the test's clock: a new game's
// scene and control hint, the south exit barred until the Fiddler is beaten, the glade's
// warning and boss scene up to the Fiddler's battle, and the way south through the woods.
#include <gtest/gtest.h>

#include <SDL.h>

#include <functional>
#include <string>
#include <vector>

#include "battle/boss_encounters.h"
#include "area_beats.h"
#include "area_play.h"
#include "beat_loop.h"
#include "core/dialogue_step.h"
#include "core/general.h"
#include "core/globals.h"
#include "game_window.h"
#include "harness_map.h"
#include "menus/title_gui.h"
#include "sprock/sprock.h"
#include "velk/area.h"
#include "velk/area_game.h"
#include "velk/globals.h"
#include "velk/instance.h"
#include "velk/map_entity.h"
#include "velk/system.h"
#include "velk/task.h"
#include "world/area_factory.h"
#include "world/area_hooks.h"
#include "world/regions/forest.h"
#include "world/regions/opening.h"

namespace {

using game_test::area_plays;
using game_test::Beat;
using game_test::close_boxes;
using game_test::current_area;
using game_test::dialogues;
using game_test::in_area;
using game_test::leader;
using game_test::leader_at_rest;
using game_test::place_leader;
using game_test::showing;
using game_test::start_new_game;
using game_test::text;
using game_test::then;
using tav::util::Point;

class Opening_GL : public game_test::Play_Window {};

// Once the area plays: the leader put on the tile facing that way steps on that way.
Beat walk_off(Point<int> from, velk::Direction way)
{
	return Beat{area_plays, [from, way] {
					place_leader(from, way);
					test::push_key(game_test::key_for(way));
				}};
}

// A new game with the Fiddler beaten, walked south from the clearing to the saving stones.
std::vector<Beat> to_the_saving_stones()
{
	return {
		start_new_game(),
		{area_plays, [] { velk::globals->instance->set_milestone_complete(6, true); }},
		close_boxes(),
		walk_off({13, 15}, velk::DIRECTION_SOUTH),
		{[] { return area_plays() && in_area("forest_save"); }, [] {}},
		close_boxes(),
	};
}

// ... and on south into the first wood (the last beat steps in; the caller waits for the arrival).
std::vector<Beat> into_the_first_wood()
{
	std::vector<Beat> beats = to_the_saving_stones();
	beats.push_back(walk_off({20, 10}, velk::DIRECTION_SOUTH));
	return beats;
}

// Once ready() holds the leader speaks to the wood's Feller from the tile north of him; his boxes
// are confirmed until he is gone, and then gone() runs.
std::vector<Beat> speak_to_feller(std::function<bool()> ready, std::function<void()> gone)
{
	return {{std::move(ready),
				[] {
					velk::Map_Entity *feller = current_area()->find_entity("Feller");
					ASSERT_NE(feller, nullptr);
					const Point<int> at = feller->get_position();
					place_leader({at.x, at.y - 1}, velk::DIRECTION_SOUTH);
					test::push_key(SDLK_RETURN);
				}},
		{[] {
			 if (!dialogues().empty() && game_test::ticks_run() % 8 == 0)
				 test::push_key(SDLK_RETURN);
			 return current_area()->find_entity("Feller") == nullptr;
		 },
			std::move(gone)}};
}

TEST_F(Opening_GL, BrannSpeaksWalksOffNorthAndTheKeyboardHintFollowsTwoSecondsAfterHerLine)
{
	const std::string brann_line = text(1018);
	std::int64_t closed_at = -1, hint_at = -1; // game clock, ms
	std::string hint;
	bool bran_walked_off = false;
	const size_t beats = game_test::run_beats({
		start_new_game(),
		{[&] { return area_plays() && showing(brann_line); },
			[&] { EXPECT_NE(current_area()->find_entity("bran"), nullptr); }},
		{[&] {
			 for (Dialogue_Step *box : dialogues())
				 if (box->get_text() == brann_line && !box->is_done()) {
					 if (game_test::ticks_run() % 8 == 0)
						 test::push_key(SDLK_RETURN);
					 return false;
				 }
			 return true;
		 },
			[&] { closed_at = velk::Globals::get_ticks(); }},
		{[&] {
			 for (Dialogue_Step *box : dialogues())
				 if (box->is_initialised() && box->get_text() != brann_line) {
					 hint = box->get_text();
					 return true;
				 }
			 return false;
		 },
			[&] { hint_at = velk::Globals::get_ticks(); }},
		close_boxes(),
		{[&] { return current_area()->find_entity("bran") == nullptr; }, [&] { bran_walked_off = true; }},
	});
	ASSERT_EQ(beats, 6u) << "the opening stopped early";
	EXPECT_EQ(hint, text(1023) + "^" + text(1024) + " " + get_key_name(SDLK_RETURN) + " " + text(1025));
	// Two seconds on the game's clock from the close of her line (which the script sees up to
	// one 17 ms tick late), and the hint's box starts within a few ticks of the delay's end.
	EXPECT_GE(hint_at - closed_at, 2000 - 17);
	EXPECT_LE(hint_at - closed_at, 2000 + 100);
	EXPECT_TRUE(bran_walked_off);
}

TEST_F(Opening_GL, TheSouthExitIsBarredUntilTheFiddlerIsBeatenThenLeadsToTheSavingStones)
{
	Point<int> stopped_at{-1, -1}, arrival{-1, -1};
	bool refused_line = false;
	const size_t beats = game_test::run_beats({
		start_new_game(),
		{area_plays, [] {}},
		close_boxes(),
		{area_plays,
			[&] {
				place_leader({12, 15}, velk::DIRECTION_SOUTH);
				test::push_key(SDLK_DOWN);
			}},
		{[&] { return showing(text(1036)); },
			[&] {
				refused_line = true;
				stopped_at = leader()->get_position();
			}},
		close_boxes(),
		{area_plays,
			[&] {
				EXPECT_EQ(leader()->get_position(), (Point<int>{12, 15}));
				velk::globals->instance->set_milestone_complete(6, true);
				place_leader({12, 15}, velk::DIRECTION_SOUTH);
				test::push_key(SDLK_DOWN);
			}},
		{[&] { return area_plays() && in_area("forest_save"); }, [&] { arrival = leader()->get_position(); }},
	});
	ASSERT_EQ(beats, 8u) << "the walk stopped early";
	EXPECT_TRUE(refused_line);
	EXPECT_EQ(stopped_at, (Point<int>{12, 15}));
	// The clearing's x 10 to 14 lead to the saving stones' x 7 to 11.
	EXPECT_EQ(arrival, (Point<int>{9, 0}));
}

TEST_F(Opening_GL, TheGladeWarnsOnceThenTheBossSceneEndsInTheFiddlersBattleWithARetrySave)
{
	bool called = false, warned = false;
	Point<int> wren_at{-1, -1}, brann_at{-1, -1};
	bool fiddler_battle = false;
	// The milestones each scene adds: the call on entering, the warning, the boss scene.
	std::vector<int> before;
	std::vector<std::vector<int>> added;
	auto scene_over = [&] {
		added.push_back(game_test::milestones_added_since(before));
		before = game_test::completed_milestones();
	};
	const size_t beats = game_test::run_beats(
		{
			start_new_game(),
			{area_plays, [] {}},
			close_boxes(),
			{area_plays,
				[&] {
					before = game_test::completed_milestones();
					place_leader({8, 1}, velk::DIRECTION_NORTH);
					test::push_key(SDLK_UP);
				}},
			{[&] { return in_area("fiddler") && showing(text(1038)); }, [&] { called = true; }},
			close_boxes(),
			{area_plays,
				[&] {
					scene_over();
					place_leader({10, 12}, velk::DIRECTION_NORTH);
					test::push_key(SDLK_UP);
				}},
			{[&] { return showing(text(1050)); }, [&] { warned = true; }},
			close_boxes(),
			{area_plays,
				[&] {
					scene_over();
					EXPECT_TRUE(velk::globals->retry_boss_save.empty());
					test::push_key(SDLK_UP);
				}},
			{[&] {
				 if (velk::globals->battle_game != nullptr)
					 return true;
				 if (!dialogues().empty() && game_test::ticks_run() % 8 == 0)
					 test::push_key(SDLK_RETURN);
				 velk::Area *area = current_area();
				 if (area && leader()) {
					 wren_at = leader()->get_position();
					 if (velk::Map_Entity *bran = area->find_entity("bran"))
						 brann_at = bran->get_position();
				 }
				 return false;
			 },
				[&] {
					fiddler_battle = dynamic_cast<Battle_Fiddler *>(velk::globals->battle_game) != nullptr;
					scene_over();
				}},
		},
		8000);
	ASSERT_EQ(beats, 11u) << "the glade stopped early";
	EXPECT_TRUE(called);
	EXPECT_TRUE(warned);
	EXPECT_TRUE(fiddler_battle);
	EXPECT_EQ(wren_at, (Point<int>{10, 9}));
	EXPECT_EQ(brann_at, (Point<int>{11, 9}));
	// Brann's call on entering sets 22, his warning 8, the boss scene 6 and the battle it starts, the story's
	// first, 7.
	EXPECT_EQ(added, (std::vector<std::vector<int>>{{22}, {8}, {6, 7}}));
	EXPECT_FALSE(velk::globals->retry_boss_save.empty()) << "a lost battle could not be fought again";
	EXPECT_EQ(velk::globals->retry_boss_direction, velk::DIRECTION_NORTH);
}

TEST_F(Opening_GL, TheWoodsLeadSouthThenEastEachEdgeToItsPlaceAlongTheNextOne)
{
	std::vector<Point<int>> arrivals;
	auto arrive = [&](const char *area) {
		return Beat{[area] { return area_plays() && in_area(area); },
			[&] { arrivals.push_back(leader()->get_position()); }};
	};
	const size_t beats = game_test::run_beats({
		start_new_game(),
		{area_plays, [] { velk::globals->instance->set_milestone_complete(6, true); }},
		close_boxes(),
		walk_off({13, 15}, velk::DIRECTION_SOUTH),
		arrive("forest_save"),
		close_boxes(),
		walk_off({20, 10}, velk::DIRECTION_SOUTH),
		arrive("forest1"),
		walk_off({28, 20}, velk::DIRECTION_EAST),
		arrive("forest2"),
	});
	ASSERT_EQ(beats, 10u) << "the walk stopped early";
	const std::vector<Point<int>> expected = {{10, 0}, {14, 0}, {0, 15}};
	EXPECT_EQ(arrivals, expected);
}

TEST_F(Opening_GL, EachAreaOfTheOpeningAndTheWoodsGetsItsOwnScript)
{
	const struct {
		const char *name;
		std::function<bool(Area_Hooks_Ferrowyn *)> is_its_class;
	} cases[] = {
		{"start", [](Area_Hooks_Ferrowyn *h) { return dynamic_cast<Area_Hooks_Start *>(h) != nullptr; }},
		{"fiddler", [](Area_Hooks_Ferrowyn *h) { return dynamic_cast<Area_Hooks_Fiddler *>(h) != nullptr; }},
		{"forest_save", [](Area_Hooks_Ferrowyn *h) { return dynamic_cast<Area_Hooks_Forest_Save *>(h) != nullptr; }},
		{"forest1", [](Area_Hooks_Ferrowyn *h) { return dynamic_cast<Area_Hooks_Forest1 *>(h) != nullptr; }},
		{"forest2", [](Area_Hooks_Ferrowyn *h) { return dynamic_cast<Area_Hooks_Forest2 *>(h) != nullptr; }},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		velk::Area area(c.name);
		std::unique_ptr<Area_Hooks_Ferrowyn> hooks(make_area_hooks(c.name, &area));
		ASSERT_NE(hooks, nullptr);
		EXPECT_TRUE(c.is_its_class(hooks.get()));
		EXPECT_EQ(hooks->can_save(), std::string(c.name) == "forest_save");
	}
}

// The solidity of the ledge's rows and the tiles of layers 2 and 3 over the low path.
struct Ledge_State {
	std::vector<bool> back_row;		  // (2..6, 14)
	std::vector<bool> low_path;		  // (1..7, 13)
	std::vector<Point<int>> layer2, layer3; // sheet tiles over (1..7, 13)
	bool operator==(const Ledge_State &) const = default;
};

Ledge_State ledge_state()
{
	Ledge_State state;
	tav::gfx::Tilemap *map = current_area()->get_tilemap();
	for (int x = 2; x <= 6; x++)
		state.back_row.push_back(map->is_solid(-1, {x, 14}));
	for (int x = 1; x <= 7; x++) {
		state.low_path.push_back(map->is_solid(-1, {x, 13}));
		Point<int> tile{-1, -1};
		bool solid = false;
		state.layer2.push_back(map->get_tile(2, {x, 13}, tile, solid) ? tile : Point<int>{-1, -1});
		state.layer3.push_back(map->get_tile(3, {x, 13}, tile, solid) ? tile : Point<int>{-1, -1});
	}
	return state;
}

TEST_F(Opening_GL, TheLedgeOpensItsTopFromTheStepsAndClosesItAgainBelowAsTheMapFileHasIt)
{
	Ledge_State file, on_top, on_top_again, back_below;
	// One step with the key, then wait until the leader stands on the tile.
	auto step = [](SDL_Keycode key, Point<int> to) {
		return std::vector<Beat>{{leader_at_rest, [key] { test::push_key(key); }},
			{[to] { return leader_at_rest() && leader()->get_position() == to; }, [] {}}};
	};
	auto note = [](Ledge_State &into) { return Beat{leader_at_rest, [&into] { into = ledge_state(); }}; };
	std::vector<Beat> beats_to_run = then(into_the_first_wood(), {
		{[] { return area_plays() && in_area("forest1") && leader_at_rest(); },
			[&] {
				file = ledge_state();
				place_leader({4, 18}, velk::DIRECTION_NORTH);
			}},
	});

	auto add = [&](std::vector<Beat> more) { beats_to_run.insert(beats_to_run.end(), more.begin(), more.end()); };
	add(step(SDLK_UP, {4, 17}));   // still below
	add(step(SDLK_UP, {4, 16}));   // onto the steps: on top
	add({note(on_top)});
	add(step(SDLK_UP, {4, 15}));
	add(step(SDLK_DOWN, {4, 16})); // the steps again: nothing changes
	add({note(on_top_again)});
	add(step(SDLK_DOWN, {4, 17})); // below again
	add({note(back_below)});
	const size_t expected_beats = beats_to_run.size();
	const size_t beats = game_test::run_beats(beats_to_run);
	ASSERT_EQ(beats, expected_beats) << "the walk stopped early";
	EXPECT_EQ(file.back_row, (std::vector<bool>{true, false, true, false, true})) << "solid but for the chests";
	EXPECT_EQ(file.low_path, std::vector<bool>(7, false));
	EXPECT_EQ(on_top.back_row, std::vector<bool>(5, false));
	EXPECT_EQ(on_top.low_path, std::vector<bool>(7, true));
	EXPECT_EQ(on_top.layer2, file.layer3) << "the rim lies under the party on top";
	EXPECT_EQ(on_top.layer3, file.layer2);
	EXPECT_EQ(on_top_again, on_top);
	EXPECT_EQ(back_below, file);
}

TEST_F(Opening_GL, TheFirstFellerGivesHisRingBlinksAndIsGoneForGood)
{
	bool feller_gone = false, stayed_gone = false;
	int rings = -1;
	std::vector<Beat> walk = then(into_the_first_wood(),
		speak_to_feller([] { return area_plays() && in_area("forest1"); }, [&] { feller_gone = true; }));
	walk = then(walk, {
		close_boxes(),
		{area_plays,
			[&] {
				rings = velk::globals->instance->inventory.find(
					velk::globals->object_interface->make_object(velk::OBJECT_SPECIAL, forest::ring_of_forest1, 1));
				// Back to the clearing and down again: the wood is restored without him.
				place_leader({13, 1}, velk::DIRECTION_NORTH);
				test::push_key(SDLK_UP);
			}},
		{[] { return area_plays() && in_area("forest_save"); },
			[] {
				place_leader({20, 10}, velk::DIRECTION_SOUTH);
				test::push_key(SDLK_DOWN);
			}},
		{[] { return area_plays() && in_area("forest1"); },
			[&] { stayed_gone = current_area()->find_entity("Feller") == nullptr; }},
	});
	const size_t beats = game_test::run_beats(walk, 8000);
	ASSERT_EQ(beats, 13u) << "the walk stopped early";
	EXPECT_TRUE(feller_gone);
	EXPECT_GE(rings, 0) << "no ring in the bag";
	EXPECT_TRUE(stayed_gone);
}

TEST_F(Opening_GL, TheSavingStonesAllowSavingAndExplainItOnceOnTheFirstStepIntoTheirCorner)
{
	bool can_save = false, explained = false, again = true;
	Point<int> corner{-1, -1};
	auto step_into_corner = [&corner] {
		place_leader({corner.x, corner.y - 1}, velk::DIRECTION_SOUTH);
		test::push_key(SDLK_DOWN);
	};
	const size_t beats = game_test::run_beats({
		start_new_game(),
		{area_plays, [] { velk::globals->instance->set_milestone_complete(6, true); }},
		close_boxes(),
		walk_off({13, 15}, velk::DIRECTION_SOUTH),
		{[] { return area_plays() && in_area("forest_save"); },
			[&] {
				can_save = game_test::current_script()->can_save();
				corner = game_test::current_script()->place("save_tip");
			}},
		{[] { return leader_at_rest() && dialogues().empty(); }, step_into_corner},
		{[] { return showing(forest::save_tip_text()); }, [&] { explained = true; }},
		close_boxes(),
		{leader_at_rest, step_into_corner},
		game_test::wait_ticks(90),
		{[] { return true; }, [&] { again = !dialogues().empty(); }},
	});
	ASSERT_EQ(beats, 11u) << "the walk stopped early";
	EXPECT_TRUE(can_save);
	EXPECT_TRUE(explained);
	EXPECT_TRUE(velk::globals->instance->is_milestone_complete(forest::milestone_save_tip));
	EXPECT_FALSE(again) << "saving was explained twice";
}

TEST_F(Opening_GL, ThePartyJumpsOntoAlongAndOffTheSteppingStonesAndWalksElsewhere)
{
	Point<int> stones{-1, -1};
	std::vector<bool> jumped; // one a step, east from the bank before the stones
	auto step_east = [&jumped] {
		return std::vector<Beat>{{leader_at_rest, [] { test::push_key(SDLK_RIGHT); }},
			{[] { return leader()->get_offset().x != 0 || leader()->get_offset().y != 0; },
				[&jumped] { jumped.push_back(leader()->is_jumping()); }}};
	};
	std::vector<Beat> beats_to_run = then(into_the_first_wood(), {
		{[] { return area_plays() && in_area("forest1"); }, [] {}},
		walk_off({28, 20}, velk::DIRECTION_EAST),
		{[] { return area_plays() && in_area("forest2"); },
			[&] {
				stones = game_test::current_script()->place("stones");
				place_leader({stones.x - 2, stones.y}, velk::DIRECTION_EAST);
			}},
	});
	for (int i = 0; i < 6; i++) // onto the bank, the three stones, off them, on along the bank
		beats_to_run = then(beats_to_run, step_east());
	Point<int> end{-1, -1};
	beats_to_run.push_back({leader_at_rest, [&end] { end = leader()->get_position(); }});
	const size_t expected_beats = beats_to_run.size();
	ASSERT_EQ(game_test::run_beats(beats_to_run, 8000), expected_beats) << "the walk stopped early";
	EXPECT_EQ(jumped, (std::vector<bool>{false, true, true, true, true, false}));
	EXPECT_EQ(end, (Point<int>{stones.x + 4, stones.y}));
}

} // namespace

namespace {

// The forest's scenes as a player meets them on the way south, the Fiddler beaten, and the milestones each
// leaves set: saving is explained once in the stones' corner; the Fellers' rings set none.
TEST_F(Opening_GL, EachSceneOfTheForestLeavesItsMilestonesSet)
{
	auto step_into_corner = [] {
		return Beat{leader_at_rest, [] {
						const Point<int> corner = game_test::current_script()->place("save_tip");
						place_leader({corner.x, corner.y - 1}, velk::DIRECTION_SOUTH);
						test::push_key(SDLK_DOWN);
					}};
	};
	// The Feller of the wood, spoken to from the tile north of him, gives his ring and is gone.
	auto feller_of = [](const char *wood) {
		return then(speak_to_feller([wood] { return area_plays() && in_area(wood) && dialogues().empty(); }, [] {}),
			{close_boxes()});
	};
	std::vector<game_test::Milestone_Scene> scenes;
	scenes.push_back({"the first step into the saving stones' corner", {},
		{step_into_corner(), {[] { return showing(forest::save_tip_text()); }, [] {}}, close_boxes()}, {9}});
	scenes.push_back({"the corner again", {}, {step_into_corner(), game_test::wait_ticks(90), close_boxes()}, {}});
	scenes.push_back({"the first wood's Feller", {},
		then({walk_off({20, 10}, velk::DIRECTION_SOUTH)}, feller_of("forest1")), {}});
	scenes.push_back({"the second wood's Feller", {},
		then({walk_off({28, 20}, velk::DIRECTION_EAST)}, feller_of("forest2")), {}});
	game_test::run_milestone_table("the forest", to_the_saving_stones(), scenes, 12000);
}

} // namespace
