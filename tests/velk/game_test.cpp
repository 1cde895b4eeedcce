// Systems and Games: pausing, work added during a pass, deletion order.
#include <gtest/gtest.h>

#include "probe_step.h"
#include "velk/game.h"
#include "velk/system.h"
#include "velk/task.h"

using test::add_script;
using test::Call_Log;
using test::Function_Step;
using test::Probe_Step;

TEST(System, paused_system_survives_every_tick_draws_nothing_and_resumes_where_it_stopped)
{
	Call_Log log;
	velk::Game game;
	velk::Task *task = add_script(&game, [&](velk::Task *t) {
		// a lasts two runs and b one, so a is still in the middle of its work when the pause
		// begins.
		return std::vector<velk::Step *>{new Probe_Step(t, "a", log, 2), new Probe_Step(t, "b", log, 1)};
	});
	game.run();
	task->get_system()->set_paused(true);
	log.clear();
	for (int i = 0; i < 3; i++) {
		// A paused system stays in the game, so the run still reports work left.
		EXPECT_TRUE(game.run());
		game.draw();
		game.handle_event(nullptr);
	}
	EXPECT_TRUE(log.empty());
	task->get_system()->set_paused(false);
	game.run();
	// The first run after resuming gives a its second run, which finishes and deletes it; b starts
	// only in a later tick.
	EXPECT_EQ(log, (Call_Log{"a run", "a deleted"}));
}

TEST(System, system_appended_during_a_game_pass_runs_in_that_pass)
{
	Call_Log log;
	velk::Game game;
	add_script(&game, [&](velk::Task *t) {
		return std::vector<velk::Step *>{new Function_Step(t, [&](Function_Step *) {
			// The new system is added while the game's pass is under way, and the same pass starts
			// and runs it.
			add_script(&game, [&](velk::Task *t2) { return std::vector<velk::Step *>{new Probe_Step(t2, "late", log)}; });
			// Returning false finishes the Function_Step.
			return false;
		})};
	});
	game.run();
	EXPECT_EQ(log, (Call_Log{"late start", "late run"}));
}

TEST(System, task_appended_during_a_system_pass_runs_from_the_next_tick)
{
	Call_Log log;
	velk::Game game;
	add_script(&game, [&](velk::Task *t) {
		return std::vector<velk::Step *>{new Function_Step(t, [&](Function_Step *self) {
			velk::System *system = self->get_task()->get_system();
			auto *task = new velk::Task(system);
			task->get_steps().push_back(new Probe_Step(task, "late", log));
			// The task is added to the system whose pass is running, and that pass does not reach
			// it.
			system->get_tasks().push_back(task);
			return false;
		})};
	});
	game.run();
	EXPECT_TRUE(log.empty());
	game.run();
	EXPECT_EQ(log, (Call_Log{"late start", "late run"}));
}

TEST(System, task_taken_out_and_deleted_during_a_pass_is_not_run)
{
	Call_Log log;
	velk::Game game;
	velk::Task *victim = nullptr;
	velk::Task *first = add_script(&game, [&](velk::Task *t) {
		return std::vector<velk::Step *>{new Function_Step(t, [&](Function_Step *self) {
			self->get_task()->get_system()->remove_task(victim);
			// The victim is taken out of the list before it is deleted, and the pass never reaches
			// it.
			delete victim;
			return false;
		})};
	});
	victim = new velk::Task(first->get_system());
	victim->get_steps().push_back(new Probe_Step(victim, "victim", log));
	// The victim is placed behind first in the same system, so the pass would come to it after
	// first's step.
	first->get_system()->get_tasks().push_back(victim);
	game.run();
	EXPECT_EQ(log, (Call_Log{"victim deleted"}));
}

TEST(Game, system_that_takes_itself_out_while_running_is_left_to_its_new_owner)
{
	Call_Log log;
	velk::Game game;
	velk::Game other;
	add_script(&game, [&](velk::Task *t) {
		return std::vector<velk::Step *>{new Function_Step(t, [&](Function_Step *self) {
			velk::System *system = self->get_task()->get_system();
			game.remove_system(system);
			// The game lets go of the system during its own pass, and that system now sits in
			// other's list.
			other.get_systems().push_back(system);
			return false;
		})};
	});
	add_script(&game, [&](velk::Task *t) { return std::vector<velk::Step *>{new Probe_Step(t, "b", log)}; });
	// b's system remains, so the game still reports work left.
	EXPECT_TRUE(game.run());
	EXPECT_EQ(log, (Call_Log{"b start", "b run"}));
	EXPECT_EQ(other.get_systems().size(), 1u);
}

TEST(Game, destructor_deletes_systems_tasks_and_steps_front_first)
{
	Call_Log log;
	{
		velk::Game game;
		add_script(&game, [&](velk::Task *t) {
			// a and b share one task and c has a second one; they are deleted in that order, with
			// b never having started.
			return std::vector<velk::Step *>{new Probe_Step(t, "a", log), new Probe_Step(t, "b", log)};
		});
		add_script(&game, [&](velk::Task *t) { return std::vector<velk::Step *>{new Probe_Step(t, "c", log)}; });
	}
	EXPECT_EQ(log, (Call_Log{"a deleted", "b deleted", "c deleted"}));
}

TEST(Game, events_reach_the_front_step_of_every_task_in_order)
{
	Call_Log log;
	velk::Game game;
	add_script(&game, [&](velk::Task *t) {
		return std::vector<velk::Step *>{new Probe_Step(t, "a", log), new Probe_Step(t, "b", log)};
	});
	add_script(&game, [&](velk::Task *t) { return std::vector<velk::Step *>{new Probe_Step(t, "c", log)}; });
	// Each task's front step is started before it gets the event; b, behind a, sees nothing.
	game.handle_event(nullptr);
	EXPECT_EQ(log, (Call_Log{"a start", "a event", "c start", "c event"}));
}

TEST(Game, base_start_succeeds_and_an_empty_game_ends)
{
	velk::Game game;
	// With no system at all, start still succeeds and the first run reports nothing left.
	EXPECT_TRUE(game.start());
	EXPECT_FALSE(game.run());
}
