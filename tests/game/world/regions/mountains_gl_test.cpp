// The mountain pass and the summit caves in the whole game, driven through SDL's queue on the
// test's clock: the shelf's upper level and its stair, where random battles may start, Gayan's
// scene up to his battle with its retry save, the altar's pendants and vFire, and the ending's
// scene through the credits back to the title screen. Places come from the areas' tables.
#include <gtest/gtest.h>

#include <SDL.h>

#include <functional>
#include <typeinfo>
#include <memory>
#include <string>
#include <vector>

#include "battle/boss_encounters.h"
#include "battle/transitions.h"
#include "area_beats.h"
#include "area_play.h"
#include "beat_loop.h"
#include "core/dialogue_step.h"
#include "core/globals.h"
#include "core/instance.h"
#include "game_window.h"
#include "harness_map.h"
#include "menus/title_gui.h"
#include "sprock/sprite.h"
#include "sprock/sprock.h"
#include "sprock/tilemap.h"
#include "sprock/util.h"
#include "velk/area.h"
#include "velk/area_game.h"
#include "velk/globals.h"
#include "velk/instance.h"
#include "velk/inventory.h"
#include "velk/map_entity.h"
#include "velk/omnipresent.h"
#include "velk/system.h"
#include "velk/task.h"
#include "world/area_table.h"
#include "world/gayan_aftermath.h"
#include "world/regions/credits.h"
#include "world/regions/mountains.h"

namespace {

using game_test::area_plays;
using game_test::Beat;
using game_test::close_boxes;
using game_test::current_area;
using game_test::dialogues;
using game_test::follower;
using game_test::in_area;
using game_test::leader;
using game_test::leader_at_rest;
using game_test::place_leader;
using tav::util::Point;

// Looks up a named place in the area's table. A missing name records a non-fatal failure that
// names it and returns {-1, -1}, which matches no real tile, so the test runs on and fails at its
// comparison instead of dereferencing null.
Point<int> place_in(const world::Area_Table &table, const std::string &name)
{
	const world::Area_Place *p = table.find(name);
	EXPECT_NE(p, nullptr) << name;
	return p ? p->position : Point<int>{-1, -1};
}

// The current area's hooks seen as the pass's script. Null when no area plays or when the area's
// hooks are of another type, as in the caves, so every caller checks it before use.
Area_Hooks_Mountains1 *pass_script()
{
	velk::Area *area = current_area();
	return area ? dynamic_cast<Area_Hooks_Mountains1 *>(area->get_hooks()) : nullptr;
}

// Whether the tile is solid in the current area's tilemap. It dereferences the current area
// unchecked, so call it only while an area plays.
bool solid(Point<int> tile)
{
	return current_area()->get_tilemap()->is_solid(-1, tile);
}

bool milestone(int n)
{
	return velk::globals->instance->is_milestone_complete(n);
}

// Counts the steps waiting in every task of every system of the area game, and gives 0 when there
// is no area game. The watchdog treats any change in this count as the scene moving on.
size_t queued_steps()
{
	size_t n = 0;
	if (velk::Area_Game *game = velk::globals->area_game)
		for (velk::System *system : game->get_systems())
			for (velk::Task *task : system->get_tasks())
				n += task->get_steps().size();
	return n;
}

// Each test builds its beats from enter() and extra parts. run() plays them, and the result is
// compared with count() to tell whether every beat's condition came true within the limit.
class Mountains_GL : public game_test::Play_Window {
protected:
	void SetUp() override
	{
		Play_Window::SetUp();
		// When the base setup leaves the game unstarted, the tables and the achievement listener
		// stay unset.
		if (!started)
			return;
		// Both tables are loaded anew on each SetUp, because the looping tests call TearDown and
		// SetUp between their cases.
		pass = game_test::area_table("mountains1");
		caves = game_test::area_table("mountains2");
		achievements.clear();
		// Ids are recorded in the order they are granted, so the tests compare whole sequences,
		// order included.
		set_achievement_listener([this](int id) { achievements.push_back(id); });
	}

	void TearDown() override
	{
		// The listener captures this, so it is cleared before the base teardown.
		set_achievement_listener({});
		Play_Window::TearDown();
	}

