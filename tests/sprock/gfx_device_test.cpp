// Following a turned display without a window: the size asked for and the arguments of the
// restart.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sprock/gfx.h"

using tav::util::Size;
namespace internal = tav::gfx::internal;

TEST(Device, a_turned_display_asks_for_the_window_turned_when_that_is_a_mode)
{
	const std::vector<Size<int>> landscape_modes{{1920, 1080}, {1280, 720}};
	struct Case {
		const char *what;
		Size<int> mode, window;
		std::vector<Size<int>> supported;
		Size<int> wanted;
	};
	const Case cases[] = {
		{"turned to portrait, window size supported", {1080, 1920}, {1920, 1080}, landscape_modes, {1080, 1920}},
		{"turned, window size not a mode", {1080, 1920}, {1600, 900}, landscape_modes, {1080, 1920}},
		{"same orientation, other size", {1280, 720}, {1920, 1080}, landscape_modes, {1280, 720}},
		{"unchanged", {1920, 1080}, {1920, 1080}, landscape_modes, {1920, 1080}},
		{"a square mode counts as portrait", {1000, 1000}, {1920, 1080}, landscape_modes, {1080, 1920}},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(internal::turned_display_size(c.mode, c.window, c.supported), c.wanted) << c.what;
	}
}

TEST(Device, the_restart_arguments_replace_the_window_size)
{
	struct Case {
		std::vector<std::string> args, expected;
	};
	const Case cases[] = {
		{{"game"}, {"game", "+width", "1080", "+height", "1920", "+fullscreen"}},
		{{"game", "+width", "1920", "+scale", "2", "+height", "1080"},
			{"game", "+scale", "2", "+width", "1080", "+height", "1920", "+fullscreen"}},
		{{"game", "+fullscreen", "+height"}, {"game", "+fullscreen", "+width", "1080", "+height", "1920", "+fullscreen"}},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(internal::restart_arguments(c.args, {1080, 1920}), c.expected);
	}
}
