// Fonts without a window: colour codes, measuring, where one line's glyphs and shadows go,
// and the word-wrapping and reveal rules.
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <string>
#include <vector>

#include "sprock/font.h"
#include "sprock/sprock.h"

namespace font_test {

using tav::gfx::Font;
using tav::util::Point;
using tav::util::Size;

namespace {

// A font of made-up glyphs: each code point at its own place in an imaginary sheet.
class Test_Font : public Font {
public:
	// Fills the inherited glyph table directly instead of loading a sheet: each code point, in map
	// order, gets a cell at x = 2, 44, 86, … on row 2, with its width from the map and its height
	// equal to the font size, so glyph_at can say which sheet spot a quad should sample.
	explicit Test_Font(const std::map<unsigned, int> &widths, int font_size = 10)
	{
		size = font_size;
		int x = 2;
		for (auto [code_point, width] : widths) {
			glyphs[code_point] = Glyph{x, 2, width, font_size};
			// The shadow copies that the line tests expect 14 and 27 pixels to the right of a
			// cell, at most 6 wide, stay inside this 42-pixel stride.
			x += 42;
		}
	}
	// Registers the font in the loaded list the first time glyphs are needed and returns drawable,
	// so a test can make every measure and draw behave as if preparing the glyphs failed.
	bool cache_glyphs(std::string) override
	{
		register_font();
		return drawable;
	}
	// Counts calls so that release_all can be seen to clear each registered font once.
	void clear_cache() override { cleared++; }
	int get_height() override { return size; }
	Point<int> glyph_at(unsigned c) { return {glyphs[c].x, glyphs[c].y}; }
	// The ink becomes the glyph's visible box for ink_boxes; a glyph with no ink set counts its
	// whole cell.
	void set_ink(unsigned c, tav::util::Rectangle<int> ink) { glyphs[c].ink = ink; }

