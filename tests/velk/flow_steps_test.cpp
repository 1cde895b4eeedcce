// The flow-control steps: waiting, setting, callbacks, pausing tasks and branching.
#include <gtest/gtest.h>

#include "probe_step.h"
#include "velk/branch_step.h"
#include "velk/game.h"
#include "sprock/gui.h"
#include "sprock/sprock.h"
#include "velk/generic_callback_step.h"
#include "velk/generic_gui_step.h"
#include "velk/generic_immediate_callback_step.h"
#include "velk/pause_task_step.h"
#include "velk/set_integer_step.h"
#include "velk/system.h"
#include "velk/task.h"
#include "velk/wait_for_integer_step.h"
#include "velk/wait_step.h"

using test::add_script;
using test::Call_Log;
using test::Probe_Step;

namespace {

// Runs game ticks until the watched int reaches value; returns the tick it got there, or -1.
int ticks_until(velk::Game &game, const int &watched, int value, int limit = 20)
{
	// The counter starts at 1, so a return of 2 means the int changed during the second run. For
	// example, a step that ends in the first run lets the Set_Integer_Step behind it set the int
	// in the second run. The int is read through a reference, so writes made by the script's own
	// steps are seen after each run.
	for (int tick = 1; tick <= limit; tick++) {
		game.run();
		if (watched == value) {
			return tick;
		}
	}
	// Returned when limit runs pass without the value, which makes any EXPECT_EQ against a tick
	// count fail.
	return -1;
}

// Has the callback shape that the Generic_Callback_Step steps take, with their data pointer passed
// back. The data must point to an int.
void count_call(void *data)
{
	++*static_cast<int *>(data);
}

// A screen that records its size and its deletion.
class Probe_GUI : public tav::gui::GUI {
public:
	// Keeps a reference to the caller's bool, so that bool must outlive the screen.
	explicit Probe_GUI(bool &deleted) : deleted(deleted) {}
	~Probe_GUI() override { deleted = true; }
	void resize(tav::util::Size<int> size) override { sized_to = size; }

	bool &deleted;
	// {-1, -1} means resize was never called; the test of a step not asked to size its screen
	// checks that it stays so.
	tav::util::Size<int> sized_to{-1, -1};
	// Set only after the step is made, so the screen can mark its own step done; once the script
	// is over it reads null.
	velk::Step_Handle<velk::Generic_GUI_Step> step;
};

} // namespace

TEST(Flow_Steps, wait_step_finishes_at_its_first_run_after_a_signal_even_one_sent_before_it_started)
{
	Call_Log log;
	velk::Game game;
	Probe_Step signaller(nullptr, "signaller", log);
	Probe_Step after_wait(nullptr, "after_wait", log);
	int reached = 0;
	add_script(&game, [&](velk::Task *t) {
		auto *wait = new velk::Wait_Step(t);
		// Monitoring makes the signaller's done signal reach the wait, and the wait in turn tells
		// after_wait.
		signaller.add_monitor(wait);
		wait->add_monitor(&after_wait);
		return std::vector<velk::Step *>{wait, new velk::Set_Integer_Step(&reached, 1, t)};
	});
	game.run();
	game.run();
	// Two runs with no signal leave the wait holding the task, so the Set_Integer_Step has not
	// run.
	EXPECT_EQ(reached, 0);
	signaller.send_done_signal();
	EXPECT_EQ(ticks_until(game, reached, 1), 2); // the wait ends, then the set runs next tick
	EXPECT_EQ(log, (Call_Log{"after_wait done ?"}));

	velk::Game early;
	int early_reached = 0;
	add_script(&early, [&](velk::Task *t) {
		auto *wait = new velk::Wait_Step(t);
		signaller.add_monitor(wait);
		// The signal arrives before the wait has started or run even once, yet it is kept: the
		// wait still finishes in the first run and the int is set in the second.
		signaller.send_done_signal();
		return std::vector<velk::Step *>{wait, new velk::Set_Integer_Step(&early_reached, 1, t)};
	});
	EXPECT_EQ(ticks_until(early, early_reached, 1), 2);
}

