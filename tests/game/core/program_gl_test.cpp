// The real program started and asked to quit (as a window manager does when the window closes):
// without config.ini it writes the 29 default lines; a hostile config.ini starts with safe values
// and is written back safe (a switch that would end the program at once is not taken), words where
// numbers belong read as the defaults and a window larger than the display is not made; a damaged
// save given to the save-file tool ends it with status 1; a missing or damaged data archive is
// named in the message the player sees; the full-screen key without a window manager leaves the
// picture the size the window really has; a stop request while the quit question is open ends it;
// the test interface's switches reach the game through the hooks the program installs.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "build_paths.h"
#include "default_settings.h"
#include "dumped_program_test.h"
#include "program_start.h"
#include "program_state.h"
#include "program_window.h"
#include "temp_dir.h"

namespace {

using test_support::read_file;
using test_support::Temp_Dir;
using test_support::write_file;

// The program with its own home folder, started from the build folder where its data lies, and ended
// with the test.
class Program_GL : public test_support::Dumped_Program_Test {
protected:
	std::string settings_folder() const { return home / ".config/Tavrosk/Ferrowyn"; }

	pid_t start(const std::vector<std::string> &args,
	            const std::string &working_folder = test_support::binary_dir())
	{
		std::vector<std::string> argv = {test_support::game_program()};
		argv.insert(argv.end(), args.begin(), args.end());
		return test_support::start_game_program({argv, home.path(), working_folder});
	}

	// Waits until log.txt holds the text; false when it does not within the limit.
	bool log_shows(const std::string &text, std::chrono::seconds limit = std::chrono::seconds(60))
	{
		const auto deadline = std::chrono::steady_clock::now() + limit;
		while (std::chrono::steady_clock::now() < deadline) {
			auto log = read_file(settings_folder() + "/log.txt");
			if (log && log->find(text) != std::string::npos) {
				return true;
			}
			std::this_thread::sleep_for(std::chrono::milliseconds(50));
		}
		return false;
	}

