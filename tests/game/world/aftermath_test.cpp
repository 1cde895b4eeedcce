// What a won battle leads to, over the milestones already complete, the area and the kind of
// battle: which talk plays (and its lines), whether Palla's scene is let go on, and whether an
// autosave follows. The boss battles are decided before any talk.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "world/aftermath.h"

namespace {

using aftermath::Battle_Kind;
using aftermath::Line;

// One row of the table: the battle's kind, the area it was won in and the milestones already
// complete go into plan_for, and the talk's milestone and the three flags are what it must give
// back.
struct Case {
	const char *what;
	Battle_Kind kind;
	const char *area;
	std::set<int> complete;
	// Any value from 0 up names the milestone the planned talk must carry.
	int talk; // the talk's milestone, -1 for none
	bool palla_released;
	bool gayan_ending;
	bool autosave;
};

// The cases walk the talks in order: with none complete the first battle gets 10, even in hh1, so
// the first two talks come before any area's own; only after 10 and 11 does hh1 give 16, hh2 17
// and mountains1 or mountains2 32. The boss kinds ignore the milestones: Palla's battle always
// lets her scene go on, Gayan's always ends without an autosave.
TEST(Battle_Aftermath, EachBattleLeadsToItsTalkSignalOrAutosave)
{
	const std::set<int> none;
	const std::set<int> first_two = {10, 11};
	// Every milestone a talk in these cases uses; with all of them complete no talk is left to
	// play in any area.
	const std::set<int> all_talks = {10, 11, 16, 17, 32};
	const Case cases[] = {
		{"the Fiddler: nothing at all", Battle_Kind::fiddler, "fiddler", none, -1, false, false, false},
		{"first won battle", Battle_Kind::other, "forest1", none, 10, false, false, true},
		{"second won battle", Battle_Kind::other, "forest2", {10}, 11, false, false, true},
		{"third won battle", Battle_Kind::other, "forest2", first_two, -1, false, false, true},
		{"no battle object", Battle_Kind::none, "forest2", first_two, -1, false, false, true},
		{"first won battle in hh1 comes first", Battle_Kind::other, "hh1", none, 10, false, false, true},
		{"hh1 after the first two", Battle_Kind::other, "hh1", first_two, 16, false, false, true},
		{"hh1 once", Battle_Kind::other, "hh1", {10, 11, 16}, -1, false, false, true},
		{"hh2 after the first two", Battle_Kind::other, "hh2", first_two, 17, false, false, true},
		{"hh2's talk not in hh1", Battle_Kind::other, "hh1", {10, 11, 16}, -1, false, false, true},
		{"only the whole name hh1", Battle_Kind::other, "hh10", first_two, -1, false, false, true},
		{"only the whole name hh2", Battle_Kind::other, "hh", first_two, -1, false, false, true},
		{"mountains1", Battle_Kind::other, "mountains1", first_two, 32, false, false, true},
		{"mountains2: the first eight letters", Battle_Kind::other, "mountains2", first_two, 32, false, false, true},
		{"mountain talk once", Battle_Kind::other, "mountains2", all_talks, -1, false, false, true},
		{"Palla with every talk done", Battle_Kind::palla, "hh_basement", all_talks, -1, true, false, true},
		{"Palla before the first two talks", Battle_Kind::palla, "hh_basement", none, -1, true, false, true},
		{"Palla after one talk", Battle_Kind::palla, "hh_basement", {10}, -1, true, false, true},
		{"Gayan with every talk done", Battle_Kind::gayan, "mountains1", all_talks, -1, false, true, false},
		{"Gayan as the first mountain battle", Battle_Kind::gayan, "mountains1", first_two, -1, false, true, false},
		{"Gayan before the first talk", Battle_Kind::gayan, "mountains1", none, -1, false, true, false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		// plan_for learns which milestones are complete only through this predicate, answered here
		// from the case's set.
		const aftermath::Plan plan =
			aftermath::plan_for(c.kind, c.area, [&c](int n) { return c.complete.count(n) > 0; });
		// The milestone is compared only when a talk is expected; without one, only the absence of
		// a conversation is checked.
		EXPECT_EQ(plan.conversation, c.talk >= 0);
		if (c.talk >= 0) {
			EXPECT_EQ(plan.talk.milestone, c.talk);
		}
		EXPECT_EQ(plan.release_palla, c.palla_released);
		EXPECT_EQ(plan.gayan_ending, c.gayan_ending);
		EXPECT_EQ(plan.autosave, c.autosave);
	}
}

// Each talk's lines are compared whole, as Line pairs in the order given, so a line dropped, added
// or swapped fails the case.
TEST(Battle_Aftermath, EachTalkHasItsSpeakersAndLinesInOrder)
{
	// The second row is forest1 with 10 complete: the second talk follows from the milestones, as
	// forest2 gives it in the table above.
	const struct {
		const char *area;
		std::set<int> complete;
		std::vector<Line> lines;
	} cases[] = {
		{"forest1", {}, {{0, 1307}, {1, 1309}, {0, 1311}}},
		{"forest1", {10}, {{1, 1313}, {0, 1315}}},
		{"hh1", {10, 11}, {{0, 1317}, {1, 1319}, {0, 1321}}},
		{"hh2", {10, 11}, {{0, 1323}, {1, 1325}}},
		{"mountains1", {10, 11}, {{0, 1656}}},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.area);
		const aftermath::Plan plan =
			aftermath::plan_for(Battle_Kind::other, c.area, [&c](int n) { return c.complete.count(n) > 0; });
		// ASSERT ends this case when no talk is planned, so an empty plan's lines are never
		// compared.
		ASSERT_TRUE(plan.conversation);
		EXPECT_EQ(plan.talk.lines, c.lines);
	}
}

} // namespace