TEST(Flow_Steps, wait_for_integer_finishes_when_the_int_holds_the_value)
{
	velk::Game game;
	int watched = 3;
	int reached = 0;
	add_script(&game, [&](velk::Task *t) {
		return std::vector<velk::Step *>{new velk::Wait_For_Integer_Step(&watched, 3, t),
			new velk::Set_Integer_Step(&reached, 1, t)};
	});
	EXPECT_EQ(ticks_until(game, reached, 1), 2); // already equal: done at its first run

	// The second script goes into the same game, so reached is reset first.
	reached = 0;
	watched = 0;
	add_script(&game, [&](velk::Task *t) {
		return std::vector<velk::Step *>{new velk::Wait_For_Integer_Step(&watched, 7, t),
			new velk::Set_Integer_Step(&reached, 1, t)};
	});
	game.run();
	game.run();
	// Two runs with watched at 0 keep the step waiting; the change made between runs is picked up
	// by the next run's check.
	watched = 7;
	EXPECT_EQ(ticks_until(game, reached, 1), 2);
}

TEST(Flow_Steps, immediate_steps_of_one_script_finish_one_per_tick)
{
	velk::Game game;
	int a = 0, b = 0, c = 0;
	add_script(&game, [&](velk::Task *t) {
		return std::vector<velk::Step *>{new velk::Set_Integer_Step(&a, 1, t), new velk::Set_Integer_Step(&b, 1, t),
			new velk::Set_Integer_Step(&c, 1, t)};
	});
	// Each run finishes one Set_Integer_Step, so the three ints add up one at a time.
	game.run();
	EXPECT_EQ(a + b + c, 1);
	game.run();
	EXPECT_EQ(a + b + c, 2);
	// The third run sets c, and with the script empty the game reports nothing left to run.
	EXPECT_FALSE(game.run());
	EXPECT_EQ(c, 1);
}

TEST(Flow_Steps, generic_callback_calls_on_the_signal_and_finishes_at_the_next_run)
{
	Call_Log log;
	velk::Game game;
	Probe_Step signaller(nullptr, "signaller", log);
	Probe_Step waiter(nullptr, "waiter", log);
	int calls = 0;
	velk::Task *task = add_script(&game, [&](velk::Task *t) {
		auto *callback = new velk::Generic_Callback_Step(count_call, &calls, t);
		signaller.add_monitor(callback);
		callback->add_monitor(&waiter);
		return std::vector<velk::Step *>{callback};
	});
	game.run();
	EXPECT_EQ(calls, 0);
	// The callback is called inside send_done_signal itself, but the waiter is told nothing until
	// the step's next run.
	signaller.send_done_signal();
	EXPECT_EQ(calls, 1);
	EXPECT_TRUE(log.empty());
	// That run finishes the step, tells the waiter and, with no step left, returns false.
	EXPECT_FALSE(game.run());
	EXPECT_EQ(log, (Call_Log{"waiter done ?"}));
	(void)task;

	velk::Game silent;
	add_script(&silent, [&](velk::Task *t) {
		// A null function with null data.
		auto *callback = new velk::Generic_Callback_Step(nullptr, nullptr, t);
		signaller.add_monitor(callback);
		return std::vector<velk::Step *>{callback};
	});
	signaller.send_done_signal();
	EXPECT_FALSE(silent.run()); // a null callback still finishes after the signal
}

TEST(Flow_Steps, generic_immediate_callback_calls_at_start)
{
	Call_Log log;
	velk::Game game;
	int calls = 0;
	add_script(&game, [&](velk::Task *t) {
		return std::vector<velk::Step *>{new Probe_Step(t, "first", log, 1),
			new velk::Generic_Immediate_Callback_Step(count_call, &calls, t)};
	});
	// The first run finishes the one-run probe, but the callback step behind it has not started
	// yet.
	game.run();
	EXPECT_EQ(calls, 0);
	game.draw(); // the next step starts from the frame's drawing
	EXPECT_EQ(calls, 1);
	// The step that started at the draw ends in this run and the callback is not called again, so
	// calls stays at 1.
	EXPECT_FALSE(game.run());
	EXPECT_EQ(calls, 1);
}

TEST(Flow_Steps, pause_task_step_pauses_and_resumes_another_task)
{
	Call_Log log;
	velk::Game game;
	velk::Task *target = add_script(&game, [&](velk::Task *t) {
		return std::vector<velk::Step *>{new Probe_Step(t, "target", log)};
	});
	add_script(&game, [&](velk::Task *t) {
		return std::vector<velk::Step *>{new velk::Pause_Task_Step(target, true, t),
			new velk::Pause_Task_Step(target, false, t)};
	});
	// Each Pause_Task_Step finishes in its own run: this one pauses the target, and the next run's
	// step resumes it.
	game.run();
	EXPECT_TRUE(target->is_paused());
	game.run();
	EXPECT_FALSE(target->is_paused());
}

namespace {

// The branch lists are built fresh on every call because the Branch_Step deletes every step it
// holds that it does not run.
struct Branch_Fixture {
	Call_Log log;
	velk::Game game;
	int choice = 0;

