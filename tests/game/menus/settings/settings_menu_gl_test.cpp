// The settings menu and its audio, language and other screens on the real engine and data, driven
// with keys through SDL's queue: the gear opens the menu, every row opens its screen and back
// returns, the notices row starts the desktop's opener on the page beside the program, and what
// the screens change is in force at once and lands in config.ini.
#include <gtest/gtest.h>

#include <SDL.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <list>
#include <optional>
#include <string>
#include <thread>

#include "core/dialogue_step.h"
#include "core/general.h"
#include "core/settings.h"
#include "gl_window.h"
#include "menus/dialogs.h"
#include "menus/settings/audio_settings.h"
#include "menus/settings/controls_settings.h"
#include "menus/settings/language_settings.h"
#include "menus/settings/other_settings.h"
#include "menus/settings/settings_gui.h"
#include "menus/settings/video_settings.h"
#include "menus/title_gui.h"
#include "menus/widgets/checkbox.h"
#include "menus/widgets/list.h"
#include "menus/widgets/slider.h"
#include "screens_window.h"
#include "sprock/notifications.h"
#include "sprock/sprock.h"
#include "temp_dir.h"
#include "velk/area_game.h"
#include "velk/game.h"
#include "velk/globals.h"
#include "velk/system.h"
#include "velk/task.h"
#include "velk/instance.h"
#include "velk/onscreen_controller.h"
#include "wulx3/wulx3.h"
#include "build_paths.h"

namespace {

namespace fs = std::filesystem;
using std::chrono_literals::operator""ms;
using settings_test::Screens_Window;

class Settings_Menu_GL : public Screens_Window {
protected:
	void SetUp() override
	{
		Screens_Window::SetUp();
		if (HasFatalFailure() || IsSkipped()) {
			return;
		}
		Settings_GUI::static_start();
		install_settings_menu();
		tav::gfx::internal::clear_notifications();
	}

	void TearDown() override
	{
		set_notices_folder(false, "");
		set_touchscreen_override(false, false);
		set_settings_maker(nullptr);
		set_title_settings_opener(nullptr);
		Screens_Window::TearDown();
	}

	// A frame, then every transition and slide runs out and the screens take two ticks.
	void run_out()
	{
		frame();
		advance(300);
		frame();
		tick();
		tick();
		frame();
	}

	Settings_GUI *open_menu()
	{
		push_settings_menu();
		run_out();
		return dynamic_cast<Settings_GUI *>(top());
	}
	// Moves the list's bar down to the row and presses the action key.
	void pick_row(int row)
	{
		for (int i = 0; i < row; i++) {
			press_key(SDLK_DOWN);
		}
		press_key(SDLK_RETURN);
		run_out();
	}
	void back()
	{
		press_key(SDLK_ESCAPE);
		run_out();
	}
	// A game in progress on the map, as the title's new game starts it.
	void start_game()
	{
		Title_GUI title;
		ASSERT_TRUE(title.go(-1, false, false));
		ASSERT_NE(velk::globals->area_game, nullptr);
		ASSERT_NE(velk::globals->instance, nullptr);
		// The title made above is gone with this scope; only the settings are on the stack.
		tav::sprock::guis.clear();
	}

	// The new game's opening ends as if its boxes had been read: from here on the player plays.
	static void end_opening()
	{
		std::list<velk::System *> &systems = velk::globals->area_game->get_systems();
		for (auto it = systems.begin(); it != systems.end();) {
			if (holds_dialogue(**it)) {
				delete *it;
				it = systems.erase(it);
			} else {
				++it;
			}
		}
	}
	static bool holds_dialogue(velk::System &system)
	{
		for (velk::Task *task : system.get_tasks())
			for (velk::Step *step : task->get_steps())
				if (dynamic_cast<Dialogue_Step *>(step) != nullptr)
					return true;
		return false;
	}

