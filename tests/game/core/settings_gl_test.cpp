// The TV-safe border on a real window: switched on, the game's picture keeps 5 % of the window
// free on every side; switched off, the picture is as large as before.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "core/settings.h"
#include "gl_window.h"
#include "sprock/error.h"
#include "sprock/sprock.h"
#include "skip.h"
#include "temp_dir.h"
#include "velk/main.h"

namespace {

class Settings_GL : public ::testing::Test {
protected:
	void SetUp() override
	{
		tav::sprock::static_start_all(0);
		tav::sprock::tile_size = 12;
		argv = test_support::make_argv(args);
		tav::sprock::argc = static_cast<int>(args.size());
		tav::sprock::argv = argv.data();
		try {
			started = velk::start({144, 81});
		}
		catch (const tav::util::Error &e) {
			ADD_FAILURE() << e.error_message;
		}
		if (!started) {
			if (std::getenv("DISPLAY") == nullptr) {
				SKIP_OR_FAIL("no display");
			}
			GTEST_FAIL() << "the engine did not start";
		}
		test_support::pin_loaded_libraries();
	}

	void TearDown() override
	{
		if (started) {
			velk::end();
		}
		tav::sprock::static_end();
	}

	test_support::Scoped_Cwd cwd{std::filesystem::path(FERROWYN_ARCHIVE).parent_path().string()};
	std::vector<std::string> args = {"ferrowyn", "-custom-cursor", "+windowed", "+width", "1440", "+height", "810"};
	std::vector<char *> argv;
	bool started = false;
};

TEST_F(Settings_GL, TheTvSafeBorderKeepsTheEdgesFreeAndGoesAway)
{
	const tav::util::Size<int> window = tav::sprock::real_screen_size;
	ASSERT_EQ(window.w, 1440);
	ASSERT_EQ(window.h, 810);
	const float scale_before = tav::sprock::scale;
	const tav::util::Point<int> offset_before = tav::sprock::screen_offset;
	EXPECT_FLOAT_EQ(scale_before, 10.0f);

	apply_tv_safe_mode(true);
	EXPECT_FLOAT_EQ(tav::sprock::black_bar_percent, 0.05f);
	const float drawn_w = tav::sprock::screen_size.w * tav::sprock::scale;
	const float drawn_h = tav::sprock::screen_size.h * tav::sprock::scale;
	EXPECT_LE(drawn_w, 1440 * 0.9f);
	EXPECT_LE(drawn_h, 810 * 0.9f);
	EXPECT_GE(tav::sprock::screen_offset.x, 72);
	EXPECT_GE(tav::sprock::screen_offset.y, 40);
	EXPECT_LT(tav::sprock::scale, scale_before);

	apply_tv_safe_mode(false);
	EXPECT_FLOAT_EQ(tav::sprock::black_bar_percent, 0.0f);
	EXPECT_FLOAT_EQ(tav::sprock::scale, scale_before);
	EXPECT_EQ(tav::sprock::screen_offset.x, offset_before.x);
	EXPECT_EQ(tav::sprock::screen_offset.y, offset_before.y);
}

} // namespace
