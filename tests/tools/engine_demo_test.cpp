// The engine demo: its readers of the data build's marks and tile animations, the meadow's
// script and a new game on the built data, and its dialogue boxes.
#include <gtest/gtest.h>

#include <filesystem>

#include "data_folder.h"
#include "demo_area_hooks.h"
#include "demo_battle.h"
#include "demo_globals.h"
#include "dialogue_step.h"
#include "fake_clock.h"
#include "marks.h"
#include "sprock/error.h"
#include "sprock/mt19937ar.h"
#include "sprock/sprock.h"
#include "temp_dir.h"
#include "velk/area.h"
#include "velk/area_game.h"
#include "velk/battle_game.h"
#include "velk/input.h"
#include "velk/instance.h"
#include "velk/map_entity.h"
#include "velk/system.h"
#include "velk/task.h"
#include "velk/tile_movement.h"
#include "world_fixture.h"
#include "wulx3/event.h"
#include "build_paths.h"

namespace {

TEST(Demo_Marks, ParsesMarksAndExits)
{
	// The second argument names the source in error messages, as the rejection test below shows
	// with "m.marks:2:".
	demo::Map_Marks m = demo::parse_marks("mark start 12 9 1 1\nmark exit 19 6 1 3\n"
	                                      "scroll 19 6 1 3 riverside 0 6 e\n"
	                                      "fade 10 2 1 1 riverside s 16 3 16 4\n",
		"m");
	EXPECT_EQ(m.at("start"), (tav::util::Point<int>{12, 9}));
	EXPECT_EQ(m.marks.at("exit").size, (tav::util::Size<int>{1, 3}));
	ASSERT_EQ(m.scrolls.size(), 1u);
	EXPECT_EQ(m.scrolls[0].map, "riverside");
	EXPECT_EQ(m.scrolls[0].destination, (tav::util::Point<int>{0, 6}));
	// The trailing "e" of a scroll line sets the direction in which the party leaves.
	EXPECT_EQ(m.scrolls[0].direction, velk::DIRECTION_EAST);
	ASSERT_EQ(m.fades.size(), 1u);
	// The word after the target map in a fade line is the facing; the pairs after it are the
	// destinations.
	EXPECT_EQ(m.fades[0].facing, velk::DIRECTION_SOUTH);
	EXPECT_EQ(m.fades[0].destinations, (std::vector<tav::util::Point<int>>{{16, 3}, {16, 4}}));
	// Asking for a mark that the file does not name throws rather than returning a default point.
	EXPECT_THROW(m.at("nowhere"), tav::util::Error);
}

TEST(Demo_Marks, RejectsMalformedLinesWithTheirNumber)
{
	// The cases in order: too few numbers, a zero width, an extra word, an unknown direction, a
	// fade with no destination, half a destination pair, and an unknown kind.
	const char *bad[] = {
		"mark start 12 9 1\n",
		"mark start 12 9 0 1\n",
		"mark start 12 9 1 1 extra\n",
		"scroll 1 1 1 1 m 0 0 up\n",
		"fade 1 1 1 1 m s\n",
		"fade 1 1 1 1 m s 3\n",
		"door 1 1 1 1\n",
	};
	for (const char *line : bad) {
		try {
			demo::parse_marks(std::string("mark ok 0 0 1 1\n") + line, "m.marks");
			ADD_FAILURE() << "accepted " << line;
		}
		catch (const tav::util::Error &e) {
			EXPECT_NE(e.error_message.find("m.marks:2:"), std::string::npos) << e.error_message;
		}
	}
}

TEST(Demo_Tile_Animations, ParsesBlocksAndRejectsMalformedLines)
{
	// The fields are x y w h delay, then one or more alternative tile pairs. The first block
	// starts at (4,2), is 1 by 1, waits 400 and cycles through (9,2) and (10,2).
	auto blocks = demo::parse_tile_animations("animate 4 2 1 1 400 9 2 10 2\nanimate 3 0 1 1 700 4 0\n", "a");
	ASSERT_EQ(blocks.size(), 2u);
	EXPECT_EQ(blocks[0].topleft, (tav::util::Point<int>{4, 2}));
	EXPECT_EQ(blocks[0].delay, 400);
	EXPECT_EQ(blocks[0].alternatives, (std::vector<tav::util::Point<int>>{{9, 2}, {10, 2}}));
	// The rejected cases are no alternatives, a zero delay, a zero width, half a pair, and an
	// unknown kind.
	for (const char *bad : {"animate 4 2 1 1 400\n", "animate 4 2 1 1 0 9 2\n", "animate 4 2 0 1 400 9 2\n",
	         "animate 4 2 1 1 400 9\n", "blink 4 2 1 1 400 9 2\n"})
		EXPECT_THROW(demo::parse_tile_animations(bad, "a"), tav::util::Error) << bad;
}

// ---- the meadow's script on the built data ----

class Demo_Area : public world_test::World {
protected:
	void SetUp() override
	{
		// World::SetUp runs first; the copies below are then written into its data folder.
		World::SetUp();
		for (const char *name : {"misc/maps/demo_meadow.map", "misc/maps/demo_meadow.marks", "gfx/images/tiles/tiles0.anim",
		         "text/dialogue/maud/English.utf8"})
			copy(name);
		// Whole sprite folders are copied, because a sprite is read from several files in its
		// folder.
		for (const char *sprite : {"maud", "chest"})
			for (const auto &entry :
				std::filesystem::directory_iterator(std::string(test_support::game_data_dir()) + "/gfx/sprites/" + sprite))
				copy(std::string("gfx/sprites/") + sprite + "/" + entry.path().filename().string());
	}

