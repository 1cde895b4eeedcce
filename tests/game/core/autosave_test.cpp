// Autosaves of a game in an area: the file holds the game as it stood when the autosave was
// asked for, with the play time banked up to then, and nothing is written without an area.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "core/saves.h"
#include "temp_dir.h"
#include "velk/instance.h"
#include "velk/system.h"
#include "velk/task.h"
#include "world_fixture.h"

namespace {

// Each test runs with the autosave thread started after the world is built and ended before the
// world is torn down.
class Autosave_Game : public world_test::World {
protected:
	void SetUp() override
	{
		World::SetUp();
		start_autosave_thread();
	}
	void TearDown() override
	{
		end_autosave_thread();
		World::TearDown();
	}

	// A number of the first auto1.dat's "game" member.
	int saved_game_number(const std::string &key)
	{
		auto json = load_savegame(0, "auto");
		tav::util::JSON::Node *game_node = json->get_root()->find("\"game\"");
		tav::util::JSON::Node *value = game_node ? game_node->find("\"" + key + "\"") : nullptr;
		// Gives -1 when either member is missing; atoi turns a non-number into 0.
		return value ? std::atoi(value->value.c_str()) : -1;
	}

	test_support::Temp_Dir home;
	// Declared after home, so the directory exists first; HOME is set to it for as long as the
	// fixture lives.
	test_support::Scoped_Env home_env{"HOME", home.path()};
};

TEST_F(Autosave_Game, TheFileHoldsTheGameWithItsPlayTimeBanked)
{
	make_area({"....", "...."});
	add_party({{1, 1}, {2, 1}});
	g->instance->add_gold(120);
	// 61500 ms of play banks as 61 whole seconds, both in the file and in the instance.
	clock.set(61500);

	// With true the file is read straight after; with false, below, the thread is ended before
	// reading.
	autosave(true);

	EXPECT_EQ(saved_game_number("gold"), 120);
	EXPECT_EQ(saved_game_number("play_time"), 61);
	EXPECT_EQ(g->instance->play_time, 61);
	auto json = load_savegame(0, "auto");
	tav::util::JSON::Node *areas = json->get_root()->find("\"areas\"");
	ASSERT_NE(areas, nullptr);
	EXPECT_NE(areas->find("\"test\""), nullptr);
}

TEST_F(Autosave_Game, ChangesAfterTheRequestAreNotInTheFile)
{
	make_area({"....", "...."});
	add_party({{1, 1}, {2, 1}});
	g->instance->add_gold(120);

	autosave(false);
	// Gold added after the request is left out: the file holds the game as it stood when the save
	// was asked for.
	g->instance->add_gold(500);
	end_autosave_thread();

	EXPECT_EQ(saved_game_number("gold"), 120);
}

TEST_F(Autosave_Game, NothingIsWrittenWithoutAnArea)
{
	autosave(true);
	end_autosave_thread();
	// No file is made at all, not even an empty one.
	EXPECT_FALSE(test_support::read_file(save_filename(0, "auto")).has_value());
}

// A change made to a fresh world, and whether an autosave may then happen.
struct Guard_Case {
	const char *name;
	std::function<void(world_test::World_Globals &, velk::Area &)> change;
	bool expected;
};

TEST_F(Autosave_Game, AutosavesWaitForAQuietMomentWithTheWholeParty)
{
	const Guard_Case cases[] = {
		{"nothing going on", [](world_test::World_Globals &, velk::Area &) {}, true},
		{"a dialogue", [](world_test::World_Globals &g, velk::Area &) { g.dialogue = true; }, false},
		{"one member", [](world_test::World_Globals &g, velk::Area &) { g.instance->players.pop_back(); }, false},
		{"an area change", [](world_test::World_Globals &, velk::Area &a) { a.set_next_area("east", {1, 1}, velk::DIRECTION_EAST); },
			false},
	};
	for (const Guard_Case &c : cases) {
		// A fresh world for each case, so one case's change does not carry into the next.
		World::TearDown();
		World::SetUp();
		make_area({"....", "...."});
		add_party({{1, 1}, {2, 1}});
		c.change(*g, *area);
		EXPECT_EQ(can_autosave(), c.expected) << c.name;
	}
}

TEST_F(Autosave_Game, TheAutosaveStepWaitsTickAfterTickUntilItMaySave)
{
	make_area({"....", "...."});
	add_party({{1, 1}, {2, 1}});
	auto *system = new velk::System(game);
	auto *task = new velk::Task(system);
	auto *step = new Autosave_Step(task);
	// The handle turns false once the step is deleted, which is how its ending is seen.
	auto alive = velk::Step::handle_of(step);
	task->take_step(step);
	system->get_tasks().push_back(task);
	game->get_systems().push_back(system);
	g->dialogue = true;

	tick(30);
	EXPECT_TRUE(alive);
	g->dialogue = false;
	g->instance->add_gold(77);
	tick(2);
	// Two ticks after the dialogue closes, the step has saved and ended. The saved 77 shows the
	// game is read when the step saves, not when the step was made.
	EXPECT_FALSE(alive);
	end_autosave_thread();
	EXPECT_EQ(saved_game_number("gold"), 77);
}

} // namespace
