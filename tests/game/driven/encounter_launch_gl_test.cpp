// Encounters opened as the "+encounter" switch opens them, fought to their end in the real engine with
// the game's globals and data: keys go through SDL's queue to the command menus and the closing messages,
// one logic tick a loop iteration on a test clock, and every enemy's turn is drawn frame by frame. The
// state dump names each battle as the switch does. When the battle is over the title comes back. Wrong
// names are refused before anything starts.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/globals.h"
#include "driven/driven_mode.h"
#include "driven/encounter_launch.h"
#include "driven_hooks_scope.h"
#include "fake_clock.h"
#include "game_window.h"
#include "harness_map.h"
#include "menus/title_gui.h"
#include "platform_clock.h"
#include "sprock/mt19937ar.h"
#include "sprock/sprock.h"
#include "velk/battle_entity.h"
#include "velk/battle_game.h"
#include "velk/globals.h"
#include "velk/instance.h"
#include "velk/main.h"
#include "velk/main_loop.h"
#include "velk/stats.h"

namespace {

TEST(Encounter_Request, the_switch_names_an_encounter)
{
	const struct {
		std::vector<std::string> args;
		bool given;
		std::string class_name;
		bool refused;
	} cases[] = {
	    {{"ferrowyn"}, false, "", false},
	    {{"ferrowyn", "+windowed"}, false, "", false},
	    {{"ferrowyn", "+encounter", "Battle_3Shocker"}, true, "Battle_3Shocker", false},
	    {{"ferrowyn", "+windowed", "+encounter", "Battle_2Wraith_Caves", "+scale", "2"},
	     true,
	     "Battle_2Wraith_Caves",
	     false},
	    {{"ferrowyn", "+encounter", "Battle_3Goos"}, true, "Battle_3Goos", true},
	    {{"ferrowyn", "+encounter", "battle_2goos"}, true, "battle_2goos", true},
	    // Boss battles open too.
	    {{"ferrowyn", "+encounter", "Battle_Fiddler"}, true, "Battle_Fiddler", false},
	    {{"ferrowyn", "+encounter", "Battle_Gayan"}, true, "Battle_Gayan", false},
	    {{"ferrowyn", "+encounter"}, true, "", true},
	    // The program's own name is never a switch.
	    {{"+encounter", "Battle_2Goos"}, false, "", false},
	};
	for (const auto &c : cases) {
		std::string line;
		for (const std::string &a : c.args) {
			line += a + " ";
		}
		SCOPED_TRACE(line);
		Encounter_Request request = read_encounter_request(c.args);
		EXPECT_EQ(request.given, c.given);
		EXPECT_EQ(request.class_name, c.class_name);
		EXPECT_EQ(!request.error.empty(), c.refused) << request.error;
	}
}

constexpr int iteration_ms = 17;

// The dump's line holding the key, "" without one.
std::string dump_line(const std::string &key)
{
	const std::string dump = state_dump_text();
	const size_t at = dump.find("\n" + key + ": ");
	return at == std::string::npos ? "" : dump.substr(at + 1, dump.find('\n', at + 1) - at - 1);
}

class Encounter_Launch_GL : public game_test::Game_Window {
protected:
	Encounter_Launch_GL()
	    : Game_Window({"ferrowyn", "-custom-cursor", "+windowed", "+width", "288", "+height", "162"})
	{
	}

	void SetUp() override
	{
		Game_Window::SetUp();
		if (!started) {
			return;
		}
		game = make_globals();
		ASSERT_NE(game, nullptr);
		game->load_translation();
		tav::sprock::convert_directions_to_focus_events = true;
	}

	void TearDown() override
	{
		loop.reset();
		set_pending_encounter("");
		tav::sprock::convert_directions_to_focus_events = false;
		Game_Window::TearDown();
	}

	void iterate()
	{
		clock.advance(iteration_ms);
		platform_clock.advance(iteration_ms);
		ASSERT_TRUE(loop->iterate()) << "the loop ended";
	}

	bool run_until(const std::function<bool()> &done, int limit)
	{
		for (int i = 0; i < limit; i++) {
			if (done()) {
				return true;
			}
			iterate();
			if (HasFatalFailure()) {
				return false;
			}
		}
		return done();
	}

	// The party of the opened game made strong enough to win any encounter quickly: its blows fell
	// every enemy, and no enemy can fell it.
	static void harden_party()
	{
		for (velk::Player_Stats &member : velk::globals->instance->players) {
			member.base.fixed.max_hp = 99999;
			member.base.hp = 99999;
			member.base.fixed.attack = 20000;
			member.base.fixed.defense = 100000;
			member.base.fixed.set_extra(0, 1000);
		}
	}

	static bool title_on_top()
	{
		return velk::globals->title_gui_is_top() && !velk::globals->battle_game && !velk::globals->area_game;
	}

