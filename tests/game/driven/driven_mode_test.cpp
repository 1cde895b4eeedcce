// The switches a playthrough drives the game with: how they are read, and the state dump a
// driver reads, from a new game in a window.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "area_beats.h"
#include "area_play.h"
#include "core/dialogue_step.h"
#include "driven/driven_mode.h"
#include "harness_map.h"
#include "menus/save_slot_gui.h"
#include "sprock/gui.h"
#include "sprock/sprock.h"
#include "temp_dir.h"
#include "velk/globals.h"
#include "velk/general.h"
#include "velk/instance.h"
#include "velk/main_loop.h"
#include "velk/map_entity.h"
#include "velk/input.h"

namespace {

struct Driven_Switch_Case {
	std::vector<std::string> args;
	int fast_frames;
	std::string dump_path;
	bool error;
};

TEST(Driven_Switches, AreReadWithTheirValuesAndRefusedWithoutAGoodOne)
{
	const Driven_Switch_Case cases[] = {
	    {{"ferrowyn"}, 0, "", false},
	    {{"ferrowyn", "+fast-clock", "8"}, 8, "", false},
	    {{"ferrowyn", "+state-dump", "/tmp/state.txt", "+fast-clock", "1"}, 1, "/tmp/state.txt", false},
	    {{"ferrowyn", "+fast-clock"}, 0, "", true},
	    {{"ferrowyn", "+fast-clock", "0"}, 0, "", true},
	    {{"ferrowyn", "+fast-clock", "8x"}, 0, "", true},
	    {{"ferrowyn", "+fast-clock", "1001"}, 0, "", true},
	    {{"ferrowyn", "+state-dump", "+windowed"}, 0, "", true},
	    {{"ferrowyn", "+state-dump"}, 0, "", true},
	};
	for (const Driven_Switch_Case &c : cases) {
		std::string line;
		for (const std::string &arg : c.args)
			line += arg + " ";
		SCOPED_TRACE(line);
		const Driven_Switches switches = read_driven_switches(c.args);
		EXPECT_EQ(switches.fast_frames, c.fast_frames);
		EXPECT_EQ(switches.dump_path, c.dump_path);
		EXPECT_EQ(!switches.error.empty(), c.error) << switches.error;
	}
}

class Playthrough_Dump_GL : public game_test::Play_Window {};

TEST_F(Playthrough_Dump_GL, ANewGamesDumpNamesTheClearingTheLeadersTileThePartyAndTheOpeningsBox)
{
	std::string during_opening, after_step, title, leader_tile;
	test_support::Temp_Dir folder;
	const std::string path = folder.path() + "/state.txt";
	bool written = false;
	game_test::run_beats({
		{game_test::title_is_top, [&] { title = state_dump_text(); }},
		game_test::start_new_game(),
		{[] { return !game_test::dialogues().empty() && game_test::dialogues().front()->is_initialised(); },
			[&] {
				velk::globals->instance->set_milestone_complete(6, true);
				velk::globals->instance->players[0].weapon = velk::Weapon_Stats(1);
				during_opening = state_dump_text();
			}},
		game_test::close_boxes(),
		game_test::opening_over(),
		{game_test::leader_at_rest, [&] {
			 written = write_state_dump(path);
			 after_step = state_dump_text();
			 const velk::Map_Entity *leader = game_test::leader();
			 leader_tile = "tile: " + std::to_string(leader->get_position().x) + " " +
			               std::to_string(leader->get_position().y) + " " +
			               std::to_string(static_cast<int>(leader->get_direction())) + "\n";
		 }},
	});
	EXPECT_NE(title.find("area: -\n"), std::string::npos) << title;
	EXPECT_NE(title.find("screen: Title_GUI\n"), std::string::npos) << title;
	EXPECT_NE(during_opening.find("area: start\n"), std::string::npos) << during_opening;
	EXPECT_NE(during_opening.find("milestones: 6\n"), std::string::npos) << during_opening;
	EXPECT_NE(during_opening.find("party: Wren "), std::string::npos) << during_opening;
	EXPECT_NE(during_opening.find("equipment: Wren 1 0"), std::string::npos) << during_opening;
	EXPECT_NE(during_opening.find("dialogue: " + velk::translate(1018) + "\n"), std::string::npos) << during_opening;
	EXPECT_NE(after_step.find("dialogue: -\n"), std::string::npos) << after_step;
	EXPECT_NE(after_step.find("battle: -\n"), std::string::npos) << after_step;
	EXPECT_NE(after_step.find(leader_tile), std::string::npos) << after_step;
	ASSERT_TRUE(written);
	EXPECT_EQ(test_support::read_file(path), std::optional<std::string>(after_step));
	EXPECT_FALSE(std::filesystem::exists(path + ".new"));
}

// A driver presses only once the dump calls the screen ready: the title coming in drops presses,
// so Load chosen then would be lost (or taken as New game).
TEST_F(Playthrough_Dump_GL, OnceTheTitleIsReadyItTakesLoadByKeys)
{
	std::string ready;
	bool slots_shown = false;
	const size_t acted = game_test::run_beats({
		{[] { return state_dump_text().find("screen_ready: 1\n") != std::string::npos; },
			[&] {
				ready = state_dump_text();
				test::push_key(SDLK_RIGHT);
				test::push_key(SDLK_RETURN);
			}},
		{[] { return dynamic_cast<Save_Slot_GUI *>(tav::sprock::guis.back()) != nullptr; },
			[&] { slots_shown = true; }},
	});
	EXPECT_EQ(acted, 2u);
	EXPECT_NE(ready.find("screen: Title_GUI\nscreen_ready: 1\n"), std::string::npos) << ready;
	EXPECT_TRUE(slots_shown);
}

TEST(Playthrough_Dump, AScreenIsReadyOnlyBetweenComingInAndGoingOut)
{
	tav::gui::GUI screen;
	tav::sprock::guis.push_back(&screen);
	struct Pop {
		~Pop() { tav::sprock::guis.pop_back(); }
	} pop;
	const std::string coming_in = state_dump_text();
	screen.set_transition(false);
	screen.draw_back(); // without a transition the screen is in at its first frame
	const std::string in = state_dump_text();
	screen.exit();
	const std::string going_out = state_dump_text();
	EXPECT_NE(coming_in.find("screen_ready: 0\n"), std::string::npos) << coming_in;
	EXPECT_NE(in.find("screen_ready: 1\n"), std::string::npos) << in;
	EXPECT_NE(going_out.find("screen_ready: 0\n"), std::string::npos) << going_out;
}

// Only the names the game gives its screens reach a driver: a screen of a class it does not name
// is "unnamed", never its class's name.
TEST(Playthrough_Dump, AScreenOfAClassTheGameDoesNotNameIsUnnamed)
{
	tav::gui::GUI screen;
	tav::sprock::guis.push_back(&screen);
	const std::string dump = state_dump_text();
	tav::sprock::guis.pop_back();
	EXPECT_NE(dump.find("\nscreen: unnamed\n"), std::string::npos) << dump;
}

TEST(Playthrough_Dump, AFolderThatIsNotThereIsAFailureAndLeavesNoFile)
{
	test_support::Temp_Dir folder;
	const std::string path = folder.path() + "/missing/state.txt";
	EXPECT_FALSE(write_state_dump(path));
	EXPECT_FALSE(std::filesystem::exists(path));
	EXPECT_FALSE(std::filesystem::exists(path + ".new"));
}

// The dump's "keys" line: presses taken off the queue, those not taken, keys down.
struct Key_Line {
	long long presses = -1, not_taken = -1;
	int held = -1;
};
Key_Line key_line()
{
	std::istringstream lines(state_dump_text());
	Key_Line read;
	for (std::string line; std::getline(lines, line);)
		if (line.rfind("keys: ", 0) == 0)
			std::istringstream(line.substr(6)) >> read.presses >> read.not_taken >> read.held;
	return read;
}

// The beat loop inside driven mode's services, with the dump on and the fast clock (one tick an
// iteration, as the beat loop's own clock, and screen transitions on it too).
class Driven_Keys_GL : public game_test::Play_Window {
protected:
	size_t run(std::vector<game_test::Beat> beats)
	{
		switches.dump_path = folder.path() + "/state.txt";
		switches.fast_frames = 1000;
		return game_test::run_beats_wrapped(
			[this](velk::Loop_Services &beat_services) { return make_driven_services(beat_services, switches); },
			std::move(beats));
	}

