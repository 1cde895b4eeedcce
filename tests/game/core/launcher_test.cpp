// The program's start: the argument list handed to the platform, the settings of a first start,
// hostile config.ini files, and every kind of exception reaching the fatal-error box.
#include "core/launcher.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "sprock/gui.h"
#include "sprock/sprock.h"
#include "sprock/util.h"
#include "recording_globals.h"
#include "temp_dir.h"
#include "velk/globals.h"

namespace {

using Args = std::vector<std::string>;

// One case for rewrite_args: the command line, the config's extra switches as they sit in
// Settings::cfg_args, the keep flag, the list the platform should get, and what the call must
// leave in bak_args.
struct Rewrite_Case {
	const char *name;
	Args command_line;
	Args cfg_args;
	// With false the command line's window switches are dropped and the config's win; in the
	// fourth case +width 800 and +windowed go while +mute stays.
	bool keep;
	Args expected;
	Args expected_bak_args;
};

TEST(Launcher, ArgumentListTakesWindowSettingsAndAcceptedSwitches)
{
	// Worked case two: the command line has no window switch, so +fullscreen is added and the
	// config's +width 1280 +height 720 take the place of the -1 defaults, +fps follows; those four
	// size words are also what bak_args keeps.
	const Rewrite_Case cases[] = {
		{"no switches anywhere", {"ferrowyn"}, {}, true,
			{"ferrowyn", "+fullscreen", "+width", "-1", "+height", "-1"}, {}},
		{"config window size", {"ferrowyn", "+mute"}, {"+width", "1280", "+height", "720", "+fps"}, true,
			{"ferrowyn", "+mute", "+fullscreen", "+width", "1280", "+height", "720", "+fps"},
			{"+width", "1280", "+height", "720"}},
		{"command line window switch wins", {"ferrowyn", "+fullscreen"}, {"+windowed"}, true, {"ferrowyn", "+fullscreen"},
			{"+windowed"}},
		{"settings screen replaces command line switches", {"ferrowyn", "+width", "800", "+mute", "+windowed"},
			{"+windowed"}, false, {"ferrowyn", "+mute", "+windowed", "+width", "-1", "+height", "-1"}, {"+windowed"}},
		{"valued switch last on the command line", {"ferrowyn", "+scale"}, {}, true, {"ferrowyn", "+scale"}, {}},
		{"valued switch last in the config", {"ferrowyn"}, {"+mute", "+height"}, true,
			{"ferrowyn", "+fullscreen", "+width", "-1", "+height", "-1", "+mute"}, {}},
	};
	for (const Rewrite_Case &c : cases) {
		// A fresh Settings per case, so bak_args and cfg_args hold only what this case's call put
		// there.
		Settings s;
		s.cfg_args = c.cfg_args;
		EXPECT_EQ(rewrite_args(c.command_line, s, c.keep), c.expected) << c.name;
		EXPECT_EQ(s.bak_args, c.expected_bak_args) << c.name;
	}
}

TEST(Launcher, WindowSwitchesOfTheConfigSetTheWindowSettingsOnce)
{
	Settings s;
	// The extra_args value is split at its commas into cfg_args before the rewrite reads it.
	parse_settings("extra_args=+windowed,+width,1280,+height,720,+mute\n", s);
	rewrite_args({"ferrowyn"}, s, true);
	EXPECT_TRUE(s.force_windowed);
	EXPECT_EQ(s.force_screen_size.w, 1280);
	EXPECT_EQ(s.force_screen_size.h, 720);
	// The rewrite has moved the window switches into force_windowed and force_screen_size, so only
	// the non-window switch is left.
	EXPECT_EQ(s.cfg_args, Args{"+mute"});
	// A second rewrite (the video settings screen) finds the switches already moved.
	EXPECT_EQ(rewrite_args({"ferrowyn"}, s, false),
		(Args{"ferrowyn", "+windowed", "+width", "1280", "+height", "720", "+mute"}));
	// The saved text still lists every switch, rebuilt from the moved settings, so the file reads
	// as it did before.
	EXPECT_NE(settings_to_text(s).find("extra_args=+windowed,+width,1280,+height,720,+mute\n"), std::string::npos);
}

TEST(Launcher, ThePlatformGetsTheRewrittenListAndBackTheOriginal)
{
	// Platform defaults and the launcher's settings are shared by every test, so both are reset
	// first.
	tav::sprock::set_default_settings();
	settings() = Settings();
	settings().cfg_args = {"+fps"};
	char program[] = "ferrowyn";
	char mute[] = "+mute";
	char *argv[] = {program, mute, nullptr};
	// The original count and array are kept so delete_sprock_args can hand them back.
	keep_original_args(2, argv);
	set_sprock_args(true);
	// Eight words: the two given, the five window words added for a first start, then the config's
	// +fps; argv[8] is the terminating null.
	ASSERT_EQ(tav::sprock::argc, 8);
	Args seen(tav::sprock::argv, tav::sprock::argv + tav::sprock::argc);
	EXPECT_EQ(seen, (Args{"ferrowyn", "+mute", "+fullscreen", "+width", "-1", "+height", "-1", "+fps"}));
	EXPECT_EQ(tav::sprock::argv[8], nullptr);
	// The platform looks switches up by name without the plus, so the rewritten list must be in
	// its own argc/argv.
	EXPECT_TRUE(tav::util::bool_arg(false, tav::sprock::argc, tav::sprock::argv, "fps"));
	delete_sprock_args();
	EXPECT_EQ(tav::sprock::argc, 2);
	EXPECT_EQ(tav::sprock::argv, argv);
	// Left clean so the next test does not inherit cfg_args.
	settings() = Settings();
}

// Where config.ini lies for one test: a private home folder, restored platform settings.
class Launcher_Settings : public ::testing::Test {
protected:
	void SetUp() override { tav::sprock::set_default_settings(); }
	void TearDown() override
	{
		// A test points velk::globals at a local Recording_Globals; clearing it here covers a test
		// that stops early at an ASSERT.
		velk::globals = nullptr;
		settings() = Settings();
		tav::sprock::set_default_settings();
	}