	bool drawable = true;
	int cleared = 0;
};

// Lower-case letters 4 wide, but c 3 wide; space 3; the markers have glyphs too.
std::map<unsigned, int> letters()
{
	// With these widths "abc" measures 4 + 4 + 3 - 1 = 10, which many expectations below build on.
	std::map<unsigned, int> widths;
	for (unsigned c = 'a'; c <= 'z'; c++) {
		widths[c] = 4;
	}
	widths['c'] = 3;
	widths[' '] = 3;
	widths['^'] = 4;
	widths['$'] = 4;
	// The code marker has a 2-wide glyph, so text whose codes are not honoured draws and measures
	// it like a letter.
	widths['|'] = 2;
	return widths;
}

// SDL_Color has no equality of its own; this compares it field by field for EXPECT_TRUE.
bool operator==(const SDL_Color &a, const SDL_Color &b)
{
	return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

class Font_Test : public ::testing::Test {
protected:
	void SetUp() override
	{
		// Settings and font statics are reset on both sides of each test, so use_hires_font or a
		// draw_observer set by one test cannot reach the next.
		tav::sprock::set_default_settings();
		Font::static_start();
		// Entry i is {i, 255 - i, i / 2, 255}, so each entry differs and code 02 gives {2, 253, 1,
		// 255}.
		for (int i = 0; i < 256; i++) {
			tav::sprock::palette[i] = {(Uint8)i, (Uint8)(255 - i), (Uint8)(i / 2), 255};
		}
	}
	void TearDown() override
	{
		// static_start clears draw_observer here, which a test may leave pointing at its own
		// locals.
		Font::static_start();
		tav::sprock::set_default_settings();
	}
};

} // namespace

// ---- codes and measuring ----

using Font_Codes = Font_Test;

TEST_F(Font_Codes, strip_codes_removes_codes_and_markers_as_asked)
{
	struct Case {
		std::string text;
		bool codes, markers;
		std::string stripped;
	};
	// A code is '|' plus the two whole characters after it, even multi-byte ones; a code cut short
	// at the end drops only what is left, so both "x|1" and "x|" become "x".
	const Case cases[] = {
		{"ab|0Fcd", true, false, "abcd"},
		{"ab|0Fcd", false, false, "ab|0Fcd"},
		{"x|1", true, false, "x"},
		{"x|", true, false, "x"},
		{"one^two$three", false, true, "onetwothree"},
		{"|01a^b", true, true, "ab"},
		{"h\xc3\xa9|0Fl\xc3\xa9", true, false, "h\xc3\xa9l\xc3\xa9"}, // UTF-8 characters stay whole
		{"|\xc3\xa9" "1x", true, false, "x"}, // a code's characters may be any character
	};
	for (const Case &c : cases) {
		EXPECT_EQ(Font::strip_codes(c.text, c.codes, c.markers), c.stripped) << c.text;
	}
}

TEST_F(Font_Codes, a_code_reads_two_characters_as_a_byte)
{
	struct Case {
		char high, low;
		int index;
	};
	// Hex digits in either case count 0 to 15, so '1','a' gives 16 + 10 = 26 and 'A','0' gives
	// 160. Any other character just subtracts '0' and the result keeps its low byte: 'z' is 74
	// above '0', giving 74 × 16 + 74 = 1258, and 1258 & 0xff = 234.
	const Case cases[] = {
		{'1', 'a', 26}, {'0', 'F', 15}, {'f', 'f', 255}, {'0', '2', 2}, {'A', '0', 160},
		{'z', 'z', (74 * 16 + 74) & 0xff}, // not hexadecimal: code minus '0', kept to a byte
		{' ', '0', (-16 * 16) & 0xff},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(tav::gfx::internal::colour_code_index(c.high, c.low), c.index) << c.high << c.low;
	}
}

TEST_F(Font_Codes, widths_sum_the_advances_less_one)
{
	Test_Font font(letters());
	struct Case {
		std::string text;
		bool codes;
		int width;
	};
	// The width is the sum of the advances less one. With codes honoured, "|0F" adds nothing. With
	// codes off, '|' adds 2 and the glyphless '0' and 'F' add 5 each. Empty text gives -1 from the
	// subtraction. The no-break space has no glyph, so it also adds 5. "a|0" is 4 - 1 = 3.
	const Case cases[] = {
		{"abc", true, 10},
		{"a|0Fbc", true, 10},
		{"a|0Fbc", false, 4 + 2 + 5 + 5 + 4 + 3 - 1}, // '0' and 'F' have no glyph: 5 each
		{"", true, -1},
		{"a\xc2\xa0" "b", true, 4 + 5 + 4 - 1}, // the no-break space keeps a gap
		{"a|0", true, 3},                      // a cut-off code ends the text
	};
	for (const Case &c : cases) {
		EXPECT_EQ(font.get_text_width(c.text, c.codes), c.width) << c.text;
	}
	// An undrawable font measures 0, not -1.
	font.drawable = false;
	EXPECT_EQ(font.get_text_width("abc", true), 0);
}

TEST_F(Font_Codes, high_resolution_advances_are_a_quarter_plus_one)
{
	// Each high-resolution advance is width / 4 + 1 in integer division (16 → 5, 13 → 4, 2 → 1),
	// so "abc" is 10 - 1 = 9.
	tav::sprock::use_hires_font = true;
	Test_Font font({{'a', 16}, {'b', 13}, {'c', 2}}, 40);
	// 16 -> 5, 13 -> 4, 2 -> 1
	EXPECT_EQ(font.get_text_width("abc", true), 5 + 4 + 1 - 1);
}

// Nothing registers at construction. The first measure registers the font and the second adds no
// duplicate. release_all clears each cache once, and destroying the font takes it off the list.
TEST_F(Font_Codes, fonts_register_when_they_first_prepare_glyphs)
{
	{
		Test_Font font(letters());
		EXPECT_TRUE(Font::loaded_fonts.empty());
		font.get_text_width("a", true);
		font.get_text_width("b", true);
		ASSERT_EQ(Font::loaded_fonts.size(), 1u);
		Font::release_all();
		EXPECT_EQ(font.cleared, 1);
	}
	EXPECT_TRUE(Font::loaded_fonts.empty());
}

// ---- one line ----

using Font_Line = Font_Test;

namespace {

// Collects every quad that layout_line emits, in order, and can hand back the colour in effect at
// the end of the line, which is what draw returns so a later call can continue in it.
std::vector<Font::Glyph_Quad> line_quads(Font &font, SDL_Color colour, const std::string &text, Point<float> p,
	bool codes, bool centre, SDL_Color *result = nullptr)
{
	std::vector<Font::Glyph_Quad> quads;
	SDL_Color end = font.layout_line(colour, text, p, codes, centre,
		[&](const Font::Glyph_Quad &q) { quads.push_back(q); });
	if (result) {
		*result = end;
	}
	return quads;
}

} // namespace

TEST_F(Font_Line, glyphs_follow_the_pen_and_codes_switch_the_colour)
{
	Test_Font font(letters());
	SDL_Color red{255, 0, 0, 255};
	SDL_Color end;
	// The pen starts at (10, 20) and each glyph is drawn one pixel up at y 19; x steps 10, 14, 18
	// because the code takes no width.
	auto q = line_quads(font, red, "ab|02c", {10, 20}, true, false, &end);
	ASSERT_EQ(q.size(), 3u);
	EXPECT_EQ(q[0].dest, (Point<float>{10, 19})); // one pixel up
	EXPECT_EQ(q[1].dest, (Point<float>{14, 19}));
	EXPECT_EQ(q[2].dest, (Point<float>{18, 19}));
	EXPECT_EQ(q[0].source, Point<float>(font.glyph_at('a')));
	EXPECT_EQ(q[2].size, (Size<int>{3, 10}));
	EXPECT_TRUE(q[0].colour == red);
	EXPECT_TRUE(q[1].colour == red);
	EXPECT_TRUE(q[2].colour == tav::sprock::palette[2]);
	EXPECT_TRUE(end == tav::sprock::palette[2]);

	// Codes not honoured are glyphs; markers are glyphs in a single line.
	EXPECT_EQ(line_quads(font, red, "a|02b", {0, 0}, false, false).size(), 3u);
	// The page and line markers have glyphs, so a single line draws them as letters.
	EXPECT_EQ(line_quads(font, red, "a^b$", {0, 0}, true, false).size(), 4u);
}

TEST_F(Font_Line, a_drop_shadow_is_drawn_under_every_glyph_first)
{
	Test_Font font(letters());
	SDL_Color white{255, 255, 255, 255}, shadow{0, 0, 0, 200};
	font.enable_shadow(shadow, Font::DROP_SHADOW);
	SDL_Color end;
	// Both shadows come before both glyphs, so no shadow covers an earlier letter. The shadow
	// keeps its own colour across the colour code, which changes only the glyphs.
	auto q = line_quads(font, white, "x|02y", {5, 5}, true, false, &end);
	ASSERT_EQ(q.size(), 4u);
	Point<int> x = font.glyph_at('x'), y = font.glyph_at('y');
	// Shadows: the second copy, one pixel larger, at the pen.
	EXPECT_TRUE(q[0].colour == shadow);
	// The drop-shadow copy sits 14 to the right of the cell (10 + 4 for this font and glyph). It
	// is one pixel larger, 5 × 11, and is placed at the glyph's own dest, so it sticks out one
	// pixel right and down.
	EXPECT_EQ(q[0].source, (Point<float>{(float)(x.x + 10 + 4), (float)x.y}));
	EXPECT_EQ(q[0].size, (Size<int>{5, 11}));
	EXPECT_EQ(q[0].dest, (Point<float>{5, 4}));
	EXPECT_TRUE(q[1].colour == shadow);
	EXPECT_EQ(q[1].dest, (Point<float>{9, 4}));
	EXPECT_EQ(q[1].source.x, (float)(y.x + 14));
	// Then the glyphs: x in the caller's colour, y in palette entry 2.
	EXPECT_TRUE(q[2].colour == white);
	EXPECT_TRUE(q[3].colour == tav::sprock::palette[2]);
	EXPECT_TRUE(end == tav::sprock::palette[2]);
}

TEST_F(Font_Line, an_outline_is_the_third_copy_one_pixel_larger_all_round)
{
	Test_Font font(letters());
	SDL_Color black{0, 0, 0, 255};
	font.enable_shadow(black, Font::FULL_SHADOW);
	auto q = line_quads(font, black, "a", {5, 5}, true, false);
	ASSERT_EQ(q.size(), 2u);
	Point<int> a = font.glyph_at('a');
	// The outline copy starts 2 × 14 to the right and one up and left of the cell. It is 6 × 12
	// and is drawn at (4, 3), one up and left of the glyph's (5, 4).
	EXPECT_EQ(q[0].source, (Point<float>{(float)(a.x + 2 * 14 - 1), (float)(a.y - 1)}));
	EXPECT_EQ(q[0].size, (Size<int>{6, 12}));
	EXPECT_EQ(q[0].dest, (Point<float>{4, 3}));
	// Any type but 0 and 1 is an outline.
	font.enable_shadow(black, (Font::Shadow_Type)7);
	EXPECT_EQ(line_quads(font, black, "a", {5, 5}, true, false)[0].size, (Size<int>{6, 12}));
	font.disable_shadow();
	EXPECT_EQ(line_quads(font, black, "a", {5, 5}, true, false).size(), 1u);
}

TEST_F(Font_Line, centring_and_the_high_resolution_pen)
{
	Test_Font font(letters());
	SDL_Color c{1, 2, 3, 4};
	// "abc" is 10 wide: starts 5 left of the position.
	EXPECT_EQ(line_quads(font, c, "abc", {50, 10}, true, true)[0].dest, (Point<float>{45, 9}));
	// 11 wide ("abd"): 11 / 2 = 5.
	EXPECT_EQ(line_quads(font, c, "abd", {50, 10}, true, true)[0].dest, (Point<float>{45, 9}));

	tav::sprock::use_hires_font = true;
	Test_Font big({{'a', 16}, {'b', 13}}, 40);
	// The high-resolution pen works four times larger: (10, 20) becomes (40, 80), with no pixel up
	// when not centred. 'a' advances 16 / 4 + 1 = 5, which is 20 sheet units.
	auto q = line_quads(big, c, "ab", {10, 20}, true, false);
	EXPECT_EQ(q[0].dest, (Point<float>{40, 80}));
	EXPECT_EQ(q[1].dest, (Point<float>{40 + 4 * 5, 80}));
	// Centred: width (5 + 4) - 1 = 8, half 4; y one up before scaling.
	q = line_quads(big, c, "ab", {10, 20}, true, true);
	EXPECT_EQ(q[0].dest, (Point<float>{4 * 6, 4 * 19}));
}

TEST_F(Font_Line, the_ink_of_each_glyph_lies_where_its_quad_is_drawn)
{
	Test_Font font(letters());
	font.set_ink('a', {1, 2, 3, 5});
	font.set_ink('b', {0, 0, 0, 0}); // blank
	font.enable_shadow({0, 0, 0, 255}, Font::DROP_SHADOW);
	// 'c' has no measured ink: its whole cell counts. The shadow counts nowhere.
	using Area = tav::util::Rectangle<float>;
	// a's ink {1, 2, 3, 5} is offset from its dest (10, 19), giving (11, 21). The blank b gives no
	// box. c's pen is at 10 + 4 + 4 = 18.
	EXPECT_EQ(font.ink_boxes("abc", {10, 20}), (std::vector<Area>{{11, 21, 3, 5}, {18, 19, 3, 10}}));
	// Codes take no room; centring moves the ink with the pen (half of 3, the width, is 1).
	EXPECT_EQ(font.ink_boxes("|02a", {10, 20}, true, true), (std::vector<Area>{{10, 21, 3, 5}}));
	EXPECT_EQ(font.line_top({10, 20}), 19.0f);

	tav::sprock::use_hires_font = true;
	Test_Font big({{'a', 16}}, 40);
	big.set_ink('a', {4, 8, 8, 20});
	// Laid out four times larger and drawn at a quarter; not one pixel up when not centred.
	EXPECT_EQ(big.ink_boxes("a", {10, 20}), (std::vector<Area>{{11, 22, 2, 5}}));
	EXPECT_EQ(big.line_top({10, 20}), 20.0f);
	EXPECT_EQ(big.line_top({10, 20}, true), 19.0f);
}

TEST_F(Font_Line, the_draw_observer_hears_every_text_drawn_as_it_was_asked)
{
	Test_Font font(letters());
	std::vector<std::string> heard;
	// The observer hears each drawn line with its text, position and centring as given to that
	// line, and which font drew it.
	Font::draw_observer = [&](const Font::Drawn_Text &d) {
		heard.push_back(d.text + (d.centre ? " centred at " : " at ") + std::to_string((int)d.position.x) + "," +
						std::to_string((int)d.position.y) + (d.font == &font ? "" : " by another font"));
	};
	font.draw({}, "ab", {3, 4});
	bool full = false;
	int lines = 0, widest = 0;
	// "ab cd" needs 4 + 4 + 3 + 4 + 4 - 1 = 18 pixels, more than 9, so it wraps, and with line
	// height 8 the second line is heard at y 18. The final argument asks for centring.
	font.draw_wrapped({}, "ab cd", {0, 10}, 9, 8, -1, -1, 0, false, full, lines, widest, true, true);
	font.draw({}, "", {0, 0}); // nothing to draw
	Font::static_start();
	font.draw({}, "ef", {0, 0}); // nobody listens
	EXPECT_EQ(heard, (std::vector<std::string>{"ab at 3,4", "ab centred at 0,10", "cd centred at 0,18"}));
}

TEST_F(Font_Line, missing_glyphs_leave_a_five_pixel_gap)
{
	Test_Font font(letters());
	auto q = line_quads(font, {}, "a\xe2\x82\xac" "b", {0, 0}, true, false); // a, euro sign, b
	ASSERT_EQ(q.size(), 2u);
	// The euro sign has no glyph, so b starts at 4 + 5.
	EXPECT_EQ(q[1].dest.x, 4.0f + 5.0f);
}

TEST_F(Font_Line, an_undrawable_or_empty_text_draws_nothing_and_keeps_the_colour)
{
	Test_Font font(letters());
	SDL_Color c{9, 9, 9, 9}, end;
	EXPECT_TRUE(line_quads(font, c, "", {0, 0}, true, false, &end).empty());
	EXPECT_TRUE(end == c);
	font.drawable = false;
	// Even with a code in the text, an undrawable font leaves the colour as it came in.
	EXPECT_TRUE(line_quads(font, c, "a|02", {0, 0}, true, false, &end).empty());
	EXPECT_TRUE(end == c);
	EXPECT_TRUE(font.draw(c, "a|02", {0, 0}) == c);
}

// ---- wrapped text ----

using Font_Wrap = Font_Test;

namespace {

struct Wrap_Case {
	const char *what;
	std::string text;
	int max_width, max_lines, elapsed, delay, indent;
	// expected
	int consumed;
	bool full;
	int num_lines;
	std::vector<std::string> lines;
};

// Pulls out just the text of each laid-out line, for comparing against a case's expected lines.
std::vector<std::string> texts(const Font::Wrap_Layout &layout)
{
	std::vector<std::string> out;
	for (const auto &line : layout.lines) {
		out.push_back(line.text);
	}
	return out;
}

} // namespace

TEST_F(Font_Wrap, lines_pages_and_reveal)
{
	Test_Font font(letters());
	// a..z are 4 wide (c 3), space 3. "aaa b" needs 19 pixels: max_width 20 holds it.
	const Wrap_Case cases[] = {
		{"fits on one line", "ab ab", 100, -1, 0, 0, 0, 5, true, 1, {"ab ab"}},
		{"breaks at the last space, skipping it", "aaa bbb", 20, -1, 0, 0, 0, 7, true, 2, {"aaa", "bbb"}},
		{"one line of two: the space after it counts", "aaa bbb", 20, 1, 0, 0, 0, 4, true, 1, {"aaa"}},
		{"a page ends the call", "one^two", 100, -1, 0, 0, 0, 4, true, 1, {"one"}},
		{"a line marker breaks the line", "ab$cd", 100, -1, 0, 0, 0, 5, true, 2, {"ab", "cd"}},
		{"an empty line between markers", "ab$$cd", 100, -1, 0, 0, 0, 6, true, 3, {"ab", "", "cd"}},
		{"reveal: delay 50 at 100 ms shows one character", "abcd", 100, -1, 100, 50, 0, 1, false, 0, {"a"}},
		{"reveal: a negative elapsed shows all", "abcd", 100, -1, -1, 50, 0, 4, true, 1, {"abcd"}},
		{"reveal: the page is full only once revealed", "one^two", 100, -1, 150, 50, 0, 2, false, 0, {"on"}},
		{"reveal: the last character of the page", "one^two", 100, -1, 200, 50, 0, 4, true, 1, {"one"}},
		{"max lines 2 on three lines", "aaa bbb ddd", 20, 2, 0, 0, 0, 8, true, 2, {"aaa", "bbb"}},
		{"max lines 0 draws nothing", "aaa", 20, 0, 0, 0, 0, 0, false, 0, {}},
		{"an indented first line too short for the word stays empty", "aaaa bb", 16, -1, 0, 0, 4, 7, true, 3,
			{"", "aaaa", "bb"}},
		{"a word wider than a later line is cut", "a bbbbbbbb", 12, -1, 0, 0, 0, 10, true, 4,
			{"a", "bbb", "bbb", "bb"}},
		{"a first-line word wider than a line stays whole on the next", "bbbbbbbb", 12, -1, 0, 0, 0, 8, true, 4,
			{"", "bbb", "bbb", "bb"}},
		{"a character wider than a whole line ends the call", "bz", 2, -1, 0, 0, 0, 0, false, 1, {""}},
		{"a space that overflows is the break", "aaa bb", 12, -1, 0, 0, 0, 6, true, 2, {"aaa", "bb"}},
		{"codes take no width", "|02aaa |03bbb", 20, -1, 0, 0, 0, 13, true, 2, {"|02aaa", "|03bbb"}},
		{"the largest width never wraps", "aaa bbb", INT_MAX, -1, 0, 0, 0, 7, true, 1, {"aaa bbb"}},
	};
	// Line height is 10 throughout. In these rows the number of characters shown is elapsed /
	// delay less one: 100/50 shows 1, 150/50 shows 2 and 200/50 shows 3, and consumed also counts
	// a page marker that ends the page. "aaa bbb" is 12 + 3 + 12 - 1 = 26 wide, more than 20, so
	// it breaks at the space. With an indent of 4, "aaaa" (15 wide) needs 19 of 16, so the first
	// line stays empty. "bbb" is 11 wide and fits in 12 while "bbbb" (15) does not. b (4 wide)
	// cannot fit in 2, so nothing is consumed.
	for (const Wrap_Case &c : cases) {
		Font::Wrap_Layout layout =
			font.layout_wrapped(c.text, {0, 0}, c.max_width, 10, c.max_lines, c.elapsed, c.delay, true, c.indent);
		EXPECT_EQ(layout.consumed, c.consumed) << c.what;
		EXPECT_EQ(layout.full, c.full) << c.what;
		EXPECT_EQ(layout.num_lines, c.num_lines) << c.what;
		EXPECT_EQ(texts(layout), c.lines) << c.what;
	}
}

TEST_F(Font_Wrap, the_next_page_starts_where_the_last_call_stopped)
{
	Test_Font font(letters());
	std::string text = "one^two";
	bool full;
	int lines, widest;
	// The returned count includes the page marker, so substr(k) starts the next page at "two".
	int k = font.draw_wrapped({}, text, {0, 0}, 100, 10, -1, 0, 0, true, full, lines, widest);
	EXPECT_EQ(k, 4);
	Font::Wrap_Layout rest = font.layout_wrapped(text.substr(k), {0, 0}, 100, 10, -1, 0, 0, true, 0);
	EXPECT_EQ(texts(rest), (std::vector<std::string>{"two"}));
	EXPECT_TRUE(rest.full);
}

TEST_F(Font_Wrap, lines_step_down_and_only_the_first_is_indented)
{
	Test_Font font(letters());
	// The indent of 3 moves only the first line, to x 8; the second line drops one line height to
	// y 7 + 12. The widest line, "aa bb", is 18.
	Font::Wrap_Layout layout = font.layout_wrapped("aa bb$cc", {5, 7}, 100, 12, -1, 0, 0, true, 3);
	ASSERT_EQ(layout.lines.size(), 2u);
	EXPECT_EQ(layout.lines[0].position, (Point<float>{8, 7}));
	EXPECT_EQ(layout.lines[1].position, (Point<float>{5, 19}));
	EXPECT_EQ(layout.widest, 4 + 4 + 3 + 4 + 4 - 1);
}

TEST_F(Font_Wrap, draw_wrapped_reports_the_layout_and_restores_batching)
{
	Test_Font font(letters());
	bool full = true;
	int lines = -1, widest = -1;
	int k = font.draw_wrapped({}, "aaa bbb", {0, 0}, 20, 10, -1, 0, 0, true, full, lines, widest);
	EXPECT_EQ(k, 7);
	EXPECT_TRUE(full);
	EXPECT_EQ(lines, 2);
	// "aaa" and "bbb" are each 4 + 4 + 4 - 1 = 11 wide.
	EXPECT_EQ(widest, 11);
	// A call made while not batching leaves the font not batching, and a batch started before the
	// call is still open after it.
	EXPECT_FALSE(font.is_batching());
	font.start_batch();
	font.draw_wrapped({}, "aaa", {0, 0}, 20, 10, -1, 0, 0, false, full, lines, widest);
	EXPECT_TRUE(font.is_batching());

	// A font that cannot draw the text leaves the outputs alone.
	font.drawable = false;
	// The sentinel 77 shows that a failed call writes no outputs and returns 0.
	lines = 77;
	EXPECT_EQ(font.draw_wrapped({}, "aaa", {0, 0}, 20, 10, -1, 0, 0, true, full, lines, widest), 0);
	EXPECT_EQ(lines, 77);
}

} // namespace font_test
