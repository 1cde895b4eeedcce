// The black wipe between the map and a battle: where its edge stands, how long it lasts on the game clock,
// and the hand-over of the battle under full black (the slot set only once the map is covered, empty once
// the battle is covered, the battle deleted once, after the area heard of its end); the first battle brings
// the second member in, later ones nobody.
#include "battle/transitions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "battle_world.h"
#include "fake_clock.h"
#include "sprock/sprite.h"
#include "test_files.h"
#include "velk/area.h"
#include "velk/globals.h"
#include "velk/map_entity.h"
#include "velk/system.h"
#include "velk/task.h"

using battle_world::Harness_Battle;
using velk_test::Dummy_Enemy;

// The edge moves 16 pixels in the first 100 ms and 27 in the next 66, so it speeds up. It starts
// at -32 whatever the screen width, reaches the width at 333 ms and stays there, so 5000 ms still
// gives 144.
TEST(Transition_Wipe, edge_runs_from_off_the_left_border_to_the_right_one_accelerating)
{
	struct Case {
		velk::Ticks elapsed;
		int screen_w;
		int edge;
	};
	const std::vector<Case> cases = {
		{0, 144, -32},	{100, 144, -16}, {166, 144, 11},  {250, 144, 67},
		{332, 144, 142}, {333, 144, 144}, {5000, 144, 144}, {0, 240, -32},
	};
	for (const Case &c : cases) {
		// Labels any failure with the case's elapsed time.
		SCOPED_TRACE(c.elapsed);
		EXPECT_EQ(wipe_edge(c.elapsed, c.screen_w), c.edge);
	}
}

// Both directions share the timing. run() keeps returning true up to 332 ms after start() and
// returns false at 333, measured on the fake clock rather than by how often run() is called.
TEST(Transition_Wipe, step_runs_through_332_ms_and_ends_at_333_by_the_game_clock)
{
	test::Fake_Clock clock{1000};
	for (bool out : {true, false}) {
		// Reset for each direction, so each step's start() reads 1000 and the offsets below count
		// from it.
		clock.set(1000);
		Transition_Step step(out, nullptr);
		step.start();
		for (velk::Ticks t : {0, 1, 200, 332}) {
			clock.set(1000 + t);
			EXPECT_TRUE(step.run()) << t;
		}
		// 1333 is 333 ms after the start, the first time at which the step reports that it has
		// ended.
		clock.set(1333);
		EXPECT_FALSE(step.run());
	}
}

// The name must begin with lower-case "desert": a shorter prefix, a capital letter or "desert"
// later in the name all give false.
TEST(Transition_Wipe, only_areas_named_desert_have_wind)
{
	struct Case {
		std::string name;
		bool desert;
	};
	const std::vector<Case> cases = {
		{"desert", true}, {"desert7", true}, {"deser", false}, {"forest1", false}, {"", false}, {"Desert1", false},
		{"the_desert", false},
	};
	for (const Case &c : cases)
		EXPECT_EQ(is_desert_area(c.name), c.desert) << c.name;
}

namespace {

class Battle_Transitions : public battle_world::Battle_World {
protected:
	// A battle against one weak enemy worth gold and experience, started from the map.
	Harness_Battle *start_battle()
	{
		auto *goo = new Dummy_Enemy("Goo", 10, 5, 11, 8);
		goo->passive = true;
		// The battle appends its lifecycle events to log, which the tests compare and count; the
		// engine, not the test, deletes it.
		auto *battle = new Harness_Battle(log, {goo});
		// Only starts the covering wipe: the battle is not yet in g->battle_game when this
		// returns.
		battle->start_transition_in();
		return battle;
	}

	// Closes each closing message as it appears until the battle has left the slot.
	void win_and_close_messages()
	{
		const int ticks = loop_until([&] {
			// Closing only while fewer messages have been closed than opened keeps each one from
			// being closed twice.
			if (dialogues_closed < g->dialogues.size())
				close_dialogue();
			return g->battle_game == nullptr;
		});
		// A negative count means the slot never emptied within loop_until's limit.
		ASSERT_GE(ticks, 0);
	}