	// A new game whose opening is over, then a fade to the area with the party on the tiles.
	std::vector<Beat> enter(const std::string &area, Point<int> leader_tile, Point<int> follower_tile,
		std::function<void()> before = {})
	{
		// The last beat ends only once the named area plays and the leader is at rest, so the
		// test's own beats start on a settled party.
		return {
			game_test::start_new_game(),
			{area_plays, [] {}},
			close_boxes(),
			{area_plays,
				[=] {
					// Brann on Wren's tile, as at the end of the first battle's wipe.
					game_test::join_second_member(leader()->get_position());
					// Runs before set_next_area, so a retry flag or inventory it sets is already
					// in place when the area change is asked for.
					if (before)
						before();
					// Both members get their own tile and face south. The tests pass the same tile
					// for both when the party should stand together.
					current_area()->set_next_area(area, {leader_tile, follower_tile},
						{velk::DIRECTION_SOUTH, velk::DIRECTION_SOUTH});
				}},
			{[area] { return area_plays() && in_area(area) && leader_at_rest(); }, [] {}},
		};
	}

	// Joins the parts in order into one beat list. A result smaller than count(parts) means some
	// beat's condition never came true within the limit.
	static size_t run(std::vector<std::vector<Beat>> parts, std::int64_t limit = 6000)
	{
		std::vector<Beat> all;
		for (auto &part : parts)
			all.insert(all.end(), part.begin(), part.end());
		return game_test::run_beats(all, limit);
	}

	static size_t count(const std::vector<std::vector<Beat>> &parts)
	{
		size_t n = 0;
		for (const auto &part : parts)
			n += part.size();
		return n;
	}

	world::Area_Table pass, caves;
	std::vector<int> achievements;
};

TEST_F(Mountains_GL, EachWayIntoThePassDecidesTheLevelAndWhetherBattlesMayStart)
{
	const struct {
		const char *arrival;
		bool upper;
		bool battles;
	} cases[] = {
		// Out of the caves' upper mouth onto the shelf: up there, and no battles this visit.
		{"cave_upper", true, false},
		// A retry's reload starts on the stair: up there again, battles as usual.
		{"stair_west", true, true},
		// From the castle's side and out of the lower mouth: the pass below.
		{"arrival_from_castle", false, true},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.arrival);
		// Each result starts as the opposite of what is expected, so a beat that never runs cannot
		// pass by default.
		bool upper = !c.upper, battles = !c.battles;
		int layers[2] = {-1, -1};
		std::vector<bool> foot;
		const Point<int> at = place_in(pass, c.arrival);
		// The stair's foot is two tiles wide: this place and the tile east of it.
		const Point<int> foot_tile = place_in(pass, "upper_closed");
		const std::vector<std::vector<Beat>> parts = {
			enter("mountains1", at, at),
			{{leader_at_rest,
				[&] {
					Area_Hooks_Mountains1 *script = pass_script();
					ASSERT_NE(script, nullptr);
					upper = script->is_upper_level();
					battles = script->are_battles_switched_on();
					layers[0] = leader()->get_layer();
					layers[1] = follower()->get_layer();
					foot = {solid(foot_tile), solid({foot_tile.x + 1, foot_tile.y})};
				}}},
		};
		ASSERT_EQ(run(parts), count(parts)) << "the party never arrived";
		EXPECT_EQ(upper, c.upper);
		EXPECT_EQ(battles, c.battles);
		// Up on the shelf both members sit on the pass's upper layer; below they are on layer 1.
		const int layer = c.upper ? mountains::upper_layer : 1;
		EXPECT_EQ(layers[0], layer);
		EXPECT_EQ(layers[1], layer);
		// The foot's two tiles must be solid exactly when the party arrives up on the shelf, and
		// open when it arrives below.
		EXPECT_EQ(foot, std::vector<bool>(2, c.upper)) << "the stair's foot";
		// A fresh game for each case. The test's own TearDown runs once more after the loop.
		TearDown();
		SetUp();
	}
}

TEST_F(Mountains_GL, TheStairTakesThePartyUpToTheShelfAndClosesItsFootBehindIt)
{
	const Point<int> stair = place_in(pass, "stair_west");
	const Point<int> foot = place_in(pass, "upper_closed");
	bool foot_solid_below = true, foot_solid_up = false;
	int leader_layer_below = -1, layers_up[2] = {-1, -1};
	// The party starts at the lower cave mouth, is placed two tiles south of the stair facing
	// north, and climbs it with two presses of up.
	const std::vector<std::vector<Beat>> parts = {
		enter("mountains1", place_in(pass, "cave_lower"), place_in(pass, "cave_lower")),
		{{leader_at_rest, [&] { place_leader({stair.x, stair.y + 2}, velk::DIRECTION_NORTH); }},
			{leader_at_rest, [] { test::push_key(SDLK_UP); }},
			{[&] { return leader_at_rest() && leader()->get_position() == Point<int>{stair.x, stair.y + 1}; },
				[&] {
					// One tile below the stair the foot is still open and the leader is still on
					// layer 1.
					foot_solid_below = solid(foot);
					leader_layer_below = leader()->get_layer();
					test::push_key(SDLK_UP);
				}},
			{[&] { return leader_at_rest() && leader()->get_position() == stair; },
				[&] {
					// On the stair both tiles of the foot have closed behind the party.
					foot_solid_up = solid(foot) && solid({foot.x + 1, foot.y});
					layers_up[0] = leader()->get_layer();
					layers_up[1] = follower()->get_layer();
				}}},
	};
	ASSERT_EQ(run(parts), count(parts)) << "the climb stopped early";
	EXPECT_FALSE(foot_solid_below);
	EXPECT_EQ(leader_layer_below, 1);
	EXPECT_TRUE(foot_solid_up);
	EXPECT_EQ(layers_up[0], mountains::upper_layer);
	EXPECT_EQ(layers_up[1], mountains::upper_layer);
}

