// The title screen starting games on the real engine and data: a new game, a save loaded from a
// slot (with the old spell name renamed), an empty slot chosen for loading, and saves that cannot
// be loaded, which leave the title up and the game as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/globals.h"
#include "core/instance.h"
#include "core/saves.h"
#include "game_window.h"
#include "menus/title_gui.h"
#include "platform_clock.h"
#include "sprock/error.h"
#include "sprock/sprock.h"
#include "temp_dir.h"
#include "velk/area.h"
#include "velk/area_game.h"
#include "velk/instance.h"
#include "velk/main.h"
#include "velk/save.h"

namespace {

namespace fs = std::filesystem;

class Title_GL : public game_test::Game_Window {
protected:
	Title_GL() : Game_Window({"ferrowyn", "+windowed", "+width", "288", "+height", "162"}) {}

	void SetUp() override
	{
		Game_Window::SetUp();
		if (IsSkipped() || HasFatalFailure())
			return;
		game = make_globals();
		if (game == nullptr)
			GTEST_FAIL() << "no globals";
		try {
			velk::globals->load_translation();
			title = std::make_unique<Title_GUI>();
		}
		catch (const tav::util::Error &e) {
			GTEST_FAIL() << e.error_message;
		}
	}

	void TearDown() override
	{
		title.reset();
		Game_Window::TearDown();
	}

	// A game saved to manual slot `slot` whose first member knows the spells.
	void write_save(int slot, const std::vector<std::string> &spells)
	{
		Title_GUI maker;
		ASSERT_TRUE(maker.go(-1, false, false));
		for (const std::string &spell : spells)
			velk::globals->instance->players.at(0).base.add_spell(spell);
		ASSERT_TRUE(velk::save(save_filename(slot, "save")));
		delete velk::globals->area_game;
		velk::globals->area_game = nullptr;
		velk::globals->instance.reset();
	}

	Ferrowyn_Globals *game = nullptr;
	std::unique_ptr<Title_GUI> title;
};

TEST_F(Title_GL, ANewGameStartsTheFirstAreaWithoutASlot)
{
	game->save_slot = 3;
	game->game_loaded = true;
	ASSERT_TRUE(title->go(-1, false, false));
	ASSERT_NE(velk::globals->area_game, nullptr);
	ASSERT_NE(velk::globals->area_game->get_current_area(), nullptr);
	EXPECT_EQ(velk::globals->area_game->get_current_area()->get_name(), "start");
	EXPECT_NE(game->game_instance(), nullptr);
	EXPECT_EQ(game->save_slot, -1);
	EXPECT_FALSE(game->game_loaded);
	EXPECT_TRUE(title->is_transitioning_out());
}

TEST_F(Title_GL, ASavedGameLoadsWithTheOldHealingSpellRenamed)
{
	write_save(2, {"Heal2", "Fire"});
	ASSERT_TRUE(title->go(2, true, false));
	ASSERT_NE(velk::globals->area_game, nullptr);
	EXPECT_EQ(velk::globals->area_game->get_current_area()->get_name(), "start");
	ASSERT_NE(velk::globals->instance, nullptr);
	std::vector<std::string> spells = velk::globals->instance->players.at(0).base.get_spells();
	EXPECT_NE(std::find(spells.begin(), spells.end(), "Heal Plus"), spells.end());
	EXPECT_NE(std::find(spells.begin(), spells.end(), "Fire"), spells.end());
	EXPECT_EQ(std::find(spells.begin(), spells.end(), "Heal2"), spells.end());
	EXPECT_EQ(game->save_slot, 2);
	EXPECT_TRUE(game->game_loaded);
	// The area the party stands in is kept among the areas left behind.
	EXPECT_EQ(velk::globals->instance->left_areas.count("start"), 1u);
	EXPECT_TRUE(title->is_transitioning_out());
}

TEST_F(Title_GL, AnEmptySlotChosenForLoadingStartsANewGameSavingThere)
{
	title->slot_chosen(4, false, false);
	ASSERT_NE(velk::globals->area_game, nullptr);
	EXPECT_EQ(game->save_slot, 4);
	EXPECT_FALSE(game->game_loaded);
	EXPECT_TRUE(title->is_transitioning_out());
}

TEST_F(Title_GL, BackingOutOfTheSlotScreenKeepsTheTitle)
{
	test::Fake_Platform_Clock clock(5000);
	// Loading through the slot screen switches the title's fade off; backing out turns it on.
	title->set_transition(false);
	title->slot_chosen(-1, false, false);
	EXPECT_EQ(velk::globals->area_game, nullptr);
	EXPECT_FALSE(title->is_transitioning_out());
	title->exit();
	EXPECT_FALSE(title->is_transition_out_finished()) << "the title closed without its fade";
	clock.advance(200);
	EXPECT_TRUE(title->is_transition_out_finished());
}

TEST_F(Title_GL, ASaveThatCannotBeLoadedLeavesTheTitleUp)
{
	struct Case {
		const char *name;
		std::string bytes; // written to save1.dat; empty: no file
	};
	const std::vector<Case> cases = {
		{"no file", ""},
		{"garbage", std::string("\x10\x00\x00\x00not a zlib stream", 21)},
		{"length word of 4 GiB", std::string("\xff\xff\xff\xff\x78\x9c\x03\x00\x00\x00\x00\x01", 12)},
		{"too short", "ab"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		fs::remove(save_filename(0, "save"));
		if (!c.bytes.empty())
			test_support::write_file(save_filename(0, "save"), c.bytes);
		EXPECT_FALSE(title->go(0, true, false));
		EXPECT_EQ(velk::globals->area_game, nullptr);
		EXPECT_EQ(velk::globals->instance, nullptr);
		EXPECT_EQ(game->save_slot, -1);
		EXPECT_FALSE(game->game_loaded);
		EXPECT_FALSE(title->is_transitioning_out());
	}
}

TEST_F(Title_GL, ASaveWithoutItsCurrentAreaLoadsNothing)
{
	// A readable save (players and game) that names no area.
	ASSERT_TRUE(title->go(-1, false, false));
	std::string text = velk::globals->instance->save();
	delete velk::globals->area_game;
	velk::globals->area_game = nullptr;
	velk::globals->instance.reset();
	title = std::make_unique<Title_GUI>();
	std::string json = "{" + text + "}";
	SDL_RWops *in = SDL_RWFromConstMem(json.data(), static_cast<int>(json.size()));
	tav::util::JSON save(in);
	SDL_RWclose(in);
	EXPECT_FALSE(title->load_game(&save));
	EXPECT_EQ(velk::globals->area_game, nullptr);
	EXPECT_EQ(velk::globals->instance, nullptr);
}

} // namespace
