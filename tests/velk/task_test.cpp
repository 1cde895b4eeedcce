// A Task's front step: start, run, finish, dying and disowned steps.
#include <gtest/gtest.h>

#include "probe_step.h"
#include "velk/game.h"
#include "velk/system.h"
#include "velk/task.h"

using test::add_script;
using test::Call_Log;
using test::Probe_Step;

// An empty step list leaves the task nothing to do, so the first run ends it; run then returns
// false and the script's system is gone from the game as well.
TEST(Task, empty_task_ends_at_its_first_run_and_takes_its_system_along)
{
	velk::Game game;
	add_script(&game, [](velk::Task *) { return std::vector<velk::Step *>{}; });
	EXPECT_FALSE(game.run());
	EXPECT_TRUE(game.get_systems().empty());
}

// Pausing keeps an empty task from ending: both runs return true, and the same task stays first in
// the first system.
TEST(Task, paused_task_with_an_empty_queue_stays)
{
	velk::Game game;
	velk::Task *task = add_script(&game, [](velk::Task *) { return std::vector<velk::Step *>{}; });
	task->set_paused(true);
	EXPECT_TRUE(game.run());
	EXPECT_TRUE(game.run());
	EXPECT_EQ(game.get_systems().front()->get_tasks().front(), task);
}

// The 1 given to probe a makes it finish in its first run, so its start, run and deletion all fall
// in one tick.
TEST(Task, step_finishing_at_first_run_is_started_first_and_the_next_starts_from_drawing)
{
	Call_Log log;
	velk::Game game;
	add_script(&game, [&](velk::Task *t) {
		return std::vector<velk::Step *>{new Probe_Step(t, "a", log, 1), new Probe_Step(t, "b", log)};
	});
	game.run();
	EXPECT_EQ(log, (Call_Log{"a start", "a run", "a deleted"}));
	log.clear();
	// That run did not start b; the next draw starts it and draws it in the same call, and the
	// following run only runs it.
	game.draw();
	EXPECT_EQ(log, (Call_Log{"b start", "b draw"}));
	log.clear();
	game.run();
	EXPECT_EQ(log, (Call_Log{"b run"}));
}

TEST(Task, dying_step_is_started_not_run_not_drawn_and_deleted_at_the_next_run)
{
	Call_Log log;
	velk::Game game;
	Probe_Step *a = nullptr;
	Probe_Step *b = nullptr;
	add_script(&game, [&](velk::Task *t) {
		a = new Probe_Step(t, "a", log);
		b = new Probe_Step(t, "b", log);
		return std::vector<velk::Step *>{a, b};
	});
	// Both steps are marked dying before the game has called anything.
	a->die();
	b->die(); // behind the front: stays until it reaches the front
	// Drawing, foreground drawing and an event reach the dying front step only as far as its
	// start; nothing is drawn or handled.
	game.draw();
	game.draw_fore();
	game.handle_event(nullptr);
	EXPECT_EQ(log, (Call_Log{"a start"}));
	log.clear();
	// The next run deletes a without running it, which leaves b at the front and not yet started.
	game.run();
	EXPECT_EQ(log, (Call_Log{"a deleted"}));
	log.clear();
	EXPECT_FALSE(game.run()); // b is started, then deleted without a run; the task ends
	EXPECT_EQ(log, (Call_Log{"b start", "b deleted"}));
}

// Events and foreground drawing go to a alone, after its start; b, behind it, is never started by
// them.
TEST(Task, only_the_front_step_gets_events_and_drawing_but_all_get_device_calls)
{
	Call_Log log;
	velk::Game game;
	velk::Task *task = add_script(&game, [&](velk::Task *t) {
		return std::vector<velk::Step *>{new Probe_Step(t, "a", log), new Probe_Step(t, "b", log)};
	});
	game.handle_event(nullptr);
	game.draw_fore();
	EXPECT_EQ(log, (Call_Log{"a start", "a event", "a draw_fore"}));
	log.clear();
	// While paused, draw and run log nothing, yet lost_device and found_device reach both steps in
	// queue order, each call covering every step before the next call.
	task->set_paused(true);
	game.draw();
	game.run();
	game.lost_device();
	game.found_device();
	EXPECT_EQ(log, (Call_Log{"a lost", "b lost", "a found", "b found"}));
}

TEST(Task, disowned_step_keeps_running_in_a_system_before_its_old_one_while_the_task_goes_on)
{
	Call_Log log;
	velk::Game game;
	Probe_Step *a = nullptr;
	velk::Task *old_task = add_script(&game, [&](velk::Task *t) {
		a = new Probe_Step(t, "a", log, 3);
		return std::vector<velk::Step *>{a, new Probe_Step(t, "b", log)};
	});
	velk::System *old_system = old_task->get_system();
	// Disowned, a leaves its task after a run; with a count of 3 it lasts three runs.
	a->disown();

	game.run(); // a runs, then moves out; b waits for its start
	EXPECT_EQ(log, (Call_Log{"a start", "a run"}));
	// The game now has two systems, the new one in front and the old one still last.
	ASSERT_EQ(game.get_systems().size(), 2u);
	EXPECT_EQ(game.get_systems().back(), old_system);
	velk::Task *new_task = game.get_systems().front()->get_tasks().front();
	EXPECT_EQ(a->get_task(), new_task);
	EXPECT_EQ(new_task->get_steps().front(), a);
	// Only b is left in the old task.
	EXPECT_EQ(old_task->get_steps().size(), 1u);

	log.clear();
	game.run(); // a runs in its own system and moves again; b starts and runs in the old task
	EXPECT_EQ(log, (Call_Log{"a run", "b start", "b run"}));
	ASSERT_EQ(game.get_systems().size(), 2u); // the emptied single-step system ended this tick
	EXPECT_EQ(game.get_systems().back(), old_system);
	// After its second run a has moved to yet another task.
	EXPECT_NE(a->get_task(), new_task);

	log.clear();
	game.run(); // a's last run: it ends, and its system with it
	EXPECT_EQ(log, (Call_Log{"a run", "a deleted", "b run"}));
	EXPECT_EQ(game.get_systems().size(), 1u);
}

// The orphan system is made on the game but never put in its list of systems, so there is no
// system of the game to place a's new one before.
TEST(Task, disowned_step_whose_system_left_the_game_goes_to_the_end_of_the_game)
{
	Call_Log log;
	velk::Game game;
	auto *orphan_system = new velk::System(&game);
	auto *task = new velk::Task(orphan_system);
	orphan_system->get_tasks().push_back(task);
	auto *a = new Probe_Step(task, "a", log);
	task->get_steps().push_back(a);
	a->disown();
	add_script(&game, [&](velk::Task *t) { return std::vector<velk::Step *>{new Probe_Step(t, "x", log)}; });

	orphan_system->run();
	ASSERT_EQ(game.get_systems().size(), 2u);
	// a's new system is appended after the script's system, at the end of the list.
	EXPECT_EQ(game.get_systems().back()->get_tasks().front()->get_steps().front(), a);
	// The orphan never joined the game's list, so the test deletes it itself.
	delete orphan_system;
}

// The task has no system; remove_step takes a out of the list without deleting it, so nothing is
// logged and the test must delete a.
TEST(Task, remove_step_unlinks_without_deleting)
{
	Call_Log log;
	velk::Task task(nullptr);
	auto *a = new Probe_Step(&task, "a", log);
	task.get_steps().push_back(a);
	task.remove_step(a);
	EXPECT_TRUE(task.get_steps().empty());
	EXPECT_TRUE(log.empty());
	delete a;
}
