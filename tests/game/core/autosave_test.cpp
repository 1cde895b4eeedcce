// Autosaves of a game in an area: the file holds the game as it stood when the autosave was
// asked for, with the play time banked up to then, and nothing is written without an area.
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/saves.h"
#include "temp_dir.h"
#include "velk/instance.h"
#include "world_fixture.h"

namespace {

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
		return value ? std::atoi(value->value.c_str()) : -1;
	}

	test_support::Temp_Dir home;
	test_support::Scoped_Env home_env{"HOME", home.path()};
};

TEST_F(Autosave_Game, TheFileHoldsTheGameWithItsPlayTimeBanked)
{
	make_area({"....", "...."});
	add_party({{1, 1}, {2, 1}});
	g->instance->add_gold(120);
	clock.set(61500);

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
	g->instance->add_gold(500);
	end_autosave_thread();

	EXPECT_EQ(saved_game_number("gold"), 120);
}

TEST_F(Autosave_Game, NothingIsWrittenWithoutAnArea)
{
	autosave(true);
	end_autosave_thread();
	EXPECT_FALSE(test_support::read_file(save_filename(0, "auto")).has_value());
}

} // namespace