	void copy(const std::string &name)
	{
		auto bytes = test_support::read_file(std::string(test_support::game_data_dir()) + "/" + name);
		// An ASSERT inside this helper returns only from copy, so SetUp goes on to the next file.
		ASSERT_TRUE(bytes) << name;
		data.write(name, *bytes);
	}

	demo::Demo_Area_Hooks *start_meadow()
	{
		area = new velk::Area("demo_meadow");
		area->start();
		// The hooks are chosen by area name. The dynamic_cast yields null when they are not the
		// demo's type, and unknown areas get null, as the last check of the next test shows.
		auto *script = dynamic_cast<demo::Demo_Area_Hooks *>(demo::make_area_hooks(area));
		area->set_hooks(script);
		game->start_area(area);
		return script;
	}
};

TEST_F(Demo_Area, TheMeadowTakesItsPlacesFromTheMarks)
{
	demo::Demo_Area_Hooks *script = start_meadow();
	ASSERT_NE(script, nullptr);
	const demo::Map_Marks &marks = script->get_marks();

	velk::Map_Entity *maud = area->find_entity("maud");
	velk::Map_Entity *chest = area->find_entity("chest");
	ASSERT_NE(maud, nullptr);
	ASSERT_NE(chest, nullptr);
	EXPECT_EQ(maud->get_position(), marks.at("maud"));
	EXPECT_EQ(chest->get_position(), marks.at("chest"));

	ASSERT_EQ(script->get_scroll_zone_list().size(), 1u);
	const velk::Area_Hooks::Scroll_Zone &scroll = script->get_scroll_zone_list()[0];
	EXPECT_EQ(scroll.area, "demo_riverside");
	EXPECT_EQ(scroll.position, marks.at("exit_east"));
	EXPECT_EQ(scroll.direction, velk::DIRECTION_EAST);
	ASSERT_EQ(script->get_fade_zone_list().size(), 1u);
	const velk::Area_Hooks::Fade_Zone &fade = script->get_fade_zone_list()[0];
	EXPECT_EQ(fade.position, marks.at("cave"));
	EXPECT_EQ(fade.destinations.size(), 2u);
	// The lookup by position returns a pointer to the element of the list itself, not a copy.
	EXPECT_EQ(script->get_fade_zone(marks.at("cave")), &script->get_fade_zone_list()[0]);

	// The water ripples: its tile cycles through the sheet's alternatives.
	auto blocks = demo::parse_tile_animations(*test_support::read_file(data.path("gfx/images/tiles/tiles0.anim")), "a");
	ASSERT_FALSE(blocks.empty());
	EXPECT_NE(area->get_tilemap()->get_animation_data(blocks[0].topleft), nullptr);

	velk::Area elsewhere("elsewhere");
	EXPECT_EQ(demo::make_area_hooks(&elsewhere), nullptr);
}

TEST_F(Demo_Area, TheMeadowsPlacesAreFreeOnItsMap)
{
	demo::Demo_Area_Hooks *script = start_meadow();
	ASSERT_NE(script, nullptr);
	tav::gfx::Tilemap *map = area->get_tilemap();
	// Only each mark's top-left position is checked here, not its whole rectangle.
	for (const auto &[name, mark] : script->get_marks().marks)
		EXPECT_FALSE(map->is_solid(0, mark.position)) << name;
}

// A new game from the title: the party on the meadow's start marks, the meadow's script running.
class Demo_New_Game : public ::testing::Test {
protected:
	void SetUp() override
	{
		tav::sprock::tile_size = 12;
		for (const char *name : {"misc/maps/demo_meadow.map", "misc/maps/demo_meadow.marks", "gfx/images/tiles/tiles0.anim",
		         "text/dialogue/maud/English.utf8"})
			copy(name);
		for (const char *sprite : {"maud", "chest", "wren", "brann"})
			for (const auto &entry :
				std::filesystem::directory_iterator(std::string(test_support::game_data_dir()) + "/gfx/sprites/" + sprite))
				copy(std::string("gfx/sprites/") + sprite + "/" + entry.path().filename().string());
		// A fixed seed makes random draws repeat from run to run.
		tav::util::srand(1);
		g = new demo::Demo_Globals();
		velk::globals = g;
	}
	void TearDown() override
	{
		// The battle is deleted before the area game, and the globals pointer is cleared before
		// the globals are deleted.
		delete g->battle_game;
		g->battle_game = nullptr;
		delete g->area_game;
		g->area_game = nullptr;
		velk::globals = nullptr;
		delete g;
	}
	void copy(const std::string &name)
	{
		auto bytes = test_support::read_file(std::string(test_support::game_data_dir()) + "/" + name);
		ASSERT_TRUE(bytes) << name;
		data.write(name, *bytes);
	}