	test_support::Temp_Dir folder;
	Driven_Switches switches;
};

// A press a screen takes while it comes in is lost: the dump counts it as not taken, so a driver
// sends it again; once the screen is in, a press is taken.
TEST_F(Driven_Keys_GL, APressWhileAScreenComesInIsCountedNotTaken)
{
	Key_Line while_coming_in, once_in;
	const size_t acted = run({
		{[] { return game_test::title_is_top() && state_dump_text().find("screen_ready: 1\n") != std::string::npos; },
			[] {
				// A screen with a transition pushed and a key pressed in one tick: the key comes
				// while the screen comes in.
				auto *screen = new tav::gui::GUI();
				screen->set_transition(true);
				tav::sprock::guis.push_back(screen);
				test::push_key(SDLK_DOWN);
			}},
		{[] { return key_line().presses == 1 && key_line().held == 0; },
			[&] {
				while_coming_in = key_line();
				tav::sprock::guis.back()->exit();
			}},
		{[] { return game_test::title_is_top() && state_dump_text().find("screen_ready: 1\n") != std::string::npos; },
			[] { test::push_key(SDLK_DOWN); }},
		{[] { return key_line().presses == 2 && key_line().held == 0; }, [&] { once_in = key_line(); }},
	});
	ASSERT_EQ(acted, 4u);
	EXPECT_EQ(while_coming_in.not_taken, 1);
	EXPECT_EQ(once_in.not_taken, 1);
}

// The save slots drop presses while they slide in: a Down then is counted not taken and the
// selected slot stays the first, so a driver waits for the slide or sends it again; once the
// slots are in, a Down is taken and selects the second slot.
TEST_F(Driven_Keys_GL, ADownWhileTheSaveSlotsSlideInIsNotTakenAndOnceInItSelectsTheNextSlot)
{
	Key_Line before, while_sliding, once_in;
	std::string row_after_sliding, row_once_in;
	const auto slots_on_top = [] {
		return tav::sprock::guis.empty() ? nullptr : dynamic_cast<Save_Slot_GUI *>(tav::sprock::guis.back());
	};
	const auto row_line = [] {
		const std::string dump = state_dump_text();
		const size_t at = dump.find("row: ");
		return at == std::string::npos ? std::string() : dump.substr(at, dump.find('\n', at) - at);
	};
	const size_t acted = run({
		{[] { return game_test::title_is_top() && state_dump_text().find("screen_ready: 1\n") != std::string::npos; },
			[] {
				test::push_key(SDLK_RIGHT);
				test::push_key(SDLK_RETURN);
			}},
		{[&] { return slots_on_top() && slots_on_top()->is_sliding_in(); },
			[&] {
				before = key_line();
				test::push_key(SDLK_DOWN);
			}},
		{[&] { return key_line().presses == before.presses + 1 && key_line().held == 0; },
			[&] {
				while_sliding = key_line();
				row_after_sliding = row_line();
			}},
		{[&] { return slots_on_top() && state_dump_text().find("screen_ready: 1\n") != std::string::npos; },
			[] { test::push_key(SDLK_DOWN); }},
		{[&] { return key_line().presses == before.presses + 2 && key_line().held == 0; },
			[&] {
				once_in = key_line();
				row_once_in = row_line();
			}},
	});
	ASSERT_EQ(acted, 5u);
	EXPECT_EQ(while_sliding.not_taken, before.not_taken + 1);
	EXPECT_EQ(row_after_sliding, "row: 1");
	EXPECT_EQ(once_in.not_taken, before.not_taken + 1);
	EXPECT_EQ(row_once_in, "row: 2");
}

// A step while a scene holds the party's presses is not taken (a driver sends it again); once
// the party is free it is, and the leader goes one tile.
TEST_F(Driven_Keys_GL, AStepWhileThePartyIsHeldIsNotTakenAndOnceFreeItIs)
{
	Key_Line before_steps, while_held, once_free;
	tav::util::Point<int> from, after_held, after_free;
	const auto after_presses = [&](long long presses) {
		return [&, presses] {
			return key_line().presses == before_steps.presses + presses && key_line().held == 0 &&
			       game_test::leader_at_rest();
		};
	};
	const size_t acted = run({
		game_test::start_new_game(),
		game_test::close_boxes(),
		game_test::opening_over(),
		{game_test::leader_at_rest, [&] {
			 before_steps = key_line();
			 from = game_test::leader()->get_position();
			 game_test::leader()->get_input_step()->pause_presses(true);
			 test::push_key(SDLK_RIGHT);
		 }},
		{after_presses(1), [&] {
			 while_held = key_line();
			 after_held = game_test::leader()->get_position();
			 game_test::leader()->get_input_step()->pause_presses(false);
			 test::push_key(SDLK_RIGHT);
		 }},
		{after_presses(2), [&] {
			 once_free = key_line();
			 after_free = game_test::leader()->get_position();
		 }},
	});
	ASSERT_EQ(acted, 6u);
	EXPECT_EQ(while_held.not_taken, before_steps.not_taken + 1);
	EXPECT_EQ(after_held, from);
	EXPECT_EQ(once_free.not_taken, before_steps.not_taken + 1);
	EXPECT_EQ(after_free, from + tav::util::Point<int>(1, 0));
}

// The value of one line of the dump ("" when it has none).
std::string dump_value(const std::string &key)
{
	std::istringstream lines(state_dump_text());
	for (std::string line; std::getline(lines, line);)
		if (line.rfind(key + ": ", 0) == 0)
			return line.substr(key.size() + 2);
	return "";
}

// A box of three pages: the dump names how far it is paged, and each confirm moves that on, so a
// driver tells a long scene that moves on from a box that stands still.
TEST_F(Driven_Keys_GL, EachPageTurnedMovesTheDumpsPagedCountOn)
{
	std::vector<std::string> paged;
	const auto box_paged_on = [&] {
		return dump_value("dialogue") == "One^Two^Three" && dump_value("dialogue_paged") != paged.back();
	};
	const auto read_and_confirm = [&] {
		paged.push_back(dump_value("dialogue_paged"));
		test::push_key(SDLK_RETURN);
	};
	paged.push_back(dump_value("dialogue_paged"));
	const size_t acted = run({
		game_test::start_new_game(),
		game_test::close_boxes(),
		game_test::opening_over(),
		{game_test::leader_at_rest,
			[] { velk::globals->do_dialogue("", "One^Two^Three", velk::DIALOGUE_MESSAGE, velk::DIALOGUE_BOTTOM, nullptr); }},
		{box_paged_on, read_and_confirm},
		{box_paged_on, read_and_confirm},
		{box_paged_on, read_and_confirm},
		{[] { return dump_value("dialogue") == "-"; }, [&] { paged.push_back(dump_value("dialogue_paged")); }},
	});
	ASSERT_EQ(acted, 8u);
	EXPECT_EQ(paged, (std::vector<std::string>{"-", "0", "4", "8", "-"}));
}

// A step whose roll makes a battle: the dump that shows the leader standing on the new tile also
// names the battle coming, while its wipe still covers the map and the battle is not in play, so
// a driver that presses only on a dump naming no battle never sends a step into the battle's
// command menu. Once the battle is in play it is named and no longer coming.
TEST_F(Driven_Keys_GL, TheDumpOfTheStepThatMakesABattleNamesItComing)
{
	using tav::util::Point;
	const Point<int> from{28, 11};
	std::string arrival_tile, arrival_battle, arrival_coming, in_play_battle, in_play_coming;
	const size_t acted = run({
		game_test::start_new_game(),
		game_test::close_boxes(),
		game_test::opening_over(),
		{game_test::area_plays, [] {
			 game_test::join_second_member(game_test::leader()->get_position() + Point<int>{0, 1});
		 }},
		game_test::fade_to("forest1", from, from + Point<int>{1, 0}, velk::DIRECTION_WEST),
		{[] { return game_test::plays_in("forest1"); }, [] {}},
		game_test::close_boxes(),
		{game_test::leader_at_rest, [] {
			 // The next step's roll makes a battle.
			 velk::globals->min_battle_steps = 0;
			 velk::globals->max_battle_steps = 0;
			 test::push_key(SDLK_LEFT);
		 }},
		{[&] { return game_test::leader()->get_position() != from && game_test::leader_at_rest(); }, [&] {
			 arrival_tile = dump_value("tile");
			 arrival_battle = dump_value("battle");
			 arrival_coming = dump_value("battle_coming");
		 }},
		{[] { return velk::globals->battle_game != nullptr; }, [&] {
			 in_play_battle = dump_value("battle");
			 in_play_coming = dump_value("battle_coming");
		 }},
	});
	ASSERT_EQ(acted, 10u);
	EXPECT_EQ(arrival_tile, "27 11 4");
	EXPECT_EQ(arrival_battle, "-");
	EXPECT_EQ(arrival_coming, "1");
	EXPECT_NE(in_play_battle, "-");
	EXPECT_EQ(in_play_coming, "0");
}

// A key down holds the loop until its release arrives: a tap whose release comes late (a loaded
// machine) walks one tile, never on.
TEST_F(Driven_Keys_GL, ATapWhoseReleaseComesLateWalksOneTile)
{
	tav::util::Point<int> from, to;
	long long presses = -1;
	std::thread late_release;
	const size_t acted = run({
		game_test::start_new_game(),
		game_test::close_boxes(),
		game_test::opening_over(),
		{game_test::leader_at_rest, [&] {
			 from = game_test::leader()->get_position();
			 presses = key_line().presses;
			 test::push_key_event(SDLK_RIGHT, true);
			 late_release = std::thread([] {
				 std::this_thread::sleep_for(std::chrono::milliseconds(400));
				 test::push_key_event(SDLK_RIGHT, false);
			 });
		 }},
		{[&] { return key_line().presses == presses + 1 && key_line().held == 0 && game_test::leader_at_rest(); },
			[&] { to = game_test::leader()->get_position(); }},
	});
	if (late_release.joinable())
		late_release.join();
	ASSERT_EQ(acted, 5u);
	EXPECT_EQ(to, from + tav::util::Point<int>(1, 0));
}

} // namespace
