// Monitor links, done signals and step handles.
#include <gtest/gtest.h>

#include <algorithm>

#include "probe_step.h"
#include "velk/step.h"

using test::Call_Log;
using test::Probe_Step;

namespace {

// Links may repeat, so this counts how many times step occurs rather than testing membership.
size_t count_of(const std::vector<velk::Step *> &list, velk::Step *step)
{
	return std::count(list.begin(), list.end(), step);
}

} // namespace

TEST(Step, done_signal_reaches_every_monitor_in_link_order_once_per_link)
{
	Call_Log log;
	Probe_Step a(nullptr, "a", log), b(nullptr, "b", log), c(nullptr, "c", log);
	// Adding b twice makes two links; each link gets its own done call, in the order the links
	// were added.
	a.add_monitor(&b);
	a.add_monitor(&c);
	a.add_monitor(&b);
	a.send_done_signal();
	EXPECT_EQ(log, (Call_Log{"b done a", "c done a", "b done a"}));
	// Each link is recorded on both sides, so b lists a once per link in its monitoring list.
	EXPECT_EQ(count_of(b.get_monitoring(), &a), 2u);
	log.clear();
	a.send_done_signal(); // links stay; a step may signal more than once
	EXPECT_EQ(log.size(), 3u);
}

TEST(Step, done_signal_without_monitors_does_nothing)
{
	Call_Log log;
	Probe_Step a(nullptr, "a", log);
	a.send_done_signal();
	EXPECT_TRUE(log.empty());
}

TEST(Step, remove_monitor_drops_one_link_on_both_sides)
{
	Call_Log log;
	Probe_Step a(nullptr, "a", log), b(nullptr, "b", log), c(nullptr, "c", log);
	a.add_monitor(&b);
	a.add_monitor(&b);
	a.remove_monitor(&b);
	// remove_monitor drops one link per call from each side, not every duplicate.
	EXPECT_EQ(count_of(a.get_monitors(), &b), 1u);
	EXPECT_EQ(count_of(b.get_monitoring(), &a), 1u);
	a.remove_monitor(&c); // not linked: nothing changes on either side
	EXPECT_EQ(a.get_monitors().size(), 1u);
}

TEST(Step, deleting_a_linked_step_leaves_no_link_to_it)
{
	Call_Log log;
	Probe_Step watched(nullptr, "watched", log), waiter(nullptr, "waiter", log);
	auto *middle = new Probe_Step(nullptr, "middle", log);
	watched.add_monitor(middle); // middle waits for watched
	middle->add_monitor(&waiter); // waiter waits for middle
	middle->add_monitor(&waiter);
	// Deleting middle unlinks it both from the step it watches and from the steps watching it,
	// including both duplicate links to waiter.
	delete middle;
	EXPECT_TRUE(watched.get_monitors().empty());
	EXPECT_TRUE(waiter.get_monitoring().empty());
	log.clear();
	watched.send_done_signal();
	EXPECT_TRUE(log.empty());
}

TEST(Step, remove_monitors_unlinks_everything_and_keeps_the_step)
{
	Call_Log log;
	Probe_Step a(nullptr, "a", log), b(nullptr, "b", log), c(nullptr, "c", log);
	a.add_monitor(&b);
	c.add_monitor(&a);
	// set_monitoring adds an entry on a's side only; remove_monitors clears that entry as well as
	// the two-sided links.
	a.set_monitoring(&b); // a one-sided link is dropped too
	a.remove_monitors();
	EXPECT_TRUE(a.get_monitors().empty());
	EXPECT_TRUE(a.get_monitoring().empty());
	EXPECT_TRUE(b.get_monitoring().empty());
	EXPECT_TRUE(c.get_monitors().empty());
}

TEST(Step, a_monitor_that_deletes_the_signalling_step_ends_the_signal_safely)
{
	Call_Log log;
	struct Killer : Probe_Step {
		using Probe_Step::Probe_Step;
		// Deletes the step that is still sending its signal; the log shows the signal stops there,
		// so "after" gets no call, and a's destructor unlinks it.
		void done_signal(velk::Step *step) override
		{
			Probe_Step::done_signal(step);
			delete step;
		}
	};
	auto *a = new Probe_Step(nullptr, "a", log);
	Killer k(nullptr, "k", log);
	Probe_Step after(nullptr, "after", log);
	a->add_monitor(&k);
	a->add_monitor(&after);
	a->send_done_signal();
	EXPECT_EQ(log, (Call_Log{"k done a", "a deleted"}));
	EXPECT_TRUE(after.get_monitoring().empty());
}

TEST(Step, handle_reads_null_once_the_step_is_deleted)
{
	Call_Log log;
	auto *a = new Probe_Step(nullptr, "a", log);
	// A handle taken with handle_of reads null once the step is deleted, and a default-built
	// handle is empty from the start.
	velk::Step_Handle<Probe_Step> handle = velk::Step::handle_of(a);
	velk::Step_Handle<Probe_Step> empty;
	EXPECT_EQ(handle.get(), a);
	EXPECT_FALSE(empty);
	delete a;
	EXPECT_EQ(handle.get(), nullptr);
	EXPECT_FALSE(handle);
}

TEST(Step, base_step_never_finishes_and_starts_uninitialised)
{
	velk::Step step(nullptr);
	// run() on a plain Step returns true, meaning it never finishes; die and disown only set their
	// flags.
	EXPECT_TRUE(step.run());
	EXPECT_FALSE(step.is_initialised());
	EXPECT_FALSE(step.is_dying());
	EXPECT_FALSE(step.is_disowned());
	step.die();
	step.disown();
	EXPECT_TRUE(step.is_dying());
	EXPECT_TRUE(step.is_disowned());
}