	// Every file of a folder of the built data.
	void copy_folder(const std::string &folder)
	{
		// Only the folder's direct entries are copied; subfolders are not descended into.
		for (const auto &entry : std::filesystem::directory_iterator(std::string(test_support::game_data_dir()) + "/" + folder))
			copy(folder + "/" + entry.path().filename().string());
	}

	// One logic tick of the area game, then a sixtieth of a second on the game clock.
	void tick()
	{
		g->area_game->run();
		// 1000 / 60 is integer division, so each tick moves the clock by 16 ms.
		clock.advance(1000 / 60);
	}

	void key(int code, bool down)
	{
		WULX_Event e;
		e.type = down ? WULX_KEY_DOWN : WULX_KEY_UP;
		e.keyboard.code = code;
		e.keyboard.is_repeat = false;
		g->area_game->handle_event(&e);
	}

	// The leader finishes a step on the tile it stands on, as after a walk.
	void finish_step()
	{
		auto *input = dynamic_cast<velk::Map_Entity_Input_Step *>(g->area_game->get_player(0)->get_input_step());
		ASSERT_NE(input, nullptr);
		// Calling done_signal with the input step's own movement step stands in for a finished
		// walk, so each call counts as one step without moving the leader.
		input->done_signal(input->get_movement_step());
	}