	test_support::Temp_Dir home;
	// Declared after home, so the temporary folder exists before HOME names it, and HOME is
	// restored before the folder is removed.
	test_support::Scoped_Env home_env{"HOME", home.path()};
};

TEST_F(Launcher_Settings, AFirstStartWritesTheDefaultFileWithTheSystemLanguage)
{
	test_support::Scoped_Env lang("LANG", std::string("de_DE.UTF-8"));
	// No file yet, so prepare_settings returns false; a system language the game has no text for
	// becomes English.
	EXPECT_FALSE(prepare_settings());
	EXPECT_FLOAT_EQ(tav::sprock::music_volume, 0.8f);
	ASSERT_TRUE(save_settings());
	auto text = test_support::read_file(cfg_filename());
	ASSERT_TRUE(text.has_value());
	// The file written holds music_volume=1.000000 though the live platform volume is 0.8.
	EXPECT_EQ(*text, "windowed=0\nfullscreen=1\nscreen_w=-1\nscreen_h=-1\nsfx_volume=1.000000\n"
					 "music_volume=1.000000\nkey_b1=13\nkey_b2=27\nkey_b3=101\nkey_b4=1073741882\n"
					 "key_switch=44\nkey_fs=102\nkey_l=1073741904\nkey_r=1073741903\nkey_u=1073741906\n"
					 "key_d=1073741905\njoy_b1=0\njoy_b2=1\njoy_b3=2\njoy_b4=3\njoy_switch=5\ntv_safe_mode=0\n"
					 "hide_onscreen_settings_button=0\nrumble_enabled=1\nuse_onscreen_controller=0\n"
					 "use_hires_font=0\nlanguage=English\nextra_args=\nprompt_to_install_desktop=1\n");
}

TEST_F(Launcher_Settings, AFirstStartInSpanishPlaysInSpanish)
{
	test_support::Scoped_Env lang("LANG", std::string("es_ES.UTF-8"));
	EXPECT_FALSE(prepare_settings());
	EXPECT_EQ(settings().language, "Spanish");
}

TEST_F(Launcher_Settings, AHostileFileStartsWithSafeValues)
{
	test_support::write_file(cfg_filename(),
		"screen_w=-7\nscreen_h=999999999\nsfx_volume=nan\nmusic_volume=-2\nkey_b1=0\n"
		"language=../../x\njoy_b2=400\nextra_args=+dump-images,+adapter,9,+width,1\n"
		"use_hires_font=1\ntv_safe_mode=1\njoy_index=-1\n");
	// With a file present prepare_settings returns true; every bad value falls back or is clamped
	// rather than failing.
	ASSERT_TRUE(prepare_settings());
	const Settings &s = settings();
	EXPECT_EQ(s.force_screen_size.w, -1);
	// Out-of-range sizes: -7 becomes -1, 999999999 is clamped to 16384.
	EXPECT_EQ(s.force_screen_size.h, 16384);
	EXPECT_FLOAT_EQ(tav::sprock::sfx_volume, 1.0f);
	EXPECT_FLOAT_EQ(tav::sprock::music_volume, 0.0f);
	EXPECT_EQ(s.key_b1, 13);
	EXPECT_EQ(s.language, "English");
	EXPECT_EQ(s.joy_b2, 1);
	// Of the extra switches only +width stays, and its value 1 is raised to 144.
	EXPECT_EQ(s.cfg_args, (Args{"+width", "144"}));
	EXPECT_TRUE(tav::sprock::use_hires_font);
	// tv_safe_mode=1 shows as the 0.05 black-bar share.
	EXPECT_FLOAT_EQ(tav::sprock::black_bar_percent, 0.05f);
	EXPECT_EQ(tav::sprock::joy_index, 0);
}

TEST_F(Launcher_Settings, AFileWithoutMusicVolumeLeavesThePlatformsOwn)
{
	const float platform_default = tav::sprock::music_volume;
	test_support::write_file(cfg_filename(), "sfx_volume=0.5\n");
	ASSERT_TRUE(prepare_settings());
	EXPECT_FLOAT_EQ(tav::sprock::music_volume, platform_default);
	EXPECT_FLOAT_EQ(tav::sprock::sfx_volume, 0.5f);
}

TEST_F(Launcher_Settings, BindingsGoLiveAndAreWrittenBackFromWhereTheyLive)
{
	test_support::write_file(cfg_filename(), "key_switch=9\nkey_l=97\nkey_fs=103\njoy_b3=6\nrumble_enabled=0\n"
											 "language=French\n");
	ASSERT_TRUE(prepare_settings());
	test::Recording_Globals globals;
	velk::globals = &globals;
	// Staged values go live only here, both into velk::globals and into the platform's key
	// variables.
	apply_staged_settings();
	EXPECT_EQ(globals.key_switch, 9);
	EXPECT_EQ(globals.key_l, 97);
	EXPECT_EQ(tav::sprock::key_l, 97);
	EXPECT_EQ(tav::sprock::fullscreen_key, 103);
	EXPECT_EQ(globals.joy_b3, 6);
	EXPECT_FALSE(globals.rumble_enabled);
	EXPECT_EQ(globals.language, "French");

	// A settings screen changes the live bindings; the file follows them.
	globals.key_b1 = 'x';
	globals.language = "Spanish";
	// save_settings reads the live bindings, so the 'x' set above is written as key_b1=120.
	ASSERT_TRUE(save_settings());
	// Unset before the local globals go out of scope.
	velk::globals = nullptr;
	auto text = test_support::read_file(cfg_filename());
	ASSERT_TRUE(text.has_value());
	for (const char *line : {"key_b1=120\n", "key_switch=9\n", "key_fs=103\n", "key_l=97\n", "joy_b3=6\n",
			 "rumble_enabled=0\n", "language=Spanish\n"}) {
		EXPECT_NE(text->find(line), std::string::npos) << line;
	}
}

// The message boxes the fatal-error path shows, instead of a real one.
struct Shown_Box {
	std::string title;
	std::string text;
};
// At namespace level because record_box is installed as a bare handler and keeps no state of its
// own.
std::vector<Shown_Box> shown_boxes;

int record_box(const std::string &title, const std::string &text, tav::gui::Popup_Type)
{
	shown_boxes.push_back({title, text});
	return 0;
}

struct Fatal_Case {
	const char *name;
	std::function<int()> body;
	int expected_status;
	// The body is run by run_guarded; its return value passes through when nothing is thrown.
	const char *expected_text; // null: no box
};

TEST(Launcher, EveryExceptionReachesTheFatalErrorBox)
{
	const Fatal_Case cases[] = {
		{"normal end", [] { return 0; }, 0, nullptr},
		{"engine refused to start", [] { return 1; }, 1, nullptr},
		{"missing file", []() -> int { throw tav::util::FileNotFoundError("gfx/images/nomore.tga"); }, 1,
			"File not found: gfx/images/nomore.tga"},
		{"damaged data", []() -> int { throw tav::util::LoadError("bad sprite"); }, 1, "Load error: bad sprite"},
		{"out of memory", []() -> int { throw std::bad_alloc(); }, 1, "std::bad_alloc"},
		{"standard error", []() -> int { throw std::runtime_error("map too large"); }, 1, "map too large"},
		{"anything else", []() -> int { throw 42; }, 1, "Unknown error"},
	};
	tav::gui::internal::set_popup_handler(record_box);
	for (const Fatal_Case &c : cases) {
		shown_boxes.clear();
		// Any thrown value gives status 1 and exactly one box titled Fatal Error; a plain return
		// of 1 shows none.
		EXPECT_EQ(run_guarded(c.body), c.expected_status) << c.name;
		if (c.expected_text) {
			ASSERT_EQ(shown_boxes.size(), 1u) << c.name;
			EXPECT_EQ(shown_boxes[0].title, "Fatal Error") << c.name;
			EXPECT_EQ(shown_boxes[0].text, c.expected_text) << c.name;
		}
		else {
			EXPECT_TRUE(shown_boxes.empty()) << c.name;
		}
	}
	tav::gui::internal::set_popup_handler(nullptr);
}

} // namespace