TEST_F(Mountains_GL, RandomBattlesStartOnlyOnScreeAndSnowWhileTheSwitchIsOnAndNoRetryRuns)
{
	const struct {
		const char *name;
		const char *arrival;
		const char *stand_on;
		bool retrying;
		bool battle;
	} cases[] = {
		{"scree of the pass", "cave_lower", "arrival_from_castle", false, true},
		{"the shelf's slabs", "cave_lower", "wren_before_gayan", false, false},
		{"scree after coming out onto the shelf", "cave_upper", "arrival_from_castle", false, false},
		{"scree in a boss retry", "cave_lower", "arrival_from_castle", true, false},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		bool battle = !c.battle;
		size_t bag_before = 0, bag_after = 0;
		const Point<int> stand = place_in(pass, c.stand_on);
		const bool retrying = c.retrying;
		const std::vector<std::vector<Beat>> parts = {
			enter("mountains1", place_in(pass, c.arrival), place_in(pass, c.arrival),
				[retrying] { velk::globals->retrying_boss = retrying; }),
			{{leader_at_rest,
				[&] {
					// The retry flag is cleared before the draw. The retry case then expects no
					// battle even so, which holds only if the refusal was settled on arrival.
					velk::globals->retrying_boss = false;
					// The case's named place is where the leader stands: the scree at the castle
					// arrival, or the slabs of the shelf where Wren waits for Gayan.
					place_leader(stand, velk::DIRECTION_SOUTH);
					Area_Hooks_Mountains1 *script = pass_script();
					ASSERT_NE(script, nullptr);
					bag_before = script->get_rand_battle_bag().size();
					// The drawn battle, if any, is owned here and destroyed at once. Null means
					// the script refused.
					std::unique_ptr<velk::Battle_Game> drawn(script->get_random_battle());
					battle = drawn != nullptr;
					bag_after = script->get_rand_battle_bag().size();
				}}},
		};
		ASSERT_EQ(run(parts), count(parts)) << "the party never arrived";
		EXPECT_EQ(battle, c.battle);
		// A refusal must leave the battle bag untouched, so a refused draw never uses up an entry.
		if (!c.battle) {
			EXPECT_EQ(bag_after, bag_before) << "a refused draw used the bag";
		}
		TearDown();
		SetUp();
	}
}