	// The party walks east off the meadow onto the riverside.
	void walk_to_the_riverside()
	{
		velk::Map_Entity *wren = g->area_game->get_player(0);
		// The leader starts one tile west of the exit, and holding key_r moves it east into the
		// scroll zone.
		wren->set_position(demo::load_marks("demo_meadow").at("exit_east") - tav::util::Point<int>{1, 0});
		key(g->key_r, true);
		// The walk is capped at 600 ticks, so a broken exit fails the ASSERT below instead of
		// looping forever.
		for (int i = 0; i < 600 && g->area_game->get_current_area()->get_name() != "demo_riverside"; i++)
			tick();
		key(g->key_r, false);
		ASSERT_EQ(g->area_game->get_current_area()->get_name(), "demo_riverside");
	}

	test::Fake_Clock clock{0};
	test_support::Data_Folder data;
	demo::Demo_Globals *g = nullptr;
};

TEST_F(Demo_New_Game, PutsThePartyOnTheStartMarksOfTheMeadow)
{
	ASSERT_TRUE(g->start_new_game());
	// A second start while a game runs must be refused.
	EXPECT_FALSE(g->start_new_game()) << "a second game over the first";
	ASSERT_NE(g->area_game, nullptr);
	velk::Area *area = g->area_game->get_current_area();
	ASSERT_NE(area, nullptr);
	EXPECT_EQ(area->get_name(), "demo_meadow");
	demo::Map_Marks marks = demo::load_marks("demo_meadow");
	ASSERT_NE(g->area_game->get_player(0), nullptr);
	ASSERT_NE(g->area_game->get_player(1), nullptr);
	EXPECT_EQ(g->area_game->get_player(0)->get_name(), "Wren");
	EXPECT_EQ(g->area_game->get_player(0)->get_position(), marks.at("start"));
	EXPECT_EQ(g->area_game->get_player(1)->get_position(), marks.at("start_brann"));
	EXPECT_NE(g->area_game->get_player(0)->get_sprite(), nullptr);
	EXPECT_NE(area->find_entity("maud"), nullptr);
	EXPECT_NE(area->find_entity("chest"), nullptr);
	ASSERT_NE(g->instance, nullptr);
	EXPECT_EQ(g->instance->players.size(), 2u);
	EXPECT_TRUE(g->can_walk());
}

TEST_F(Demo_New_Game, MaudTalksInADialogueBoxAndTheChestOpensOnce)
{
	// The translation is copied and loaded before the game starts, since the dialogue text comes
	// from it.
	copy("text/English.utf8");
	ASSERT_TRUE(g->load_translation());
	ASSERT_TRUE(g->start_new_game());
	velk::Area *area = g->area_game->get_current_area();
	velk::Map_Entity *wren = g->area_game->get_player(0);
	demo::Map_Marks marks = demo::load_marks("demo_meadow");

	// Standing south of Maud and facing her.
	wren->set_position(marks.at("maud") + tav::util::Point<int>{0, 1});
	wren->set_direction(velk::DIRECTION_NORTH, true, false);
	area->activate_with(wren);
	EXPECT_TRUE(g->dialogue_active(g->area_game, false)) << "Maud said nothing";
	EXPECT_FALSE(g->can_walk());

	// The chest, from the tile south of it: its gold, and the milestone Maud answers to.
	wren->set_position(marks.at("chest") + tav::util::Point<int>{0, 1});
	area->activate_with(wren);
	EXPECT_EQ(g->instance->get_gold(), demo::chest_gold);
	EXPECT_TRUE(g->instance->is_milestone_complete(demo::milestone_chest_opened));
	// A second activation must leave the gold unchanged, so the chest gives its gold only once.
	area->activate_with(wren);
	EXPECT_EQ(g->instance->get_gold(), demo::chest_gold) << "the chest gave twice";
}

TEST_F(Demo_New_Game, StepsOnTheRiversideBringTheDummyAndPressesWinTheBattle)
{
	// Alongside these files, the battle needs the dummy's sprite, its background and every score
	// folder copied before it starts.
	for (const char *name : {"misc/maps/demo_riverside.map", "misc/maps/demo_riverside.marks", "text/English.utf8",
	         "gfx/images/battle_bgs/meadow1.tga"})
		copy(name);
	copy_folder("gfx/sprites/dummy");
	copy_folder("audio/mml/music");
	copy_folder("audio/mml/sfx");
	ASSERT_TRUE(g->load_translation());
	ASSERT_TRUE(g->start_new_game());

	// The meadow is safe however far the party walks.
	for (int step = 0; step < g->max_battle_steps; step++)
		finish_step();
	EXPECT_EQ(g->battle_game, nullptr) << "a battle on the meadow";

	walk_to_the_riverside();
	// The counter is reset so that the walk there does not count toward the riverside battle.
	g->instance->step_count = 0;
	int steps = 0;
	while (g->battle_game == nullptr && steps < g->max_battle_steps) {
		finish_step();
		steps++;
	}
	ASSERT_NE(g->battle_game, nullptr) << "no battle after " << steps << " steps on the riverside";
	// The battle must not come before min_battle_steps steps.
	EXPECT_GE(steps, g->min_battle_steps);
	auto *battle = dynamic_cast<demo::Demo_Battle *>(g->battle_game);
	ASSERT_NE(battle, nullptr);
	ASSERT_EQ(battle->get_enemies().size(), 1u);
	EXPECT_EQ(battle->get_enemies()[0]->get_name(), "Dummy");
	EXPECT_NE(battle->get_enemies()[0]->get_sprite(), nullptr);
	EXPECT_EQ(battle->get_players().size(), 2u);

	// The action button, pressed on every tick, strikes on the party's turns and reads the
	// closing messages; the battle then leaves and the engine deletes it.
	WULX_Event press;
	press.type = WULX_KEY_DOWN;
	press.keyboard.code = g->key_b1;
	press.keyboard.is_repeat = false;
	int ticks = 0;
	for (; ticks < 5000 && g->battle_game != nullptr; ticks++) {
		velk::Game *game = g->battle_game;
		game->handle_event(&press);
		// When run returns false, the test deletes the battle and clears the pointer itself,
		// ending the loop.
		if (!game->run()) {
			delete game;
			g->battle_game = nullptr;
		}
		// Each tick advances 50 ms, so 5000 ticks allow 250 seconds of game time.
		clock.advance(50);
	}
	EXPECT_EQ(g->battle_game, nullptr) << "the battle did not end";
	EXPECT_EQ(g->instance->get_gold(), demo::dummy_gold);
	// The party's combined hit points must stay above zero, or the dummy won.
	EXPECT_GT(g->instance->players[0].base.hp + g->instance->players[1].base.hp, 0) << "the dummy won";
}

TEST_F(Demo_New_Game, F5SavesAndContinueBringsThePartyBackWhereItStood)
{
	test_support::Temp_Dir home;
	// HOME points to an empty temporary folder, so no earlier save exists and the new one is
	// written there.
	test_support::Scoped_Env home_env("HOME", home.path());
	copy("text/English.utf8");
	ASSERT_TRUE(g->load_translation());
	EXPECT_FALSE(g->continue_game()) << "continued without a saved game";
	EXPECT_EQ(g->area_game, nullptr);

	ASSERT_TRUE(g->start_new_game());
	// key_r is held for 30 ticks, then released; the 60 idle ticks let the step in progress finish
	// before the positions are read.
	key(g->key_r, true);
	for (int i = 0; i < 30; i++)
		tick();
	key(g->key_r, false);
	for (int i = 0; i < 60; i++)
		tick();
	const tav::util::Point<int> wren_at = g->area_game->get_player(0)->get_position();
	const tav::util::Point<int> brann_at = g->area_game->get_player(1)->get_position();
	ASSERT_NE(wren_at, demo::load_marks("demo_meadow").at("start")) << "the party did not move";
	// Pressing F5 alone must write the slot file.
	key(SDLK_F5, true);
	ASSERT_TRUE(std::filesystem::exists(demo::save_slot_path()));

	// Deleting the game and the instance returns to the state of the title screen before
	// continue_game is tried.
	delete g->area_game;
	g->area_game = nullptr;
	g->instance.reset();
	ASSERT_TRUE(g->continue_game());
	ASSERT_NE(g->area_game, nullptr);
	velk::Area *area = g->area_game->get_current_area();
	ASSERT_NE(area, nullptr);
	EXPECT_EQ(area->get_name(), "demo_meadow");
	ASSERT_NE(g->area_game->get_player(1), nullptr);
	EXPECT_EQ(g->area_game->get_player(0)->get_position(), wren_at);
	EXPECT_EQ(g->area_game->get_player(1)->get_position(), brann_at);
	EXPECT_EQ(g->instance->players.size(), 2u);
	EXPECT_NE(area->find_entity("maud"), nullptr);
	EXPECT_TRUE(g->can_walk());
	EXPECT_FALSE(g->continue_game()) << "a second game over the first";

	// A damaged slot file leaves the title as it was.
	delete g->area_game;
	g->area_game = nullptr;
	g->instance.reset();
	// After a failed load, neither a game nor an instance may be left behind.
	test_support::write_file(demo::save_slot_path(), "not a saved game");
	EXPECT_FALSE(g->continue_game());
	EXPECT_EQ(g->area_game, nullptr);
	EXPECT_EQ(g->instance, nullptr);
}

TEST_F(Demo_New_Game, AMissingMeadowLeavesTheTitle)
{
	// With the map missing, starting must fail without leaving an area game.
	std::filesystem::remove(data.path("misc/maps/demo_meadow.map"));
	EXPECT_FALSE(g->start_new_game());
	EXPECT_EQ(g->area_game, nullptr);
}

// ---- dialogue boxes ----

// A step that notes being told a dialogue finished.
class Monitor_Step : public velk::Step {
public:
	using velk::Step::Step;
	// Each call counts one signal from the dialogue it watches.
	void done_signal(velk::Step *) override { signals++; }
	int signals = 0;
};

TEST(Demo_Dialogue, PagesTurnOnTheActionButtonAndTheMonitorIsTold)
{
	// '^' separates pages, while '$' stays inside the page text.
	EXPECT_EQ(demo::dialogue_pages("One^Two$more^Three"), (std::vector<std::string>{"One", "Two$more", "Three"}));
	EXPECT_EQ(demo::dialogue_pages("Only"), (std::vector<std::string>{"Only"}));

	auto *g = new demo::Demo_Globals();
	velk::globals = g;
	auto *game = new velk::Area_Game();
	g->area_game = game;
	// The monitor step needs a task, and the task needs a system of the same game.
	velk::System monitor_system(game);
	velk::Task monitor_task(&monitor_system);
	Monitor_Step monitor(&monitor_task);

	g->do_dialogue("Maud: ", "Hello.^Bye.", velk::DIALOGUE_SPEECH, velk::DIALOGUE_AUTO, &monitor);
	EXPECT_TRUE(g->dialogue_active(game, false));
	// Right after do_dialogue, the check with true is false; it becomes true only after one run of
	// the game.
	EXPECT_FALSE(g->dialogue_active(game, true));
	EXPECT_FALSE(g->can_walk());
	game->run();
	EXPECT_TRUE(g->dialogue_active(game, true));

	WULX_Event press;
	press.type = WULX_KEY_DOWN;
	press.keyboard.code = g->key_b1;
	// One press per page turns both pages, and the monitor must hear nothing until after the last
	// one.
	for (int page = 0; page < 2; page++) {
		EXPECT_EQ(monitor.signals, 0);
		game->handle_event(&press);
		game->run();
	}
	// After the last page, the monitor has been told exactly once.
	EXPECT_EQ(monitor.signals, 1);
	EXPECT_FALSE(g->dialogue_active(game, false));
	EXPECT_TRUE(g->can_walk());

	// The game is deleted before the globals that point to it.
	delete game;
	g->area_game = nullptr;
	velk::globals = nullptr;
	delete g;
}

} // namespace
