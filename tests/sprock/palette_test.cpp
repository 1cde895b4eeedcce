// Reading the GIMP palette: comments, header lines reported as syntax errors, the 256-entry
// limit, and values that do not fit a byte.
#include <gtest/gtest.h>

#include <string>

#include "sprock/error.h"
#include "sprock/gfx.h"
#include "sprock/sprock.h"

namespace palette_test {

using namespace tav::gfx;

namespace {

// Holds what one read produces: the captured standard output and all 256 palette entries.
struct Palette_Read {
	std::string log;
	SDL_Color palette[256];
};

// Every entry starts as {7, 7, 7, 7}, so entries the file never sets are visible afterwards. The
// catch ends the stdout capture, restores error_level and closes the file before rethrowing.
// Without that, a throwing read would leave the capture open for the next test.
Palette_Read read(const std::string &text)
{
	Palette_Read result;
	for (SDL_Color &c : result.palette) {
		c = {7, 7, 7, 7};
	}
	// The stream reads the string in place, so text must outlive file; it does, being the
	// caller's.
	SDL_RWops *file = SDL_RWFromConstMem(text.data(), (int)text.size());
	int saved = tav::sprock::error_level;
	tav::sprock::error_level = 2;
	testing::internal::CaptureStdout();
	try {
		internal::read_palette(file, (int)text.size(), "gfx/palettes/test.gpl", result.palette);
	}
	catch (...) {
		result.log = testing::internal::GetCapturedStdout();
		tav::sprock::error_level = saved;
		SDL_RWclose(file);
		throw;
	}
	result.log = testing::internal::GetCapturedStdout();
	tav::sprock::error_level = saved;
	SDL_RWclose(file);
	return result;
}

// Searching again from at + 1 counts overlapping matches as well.
int count(const std::string &text, const std::string &what)
{
	int n = 0;
	for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
		n++;
	}
	return n;
}

} // namespace

TEST(Palette, header_lines_are_reported_and_colours_still_read)
{
	// Only the Name and Columns lines are errors. Comments, indented or not, are skipped. A
	// trailing colour name is ignored, and a tab separates values like a space.
	std::string text = "GIMP Palette\nName: Ferrowyn\nColumns: 16\n# a comment\n  # indented comment\n"
					   "255 0 255 magenta\n 10\t20 30\n";
	Palette_Read got = read(text);
	EXPECT_EQ(count(got.log, "Syntax error on line"), 2) << got.log;
	EXPECT_NE(got.log.find("Syntax error on line 2 of gfx/palettes/test.gpl."), std::string::npos);
	EXPECT_NE(got.log.find("Syntax error on line 3 of gfx/palettes/test.gpl."), std::string::npos);
	EXPECT_EQ(got.palette[0].r, 255);
	EXPECT_EQ(got.palette[0].g, 0);
	EXPECT_EQ(got.palette[0].b, 255);
	EXPECT_EQ(got.palette[0].a, 255);
	EXPECT_EQ(got.palette[1].r, 10);
	EXPECT_EQ(got.palette[1].b, 30);
	// Entries the file does not name keep their bytes.
	EXPECT_EQ(got.palette[2].r, 7);
	EXPECT_EQ(got.palette[2].a, 7);
}

TEST(Palette, reading_stops_after_256_colours)
{
	std::string text = "GIMP Palette\n";
	for (int i = 0; i < 300; i++) {
		text += std::to_string(i % 256) + " " + std::to_string(i / 256) + " 1\n";
	}
	Palette_Read got = read(text);
	EXPECT_EQ(got.palette[0].r, 0);
	EXPECT_EQ(got.palette[255].r, 255);
	EXPECT_EQ(got.palette[255].g, 0);
	EXPECT_EQ(got.log.find("Syntax error"), std::string::npos);
}

TEST(Palette, a_file_without_the_magic_line_is_rejected)
{
	try {
		read("JASC-PAL\n0100\n");
		FAIL() << "no error";
	}
	catch (tav::util::LoadError &e) {
		EXPECT_EQ(e.error_message, "Load error: not a GIMP palette: gfx/palettes/test.gpl");
	}
	// The magic line missing altogether also throws.
	EXPECT_THROW(read("GIMP"), tav::util::LoadError);
}

TEST(Palette, values_outside_a_byte_are_syntax_errors_not_other_colours)
{
	// If 256 or -1 wrapped into a byte, they would take entries 0 and 1. Rejecting them puts 1 2 3
	// in entry 0.
	Palette_Read got = read("GIMP Palette\n256 0 0\n-1 0 0\n1 2 3\n");
	EXPECT_EQ(count(got.log, "Syntax error"), 2);
	EXPECT_EQ(got.palette[0].r, 1);
	EXPECT_EQ(got.palette[0].g, 2);
}

} // namespace palette_test