TEST_F(Mountains_GL, StepsUpToGayanKeepTheRetrySaveThenHisSceneEndsInHisBattle)
{
	const Point<int> stair = place_in(pass, "stair_west");
	bool gayan_battle = false;
	Point<int> wren_at{-1, -1}, brann_at{-1, -1};
	std::string save_at_step;
	int presses = 0;
	std::vector<int> before_scene, added_by_scene;
	const std::vector<std::vector<Beat>> parts = {
		enter("mountains1", place_in(pass, "cave_lower"), place_in(pass, "cave_lower")),
		{{leader_at_rest, [&] { place_leader({stair.x, stair.y + 1}, velk::DIRECTION_NORTH); }},
			{leader_at_rest, [] { test::push_key(SDLK_UP); }},
			{[&] { return leader_at_rest() && leader()->get_position() == stair; },
				[&] {
					// Up to the step onto the stair, neither a retry save nor Gayan's milestone
					// exists yet.
					EXPECT_TRUE(velk::globals->retry_boss_save.empty());
					EXPECT_FALSE(milestone(mountains::milestone_gayan));
					// The milestones before the scene, so that only those the scene adds are
					// compared.
					before_scene = game_test::completed_milestones();
					test::push_key(SDLK_UP);
				}},
			{[&] {
				 // Ends as soon as a battle game exists. Until then Return is pushed on every
				 // eighth tick while a box shows, and the party's latest places are kept, so they
				 // are those just before the battle began.
				 if (velk::globals->battle_game != nullptr)
					 return true;
				 if (!dialogues().empty() && game_test::ticks_run() % 8 == 0) {
					 test::push_key(SDLK_RETURN);
					 presses++;
				 }
				 if (current_area() && leader() && follower()) {
					 wren_at = leader()->get_position();
					 brann_at = follower()->get_position();
				 }
				 return false;
			 },
				[&] {
					// Only Gayan's battle type counts, not just any battle.
					gayan_battle = dynamic_cast<Battle_Gayan *>(velk::globals->battle_game) != nullptr;
					added_by_scene = game_test::milestones_added_since(before_scene);
				}}},
	};
	ASSERT_EQ(run(parts, 8000), count(parts)) << "the scene stopped early";
	EXPECT_TRUE(gayan_battle);
	EXPECT_EQ(wren_at, place_in(pass, "wren_before_gayan"));
	EXPECT_EQ(brann_at, place_in(pass, "brann_before_gayan"));
	// His scene leaves its start and the partner's place in it set, and nothing else.
	EXPECT_EQ(added_by_scene, (std::vector<int>{37, 39}));
	EXPECT_GT(presses, 0);
	// The scene must leave a retry save behind, and the retry's reload must face north.
	EXPECT_FALSE(velk::globals->retry_boss_save.empty()) << "a lost battle could not be fought again";
	EXPECT_EQ(velk::globals->retry_boss_direction, velk::DIRECTION_NORTH);
}

TEST_F(Mountains_GL, OnceBegunGayansSceneComesAgainOnlyInARetryOfTheLostBattle)
{
	const struct {
		bool retrying;
		bool scene;
	} cases[] = {{false, false}, {true, true}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.retrying);
		bool scene = !c.scene;
		Point<int> leader_at{-1, -1};
		std::string save_after;
		const Point<int> stair = place_in(pass, "stair_west");
		const bool retrying = c.retrying;
		const std::vector<std::vector<Beat>> parts = {
			enter("mountains1", stair, {stair.x, stair.y + 1}),
			{{leader_at_rest,
				 [retrying] {
					 // As if his scene had already begun. The retry save holds a marker, so any
					 // overwrite shows.
					 velk::globals->instance->set_milestone_complete(mountains::milestone_gayan, true);
					 velk::globals->retrying_boss = retrying;
					 velk::globals->retry_boss_save = "kept";
					 // Placed on its own tile only to face north before the step.
					 place_leader(leader()->get_position(), velk::DIRECTION_NORTH);
					 test::push_key(SDLK_UP);
				 }},
				// Long enough for the step and the walk to Gayan.
				game_test::wait_ticks(300),
				{[] { return leader()->get_offset().x == 0 && leader()->get_offset().y == 0; },
					[&] {
						leader_at = leader()->get_position();
						// The scene counts as replayed when the leader ends on Wren's place before
						// Gayan.
						scene = leader_at == place_in(pass, "wren_before_gayan");
						save_after = velk::globals->retry_boss_save;
						// Cleared so the retry flag does not carry into the next case's new game.
						velk::globals->retrying_boss = false;
					}}},
		};
		ASSERT_EQ(run(parts), count(parts)) << "the party never arrived";
		EXPECT_EQ(scene, c.scene);
		if (!c.scene) {
			// Without the scene, the step ends plainly on the trigger row's western tile.
			EXPECT_EQ(leader_at, place_in(pass, "trigger_west")) << "the step onto the row did not happen";
		}
		EXPECT_EQ(save_after, "kept") << "the retry's save must stay the one it started from";
		TearDown();
		SetUp();
	}
}

TEST_F(Mountains_GL, TheCreditsBeginWithTheAchievementOnlyForAGamePlayedThrough)
{
	const struct {
		bool loaded;
		std::vector<int> achievements;
	} cases[] = {{false, {credits::achievement_credits_started}}, {true, {}}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.loaded);
		bool running = false, triangle_hidden = false;
		const std::vector<std::vector<Beat>> parts = {
			enter("mountains1", place_in(pass, "cave_upper"), place_in(pass, "cave_upper")),
			{{leader_at_rest,
				[&] {
					game->game_loaded = c.loaded;
					// Starts the credits at once, with the party standing on the shelf.
					start_credits(nullptr);
					running = pass_script()->get_credits().is_running();
					triangle_hidden = velk::globals->omnipresent_game->get_hide_red_triangle();
				}}},
		};
		ASSERT_EQ(run(parts), count(parts)) << "the party never arrived";
		EXPECT_TRUE(running);
		EXPECT_TRUE(triangle_hidden);
		EXPECT_EQ(achievements, c.achievements);
		TearDown();
		SetUp();
	}
}

