// Font folders without a window: info.ini, the sheet's geometry, advances measured from the
// sheet and the checks that keep a bad folder from reading outside its sheet.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>

#include "data_folder.h"
#include "error_text.h"
#include "sprock/error.h"
#include "sprock/image.h"
#include "sprock/pixel_font.h"
#include "sprock/sprock.h"
#include "test_files.h"

namespace pixel_font_test {

using tav::gfx::Font;
using tav::gfx::Pixel_Font;
using tav::util::Point;
using test_support::error_of;
namespace internal = tav::gfx::internal;

namespace {

class Pixel_Font_Test : public ::testing::Test {
protected:
	void SetUp() override
	{
		tav::sprock::set_default_settings();
		Font::static_start();
		folder.emplace();
	}
	void TearDown() override
	{
		folder.reset();
		Font::static_start();
		tav::sprock::set_default_settings();
	}
	const test_support::Data_Folder &data() { return *folder; }

	std::optional<test_support::Data_Folder> folder;
};

// Public view of a font's glyphs for the tests.
class Glyph_View : public Pixel_Font {
public:
	using Pixel_Font::Pixel_Font;
	Glyph glyph(unsigned c) { return glyphs.at(c); }
	bool has(unsigned c) { return glyphs.count(c) != 0; }
};

} // namespace

TEST_F(Pixel_Font_Test, info_ini_gives_the_size)
{
	struct Case {
		const char *what;
		std::string text;
		int size;
	};
	const Case cases[] = {
		{"plain", "size=12\n", 12},
		{"spaces around", "  size  =  7  \n", 7},
		{"other keys ignored", "name = x\nsize = 9\nbold = 1\n", 9},
		{"empty first line stops reading", "\nsize = 12\n", 10},
		{"empty line before size", "name = x\n\nsize = 12\n", 10},
		{"empty file", "", 10},
		{"no line end", "size = 11", 11},
		{"CRLF lines", "name = x\r\nsize = 8\r\n", 8},
		{"not a number", "size = big\n", 0},
		{"split at the first =", "size = 6 = 7\n", 6},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(internal::read_font_size(c.text), c.size) << c.what;
	}
}

TEST_F(Pixel_Font_Test, glyphs_lie_in_a_grid_of_three_copies_per_cell)
{
	auto layout = internal::pixel_font_layout(10, 168, false, "x");
	EXPECT_EQ(layout.columns, 4);
	EXPECT_EQ(layout.glyph_position(0), (Point<int>{2, 2}));
	EXPECT_EQ(layout.glyph_position(5), (Point<int>{44, 16}));
	auto hires = internal::pixel_font_layout(40, 300, true, "x");
	EXPECT_EQ(hires.columns, 2);
	EXPECT_EQ(hires.glyph_position(3), (Point<int>{5 + 150, 5 + 50}));
}

TEST_F(Pixel_Font_Test, a_size_or_sheet_that_holds_no_cell_is_refused)
{
	EXPECT_EQ(error_of([] { internal::pixel_font_layout(0, 168, false, "f/info.ini"); }),
		"Load error: f/info.ini: font size 0 is not between 1 and 4096");
	EXPECT_EQ(error_of([] { internal::pixel_font_layout(-4, 168, false, "f/info.ini"); }),
		"Load error: f/info.ini: font size -4 is not between 1 and 4096");
	EXPECT_EQ(error_of([] { internal::pixel_font_layout(10, 41, false, "f/info.ini"); }),
		"Load error: f/info.ini: the sheet, 41 pixels wide, is narrower than one glyph cell of 42");
}

TEST_F(Pixel_Font_Test, a_folder_gives_positions_advances_and_height)
{
	// Six characters: 4 per row, so the sixth sits in column 1 of row 1.
	test_support::write_font(data(), "font", 10, "ab cde", {6, 1, 1, 3, 10, 4});
	Glyph_View font("font");
	EXPECT_TRUE(Font::loaded_fonts.empty()); // registered on first use
	EXPECT_EQ(font.get_height(), 10);
	EXPECT_EQ(font.get_size(), 10);
	EXPECT_EQ(font.glyph('a').width, 7); // rightmost ink in column 5
	EXPECT_EQ(font.glyph('b').width, 2); // ink only in column 0, which is never looked at
	EXPECT_EQ(font.glyph(' ').width, 3);
	EXPECT_EQ(font.glyph('c').width, 4);
	EXPECT_EQ(font.glyph('d').width, 11); // ink to the last column
	EXPECT_EQ(font.glyph('e').x, 44);
	EXPECT_EQ(font.glyph('e').y, 16);
	EXPECT_EQ(font.glyph('e').height, 10);
	EXPECT_EQ(font.get_text_width("ab", true), 7 + 2 - 1);
	EXPECT_FALSE(tav::gfx::Image_Base::keep_data);
	EXPECT_EQ(Font::loaded_fonts.size(), 1u);
	EXPECT_TRUE(font.cache_glyphs("anything"));
	EXPECT_EQ(Font::loaded_fonts.size(), 1u);
}

TEST_F(Pixel_Font_Test, a_font_whose_name_starts_with_h_has_a_wide_space)
{
	test_support::write_font(data(), "hfont", 10, " a", {1, 3});
	test_support::write_font(data(), "font", 10, " a", {1, 3});
	EXPECT_EQ(Glyph_View("hfont").glyph(' ').width, 8);
	EXPECT_EQ(Glyph_View("font").glyph(' ').width, 3);
}

TEST_F(Pixel_Font_Test, the_high_resolution_font_is_a_quarter_high)
{
	tav::sprock::use_hires_font = true;
	// Gap 10, margin 5: write the folder by hand with a sheet wide enough for one cell.
	data().write("gfx/fonts/hfont/info.ini", "size = 42\n");
	data().write("gfx/fonts/hfont/glyphs.utf8", "a");
	data().write("gfx/fonts/hfont/font.tga",
		test_support::tga_32({3 * 52, 60}, [](int, int) { return test_support::RGBA{0, 0, 0, 0}; }));
	Glyph_View font("hfont");
	EXPECT_EQ(font.get_height(), 10);
	EXPECT_EQ(font.glyph('a').x, 5);
}

TEST_F(Pixel_Font_Test, a_character_listed_twice_takes_its_later_place)
{
	test_support::write_font(data(), "font", 10, "aba", {2, 3, 5});
	Glyph_View font("font");
	EXPECT_EQ(font.glyph('a').x, 2 + 2 * 42);
	EXPECT_EQ(font.glyph('a').width, 6);
}

TEST_F(Pixel_Font_Test, every_code_point_counts_line_breaks_included)
{
	test_support::write_font(data(), "font", 10, "a\n\xc3\xa9", {2, 2, 4});
	Glyph_View font("font");
	EXPECT_TRUE(font.has('\n'));
	EXPECT_EQ(font.glyph(0xe9).x, 2 + 2 * 42);
	EXPECT_EQ(font.glyph(0xe9).width, 5);
}

TEST_F(Pixel_Font_Test, bad_folders_fail_with_a_clear_error)
{
	const std::string sheet = test_support::tga_32({168, 30}, [](int, int) { return test_support::RGBA{}; });
	struct Case {
		const char *what;
		std::string info, glyphs;
		std::string message;
	};
	const Case cases[] = {
		{"size 0", "size = 0\n", "a", "Load error: gfx/fonts/bad/info.ini: font size 0 is not between 1 and 4096"},
		{"negative size", "size = -4\n", "a",
			"Load error: gfx/fonts/bad/info.ini: font size -4 is not between 1 and 4096"},
		{"sheet too narrow for the size", "size = 60\n", "a",
			"Load error: gfx/fonts/bad/info.ini: the sheet, 168 pixels wide, is narrower than one glyph cell of "
			"192"},
		// 30 rows hold row 0 (2 .. 11) and row 1 (16 .. 25): 8 characters.
		{"more characters than the sheet holds", "size = 10\n", "abcdefghi",
			"Load error: gfx/fonts/bad/glyphs.utf8 lists more characters than the 168x30 sheet holds (8)"},
	};
	for (const Case &c : cases) {
		data().write("gfx/fonts/bad/font.tga", sheet);
		data().write("gfx/fonts/bad/info.ini", c.info);
		data().write("gfx/fonts/bad/glyphs.utf8", c.glyphs);
		EXPECT_EQ(error_of([] { Pixel_Font font("bad"); }), c.message) << c.what;
		EXPECT_FALSE(tav::gfx::Image_Base::keep_data) << c.what;
	}
	data().write("gfx/fonts/bad/glyphs.utf8", "abcdefgh");
	EXPECT_EQ(error_of([] { Pixel_Font font("bad"); }), "<no error>");
}

TEST_F(Pixel_Font_Test, missing_files_are_file_not_found)
{
	EXPECT_EQ(error_of([] { Pixel_Font font("none"); }).rfind("File not found: ", 0), 0u);
	test_support::write_font(data(), "half", 10, "a", {2});
	std::remove(data().path("gfx/fonts/half/glyphs.utf8").c_str());
	EXPECT_EQ(error_of([] { Pixel_Font font("half"); }).rfind("File not found: ", 0), 0u);
}

TEST_F(Pixel_Font_Test, the_width_scan_stays_inside_the_sheet)
{
	// A 4 x 3 sheet of opaque pixels; a square reaching past its edges reads only what exists.
	std::vector<unsigned char> pixels(4 * 3 * 4, 255);
	EXPECT_EQ(internal::pixel_glyph_width(pixels.data(), {4, 3}, {1, 1}, 10), 2 + 2);
	EXPECT_EQ(internal::pixel_glyph_width(pixels.data(), {4, 3}, {-5, -5}, 10), 8 + 2);
}

TEST_F(Pixel_Font_Test, the_ink_scan_finds_the_rows_and_columns_holding_alpha)
{
	// A 6 x 5 sheet, bottom row first, transparent but for three pixels of one glyph square.
	const tav::util::Size<int> sheet{6, 5};
	std::vector<unsigned char> pixels(6 * 5 * 4, 0);
	auto ink = [&](int x, int y) { pixels[((size_t)x + 6 * (size_t)(sheet.h - 1 - y)) * 4 + 3] = 255; };
	ink(1, 1); // column 0, row 0 of the square at (1, 1)
	ink(3, 2);
	ink(2, 4); // row 3, the square's last
	EXPECT_EQ(internal::pixel_glyph_ink(pixels.data(), sheet, {1, 1}, 4), (tav::util::Rectangle<int>{0, 0, 3, 4}));
	// The square one pixel right misses column 1 of the sheet.
	EXPECT_EQ(internal::pixel_glyph_ink(pixels.data(), sheet, {2, 1}, 4), (tav::util::Rectangle<int>{0, 1, 2, 3}));
	// A blank square inks nothing; one reaching past the sheet reads only what exists.
	EXPECT_EQ(internal::pixel_glyph_ink(pixels.data(), sheet, {4, 0}, 2), (tav::util::Rectangle<int>{0, 0, 0, 0}));
	EXPECT_EQ(internal::pixel_glyph_ink(pixels.data(), sheet, {-2, -2}, 8), (tav::util::Rectangle<int>{3, 3, 3, 4}));
}

} // namespace pixel_font_test
