// config.ini: the default file line by line, hostile values read as safe ones, extra switches
// filtered, blank lines skipped, and writing that never leaves a broken file.
#include "core/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <random>
#include <thread>
#include <functional>

#include "default_settings.h"
#include "sprock/sprock.h"
#include "sprock/util.h"
#include "temp_dir.h"

namespace {

using test_support::read_file;
using test_support::Temp_Dir;
using test_support::write_file;

// The text of a default-constructed Settings must match the stored default file byte for byte, so
// adding, renaming or reordering a setting means changing both.
TEST(Settings_File, DefaultsAreTheTwentyNineLinesInOrder)
{
	EXPECT_EQ(settings_to_text(Settings()), game_test::default_settings_file);
}

// One line of a settings file and the value it must leave, read back through the field.
struct Line_Case {
	const char *line;
	// Turns the parsed Settings into text, so booleans, integers, floats and strings can all share
	// one table and one comparison.
	std::function<std::string(const Settings &)> field;
	std::string expected;
};

std::string number(int n)
{
	return std::to_string(n);
}

// Formats to three decimals so volumes compare as text and not as exact floats: 0.25f gives
// "0.250".
std::string decimal(float f)
{
	char text[32];
	std::snprintf(text, sizeof text, "%.3f", static_cast<double>(f));
	return text;
}

// Each line is parsed into a fresh Settings, so a rejected value shows the field's default:
// key_b1=-5 leaves 13. Spaces around key and value and a trailing "\r" are dropped. screen_w and
// screen_h clamp to 144..16384 and 81..16384 (50 gives 144, 20 gives 81), but 0, negatives and
// non-numbers give -1. Volumes clamp to 0..1, while nan falls back to the default of 1.
TEST(Settings_File, EachValueIsCheckedAsItIsRead)
{
	auto windowed = [](const Settings &s) { return number(s.force_windowed); };
	auto tv_safe = [](const Settings &s) { return number(s.tv_safe_mode); };
	auto rumble = [](const Settings &s) { return number(s.rumble_enabled); };
	auto width = [](const Settings &s) { return number(s.force_screen_size.w); };
	auto height = [](const Settings &s) { return number(s.force_screen_size.h); };
	auto sfx = [](const Settings &s) { return decimal(s.sfx_volume); };
	auto music = [](const Settings &s) { return decimal(s.music_volume); };
	auto language = [](const Settings &s) { return s.language; };
	auto key_b1 = [](const Settings &s) { return number(s.key_b1); };
	auto key_u = [](const Settings &s) { return number(s.key_u); };
	auto key_b4 = [](const Settings &s) { return number(s.key_b4); };
	auto joy_b1 = [](const Settings &s) { return number(s.joy_b1); };
	auto joy_switch = [](const Settings &s) { return number(s.joy_switch); };
	auto joy_index = [](const Settings &s) { return number(s.joy_index); };
	auto prompt = [](const Settings &s) { return number(s.prompt_to_install_desktop); };
	auto fullscreen = [](const Settings &s) { return number(s.force_fullscreen); };
	auto joy_b2 = [](const Settings &s) { return number(s.joy_b2); };

	const Line_Case cases[] = {
		{" windowed = 2 ", windowed, "1"},
		{"windowed=yes", windowed, "0"},
		{"tv_safe_mode=2", tv_safe, "0"},
		{"tv_safe_mode=1", tv_safe, "1"},
		{"rumble_enabled=0", rumble, "0"},
		{"rumble_enabled=7", rumble, "0"},
		{"screen_w=1280", width, "1280"},
		{"screen_w=0", width, "-1"},
		{"screen_w=-40", width, "-1"},
		{"screen_w=50", width, "144"},
		{"screen_w=99999999999999", width, "16384"},
		{"screen_h=20", height, "81"},
		{"screen_h=720\r", height, "720"},
		{"sfx_volume=0.25", sfx, "0.250"},
		{"sfx_volume=nan", sfx, "1.000"},
		{"sfx_volume=-3", sfx, "0.000"},
		{"music_volume=inf", music, "1.000"},
		{"music_volume=7.5", music, "1.000"},
		{"language=French", language, "French"},
		{"language=Brazilian", language, "Brazilian"},
		{"language=German", language, "English"},
		{"language=../../../etc/passwd", language, "English"},
		{"language=", language, "English"},
		{"key_b1=97", key_b1, "97"},
		{"key_b1=-5", key_b1, "13"},
		{"key_b1=abc", key_b1, "13"},
		{"key_b1=2000000", key_b1, "13"},
		{"key_u=1073741906", key_u, "1073741906"},
		{"key_u=1073742336", key_u, "1073741906"},
		{"key_b4=1073741883", key_b4, "1073741883"},
		{"joy_b1=14", joy_b1, "14"},
		{"joy_b1=99", joy_b1, "0"},
		{"joy_switch=-1", joy_switch, "5"},
		{"joy_index=2", joy_index, "2"},
		{"joy_index=-3", joy_index, "0"},
		// Each range at its ends, and one past them.
		{"joy_index=63", joy_index, "63"},
		{"joy_index=64", joy_index, "0"},
		{"joy_switch=0", joy_switch, "0"},
		{"joy_switch=20", joy_switch, "20"},
		{"joy_switch=21", joy_switch, "5"},
		{"key_b1=1", key_b1, "1"},
		{"key_b1=0", key_b1, "13"},
		{"key_b1=1114111", key_b1, "1114111"},
		{"key_b1=1114112", key_b1, "13"},
		{"key_u=1073741825", key_u, "1073741825"},
		{"key_u=1073741824", key_u, "1073741906"},
		{"key_u=1073742335", key_u, "1073742335"},
		{"screen_w=1", width, "144"},
		{"screen_w=16384", width, "16384"},
		{"screen_w=16385", width, "16384"},
		{"sfx_volume=0", sfx, "0.000"},
		{"sfx_volume=1", sfx, "1.000"},
		{"prompt_to_install_desktop=0", prompt, "0"},
		// Text that is no number, or a number followed by more, reads as the key's default.
		{"sfx_volume=abc", sfx, "1.000"},
		{"sfx_volume=", sfx, "1.000"},
		{"sfx_volume=0.5 loud", sfx, "1.000"},
		{"music_volume=quiet", music, "1.000"},
		{"fullscreen=abc", fullscreen, "1"},
		{"windowed=yes", windowed, "0"},
		{"rumble_enabled=on", rumble, "1"},
		{"prompt_to_install_desktop=no", prompt, "1"},
		{"screen_w=wide", width, "-1"},
		{"screen_h=720px", height, "-1"},
		{"key_b4=F2", key_b4, "1073741882"},
		{"joy_b2=A", joy_b2, "1"},
		{"joy_index=first", joy_index, "0"},
		{"no equals sign here", windowed, "0"},
		{"unknown_key=1", windowed, "0"},
	};
	// The trailing newline makes every case end the way a line of a real file does.
	for (const Line_Case &c : cases) {
		Settings s;
		parse_settings(std::string(c.line) + "\n", s);
		// Streaming the line into the message names the failing case among the many that share one
		// field.
		EXPECT_EQ(c.field(s), c.expected) << c.line;
	}
}

// Blank and space-only lines are skipped. The final line has no newline and is still read.
TEST(Settings_File, BlankLinesDoNotHideLaterSettings)
{
	Settings s;
	parse_settings("windowed=1\n\n   \nfullscreen=0\nlanguage=Spanish", s);
	EXPECT_TRUE(s.force_windowed);
	EXPECT_FALSE(s.force_fullscreen);
	EXPECT_EQ(s.language, "Spanish");
}

// An ordinary key is overwritten by its last line, while each extra_args line appends to cfg_args
// in file order.
TEST(Settings_File, ALaterLineWinsButExtraArgsAccumulate)
{
	Settings s;
	parse_settings("language=French\nlanguage=Spanish\nextra_args=+mute\nextra_args=+fps\n", s);
	EXPECT_EQ(s.language, "Spanish");
	EXPECT_EQ(s.cfg_args, (std::vector<std::string>{"+mute", "+fps"}));
}

struct Extra_Args_Case {
	const char *value;
	std::vector<std::string> expected;
};

// A switch that takes a value is dropped together with that value when the value is missing or not
// a number ("+width,abc,+fps" keeps only "+fps"). Numbers are clamped: width 5 gives 144, height
// 100000 gives 16384, and scale 0 gives 1. An empty item drops the rest of the list, so
// "+mute,,+fps" keeps only "+mute".
TEST(Settings_File, ExtraArgsKeepOnlyAcceptedSwitches)
{
	const Extra_Args_Case cases[] = {
		{"+width,1280,+height,720,+mute", {"+width", "1280", "+height", "720", "+mute"}},
		{"+windowed,-vsync", {"+windowed", "-vsync"}},
		{"+dump-images,+mute", {"+mute"}},
		{"+adapter,3,+save-palettes,+no-battles", {}},
		{"+mute,,+fps", {"+mute"}},
		{"+width", {}},
		{"+width,abc,+fps", {"+fps"}},
		{"+width,+fps", {"+fps"}},
		{"+width,5,+height,100000", {"+width", "144", "+height", "16384"}},
		{"+scale,0", {"+scale", "1"}},
		{"+scale,3", {"+scale", "3"}},
		{"+error-level,4", {}},
	};
	for (const Extra_Args_Case &c : cases) {
		Settings s;
		parse_settings(std::string("extra_args=") + c.value + "\n", s);
		EXPECT_EQ(s.cfg_args, c.expected) << c.value;
	}
}

// Round trip. bak_args is written into extra_args ahead of cfg_args, so on reading both come back
// merged in cfg_args.
TEST(Settings_File, WrittenSettingsReadBackTheSame)
{
	Settings s;
	s.force_windowed = true;
	s.force_fullscreen = false;
	s.force_screen_size = {1280, 720};
	s.sfx_volume = 0.5f;
	s.music_volume = 0.25f;
	s.key_b1 = 'x';
	s.key_b4 = SDLK_F2;
	s.key_switch = SDLK_TAB;
	s.key_d = 's';
	s.joy_b3 = 7;
	s.tv_safe_mode = true;
	s.hide_onscreen_settings_button = true;
	s.rumble_enabled = false;
	s.use_onscreen_controller = true;
	s.use_hires_font = true;
	s.language = "Brazilian";
	s.bak_args = {"+width", "1280"};
	s.cfg_args = {"+mute"};
	s.prompt_to_install_desktop = false;

	const std::string text = settings_to_text(s);
	Settings back;
	parse_settings(text, back);
	// The window switches come back among the other switches; the launcher moves them again.
	EXPECT_EQ(back.cfg_args, (std::vector<std::string>{"+width", "1280", "+mute"}));
	// Restoring the split by hand lets the second write be compared with the first.
	back.bak_args = {"+width", "1280"};
	back.cfg_args = {"+mute"};
	EXPECT_EQ(settings_to_text(back), text);
	EXPECT_NE(text.find("extra_args=+width,1280,+mute\n"), std::string::npos);
	// Floats are written with six decimals, unlike the three used by decimal() above.
	EXPECT_NE(text.find("sfx_volume=0.500000\n"), std::string::npos);
}

// The write goes through path + ".tmp". That file must be gone afterwards and the old content
// fully replaced.
TEST(Settings_File, WritingReplacesTheFileWhole)
{
	Temp_Dir dir;
	const std::string path = dir / "config.ini";
	write_file(path, "language=French\n");
	ASSERT_TRUE(write_settings_file(path, Settings()));
	EXPECT_EQ(read_file(path), std::optional<std::string>(game_test::default_settings_file));
	EXPECT_FALSE(read_file(path + ".tmp").has_value());
}

TEST(Settings_File, AFailedWriteLeavesTheOldFile)
{
	Temp_Dir dir;
	const std::string path = dir / "config.ini";
	write_file(path, "language=French\n");
	// The temporary file cannot be made where a folder of its name stands.
	ASSERT_EQ(::mkdir((path + ".tmp").c_str(), 0700), 0);
	// A failed write returns false instead of truncating or half-replacing the existing file.
	EXPECT_FALSE(write_settings_file(path, Settings()));
	EXPECT_EQ(read_file(path), std::optional<std::string>("language=French\n"));
}

// A missing file, a file of max_settings_file_size bytes plus a valid line, and a directory are
// all rejected. The French line in big.ini is never applied, so language stays English.
TEST(Settings_File, MissingOversizedOrFolderFilesAreNotRead)
{
	Temp_Dir dir;
	Settings s;
	EXPECT_FALSE(read_settings_file(dir / "none.ini", s));
	write_file(dir / "big.ini", "language=French\n" + std::string(max_settings_file_size, 'x'));
	EXPECT_FALSE(read_settings_file(dir / "big.ini", s));
	EXPECT_FALSE(read_settings_file(dir.path(), s));
	EXPECT_EQ(s.language, "English");
}

// Each round forks a child that rewrites the file back and forth for up to 20 seconds and kills it
// at a random moment. Afterwards the file must equal one of the two texts exactly, never a mix or
// a prefix.
TEST(Settings_File, KillingTheProcessWhileItWritesLeavesAWholeFile)
{
	Temp_Dir dir;
	const std::string path = dir / "config.ini";
	Settings first;
	Settings second;
	second.language = "Brazilian";
	// 2000 switches make the second text long, which widens the window in which a kill lands
	// mid-write.
	second.cfg_args.assign(2000, "+mute"); // a file long enough to take a while to write
	const std::string texts[] = {settings_to_text(first), settings_to_text(second)};
	ASSERT_TRUE(write_settings_file(path, first));
	// The fixed seed makes the kill delays the same on every run.
	std::mt19937 generator(1214);
	for (int round = 0; round < 10; round++) {
		// fork and the check below are in one loop, so a failed fork stops the test before the
		// child branch could run.
		pid_t child = fork();
		ASSERT_GE(child, 0);
		if (child == 0) {
			const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
			for (int n = 0; std::chrono::steady_clock::now() < give_up; n++) {
				// Odd n writes the first settings and even n the second, so the file keeps
				// switching between the two expected texts.
				write_settings_file(path, n % 2 ? first : second);
			}
			// _exit skips atexit handlers and stdio flushing, so the child never runs the test
			// framework's shutdown.
			_exit(0);
		}
		// A delay of 2 to about 52 milliseconds (2000 plus up to 49999 microseconds) spreads the
		// kill over different points of a write.
		std::this_thread::sleep_for(std::chrono::microseconds(2000 + generator() % 50000));
		kill(child, SIGKILL);
		int status = 0;
		// Reaping the child before reading ensures it has stopped and no further write can land.
		waitpid(child, &status, 0);
		auto text = read_file(path);
		ASSERT_TRUE(text.has_value()) << "round " << round;
		EXPECT_TRUE(*text == texts[0] || *text == texts[1]) << "round " << round << ": " << text->size() << " bytes";
	}
}

struct System_Language_Case {
	const char *system;
	const char *expected;
};

// Only spanish, french and brazilian map to their own language. Every other name, including
// german, portuguese and the empty string, gives English.
TEST(Settings_File, WithoutAFileTheSystemLanguageIsOneOfTheFour)
{
	const System_Language_Case cases[] = {
		{"german", "English"},
		{"spanish", "Spanish"},
		{"french", "French"},
		{"brazilian", "Brazilian"},
		{"portuguese", "English"},
		{"english", "English"},
		{"klingon", "English"},
		{"", "English"},
	};
	for (const System_Language_Case &c : cases) {
		EXPECT_EQ(language_from_system(c.system), c.expected) << c.system;
	}
}

} // namespace