// The mountains' scenes in the order a player meets them, and the milestones each leaves set (the story's chain
// rests on them): the first battle won in the mountains brings Wren's word on them, the altar takes the pendants
// once, and the step from the stair onto Gayan's row begins his scene, which ends in his battle.
TEST_F(Mountains_GL, EachSceneOfTheMountainsLeavesItsMilestonesSet)
{
	const Point<int> scree = place_in(pass, "arrival_from_castle");
	const Point<int> stair = place_in(pass, "stair_west");
	const Point<int> altar = place_in(caves, "altar_step");
	// One step north off the pass's foot, with the step that makes a battle due.
	auto battle_won_on_the_scree = [scree] {
		return std::vector<Beat>{game_test::fade_to("mountains1", scree, {scree.x + 1, scree.y}, velk::DIRECTION_NORTH),
			{[] { return game_test::plays_in("mountains1"); }, [] {}}, close_boxes(),
			{game_test::scene_settled,
				[scree] {
					place_leader(scree, velk::DIRECTION_NORTH);
					// One step short of the battle limit, so the next step north makes a battle
					// due.
					velk::globals->instance->step_count = velk::globals->max_battle_steps - 1;
					test::push_key(SDLK_UP);
				}},
			{[] { return velk::globals->battle_game != nullptr; }, [] {}},
			{[] { return !game_test::win_battle() && area_plays(); }, [] {}}, close_boxes()};
	};
	// A step north onto the altar step, a short wait, boxes closed, then waiting until the party
	// follows the player again.
	auto onto_the_altar_step = [altar] {
		return std::vector<Beat>{game_test::step_from({altar.x, altar.y + 1}, velk::DIRECTION_NORTH, SDLK_UP),
			game_test::wait_ticks(60), close_boxes(),
			{[] { return velk::globals->instance->party_following_player; }, [] {}}};
	};
	std::vector<game_test::Milestone_Scene> scenes;
	// Those who reach the pass have seen the battle menu's tutorial notice and talked after their first two
	// battles.
	scenes.push_back({"the first battle won on the pass's scree", {0, 10, 11}, battle_won_on_the_scree(), {32}});
	scenes.push_back({"another battle won on the scree", {}, battle_won_on_the_scree(), {}});
	std::vector<Beat> to_the_altar = {
		{area_plays,
			[] {
				// Both pendants are put in the inventory before the fade, so the altar finds them
				// on the first step.
				for (int id : {mountains::pendant_first, mountains::pendant_second})
					velk::globals->instance->inventory.add(
						velk::globals->object_interface->make_object(velk::OBJECT_SPECIAL, id, 1));
			}},
		game_test::fade_to("mountains2", place_in(caves, "arrival_upper"), place_in(caves, "arrival_upper"),
			velk::DIRECTION_NORTH),
		{[] { return game_test::plays_in("mountains2"); }, [] {}}, close_boxes()};
	for (const Beat &beat : onto_the_altar_step())
		to_the_altar.push_back(beat);
	scenes.push_back({"the altar's step with both pendants", {}, to_the_altar, {33}});
	// The second visit adds nothing, since the altar took the pendants once.
	scenes.push_back({"the altar's step again", {}, onto_the_altar_step(), {}});
	scenes.push_back({"the step from the stair onto Gayan's row",
		{},
		{game_test::fade_to("mountains1", place_in(pass, "cave_lower"), place_in(pass, "cave_lower"),
			 velk::DIRECTION_SOUTH),
			{[] { return game_test::plays_in("mountains1"); }, [] {}}, close_boxes(),
			game_test::step_from({stair.x, stair.y + 1}, velk::DIRECTION_NORTH, SDLK_UP),
			{[stair] { return leader_at_rest() && leader()->get_position() == stair; }, [] { test::push_key(SDLK_UP); }},
			{[] {
				 if (!dialogues().empty() && game_test::ticks_run() % 8 == 0)
					 test::push_key(SDLK_RETURN);
				 // Return is pushed through the dialogue until Gayan's battle exists. The expected
				 // milestones are 37 and 39, as in the retry test.
				 return dynamic_cast<Battle_Gayan *>(velk::globals->battle_game) != nullptr;
			 },
				[] {}}},
		{37, 39}});
	const std::vector<Beat> first = {game_test::start_new_game(), {area_plays, [] {}}, close_boxes(),
		{area_plays, [] { game_test::join_second_member(leader()->get_position()); }}};
	// His scene ends in his battle, where the last row is noted.
	game_test::run_milestone_table("the mountains", first, scenes, 16000,
		[] { return game_test::scene_settled() || velk::globals->battle_game != nullptr; });
}

