// The TV-safe border on a real window: switched on, the game's picture keeps 5 % of the window
// free on every side; switched off, the picture is as large as before.
#include <gtest/gtest.h>

#include "core/settings.h"
#include "game_window.h"
#include "sprock/sprock.h"

namespace {

// A window that fits the test display (1280 x 1024), since none opens larger than its display.
class Settings_GL : public game_test::Game_Window {
protected:
	Settings_GL() : Game_Window({"ferrowyn", "-custom-cursor", "+windowed", "+width", "720", "+height", "405"}) {}
};

TEST_F(Settings_GL, TheTvSafeBorderKeepsTheEdgesFreeAndGoesAway)
{
	const tav::util::Size<int> window = tav::sprock::real_screen_size;
	ASSERT_EQ(window.w, 720);
	ASSERT_EQ(window.h, 405);
	const float scale_before = tav::sprock::scale;
	const tav::util::Point<int> offset_before = tav::sprock::screen_offset;
	EXPECT_FLOAT_EQ(scale_before, 5.0f);

	apply_tv_safe_mode(true);
	EXPECT_FLOAT_EQ(tav::sprock::black_bar_percent, 0.05f);
	const float drawn_w = tav::sprock::screen_size.w * tav::sprock::scale;
	const float drawn_h = tav::sprock::screen_size.h * tav::sprock::scale;
	EXPECT_LE(drawn_w, 720 * 0.9f);
	EXPECT_LE(drawn_h, 405 * 0.9f);
	EXPECT_GE(tav::sprock::screen_offset.x, 36);
	EXPECT_GE(tav::sprock::screen_offset.y, 20);
	EXPECT_LT(tav::sprock::scale, scale_before);

	apply_tv_safe_mode(false);
	EXPECT_FLOAT_EQ(tav::sprock::black_bar_percent, 0.0f);
	EXPECT_FLOAT_EQ(tav::sprock::scale, scale_before);
	EXPECT_EQ(tav::sprock::screen_offset.x, offset_before.x);
	EXPECT_EQ(tav::sprock::screen_offset.y, offset_before.y);
}

} // namespace