	// Counting rather than checking for presence lets a second deletion show up as 2.
	int deletions() const { return static_cast<int>(std::count(log.begin(), log.end(), "battle deleted")); }
};

} // namespace

TEST_F(Battle_Transitions, battle_takes_the_slot_only_under_full_black_and_is_deleted_once_after_the_area_hears)
{
	make_map();
	// With milestone 7 complete no member joins this battle; the next test shows the first battle
	// sets it.
	g->instance->set_milestone_complete(7, true);
	Harness_Battle *battle = start_battle();

	// The covering wipe: 333 ms of the map's ticks with the battle held by the wipe.
	const velk::Ticks started = clock.now();
	loop_until([&] { return g->battle_game != nullptr; });
	EXPECT_EQ(g->battle_game, battle);
	EXPECT_GE(clock.now() - started, 333);
	// Allows up to two 17 ms ticks past the 333 ms, since the slot is checked once per tick.
	EXPECT_LT(clock.now() - started, 333 + 17 + 17);
	ASSERT_FALSE(log.empty());
	// Nothing is logged while the map is still being covered.
	EXPECT_EQ(log.front(), "battle started in the slot");

	// Uncovered: the panels come once the second wipe is over.
	EXPECT_FALSE(battle->get_enemy_stats_shown());
	// The panels appear only after the uncovering wipe, so the enemy stats are still hidden
	// straight after the hand-over.
	loop_until([&] { return battle->are_panels_seen(); });
	EXPECT_TRUE(battle->get_player_stats_shown());

	win_and_close_messages();
	EXPECT_EQ(deletions(), 0) << "the wipe back to the map still holds the battle";
	EXPECT_EQ(g->battle_game, nullptr);

	// One more tick lets the wipe back finish and delete the battle; the exact log shows the slot
	// was emptied before the deletion.
	loop_tick();
	const std::vector<std::string> expected = {
		"battle started in the slot", "battle ended, slot empty", "battle deleted"};
	EXPECT_EQ(log, expected);
	// Sixty further ticks check that no second deletion follows.
	for (int i = 0; i < 60; i++)
		loop_tick();
	EXPECT_EQ(deletions(), 1);
}

TEST_F(Battle_Transitions, first_battle_brings_the_second_member_in_where_he_stood_and_later_ones_nobody)
{
	make_map();
	// Dropping to one member makes the first battle add the second.
	g->instance->players.resize(1);
	// The map entity he replaces: its tile and facing carry over to the joined member.
	velk::Map_Entity *waiting = add_entity("bran", {4, 2});
	waiting->set_direction(velk::DIRECTION_WEST, false, false);
	// Gives the joined member a stand_w animation to match his west facing.
	test_support::write_sprite(data, "brann", {{"stand_w", {{0, 0, 12, 16, 1000}}}});

	start_battle();
	loop_until([&] { return g->battle_game != nullptr; });

	// Kept as a reference, so the checks after the second battle see the same instance.
	velk::Globals::Instance &saved = *g->instance;
	EXPECT_TRUE(saved.is_milestone_complete(7));
	ASSERT_EQ(saved.players.size(), 2u);
	const velk::Player_Stats &brann = saved.players[1];
	EXPECT_EQ(brann.name, "Brann");
	EXPECT_EQ(brann.level, 1);
	EXPECT_EQ(brann.experience, 0);
	EXPECT_EQ(brann.base.fixed.max_hp, 100);
	EXPECT_EQ(brann.base.fixed.max_mp, 25);
	EXPECT_EQ(brann.base.fixed.attack, 25);
	EXPECT_EQ(brann.base.fixed.defense, 25);
	EXPECT_EQ(brann.base.fixed.get_extra(0), 10);
	EXPECT_EQ(brann.base.hp, 100);
	EXPECT_EQ(brann.base.mp, 25);
	EXPECT_TRUE(saved.party_following_player);
	// He fights in this very battle.
	EXPECT_EQ(g->battle_game->get_players().size(), 2u);

	EXPECT_EQ(area->find_entity("bran"), nullptr);
	velk::Map_Entity *joined = area->find_entity("Brann");
	ASSERT_NE(joined, nullptr);
	EXPECT_EQ(game->get_player(1), joined);
	EXPECT_EQ(joined->get_position(), tav::util::Point<int>(4, 2));
	EXPECT_EQ(joined->get_direction(), velk::DIRECTION_WEST);
	ASSERT_NE(joined->get_sprite(), nullptr);
	EXPECT_EQ(joined->get_sprite()->get_animation(), "stand_w");
	// The stats hold a sprite of their own, not the one on the map entity.
	EXPECT_NE(brann.sprite, nullptr);
	EXPECT_NE(brann.sprite, joined->get_sprite());

	win_and_close_messages();
	loop_tick();

	// Milestone 7 is now set, so this battle adds nobody and still fights with two.
	start_battle();
	loop_until([&] { return g->battle_game != nullptr; });
	EXPECT_EQ(saved.players.size(), 2u);
	EXPECT_EQ(g->battle_game->get_players().size(), 2u);
}