// The watchdog: fails the run when neither a step of the queued scenes nor the credits' phase
// has moved on for a minute of game time.
struct Watchdog {
	// Tick of the last seen change.
	std::int64_t last_change = 0;
	size_t last_steps = 0;
	// -1 is also what credits_progress gives without the pass's script, so a missing script counts
	// as unchanged.
	std::int64_t last_progress = -1;
	bool stalled = false;

	// steps: those queued in the area game; progress: how far the credits have come.
	void look(size_t steps, std::int64_t progress)
	{
		const std::int64_t now = game_test::ticks_run();
		// Any change in either value restarts the count.
		if (steps != last_steps || progress != last_progress) {
			last_steps = steps;
			last_progress = progress;
			last_change = now;
		}
		else if (now - last_change > 60 * 60) {
			stalled = true;
		}
	}
};

// One number that moves whenever the phase or the scroll moves. Phase 2 at 350 scroll ticks gives
// 2000350. Phases stay apart only while scroll ticks stay below 1000000.
std::int64_t credits_progress(Area_Hooks_Mountains1 *script)
{
	if (script == nullptr)
		return -1;
	const Credits_Roll &roll = script->get_credits();
	return static_cast<std::int64_t>(roll.get_phase()) * 1000000 + roll.get_scroll_ticks();
}

TEST_F(Mountains_GL, AfterGayanIsBeatenTheSceneRollsTheCreditsAndTheGameReturnsToTheTitle)
{
	Watchdog watchdog;
	std::string first_pose;
	Point<int> gayan_at{-1, -1};
	bool black_at_five_seconds = false, music_at_shown = false, back_at_title = false;
	velk::Ticks credits_start = -1;
	const std::vector<std::vector<Beat>> parts = {
		enter("mountains1", place_in(pass, "cave_upper"), place_in(pass, "cave_upper")),
		{{leader_at_rest,
			 [&] {
				 // The battle has just been won (its end hands over to the scene).
				 ASSERT_NE(play_gayan_aftermath(nullptr), nullptr);
				 // The aftermath's first pose must show the leader as "dead".
				 first_pose = leader()->get_sprite()->get_animation();
			 }},
			{[&] {
				 Area_Hooks_Mountains1 *script = pass_script();
				 watchdog.look(queued_steps(), credits_progress(script));
				 // On a stall, the type of the front step of each waiting task is reported, and
				 // the beat ends so the run can finish and fail.
				 if (watchdog.stalled) {
					 for (velk::System *system : velk::globals->area_game->get_systems())
						 for (velk::Task *task : system->get_tasks())
							 if (!task->get_steps().empty()) {
								 const velk::Step &front = *task->get_steps().front();
								 ADD_FAILURE() << "stalled in " << typeid(front).name();
							 }
					 return true;
				 }
				 if (!dialogues().empty() && game_test::ticks_run() % 8 == 0)
					 test::push_key(SDLK_RETURN);
				 // Gayan's latest place is kept until the credits start. It must end on the place
				 // where he steps forward.
				 if (script && script->get_gayan())
					 gayan_at = script->get_gayan()->get_position();
				 return script && script->get_credits().is_running();
			 },
				[&] { credits_start = pass_script()->get_credits().get_start_time(); }},
			{[&] {
				 Area_Hooks_Mountains1 *script = pass_script();
				 watchdog.look(queued_steps(), credits_progress(script));
				 return watchdog.stalled || (script && script->get_credits().is_shown());
			 },
				[&] {
					const velk::Ticks now = velk::Globals::get_ticks();
					// The credits must show 5000 ms after their start, to within 34 ms. With a
					// start of 20000, showing at 25016 passes and 25040 fails.
					black_at_five_seconds = now - credits_start >= 5000 && now - credits_start < 5000 + 34;
					// Music must still play when the credits show.
					music_at_shown = tav::sprock::music != nullptr;
				}},
			{[&] {
				 Area_Hooks_Mountains1 *script = pass_script();
				 watchdog.look(queued_steps(), credits_progress(script));
				 return watchdog.stalled || velk::globals->title_gui_is_top();
			 },
				[&] { back_at_title = velk::globals->title_gui_is_top(); }}},
	};
	ASSERT_EQ(run(parts, 14000), count(parts)) << "the ending stopped early";
	EXPECT_FALSE(watchdog.stalled) << "no step moved on for a minute of game time";
	EXPECT_EQ(first_pose, "dead");
	EXPECT_EQ(gayan_at, place_in(pass, "gayan_steps_forward"));
	EXPECT_TRUE(black_at_five_seconds);
	EXPECT_TRUE(music_at_shown);
	EXPECT_TRUE(back_at_title);
	// Both credits achievements, start then end, and nothing else, since the game was not loaded.
	EXPECT_EQ(achievements,
		(std::vector<int>{credits::achievement_credits_started, credits::achievement_credits_ended}));
}