	// Branch 0: one list "a0". Branch 1: lists "b0" (lasting) and "b1" (done at once).
	std::vector<velk::Branch_Step::Branch> make_branches()
	{
		return {
			{{new Probe_Step(nullptr, "a0", log)}},
			{{new Probe_Step(nullptr, "b0", log)}, {new Probe_Step(nullptr, "b1", log, 1), nullptr}},
		};
	}
};

} // namespace

TEST(Flow_Steps, branch_reads_the_choice_when_it_runs_and_starts_each_list_as_its_own_system)
{
	Branch_Fixture f;
	velk::Branch_Step *branch = nullptr;
	add_script(&f.game, [&](velk::Task *t) {
		// The pointer is kept so that a monitor can be added to the branch after the script is
		// built.
		branch = new velk::Branch_Step(&f.choice, &f.game, f.make_branches(), t);
		return std::vector<velk::Step *>{branch};
	});
	Probe_Step waiter(nullptr, "waiter", f.log);
	branch->add_monitor(&waiter);
	f.choice = 1; // changed after the step was made

	f.game.run();
	// b0's system joins the game during the game's pass, so the pass reaches it once more.
	EXPECT_EQ(f.log, (Call_Log{"a0 deleted", "b0 start", "b0 run", "b1 start", "b1 run", "b1 deleted",
						  "waiter done ?", "b0 run"}));
	// The branch's own script ended; b0 runs on in its system, b1 left none behind.
	ASSERT_EQ(f.game.get_systems().size(), 1u);
	// The only system left is b0's, and its first task is the one that holds b0.
	velk::Task *b0_task = f.game.get_systems().front()->get_tasks().front();
	// b0 was made with a null task, and the branch has pointed it at the task it started it in.
	EXPECT_EQ(b0_task->get_steps().front()->get_task(), b0_task);
	f.log.clear();
	// With a0 and b1 gone, only b0 runs from now on.
	f.game.run();
	EXPECT_EQ(f.log, (Call_Log{"b0 run"}));
}

TEST(Flow_Steps, branch_with_a_choice_out_of_range_takes_none_and_finishes)
{
	// Both values fall outside branches 0 and 1.
	for (int choice : {-1, 2}) {
		Branch_Fixture f;
		f.choice = choice;
		add_script(&f.game, [&](velk::Task *t) {
			return std::vector<velk::Step *>{new velk::Branch_Step(&f.choice, &f.game, f.make_branches(), t)};
		});
		// With no branch taken, the script ends in the first run and the steps of both branches
		// are deleted.
		EXPECT_FALSE(f.game.run());
		EXPECT_EQ(f.log, (Call_Log{"a0 deleted", "b0 deleted", "b1 deleted"})) << "choice " << choice;
	}
}

TEST(Flow_Steps, branch_deleted_before_it_runs_deletes_the_steps_it_holds)
{
	Branch_Fixture f;
	{
		// Made with a null task and never started: destroying it is all that happens.
		velk::Branch_Step branch(&f.choice, &f.game, f.make_branches(), nullptr);
	}
	EXPECT_EQ(f.log, (Call_Log{"a0 deleted", "b0 deleted", "b1 deleted"}));
}

// ---- steps on the game clock and the battle's end ----

#include "fake_clock.h"
#include "fake_loop_services.h"
#include "recording_globals.h"
#include "velk/battle_end_step.h"
#include "velk/delay_step.h"

TEST(Flow_Steps, delay_ends_at_the_first_tick_its_time_has_passed_and_waits_out_a_mini_pause)
{
	struct Case {
		int delay;
		bool paused_200ms;
		velk::Ticks ends_at; // game clock of the tick that sets the int
	};
	// The clock moves 16 ms per tick. For 500 ms, 512 is the first tick at or past 500. For 17 ms
	// it is 32, and a zero delay ends at 0. The pause lasts from 96 to 304 ms, which adds 208 ms
	// and gives 720.
	const Case cases[] = {{500, false, 512}, {0, false, 0}, {500, true, 512 + 208}, {17, false, 32}};
	for (const Case &c : cases) {
		test::Fake_Clock clock(0);
		test::Globals_Scope g;
		g->start_new_game();
		velk::Game game;
		int reached = 0;
		add_script(&game, [&](velk::Task *t) {
			return std::vector<velk::Step *>{new velk::Delay_Step(c.delay, t), new velk::Set_Integer_Step(&reached, 1, t)};
		});
		velk::Ticks finished = -1;
		// Stops at 2000 ms or as soon as the int is set.
		for (velk::Ticks now = 0; now < 2000 && finished < 0; now += 16) {
			clock.set(now);
			if (c.paused_200ms && now == 96) {
				g->mini_pause();
			}
			if (c.paused_200ms && now == 304) {
				g->answer_question(false);
			}
			// While the mini pause lasts, the game is not run at all, so the delay can only end
			// once the pause is over.
			if (!g->is_mini_paused()) {
				game.run();
			}
			if (reached == 1) {
				finished = now;
			}
		}
		// The Delay_Step ends in one tick, the Set_Integer_Step in the next one.
		EXPECT_EQ(finished - 16, c.ends_at) << "delay " << c.delay << (c.paused_200ms ? " with a pause" : "");
	}
}