	// A pixel of the view in the frame just drawn (through the window's scale and offset).
	test_support::RGBA view_pixel(int x, int y) const
	{
		const float scale = tav::sprock::scale;
		return test_support::target_pixel(static_cast<int>(tav::sprock::screen_offset.x + (x + 0.5f) * scale),
			static_cast<int>(tav::sprock::screen_offset.y + (y + 0.5f) * scale));
	}
	static test_support::RGBA rgba(SDL_Color c) { return {c.r, c.g, c.b, c.a}; }
};

struct Settings_Row_Case {
	int row;
	const char *screen;
	std::function<bool(tav::gui::GUI *)> is_screen;
};

TEST_F(Settings_Menu_GL, TheTitlesGearOpensTheMenuSlidingIn)
{
	auto *title = new Title_GUI();
	push(title);
	run_out();
	for (int i = 0; i < 4 && title->gui->focus != title->get_settings_button(); i++) {
		press_key(SDLK_RIGHT);
	}
	ASSERT_EQ(title->gui->focus, title->get_settings_button());
	press_key(SDLK_RETURN);
	auto *menu = dynamic_cast<Settings_GUI *>(top());
	ASSERT_NE(menu, nullptr);
	EXPECT_TRUE(menu->is_sliding_in());
	EXPECT_EQ(menu->get_caption(), "Settings");
	run_out();
	EXPECT_FALSE(menu->is_sliding());
	EXPECT_EQ(menu->get_list()->get_items(),
		(std::vector<std::string>{"Language", "Video", "Audio", "Other", "Keyboard controls", "Game pad controls",
			"Third-party notices"}));
	EXPECT_FALSE(menu->get_list()->is_disabled(0));
}

TEST_F(Settings_Menu_GL, EveryRowOpensItsScreenAndBackReturnsToTheMenu)
{
	const Settings_Row_Case cases[] = {
		{0, "language", [](tav::gui::GUI *s) { return dynamic_cast<Language_Settings_GUI *>(s) != nullptr; }},
		{1, "video", [](tav::gui::GUI *s) { return dynamic_cast<Video_Settings_GUI *>(s) != nullptr; }},
		{2, "audio", [](tav::gui::GUI *s) { return dynamic_cast<Audio_Settings_GUI *>(s) != nullptr; }},
		{3, "other", [](tav::gui::GUI *s) { return dynamic_cast<Other_Settings_GUI *>(s) != nullptr; }},
		{4, "keyboard", [](tav::gui::GUI *s) { return dynamic_cast<Controls_Settings_GUI *>(s) != nullptr; }},
		{5, "game pad", [](tav::gui::GUI *s) { return dynamic_cast<Controls_Settings_GUI *>(s) != nullptr; }},
	};
	for (const Settings_Row_Case &c : cases) {
		SCOPED_TRACE(c.screen);
		Settings_GUI *menu = open_menu();
		ASSERT_NE(menu, nullptr);
		pick_row(c.row);
		EXPECT_TRUE(c.is_screen(top()));
		EXPECT_TRUE(menu->has_opened_sub_screen());
		back();
		EXPECT_EQ(top(), menu);
		// The menu itself slides away on back and leaves the stack.
		back();
		EXPECT_TRUE(tav::sprock::guis.empty());
	}
}

TEST_F(Settings_Menu_GL, TheMenuAndItsScreensDrawTheirPanelsAndCaptions)
{
	Settings_GUI *menu = open_menu();
	ASSERT_NE(menu, nullptr);
	frame();
	Widget_List *list = menu->get_list();
	const int list_bottom = list->get_y() + list->get_height() - 2;
	EXPECT_EQ(view_pixel(1, 40), rgba(tav::sprock::palette[24]));
	EXPECT_EQ(view_pixel(list->get_x() + 1, list_bottom), rgba(tav::sprock::palette[25]));

	// A settings screen over it: its own panel, and its caption in white near the top.
	open(new Audio_Settings_GUI());
	frame();
	EXPECT_EQ(view_pixel(1, 40), rgba(tav::sprock::palette[24]));
	int white = 0;
	for (int y = 0; y < 14; y++) {
		for (int x = 50; x < 94; x++) {
			white += view_pixel(x, y) == rgba(tav::sprock::white) ? 1 : 0;
		}
	}
	EXPECT_GT(white, 10);
}

TEST_F(Settings_Menu_GL, BackWhileTheMenuStillSlidesInIsIgnored)
{
	push_settings_menu();
	auto *menu = dynamic_cast<Settings_GUI *>(top());
	ASSERT_NE(menu, nullptr);
	press_key(SDLK_ESCAPE);
	EXPECT_FALSE(menu->is_sliding_out());
	run_out();
	EXPECT_EQ(top(), menu);
}

TEST_F(Settings_Menu_GL, DuringPlayTheLanguageRowIsDisabledAndCannotBePressed)
{
	start_game();
	// While the opening's box is up the settings key opens nothing.
	show_settings();
	run_out();
	EXPECT_EQ(dynamic_cast<Settings_GUI *>(top()), nullptr);
	end_opening();
	// The settings key's way in.
	show_settings();
	run_out();
	auto *menu = dynamic_cast<Settings_GUI *>(top());
	ASSERT_NE(menu, nullptr);
	EXPECT_TRUE(menu->get_list()->is_disabled(0));
	menu->get_list()->set_selected(0);
	press_key(SDLK_RETURN);
	run_out();
	EXPECT_EQ(top(), menu);
	EXPECT_FALSE(menu->has_opened_sub_screen());
}

// The time spent in the menu is not play, however the menu is left.
TEST_F(Settings_Menu_GL, PlayTimeIsBankedOnOpeningAndTheMenusTimeIsNotCounted)
{
	struct Way_Out {
		const char *name;
		bool by_back_key;
	};
	for (const Way_Out &way : {Way_Out{"back key", true}, Way_Out{"closed by another screen", false}}) {
		SCOPED_TRACE(way.name);
		start_game();
		velk::Globals::Instance &instance = *velk::globals->instance;
		instance.play_time = 100;
		instance.play_start = game_clock->now();
		advance(7400);
		Settings_GUI *menu = open_menu();
		ASSERT_NE(menu, nullptr);
		// 7.4 s banked as 7 whole seconds (plus the slide's 0.3 s, still unbanked).
		EXPECT_EQ(instance.play_time, 107);
		advance(60000);
		if (way.by_back_key) {
			press_key(SDLK_ESCAPE);
		} else {
			menu->exit();
		}
		run_out();
		ASSERT_TRUE(tav::sprock::guis.empty());
		advance(2000);
		instance.bank_play_time();
		EXPECT_EQ(instance.play_time, 109);
		delete velk::globals->area_game;
		velk::globals->area_game = nullptr;
		velk::globals->instance.reset();
	}
}

TEST_F(Settings_Menu_GL, OnScreenButtonsThreeAndFourAreHiddenWhileOpenAndRestoredOnlyWithoutAScreenOpened)
{
	struct Case {
		const char *name;
		bool open_a_screen;
		bool restored;
	};
	const Case cases[] = {{"menu only", false, true}, {"audio screen opened", true, false}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Settings_GUI::static_start();
		velk::set_onscreen_controller_b3_enabled(true, SDLK_COMMA);
		velk::set_onscreen_controller_b4_enabled(true, SDLK_F1);
		Settings_GUI *menu = open_menu();
		ASSERT_NE(menu, nullptr);
		EXPECT_FALSE(velk::get_onscreen_controller_b3_enabled());
		EXPECT_FALSE(velk::get_onscreen_controller_b4_enabled());
		if (c.open_a_screen) {
			pick_row(2);
			back();
		}
		back();
		ASSERT_TRUE(tav::sprock::guis.empty());
		EXPECT_EQ(velk::get_onscreen_controller_b3_enabled(), c.restored);
		EXPECT_EQ(velk::get_onscreen_controller_b4_enabled(), c.restored);
	}
}

TEST_F(Settings_Menu_GL, ASecondMenuOverAnOpenSettingsScreenLeavesTheButtonsAlone)
{
	velk::set_onscreen_controller_b3_enabled(true, SDLK_COMMA);
	open(new Audio_Settings_GUI());
	EXPECT_TRUE(velk::get_onscreen_controller_b3_enabled());
	push_settings_menu();
	EXPECT_TRUE(velk::get_onscreen_controller_b3_enabled());
	EXPECT_FALSE(Settings_GUI::unset_b3_b4);
}

// A stand-in for the desktop's opener, first in PATH: it leaves a mark for each start, and writes how
// many arguments it got and each one on a line.
class Fake_Opener {
public:
	Fake_Opener()
	{
		fs::create_directories(dir / "bin");
		test_support::write_file(dir / "bin/xdg-open",
			"#!/bin/sh\ntouch \"$0.run.$$\"\n"
			"{ printf '%s\\n' \"$#\"; for a; do printf '%s\\n' \"$a\"; done; } > \"$0.tmp\"\n"
			"mv \"$0.tmp\" \"$0.out\"\n");
		chmod((dir / "bin/xdg-open").c_str(), 0755);
		path = std::make_unique<test_support::Scoped_Env>(
			"PATH", dir.path() + "/bin:" + std::string(getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin"));
	}
	// What the opener wrote, once it has run (waiting for the child a few seconds at most).
	std::optional<std::string> wait_for_output() const
	{
		for (int i = 0; i < 200; i++) {
			if (auto text = test_support::read_file(dir / "bin/xdg-open.out")) {
				return text;
			}
			std::this_thread::sleep_for(50ms);
		}
		return std::nullopt;
	}
	bool ran() const { return runs() > 0; }
	// How many times it has been started.
	int runs() const
	{
		int n = 0;
		for (const auto &entry : fs::directory_iterator(dir / "bin"))
			if (entry.path().filename().string().rfind("xdg-open.run.", 0) == 0)
				n++;
		return n;
	}

private:
	test_support::Temp_Dir dir;
	std::unique_ptr<test_support::Scoped_Env> path;
};

TEST_F(Settings_Menu_GL, TheNoticesRowOpensThePageBesideTheProgramWithOneAbsolutePathArgument)
{
	Fake_Opener opener;
	const std::string program_dir = fs::path(test_support::game_program()).parent_path().string();
	set_notices_folder(true, program_dir);
	Settings_GUI *menu = open_menu();
	ASSERT_NE(menu, nullptr);
	pick_row(6);
	EXPECT_EQ(opener.wait_for_output(), std::optional<std::string>("1\n" + program_dir + "/3rd_party.html\n"));
	// The menu stays open and unchanged.
	EXPECT_EQ(top(), menu);
	EXPECT_FALSE(menu->has_opened_sub_screen());
}

TEST_F(Settings_Menu_GL, AMissingNoticesPageIsReportedAndNothingIsStarted)
{
	Fake_Opener opener;
	test_support::Temp_Dir empty_folder;
	set_notices_folder(true, empty_folder.path());
	ASSERT_NE(open_menu(), nullptr);
	pick_row(6);
	EXPECT_EQ(tav::gfx::get_current_notification(), "The notices page is missing beside the program.");
	// The opener starts on its own: once a later pick on a page that is there has been seen to start it, the
	// first pick would have been seen too.
	set_notices_folder(true, fs::path(test_support::game_program()).parent_path().string());
	pick_row(0);
	ASSERT_NE(opener.wait_for_output(), std::nullopt);
	EXPECT_EQ(opener.runs(), 1);
}

TEST(Settings_Menu, TheProgramsFolderIsWhereItsFileIsAndThePageLiesInIt)
{
	EXPECT_EQ(program_folder(), fs::canonical("/proc/self/exe").parent_path().string() + "/");
	struct Case {
		const char *folder;
		const char *page;
	};
	const Case cases[] = {
		{"/opt/ferrowyn/", "/opt/ferrowyn/3rd_party.html"},
		{"/opt/ferrowyn", "/opt/ferrowyn/3rd_party.html"},
		{"/", "/3rd_party.html"},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(notices_page_path(c.folder), c.page) << c.folder;
	}
}

TEST_F(Settings_Menu_GL, PickingAnotherLanguageChangesTheTextsAtOnceWritesConfigAndClosesTheSettings)
{
	auto *title = new Title_GUI();
	push(title);
	run_out();
	ASSERT_NE(open_menu(), nullptr);
	pick_row(0);
	auto *screen = dynamic_cast<Language_Settings_GUI *>(top());
	ASSERT_NE(screen, nullptr);
	EXPECT_EQ(screen->get_list()->get_items(),
		(std::vector<std::string>{"English", "Brazilian Portuguese", "French", "Spanish"}));
	EXPECT_EQ(screen->get_list()->get_selected(), 0);
	press_key(SDLK_DOWN);
	press_key(SDLK_DOWN);
	press_key(SDLK_RETURN);
	EXPECT_EQ(velk::globals->language, "French");
	EXPECT_EQ(velk::translate(1517), "Paramètres");
	EXPECT_EQ(config_value("language"), "French");
	auto *notice = dynamic_cast<Notification_GUI *>(top());
	ASSERT_NE(notice, nullptr);
	run_out();
	press_key(SDLK_RETURN);
	run_out();
	run_out();
	// The language screen and the menu have left; the title stays with its texts reloaded.
	ASSERT_EQ(tav::sprock::guis.size(), 1u);
	EXPECT_EQ(top(), title);
}

TEST_F(Settings_Menu_GL, PickingTheLanguageInUseDoesNothing)
{
	open(new Language_Settings_GUI());
	const std::string before = config_text();
	press_key(SDLK_RETURN);
	EXPECT_NE(dynamic_cast<Language_Settings_GUI *>(top()), nullptr);
	EXPECT_EQ(velk::globals->language, "English");
	EXPECT_EQ(config_text(), before);
}

TEST_F(Settings_Menu_GL, TheCurrentLanguageRowComesFromItsSettingValue)
{
	struct Case {
		const char *language;
		int row;
		const char *first_row_text;
	};
	const Case cases[] = {
		{"English", 0, "English"},
		{"Brazilian", 1, "Inglês"},
		{"French", 2, "Anglais"},
		{"Spanish", 3, "Inglés"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.language);
		velk::globals->language = c.language;
		ASSERT_TRUE(velk::globals->load_translation());
		auto *screen = new Language_Settings_GUI();
		push(screen);
		EXPECT_EQ(screen->get_list()->get_selected(), c.row);
		EXPECT_EQ(screen->get_list()->get_item(0), c.first_row_text);
		tav::sprock::guis.pop_back();
		delete screen;
	}
}

TEST_F(Settings_Menu_GL, VolumesFollowTheSlidersAtOnceAndLandInConfig)
{
	ASSERT_NE(open_menu(), nullptr);
	pick_row(2);
	auto *screen = dynamic_cast<Audio_Settings_GUI *>(top());
	ASSERT_NE(screen, nullptr);
	for (int i = 0; i < 3; i++) {
		press_key(SDLK_LEFT);
	}
	EXPECT_EQ(screen->get_sfx_slider()->get_value(), 97);
	EXPECT_FLOAT_EQ(tav::sprock::sfx_volume, 0.97f);
	press_key(SDLK_DOWN);
	for (int i = 0; i < 10; i++) {
		press_key(SDLK_LEFT);
	}
	EXPECT_EQ(screen->get_music_slider()->get_value(), 90);
	EXPECT_FLOAT_EQ(tav::sprock::music_volume, 0.72f);
	back();
	EXPECT_EQ(config_value("sfx_volume"), "0.970000");
	EXPECT_EQ(config_value("music_volume"), "0.900000");
}

TEST(Audio_Settings, TheMusicIsAThirdAsLoudWhileTheMapIsPausedUnderAMenu)
{
	EXPECT_FLOAT_EQ(music_master_volume(0.9f, false), 0.9f);
	EXPECT_FLOAT_EQ(music_master_volume(0.9f, true), 0.2997f);
}

TEST_F(Settings_Menu_GL, OtherSettingsActAtOnceAndTheStoredControllerSettingIsWritten)
{
	set_touchscreen_override(true, true);
	ASSERT_NE(open_menu(), nullptr);
	pick_row(3);
	auto *screen = dynamic_cast<Other_Settings_GUI *>(top());
	ASSERT_NE(screen, nullptr);
	ASSERT_NE(screen->get_onscreen_controller_checkbox(), nullptr);
	press_key(SDLK_RETURN); // the TV-safe border on
	EXPECT_FLOAT_EQ(tav::sprock::black_bar_percent, 0.05f);
	press_key(SDLK_DOWN);
	press_key(SDLK_RETURN); // the on-screen controller on
	EXPECT_TRUE(velk::globals->use_onscreen_controller);
	press_key(SDLK_DOWN);
	press_key(SDLK_RETURN); // rumble off
	EXPECT_FALSE(velk::globals->rumble_enabled);
	back();
	EXPECT_EQ(config_value("tv_safe_mode"), "1");
	EXPECT_EQ(config_value("use_onscreen_controller"), "1");
	EXPECT_EQ(config_value("rumble_enabled"), "0");
	EXPECT_EQ(config_value("use_hires_font"), "0");
	// Written again from elsewhere, the stored setting stays whatever the controller shows now.
	velk::enable_onscreen_controller(false);
	ASSERT_TRUE(save_settings());
	EXPECT_EQ(config_value("use_onscreen_controller"), "1");
}

TEST_F(Settings_Menu_GL, WithoutATouchScreenTheControllerBoxIsMissingAndItsSettingKept)
{
	set_touchscreen_override(true, false);
	velk::globals->use_onscreen_controller = true;
	auto *screen = open(new Other_Settings_GUI());
	EXPECT_EQ(screen->get_onscreen_controller_checkbox(), nullptr);
	press_key(SDLK_ESCAPE);
	EXPECT_EQ(config_value("use_onscreen_controller"), "1");
}

TEST_F(Settings_Menu_GL, TheFontBoxSwitchesTheFontThroughANoticeThatClosesTheSettings)
{
	set_touchscreen_override(true, false);
	auto *title = new Title_GUI();
	push(title);
	run_out();
	ASSERT_NE(open_menu(), nullptr);
	pick_row(3);
	ASSERT_NE(dynamic_cast<Other_Settings_GUI *>(top()), nullptr);
	press_key(SDLK_DOWN);
	press_key(SDLK_DOWN);
	press_key(SDLK_RETURN);
	EXPECT_FALSE(tav::sprock::use_hires_font);
	ASSERT_NE(dynamic_cast<Notification_GUI *>(top()), nullptr);
	run_out();
	press_key(SDLK_RETURN);
	EXPECT_TRUE(tav::sprock::use_hires_font);
	run_out();
	run_out();
	ASSERT_EQ(tav::sprock::guis.size(), 1u);
	EXPECT_EQ(top(), title);
	EXPECT_EQ(config_value("use_hires_font"), "1");
}

TEST_F(Settings_Menu_GL, DuringPlayTheFontBoxIsDisabled)
{
	start_game();
	auto *screen = open(new Other_Settings_GUI());
	EXPECT_FALSE(screen->get_hires_font_checkbox()->get_accepts_focus());
}

} // namespace
