// The video screen on the real engine: the window sizes offered are those that fit the desktop,
// and a picked size remakes the window at that size at once and reaches config.ini on leaving.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "core/settings.h"
#include "menus/settings/video_settings.h"
#include "menus/widgets/list.h"
#include "screens_window.h"
#include "sprock/gfx.h"
#include "sprock/sprock.h"

namespace {

using settings_test::Screens_Window;

class Video_Settings_GL : public Screens_Window {};

// The rows the screen shows before the fullscreen heading, by the desktop the tests run on
// (CI's display is 1280 x 1024; 1920 x 1080 is the common desktop).
// The display's own mode is its first fullscreen row.
struct Desktop_Case {
	int w, h;
	std::vector<std::string> window_rows;
	std::string first_mode;
};
const Desktop_Case desktops[] = {
	{1920, 1080, {"   1440x810", "   1280x720", "   960x540", "   640x360"}, "   1920x1080"},
	{1280, 1024, {"   960x540", "   640x360"}, "   1280x1024"},
	{1024, 768, {"   640x360"}, "   1024x768"},
	{640, 480, {}, "   640x480"},
};

const Desktop_Case *desktop_case()
{
	const tav::util::Size<int> desktop = tav::gfx::get_desktop_resolution();
	for (const Desktop_Case &c : desktops) {
		if (c.w == desktop.w && c.h == desktop.h) {
			return &c;
		}
	}
	ADD_FAILURE() << "no expected rows for a desktop of " << desktop.w << "x" << desktop.h;
	return nullptr;
}

TEST_F(Video_Settings_GL, TheWindowRowsAreExactlyTheSizesThatFitTheDesktop)
{
	const Desktop_Case *expected = desktop_case();
	ASSERT_NE(expected, nullptr);

	Video_Settings_GUI *screen = open(new Video_Settings_GUI());
	Widget_List *list = screen->get_list();
	const int n = static_cast<int>(expected->window_rows.size());
	ASSERT_GE(list->get_size(), n + 2);
	EXPECT_EQ(list->get_item(0), "Window sizes");
	for (int i = 0; i < n; i++) {
		EXPECT_EQ(list->get_item(i + 1), expected->window_rows[i]);
	}
	EXPECT_EQ(list->get_item(n + 1), "Fullscreen modes");
	EXPECT_TRUE(list->is_disabled(0));
	EXPECT_TRUE(list->is_disabled(n + 1));
	for (int row = 1; row <= n; row++) {
		EXPECT_FALSE(list->is_disabled(row)) << row;
	}
	ASSERT_GT(list->get_size(), n + 2);
	EXPECT_EQ(list->get_item(n + 2), expected->first_mode);
	// The 576 x 324 window is no row: the first heading is selected.
	EXPECT_EQ(list->get_selected(), 0);
}

TEST_F(Video_Settings_GL, Picking960x540RemakesTheWindowAndLeavingWritesIt)
{
	Video_Settings_GUI *screen = open(new Video_Settings_GUI());
	Widget_List *list = screen->get_list();
	for (int i = 0; i < list->get_size() && list->get_item(list->get_selected()) != "   960x540"; i++) {
		press_key(SDLK_DOWN);
	}
	ASSERT_EQ(list->get_item(list->get_selected()), "   960x540");
	const int row = list->get_selected();

	press_key(SDLK_RETURN);
	int w = 0, h = 0;
	SDL_GetWindowSize(SDL_GL_GetCurrentWindow(), &w, &h);
	EXPECT_EQ(w, 960);
	EXPECT_EQ(h, 540);
	EXPECT_EQ(tav::sprock::real_screen_size.w, 960);
	EXPECT_EQ(tav::sprock::real_screen_size.h, 540);
	// Rebuilt for the new window, the list shows the picked row as the current size.
	EXPECT_EQ(list->get_selected(), row);
	EXPECT_EQ(list->get_item(row), "   960x540");
	// config.ini waits for the screen to be left.
	EXPECT_EQ(config_text(), "");

	settle();
	press_key(SDLK_ESCAPE);
	EXPECT_TRUE(screen->is_transitioning_out());
	EXPECT_EQ(config_value("windowed"), "1");
	EXPECT_EQ(config_value("fullscreen"), "0");
	EXPECT_EQ(config_value("screen_w"), "960");
	EXPECT_EQ(config_value("screen_h"), "540");
	// The next start reads it back.
	Settings next_start;
	ASSERT_TRUE(read_settings_file(cfg_filename(), next_start));
	EXPECT_TRUE(next_start.force_windowed);
	EXPECT_FALSE(next_start.force_fullscreen);
	EXPECT_EQ(next_start.force_screen_size.w, 960);
	EXPECT_EQ(next_start.force_screen_size.h, 540);
}

TEST_F(Video_Settings_GL, TheHeadingsCannotBePicked)
{
	Video_Settings_GUI *screen = open(new Video_Settings_GUI());
	Widget_List *list = screen->get_list();
	ASSERT_EQ(list->get_selected(), 0);
	press_key(SDLK_RETURN);
	int w = 0, h = 0;
	SDL_GetWindowSize(SDL_GL_GetCurrentWindow(), &w, &h);
	EXPECT_EQ(w, 576);
	EXPECT_EQ(h, 324);
	EXPECT_EQ(list->get_selected(), 0);
}

TEST_F(Video_Settings_GL, PickingAFullscreenModeGoesFullscreenAtThatSize)
{
	const Desktop_Case *expected = desktop_case();
	ASSERT_NE(expected, nullptr);
	Video_Settings_GUI *screen = open(new Video_Settings_GUI());
	Widget_List *list = screen->get_list();
	const int first_mode = static_cast<int>(screen->get_window_sizes().size()) + 2;
	ASSERT_LT(first_mode, list->get_size()) << "the display offers no fullscreen mode";
	while (list->get_selected() < first_mode) {
		press_key(SDLK_DOWN);
	}
	const std::string picked = expected->first_mode;
	ASSERT_EQ(list->get_item(first_mode), picked);
	press_key(SDLK_RETURN);
	EXPECT_TRUE(tav::gfx::is_real_fullscreen());
	EXPECT_EQ(video_size_row(tav::sprock::real_screen_size), picked);
	EXPECT_EQ(list->get_item(list->get_selected()), picked);
	settle();
	press_key(SDLK_ESCAPE);
	EXPECT_EQ(config_value("windowed"), "0");
	EXPECT_EQ(config_value("fullscreen"), "1");
	EXPECT_EQ("   " + config_value("screen_w") + "x" + config_value("screen_h"), picked);
}

} // namespace