TEST(Flow_Steps, battle_end_step_counts_every_signal_and_tells_the_battle_in_its_slot)
{
	Call_Log log;
	test::Globals_Scope g;
	auto *battle = new test::Probe_Battle_Game("battle", log);
	g->battle_game = battle;
	Probe_Step message(nullptr, "message", log);
	velk::Battle_End_Step end(nullptr);
	message.add_monitor(&end);
	// The step is added twice, so a single send reaches it twice and it counts each one.
	message.add_monitor(&end);
	message.send_done_signal();
	EXPECT_EQ(end.get_count(), 2);
	EXPECT_EQ(battle->get_end_signals(), 2);
	// The step is still running after the signals.
	EXPECT_TRUE(end.run());

	g->battle_game = nullptr; // the battle left its slot (transition out)
	message.send_done_signal();
	// The count still rises with no battle in the slot.
	EXPECT_EQ(end.get_count(), 4);
	// The slot is cleared first, so the test frees the battle itself.
	delete battle;
}

TEST(Flow_Steps, gui_step_pushes_its_screen_and_finishes_the_run_after_the_screen_says_done)
{
	Call_Log log;
	velk::Game game;
	// The step pushes its screen onto this global stack and sizes it from this global size, so
	// both are set first.
	tav::sprock::guis.clear();
	tav::sprock::screen_size = {144, 81};
	bool deleted = false;
	auto *screen = new Probe_GUI(deleted);
	Probe_Step after(nullptr, "after", log);
	int reached = 0;
	add_script(&game, [&](velk::Task *t) {
		auto *step = new velk::Generic_GUI_Step(screen, true, t);
		screen->step = velk::Step::handle_of(step);
		step->add_monitor(&after);
		return std::vector<velk::Step *>{step, new velk::Set_Integer_Step(&reached, 1, t)};
	});
	// The first run pushes the screen and, because the step was told to resize, gives it the
	// screen size.
	game.run();
	ASSERT_EQ(tav::sprock::guis, (std::vector<tav::gui::GUI *>{screen}));
	EXPECT_EQ(screen->sized_to, (tav::util::Size<int>{144, 81}));
	game.run();
	game.run();
	EXPECT_EQ(reached, 0);
	// Until the screen says done, the step keeps running and neither the int nor the monitor sees
	// a thing.
	EXPECT_TRUE(log.empty());

	// Goes through the handle, as a screen closing itself would.
	screen->step.get()->set_done(true);
	EXPECT_EQ(ticks_until(game, reached, 1), 2);
	EXPECT_EQ(log, (Call_Log{"after done ?"}));
	// The script is over: the screen's handle reads null, and the screen stays the stack's.
	EXPECT_EQ(screen->step.get(), nullptr);
	// Once pushed, the screen is not deleted along with the step.
	EXPECT_FALSE(deleted);
	// The test empties the stack and deletes the screen itself.
	tav::sprock::guis.clear();
	delete screen;
}

TEST(Flow_Steps, gui_step_keeps_the_size_when_not_asked_and_deletes_a_screen_it_never_pushed)
{
	tav::sprock::guis.clear();
	bool deleted = false;
	auto *kept = new Probe_GUI(deleted);
	{
		// false: the step leaves the screen's size as it is.
		velk::Generic_GUI_Step step(kept, false, nullptr);
		step.start();
		EXPECT_EQ(kept->sized_to, (tav::util::Size<int>{-1, -1}));
	}
	// The pushed screen outlives the step.
	EXPECT_FALSE(deleted);
	tav::sprock::guis.clear();
	delete kept;

	deleted = false;
	{
		// A step destroyed without ever starting deletes the screen it holds.
		velk::Generic_GUI_Step never_started(new Probe_GUI(deleted), true, nullptr);
	}
	EXPECT_TRUE(deleted);
	EXPECT_TRUE(tav::sprock::guis.empty());
}