TEST_F(Mountains_GL, AtTheAltarThePendantsGoVFireComesFirstAndThePartyEndsSideBySide)
{
	const Point<int> altar = place_in(caves, "altar_step");
	std::vector<std::string> vampires_at_start;
	int pendants_left = -1;
	Point<int> wren_at{-1, -1}, brann_at{-1, -1};
	bool both_solid = false, following = false;
	std::vector<Point<int>> pendant_places;
	std::vector<int> pendant_layers;
	const std::vector<std::vector<Beat>> parts = {
		enter("mountains2", place_in(caves, "arrival_upper"), place_in(caves, "arrival_upper"),
			[] {
				for (int id : {mountains::pendant_first, mountains::pendant_second})
					velk::globals->instance->inventory.add(
						velk::globals->object_interface->make_object(velk::OBJECT_SPECIAL, id, 1));
			}),
		{{leader_at_rest, [&] { place_leader({altar.x, altar.y + 1}, velk::DIRECTION_NORTH); }},
			{leader_at_rest, [] { test::push_key(SDLK_UP); }},
			{[&] { return milestone(mountains::milestone_altar); },
				[&] {
					// Read the moment the altar's milestone is set, so vFire must lead the list
					// from the scene's start.
					vampires_at_start = game->game_instance()->get_vampires();
					pendants_left = 0;
					// A pendant still counts as held when find gives an index of 0 or more. Both
					// must be gone.
					for (int id : {mountains::pendant_first, mountains::pendant_second})
						if (velk::globals->instance->inventory.find(
								velk::globals->object_interface->make_object(velk::OBJECT_SPECIAL, id, 1)) >= 0)
							pendants_left++;
				}},
			close_boxes(),
			{[] {
				 // Waits for the scene's end: party following, both members solid, no box showing.
				 return leader_at_rest() && velk::globals->instance->party_following_player && leader()->is_solid() &&
						follower()->is_solid() && dialogues().empty();
			 },
				[&] {
					wren_at = leader()->get_position();
					brann_at = follower()->get_position();
					both_solid = leader()->is_solid() && follower()->is_solid();
					following = velk::globals->instance->party_following_player;
					// The placed pendants, looked up by entity name, must lie on the altar's two
					// places, both on layer 3.
					for (const char *name : {"pendant1", "pendant2"})
						if (velk::Map_Entity *p = current_area()->find_entity(name)) {
							pendant_places.push_back(p->get_position());
							pendant_layers.push_back(p->get_layer());
						}
				}}},
	};
	ASSERT_EQ(run(parts, 9000), count(parts)) << "the altar scene stopped early";
	ASSERT_FALSE(vampires_at_start.empty());
	EXPECT_EQ(vampires_at_start.front(), "vFire") << "learned when the scene starts, first in the list";
	EXPECT_EQ(pendants_left, 0);
	EXPECT_EQ(wren_at, place_in(caves, "wren_at_pendant"));
	EXPECT_EQ(brann_at, place_in(caves, "brann_beside_wren"));
	EXPECT_TRUE(both_solid);
	EXPECT_TRUE(following);
	EXPECT_EQ(pendant_places, (std::vector<Point<int>>{place_in(caves, "pendant_west"), place_in(caves, "pendant_east")}));
	EXPECT_EQ(pendant_layers, (std::vector<int>{3, 3}));
}