TEST_F(Battle_Transitions, first_battle_without_him_on_the_map_still_adds_his_numbers)
{
	make_map();
	g->instance->players.resize(1);
	start_battle();
	loop_until([&] { return g->battle_game != nullptr; });
	ASSERT_EQ(g->instance->players.size(), 2u);
	EXPECT_EQ(g->instance->players[1].name, "Brann");
	// No map entity stood in for him, so the area has no second player.
	EXPECT_EQ(game->get_player(1), nullptr);
}

TEST_F(Battle_Transitions, ran_away_step_ends_the_battle_when_the_message_closes)
{
	make_map();
	g->instance->set_milestone_complete(7, true);
	Harness_Battle *battle = start_battle();
	loop_until([&] { return g->battle_game != nullptr; });
	// With no task the step runs on its own. run() keeps waiting until done_signal, the closing of
	// the message, marks the battle done.
	Ran_Away_Step watcher(nullptr);
	EXPECT_TRUE(watcher.run());
	EXPECT_FALSE(battle->is_done());
	watcher.done_signal(nullptr);
	EXPECT_TRUE(battle->is_done());
	EXPECT_FALSE(watcher.run());
	// From there the usual way back to the map deletes the battle once.
	loop_until([&] { return g->battle_game == nullptr; });
	loop_tick();
	EXPECT_EQ(deletions(), 1);
}

TEST_F(Battle_Transitions, battle_started_by_a_script_step_passes_through_the_same_halves)
{
	make_map();
	g->instance->set_milestone_complete(7, true);
	auto *goo = new Dummy_Enemy("Goo", 10, 5, 11, 8);
	goo->passive = true;
	auto *battle = new Harness_Battle(log, {goo});
	auto *system = new velk::System(game);
	auto *task = new velk::Task(system);
	task->get_steps().push_back(new Start_Battle_Step(battle, task));
	system->get_tasks().push_back(task);
	game->get_systems().push_back(system);

	// At least 20 ticks pass: the step goes through the covering wipe, not straight into the slot.
	ASSERT_GE(loop_until([&] { return g->battle_game == battle; }), 20);
	win_and_close_messages();
	loop_tick();
	const std::vector<std::string> expected = {
		"battle started in the slot", "battle ended, slot empty", "battle deleted"};
	EXPECT_EQ(log, expected);
}

// Each step that owns a battle it never started deletes it when destroyed, even one with no
// enemies, and the slot is never touched.
TEST_F(Battle_Transitions, battle_whose_start_never_came_is_deleted_with_its_step)
{
	make_map();
	{
		Start_Battle_Step step(new Harness_Battle(log, {new Dummy_Enemy("Goo", 10)}), nullptr);
	}
	{
		Battle_Transition_In_Step step(new Harness_Battle(log, {}), nullptr);
	}
	EXPECT_EQ(deletions(), 2);
	EXPECT_EQ(g->battle_game, nullptr);
}
