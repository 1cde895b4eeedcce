// The rules behind the controls and video screens' rows: which window sizes fit, which fullscreen
// modes are offered, how a size reads, and which bindings clash.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "menus/settings/controls_settings.h"
#include "menus/settings/video_settings.h"

namespace {

using tav::util::Size;

// Turns each size into its row text through video_size_row, keeping the order, so a case can be
// compared as the strings the screen shows.
std::vector<std::string> texts(const std::vector<Size<int>> &sizes)
{
	std::vector<std::string> out;
	for (const Size<int> &s : sizes) {
		out.push_back(video_size_row(s));
	}
	return out;
}

// Scale 5 is the smallest with a row, scales 10 and 11 give the same four, and from 40 up all
// eight sizes are listed, largest first.
TEST(Video_Rows, TheWindowSizesAreThoseNoLargerThanTheComfortableScale)
{
	struct Case {
		int scale;
		std::vector<std::string> rows;
	};
	const Case cases[] = {
		{11, {"   1440x810", "   1280x720", "   960x540", "   640x360"}},
		{10, {"   1440x810", "   1280x720", "   960x540", "   640x360"}},
		{9, {"   1280x720", "   960x540", "   640x360"}},
		{7, {"   960x540", "   640x360"}},
		{5, {"   640x360"}},
		{4, {}},
		{1, {}},
		{40, {"   5120x2880", "   3840x2160", "   2560x1440", "   1920x1080", "   1440x810", "   1280x720",
				 "   960x540", "   640x360"}},
		{100, {"   5120x2880", "   3840x2160", "   2560x1440", "   1920x1080", "   1440x810", "   1280x720",
				  "   960x540", "   640x360"}},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(texts(fitting_window_sizes(c.scale)), c.rows) << "scale " << c.scale;
	}
}

TEST(Video_Rows, FullscreenModesBelowFourTimesTheViewAreLeftOutInOrder)
{
	// Modes narrower than 576 or shorter than 324 are dropped (575x1000, 640x323, 320x200), and
	// the rest keep their given order.
	const std::vector<Size<int>> modes = {{1920, 1080}, {800, 600}, {575, 1000}, {640, 323}, {576, 324}, {320, 200},
		{1280, 1024}};
	EXPECT_EQ(texts(usable_fullscreen_modes(modes)),
		(std::vector<std::string>{"   1920x1080", "   800x600", "   576x324", "   1280x1024"}));
	EXPECT_TRUE(usable_fullscreen_modes({{640, 480}, {320, 240}}).size() == 1);
	EXPECT_TRUE(usable_fullscreen_modes({{320, 240}}).empty());
}

TEST(Controls_Rows, TheFirstPairOfRowsOnOneBindingIsFound)
{
	struct Case {
		const char *name;
		std::array<int, controls_key_rows> bindings;
		int rows;
		// Example: equal values on rows 8 and 9 of ten give 8 * 10 + 9 = 89, and rows 0 and 1 give
		// 1.
		int found; // p * rows + q, -1 for none
	};
	const Case cases[] = {
		{"the defaults", {13, 27, 101, 1073741882, 44, 102, 1073741904, 1073741903, 1073741906, 1073741905}, 10, -1},
		{"action on the back key", {27, 27, 101, 1073741882, 44, 102, 1073741904, 1073741903, 1073741906, 1073741905},
			10, 1},
		{"the last two rows", {13, 27, 101, 1073741882, 44, 102, 1073741904, 1073741903, 1073741906, 1073741906}, 10,
			89},
		{"first and last", {120, 27, 101, 1073741882, 44, 102, 1073741904, 1073741903, 1073741906, 120}, 10, 9},
		{"the first pair of two", {1, 2, 1, 2, 5, 0, 0, 0, 0, 0}, 5, 2},
		{"pad rows only", {0, 1, 2, 3, 5, 0, 0, 0, 0, 0}, 5, -1},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(find_duplicate_binding(c.bindings, c.rows), c.found) << c.name;
	}
}

TEST(Controls_Rows, TheLabelsAreFixedEnglishTexts)
{
	// With true the four direction rows and Fullscreen follow the five shared labels, and with
	// false only those five are given.
	EXPECT_EQ(controls_row_labels(true),
		(std::vector<std::string>{"Action", "Back/Menu", "Examine", "Settings", "Next Character", "Fullscreen", "Left",
			"Right", "Up", "Down"}));
	EXPECT_EQ(controls_row_labels(false),
		(std::vector<std::string>{"Action", "Back/Menu", "Examine", "Settings", "Next Character"}));
}

} // namespace