	// The pending encounter opens in place of the title through them.
	game_test::Driven_Hooks_Scope hooks;
	Ferrowyn_Globals *game = nullptr;
	test::Fake_Clock clock{1000};
	test::Fake_Platform_Clock platform_clock{1000};
	std::unique_ptr<velk::Main_Loop> loop;
};

// Each encounter of enemies with special turns is opened, fought with the action key alone (attack the
// first target, close each message) and won; then the title shows. The next one opens when the title is
// left, as the first opened in its place.
TEST_F(Encounter_Launch_GL, opened_encounters_are_fought_to_their_end)
{
	if (!started) {
		return;
	}
	// Rockies shrug off blows (1 point each): their encounters are not won with the sword alone.
	const std::vector<std::string> encounters = {"Battle_2Ghastly", "Battle_3Shocker",
	                                             "Battle_1Sandworm2Flare", "Battle_1Reaper1Wraith",
	                                             "Battle_2Knightly"};
	set_pending_encounter(encounters.front());
	loop = std::make_unique<velk::Main_Loop>(velk::get_platform_loop_services());
	loop->begin();
	for (size_t i = 0; i < encounters.size(); i++) {
		const std::string &name = encounters[i];
		SCOPED_TRACE(name);
		if (i > 0) {
			// Leaving the title lets the next encounter take its place.
			set_pending_encounter(name);
			tav::sprock::guis.back()->exit();
		}
		// The new game and the bare area game come at once; the battle after the wipe.
		ASSERT_TRUE(run_until([] { return velk::globals->area_game != nullptr; }, 200));
		ASSERT_NE(velk::globals->instance, nullptr);
		EXPECT_EQ(velk::globals->instance->players.size(), 2u);
		harden_party();
		ASSERT_TRUE(run_until([] { return velk::globals->battle_game != nullptr; }, 200));
		velk::Battle_Game *battle = velk::globals->battle_game;
		// The dump names it as the switch does.
		EXPECT_EQ(dump_line("battle"), "battle: " + name);
		ASSERT_TRUE(run_until([&] { return battle->get_enemies().size() > 0; }, 100));
		std::vector<std::string> enemies;
		for (velk::Battle_Entity *enemy : battle->get_enemies()) {
			enemies.push_back(enemy->get_name());
		}
		EXPECT_FALSE(enemies.empty());
		bool won = false;
		int presses = 0;
		bool over = run_until(
		    [&] {
			    if (velk::globals->battle_game == battle && battle->get_enemies().empty()) {
				    won = true;
			    }
			    // The action key now and then: the command menu's attack on the first target, or the
			    // next closing message.
			    if (++presses % 12 == 0 && !velk::globals->title_gui_is_top()) {
				    test::push_key(SDLK_RETURN);
			    }
			    return title_on_top();
		    },
		    20000);
		EXPECT_TRUE(over);
		EXPECT_TRUE(won);
		if (!over) {
			return;
		}
	}
}

// The dump tells a driver where a battle stands: whose turn and how many turns have begun, the
// command menu's row, and the member choosing a target once Attack is confirmed (no screen is up
// then); the partner's turn after the blow is the battle's second.
TEST_F(Encounter_Launch_GL, the_dump_shows_the_turn_the_menu_row_and_a_target_being_chosen)
{
	if (!started) {
		return;
	}
	// A seed with which the party strikes first (now and then the enemies do).
	tav::util::srand(1234);
	set_pending_encounter("Battle_2Bones");
	loop = std::make_unique<velk::Main_Loop>(velk::get_platform_loop_services());
	loop->begin();
	ASSERT_TRUE(run_until([] { return velk::globals->area_game != nullptr; }, 200));
	EXPECT_EQ(dump_line("battle_turn"), "battle_turn: -");
	EXPECT_EQ(dump_line("battle_turns"), "battle_turns: -");
	harden_party();
	const auto menu_up = [] {
		return dump_line("screen") == "screen: Battle_Multiple_Choice_GUI" && dump_line("screen_ready") == "screen_ready: 1";
	};
	ASSERT_TRUE(run_until(menu_up, 2000));
	EXPECT_EQ(dump_line("battle_turn"), "battle_turn: Wren 99999 1 0");
	EXPECT_EQ(dump_line("battle_turns"), "battle_turns: 1");
	EXPECT_EQ(dump_line("row"), "row: 1");
	test::push_key(SDLK_DOWN);
	ASSERT_TRUE(run_until([] { return dump_line("row") == "row: 2"; }, 20));
	test::push_key(SDLK_UP);
	ASSERT_TRUE(run_until([] { return dump_line("row") == "row: 1"; }, 20));
	test::push_key(SDLK_RETURN);
	ASSERT_TRUE(run_until([] { return dump_line("screen") == "screen: -"; }, 20));
	EXPECT_EQ(dump_line("battle_turn"), "battle_turn: Wren 99999 1 1");
	EXPECT_EQ(dump_line("row"), "row: -");
	// The first target: Wren walks up, strikes and walks back, and Brann's turn begins.
	test::push_key(SDLK_RETURN);
	ASSERT_TRUE(run_until([] { return dump_line("battle_turn") == "battle_turn: Brann 99999 1 0"; }, 2000));
	EXPECT_EQ(dump_line("battle_turns"), "battle_turns: 2");
}

} // namespace