TEST_F(Mountains_GL, TheCavesAreDarkAndSavingIsAllowedOnlyInTheAltarHall)
{
	const world::Area_Place *hall = caves.find("hall");
	ASSERT_NE(hall, nullptr);
	const int left = hall->position.x, top = hall->position.y;
	// The hall's edges, inclusive. With x 10 and width 16, right is 10 + 16 - 1 = 25; with y 41
	// and height 9, bottom is 49.
	const int right = left + hall->size.w - 1, bottom = top + hall->size.h - 1;
	const struct {
		Point<int> tile;
		bool can_save;
	} cases[] = {
		{{left, top}, true}, {{right, bottom}, true}, {{left - 1, top}, false}, {{right + 1, bottom}, false},
		{{left, top - 1}, false}, {{right, bottom + 1}, false},
	};
	std::vector<bool> answers;
	bool dark = false;
	Point<float> drift_before, drift_after;
	const std::vector<std::vector<Beat>> parts = {
		enter("mountains2", place_in(caves, "arrival_upper"), place_in(caves, "arrival_upper")),
		{{leader_at_rest,
			 [&] {
				 auto *script = dynamic_cast<Area_Hooks_Ferrowyn *>(current_area()->get_hooks());
				 ASSERT_NE(script, nullptr);
				 const Point<int> at = leader()->get_position();
				 for (const auto &c : cases) {
					 // The leader is moved tile by tile to ask the script, then put back where it
					 // stood.
					 leader()->set_position(c.tile);
					 answers.push_back(script->can_save());
				 }
				 leader()->set_position(at);
				 dark = script->has_darkness();
				 // Offset 0 is read before and after 50 ticks; its x must have grown.
				 drift_before = script->get_darkness_offset(0);
			 }},
			game_test::wait_ticks(50),
			{leader_at_rest,
				[&] {
					drift_after =
						dynamic_cast<Area_Hooks_Ferrowyn *>(current_area()->get_hooks())->get_darkness_offset(0);
				}}},
	};
	ASSERT_EQ(run(parts), count(parts)) << "the party never arrived";
	ASSERT_EQ(answers.size(), std::size(cases));
	for (size_t i = 0; i < answers.size(); i++)
		EXPECT_EQ(answers[i], cases[i].can_save) << cases[i].tile.x << "," << cases[i].tile.y;
	EXPECT_TRUE(dark);
	EXPECT_GT(drift_after.x, drift_before.x) << "the darkness does not drift";
	// The table's hall is the rectangle x 10 to 25, y 41 to 49.
	EXPECT_EQ(left, 10);
	EXPECT_EQ(top, 41);
	EXPECT_EQ(right, 25);
	EXPECT_EQ(bottom, 49);
}

// The window resized as a player drags its corner: the window takes the size, and SDL's event for
// the game's own window follows.
void push_window_resize(int width, int height)
{
	SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), width, height);
	SDL_Event e{};
	e.type = SDL_WINDOWEVENT;
	e.window.event = SDL_WINDOWEVENT_RESIZED;
	e.window.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
	e.window.data1 = width;
	e.window.data2 = height;
	SDL_PushEvent(&e);
}

TEST_F(Mountains_GL, TheCavesDarknessIsMadeFromItsOwnSeedsAndOutlastsAWindowResize)
{
	struct Darkness_Seen {
		bool dark = false;
		int seeds[2] = {-1, -1};
		tav::util::Size<int> window;
	};
	auto look = [](Darkness_Seen &seen) {
		auto *script = dynamic_cast<Area_Hooks_Ferrowyn *>(current_area()->get_hooks());
		ASSERT_NE(script, nullptr);
		seen.dark = script->has_darkness();
		seen.seeds[0] = script->get_darkness_seed(0);
		seen.seeds[1] = script->get_darkness_seed(1);
		// The real screen size shows whether the resize reached the game.
		seen.window = tav::sprock::real_screen_size;
	};
	Darkness_Seen entered, resized, resized_again;
	const std::vector<std::vector<Beat>> parts = {
		enter("mountains2", place_in(caves, "arrival_upper"), place_in(caves, "arrival_upper")),
		{{leader_at_rest, [&] { look(entered); }},
			{leader_at_rest, [] { push_window_resize(864, 648); }},
			game_test::wait_ticks(5),
			{leader_at_rest, [&] { look(resized); }},
			{leader_at_rest, [] { push_window_resize(576, 324); }},
			game_test::wait_ticks(5),
			{leader_at_rest, [&] { look(resized_again); }}},
	};
	ASSERT_EQ(run(parts), count(parts)) << "the party never arrived";
	EXPECT_TRUE(entered.dark);
	// The caves' darkness comes from seeds 1 and 2, and must keep both through each resize.
	EXPECT_EQ(entered.seeds[0], 1);
	EXPECT_EQ(entered.seeds[1], 2);
	EXPECT_EQ(resized.window, (tav::util::Size<int>{864, 648})) << "the resize never reached the game";
	EXPECT_TRUE(resized.dark) << "the darkness went with the resize";
	EXPECT_EQ(resized.seeds[0], 1);
	EXPECT_EQ(resized.seeds[1], 2);
	EXPECT_EQ(resized_again.window, (tav::util::Size<int>{576, 324}));
	EXPECT_TRUE(resized_again.dark);
}

} // namespace