	// Starts the program, waits until its window is up, asks it to quit; its exit status.
	int start_and_quit()
	{
		pid = start({});
		if (pid < 0) {
			return -2;
		}
		log_shows("Window size:");
		kill(pid, SIGTERM);
		return wait_for_exit(std::chrono::seconds(60));
	}
};

TEST_F(Program_GL, AFirstStartAndQuitWritesTheDefaultSettings)
{
	ASSERT_EQ(start_and_quit(), 0);
	EXPECT_EQ(read_file(settings_folder() + "/config.ini"), std::optional<std::string>(game_test::default_settings_file));
}

TEST_F(Program_GL, AHostileSettingsFileStartsSafeAndIsWrittenBackSafe)
{
	std::filesystem::create_directories(settings_folder());
	test_support::write_file(settings_folder() + "/config.ini",
		"windowed=1\n\nscreen_w=-7\nscreen_h=20\nsfx_volume=nan\nmusic_volume=-4\nkey_b1=0\n"
		"language=../../../../tmp/x\njoy_b2=400\nextra_args=+dump-images,+adapter,7,+width,640\n");
	ASSERT_EQ(start_and_quit(), 0);
	EXPECT_EQ(read_file(settings_folder() + "/config.ini"),
		std::optional<std::string>(
			"windowed=1\nfullscreen=1\nscreen_w=640\nscreen_h=81\nsfx_volume=1.000000\nmusic_volume=0.000000\n"
			"key_b1=13\nkey_b2=27\nkey_b3=101\nkey_b4=1073741882\nkey_switch=44\nkey_fs=102\nkey_l=1073741904\n"
			"key_r=1073741903\nkey_u=1073741906\nkey_d=1073741905\njoy_b1=0\njoy_b2=1\njoy_b3=2\njoy_b4=3\n"
			"joy_switch=5\ntv_safe_mode=0\nhide_onscreen_settings_button=0\nrumble_enabled=1\n"
			"use_onscreen_controller=0\nuse_hires_font=0\nlanguage=English\nextra_args=+width,640\n"
			"prompt_to_install_desktop=1\n"));
}

struct Tool_Case {
	const char *name;
	std::string input;
	const char *switch_name;
	int expected_status;
	bool output_written;
};

TEST_F(Program_GL, TheSaveToolEndsWithTheStatusOfItsWork)
{
	const Tool_Case cases[] = {
		{"compress", "{\"a\": 1}", "+compress-save", 0, true},
		{"damaged save", std::string("\x04\x00\x00\x00garbage", 11), "+decompress-save", 1, false},
		{"short save", "ab", "+decompress-save", 1, false},
	};
	for (const Tool_Case &c : cases) {
		Temp_Dir dir;
		write_file(dir / "in", c.input);
		pid = start({c.switch_name, dir / "in", dir / "out"});
		ASSERT_GT(pid, 0);
		EXPECT_EQ(wait_for_exit(std::chrono::seconds(30)), c.expected_status) << c.name;
		EXPECT_EQ(read_file(dir / "out").has_value(), c.output_written) << c.name;
	}
}

TEST_F(Program_GL, WordsWhereNumbersBelongReadAsDefaultsAndTheWindowFitsTheDisplay)
{
	std::filesystem::create_directories(settings_folder());
	write_file(settings_folder() + "/config.ini",
	           "windowed=1\nfullscreen=0\nscreen_w=2147483647\nscreen_h=2147483647\nsfx_volume=abc\nmusic_"
	           "volume=loud\n"
	           "rumble_enabled=on\nkey_b1=enter\nprompt_to_install_desktop=no\n");
	pid = start({});
	ASSERT_GT(pid, 0);
	ASSERT_TRUE(window.wait_to_find(pid));
	ASSERT_TRUE(log_shows("Window size:"));
	const auto [width, height] = window.size();
	const auto [display_width, display_height] = window.display_size();
	EXPECT_GT(width, 0);
	EXPECT_LE(width, display_width);
	EXPECT_LE(height, display_height);
	kill(pid, SIGTERM);
	ASSERT_EQ(wait_for_exit(std::chrono::seconds(60)), 0);
	const auto written = read_file(settings_folder() + "/config.ini");
	ASSERT_TRUE(written.has_value());
	for (const char *line : {"sfx_volume=1.000000\n", "music_volume=1.000000\n", "rumble_enabled=1\n",
	                         "key_b1=13\n", "prompt_to_install_desktop=1\n", "windowed=1\n"}) {
		EXPECT_NE(written->find(line), std::string::npos) << line << "in\n" << *written;
	}
}

struct Archive_Case {
	const char *name;
	std::optional<std::string> archive; // the ferrowyn.qva of the working folder; none: no file
	std::string cause;                  // how the message goes on after the archive's path
};

TEST_F(Program_GL, AMissingOrDamagedArchiveIsWhatThePlayerIsTold)
{
	const auto whole = read_file(std::string(test_support::binary_dir()) + "/ferrowyn.qva");
	ASSERT_TRUE(whole.has_value());
	const std::string program_folder =
	    std::filesystem::canonical(test_support::game_program()).parent_path().string();
	// Else the program would read its data from there.
	ASSERT_FALSE(std::filesystem::exists(program_folder + "/data"));
	const Archive_Case cases[] = {
	    {"missing", std::nullopt, ""},
	    {"truncated", whole->substr(0, whole->size() / 2),
	     " is damaged (Invalid QVA: corrupt header). Aborting."},
	    {"not an archive", std::string("PK\x03\x04 a zip file"),
	     " is damaged (QVA magic is unknown! (0x504b0304)). Aborting."},
	};
	for (const Archive_Case &c : cases) {
		SCOPED_TRACE(c.name);
		std::filesystem::remove_all(settings_folder());
		Temp_Dir folder;
		const std::string where = std::filesystem::canonical(folder.path()).string();
		if (c.archive) {
			write_file(folder / "ferrowyn.qva", *c.archive);
		}
		const std::string expected = c.archive
		                                 ? "The data archive " + where + "/ferrowyn.qva" + c.cause
		                                 : "No data archive (*.qva) in " + where + " and no data folder " +
		                                       program_folder + "/data/. Aborting.";
		pid = start({}, folder.path());
		ASSERT_GT(pid, 0);
		EXPECT_TRUE(log_shows(expected)) << read_file(settings_folder() + "/log.txt").value_or("no log");
		EXPECT_EQ(read_file(settings_folder() + "/log.txt").value_or("").find("font.ttf"), std::string::npos);
		// Its message box waits for the player, but a stop request ends it as the box's OK does.
		kill(pid, SIGTERM);
		EXPECT_EQ(wait_for_exit(std::chrono::seconds(30)), 1);
	}
}

// The last size the program said it resized its picture to, "" for none.
std::string last_resize(const std::string &log)
{
	const std::string mark = "Resizing window (";
	const size_t at = log.rfind(mark);
	if (at == std::string::npos) {
		return "";
	}
	const size_t end = log.find(')', at);
	return log.substr(at + mark.size(),
	                  end == std::string::npos ? std::string::npos : end - at - mark.size());
}

TEST_F(Program_GL, TheFullScreenKeyLeavesThePictureAsLargeAsTheWindowReallyIs)
{
	pid = start({"+windowed", "+width", "960", "+height", "540", "+state-dump", dump});
	ASSERT_GT(pid, 0);
	ASSERT_TRUE(window.wait_to_find(pid));
	ASSERT_TRUE(state.wait_for_screen("Title_GUI"));
	for (const char *toggle : {"into full screen", "back"}) {
		SCOPED_TRACE(toggle);
		const size_t before = read_file(settings_folder() + "/log.txt").value_or("").size();
		window.send(test_support::key(XK_f));
		const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
		std::string log;
		while (std::chrono::steady_clock::now() < deadline) {
			log = read_file(settings_folder() + "/log.txt").value_or("");
			if (log.size() > before && log.find("Resizing window (", before) != std::string::npos) {
				break;
			}
			std::this_thread::sleep_for(std::chrono::milliseconds(50));
		}
		// Without a window manager the window keeps its size, whatever the full-screen request said.
		const auto [width, height] = window.size();
		EXPECT_EQ(last_resize(log), std::to_string(width) + "x" + std::to_string(height));
	}
	kill(pid, SIGTERM);
	EXPECT_EQ(wait_for_exit(std::chrono::seconds(60)), 0);
}

// The dump's count of key presses taken off the queue and of those the game could not take.
struct Key_Counts {
	long long presses = -1;
	long long refused = -1;
	bool operator==(const Key_Counts &) const = default;
};

Key_Counts key_counts(const test_support::Program_State::Values &values)
{
	Key_Counts counts;
	std::istringstream(test_support::Program_State::value(values, "keys")) >> counts.presses >> counts.refused;
	return counts;
}

TEST_F(Program_GL, AStopRequestWhileTheQuitQuestionIsOpenEndsTheProgram)
{
	using Values = test_support::Program_State::Values;
	pid = start({"+windowed", "+width", "576", "+height", "324", "+state-dump", dump});
	ASSERT_GT(pid, 0);
	ASSERT_TRUE(window.wait_to_find(pid));
	auto showing = [&](const std::string &key, const std::string &value) {
		return state.wait_for([&](const Values &v) { return test_support::Program_State::value(v, key) == value; });
	};
	// Waits ms on the loop's clock, which runs on while the quit question holds the game still.
	auto let_pass = [&](long long ms) {
		const long long from = test_support::Program_State::number(state.read(), "loop_time");
		state.wait_for([&](const Values &v) { return test_support::Program_State::number(v, "loop_time") >= from + ms; });
	};
	auto dialogue_showing = [&] { return test_support::Program_State::value(state.read(), "dialogue") != "-"; };
	auto on_top = [&](const std::string &screen) {
		const Values v = state.read();
		return test_support::Program_State::value(v, "screen") == screen &&
		       test_support::Program_State::value(v, "screen_ready") == "1";
	};
	// Presses the key until the screen is on top; while the opening's dialogue boxes come, one after
	// another, the action key pages them instead.
	auto press_until = [&](KeySym key, const std::string &screen) {
		for (int attempt = 0; attempt < 30 && !on_top(screen); attempt++) {
			if (!dialogue_showing()) {
				let_pass(500); // the next box of the opening may be coming
			}
			window.send(test_support::key(dialogue_showing() ? XK_Return : key));
			let_pass(300);
		}
		return state.wait_for_screen(screen);
	};
	ASSERT_TRUE(state.wait_for_screen("Title_GUI"));
	window.send(test_support::key(XK_Return)); // a new game
	ASSERT_TRUE(showing("area", "start"));
	ASSERT_TRUE(press_until(XK_Escape, "Stats_GUI")); // the menu, past the opening's lines
	ASSERT_TRUE(press_until(XK_p, "Progress_GUI"));   // its progress page
	// Down twice, to Quit, each taken by the page: counted, and not among the presses refused.
	for (int down = 0; down < 2; down++) {
		const Key_Counts before = key_counts(state.read());
		window.send(test_support::key(XK_Down));
		ASSERT_TRUE(state.wait_for([&](const Values &v) { return key_counts(v).presses > before.presses; }));
		EXPECT_EQ(key_counts(state.read()), (Key_Counts{before.presses + 1, before.refused}));
	}
	window.send(test_support::key(XK_Return));
	ASSERT_TRUE(state.wait_for_screen("Yes_No_GUI")); // "Quit to the title screen?"
	kill(pid, SIGTERM);
	EXPECT_EQ(wait_for_exit(std::chrono::seconds(30)), 0);
	EXPECT_TRUE(read_file(settings_folder() + "/config.ini").has_value());
}

// The member's name and hit points ("Wren 1000/1000") of each member on the dump's party line.
std::vector<std::string> members_hit_points(const std::string &party)
{
	std::vector<std::string> members;
	std::istringstream line(party);
	std::string member;
	while (std::getline(line, member, ';')) {
		std::istringstream words(member);
		std::string name, hit_points;
		words >> name >> hit_points;
		members.push_back(name + " " + hit_points);
	}
	return members;
}

TEST_F(Program_GL, AnEncounterAndAStrongPartyAskedForOnTheCommandLineReachTheGame)
{
	using Values = test_support::Program_State::Values;
	pid = start({"+windowed", "+width", "576", "+height", "324", "+state-dump", dump, "+encounter", "Battle_2Goos",
		"+strong-party"});
	ASSERT_GT(pid, 0);
	// In place of the title, the battle with a new game's two members, each ten times as strong.
	ASSERT_TRUE(state.wait_for([](const Values &v) {
		const std::string battle = test_support::Program_State::value(v, "battle");
		return (!battle.empty() && battle != "-") || test_support::Program_State::value(v, "screen") == "Title_GUI";
	})) << "neither a battle nor the title came";
	const Values shown = state.read();
	EXPECT_EQ(test_support::Program_State::value(shown, "battle"), "Battle_2Goos");
	EXPECT_EQ(members_hit_points(test_support::Program_State::value(shown, "party")),
		(std::vector<std::string>{"Wren 1000/1000", "Brann 1000/1000"}));
}

} // namespace
