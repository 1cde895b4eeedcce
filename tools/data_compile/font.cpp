// Reading fonts and laying out their glyph sheets.
#include "font.h"

#include <cstdlib>
#include <set>

namespace data_compile {

namespace {

// The drawing code's constants: the margin before the first glyph and the gap after each
// glyph's square, and how far the shadow and the outline reach (in sheet pixels).
struct Sheet_Form {
	// Scale multiplies every pixel, margin offsets the first cell on both axes, gap is added to
	// the scaled glyph height to give a cell's height, and columns is the number of cells in a
	// row.
	int scale, margin, gap, columns;
};
// With a glyph height of 8 this gives cells 12 high and 36 wide, and a sheet 576 pixels across.
const Sheet_Form normal_form{1, 2, 4, 16};
// Twelve cells a row keep the larger sheet within 2048 pixels across.
const Sheet_Form high_res_form{4, 5, 10, 12};

// Pictures hold palette indices; compile_font colours only this index, making it white.
const int ink = 0;

// Copies only the ink, moved by (dx, dy), into a new picture of the given size, dropping pixels
// that would land outside it; the shadow uses one pixel down and right in a picture one pixel
// larger each way.
Picture shifted(const Picture &p, int dx, int dy, int width, int height)
{
	Picture out(width, height);
	for (int y = 0; y < p.height; y++)
		for (int x = 0; x < p.width; x++)
			if (p.at(x, y) == ink && x + dx >= 0 && y + dy >= 0 && x + dx < width && y + dy < height)
				out.at(x + dx, y + dy) = ink;
	return out;
}

// Every pixel within one step (diagonals too) of the ink, drawn one pixel in from the
// top-left so that the ring around column and row 0 fits.
Picture ring(const Picture &p)
{
	// Two pixels larger each way, so that the three-by-three block written at x..x+2, y..y+2
	// (centred on x+1, y+1) always fits.
	Picture out(p.width + 2, p.height + 2);
	for (int y = 0; y < p.height; y++)
		for (int x = 0; x < p.width; x++)
			if (p.at(x, y) == ink)
				for (int dy = 0; dy <= 2; dy++)
					for (int dx = 0; dx <= 2; dx++)
						out.at(x + dx, y + dy) = ink;
	return out;
}

} // namespace

// Encodes the code point in one to four UTF-8 bytes by its range; for example 0xE9 gives 0xC3
// 0xA9.
std::string utf8_of(unsigned code)
{
	std::string s;
	if (code < 0x80) {
		s += (char)code;
	} else if (code < 0x800) {
		s += (char)(0xC0 | (code >> 6));
		s += (char)(0x80 | (code & 0x3F));
	} else if (code < 0x10000) {
		s += (char)(0xE0 | (code >> 12));
		s += (char)(0x80 | ((code >> 6) & 0x3F));
		s += (char)(0x80 | (code & 0x3F));
	} else {
		s += (char)(0xF0 | (code >> 18));
		s += (char)(0x80 | ((code >> 12) & 0x3F));
		s += (char)(0x80 | ((code >> 6) & 0x3F));
		s += (char)(0x80 | (code & 0x3F));
	}
	return s;
}

std::vector<unsigned> code_points(const std::string &text)
{
	std::vector<unsigned> codes;
	size_t i = 0;
	while (i < text.size()) {
		unsigned char c = (unsigned char)text[i];
		// The lead byte sets how many continuation bytes follow; any other byte of 0x80 or more,
		// continuation bytes included, is read as a four-byte lead.
		int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : 3;
		unsigned code = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
		// Stops at the end of the text, so a cut-off sequence yields the bits read so far, and
		// advancing by extra + 1 then ends the loop.
		for (int k = 1; k <= extra && i + k < text.size(); k++)
			code = (code << 6) | ((unsigned char)text[i + k] & 0x3F);
		codes.push_back(code);
		i += extra + 1;
	}
	return codes;
}

Font_Source read_font(Source &source)
{
	Font_Source font;
	Statement size = source.next("\"size <glyph height>\"");
	if (size[0] != "size")
		source.fail(size.line, "a font starts with \"size <glyph height>\"");
	source.expect_words(size, 2, 2, "size <glyph height>");
	font.size = source.integer(size, 1, 3, 32, "the glyph height");
	Legend legend;
	legend.colours['#'] = ink;
	legend.colours['.'] = clear_pixel;
	std::map<unsigned, int> seen;
	while (!source.at_end()) {
		Statement s = source.next("a glyph");
		if (s[0] != "glyph" || s.size() != 2)
			source.fail(s.line, "expected \"glyph <character | U+hex>\"");
		Glyph g;
		g.line = s.line;
		const std::string &name = s[1];
		std::vector<unsigned> codes = code_points(name);
		// Tested before the single-character case, so "U+41" names one character though it spells
		// four; a bare "U+" falls through and fails as two characters.
		if (name.size() > 2 && name.compare(0, 2, "U+") == 0) {
			char *end = nullptr;
			unsigned long code = std::strtoul(name.c_str() + 2, &end, 16);
			if (*end != '\0' || code == 0 || code > 0x10FFFF)
				source.fail(s.line, "U+ is followed by the character's hexadecimal number");
			g.code = (unsigned)code;
		} else if (codes.size() == 1) {
			g.code = codes[0];
		} else {
			source.fail(s.line, "name one character (or U+hex for a blank or an invisible one)");
		}
		// The report cites the line of the character's first glyph, kept in `seen`.
		if (seen.count(g.code))
			source.fail(s.line, "the character is already drawn on line " + std::to_string(seen[g.code]));
		seen[g.code] = s.line;
		int first = source.line_number();
		std::vector<std::string> rows = source.grid(font.size, -1, "glyph " + name);
		if ((int)rows[0].size() > font.size)
			source.fail(first, "a glyph is at most as wide as it is high (" + std::to_string(font.size) + ")");
		// The glyph's width is its first row's, and every row is read to that width.
		g.ink = Picture((int)rows[0].size(), font.size);
		for (int y = 0; y < font.size; y++) {
			for (int x = 0; x < g.ink.width; x++) {
				char c = rows[y][x];
				if (c != '#' && c != '.')
					source.fail(first + y, "glyphs are drawn with # (ink) and . (nothing)");
				g.ink.at(x, y) = c == '#' ? ink : clear_pixel;
			}
		}
		font.glyphs.push_back(g);
	}
	if (font.glyphs.empty())
		source.fail(0, "draws no glyph");
	return font;
}

std::map<std::string, std::string> compile_font(const Font_Source &font, bool high_res)
{
	const Sheet_Form &form = high_res ? high_res_form : normal_form;
	const int size = font.size * form.scale;
	const int cell_h = size + form.gap;
	// Three cell heights wide, because the plain glyph, its shadow and its outline stand side by
	// side, each one cell height further right.
	const int cell_w = 3 * cell_h;
	// Rounded up, so 17 glyphs in 16 columns take two rows.
	const int rows = ((int)font.glyphs.size() + form.columns - 1) / form.columns;
	Picture sheet(cell_w * form.columns, form.margin + cell_h * rows);
	std::string codes;
	for (size_t n = 0; n < font.glyphs.size(); n++) {
		const Glyph &g = font.glyphs[n];
		int x = form.margin + cell_w * ((int)n % form.columns);
		int y = form.margin + cell_h * ((int)n / form.columns);
		Picture plain = g.ink;
		Picture shadow = shifted(g.ink, 1, 1, g.ink.width + 1, g.ink.height + 1);
		Picture outline = ring(g.ink);
		if (form.scale > 1) {
			plain = scaled(plain, form.scale);
			shadow = scaled(shadow, form.scale);
			outline = scaled(outline, form.scale);
		}
		paste(sheet, plain, x, y);
		paste(sheet, shadow, x + cell_h, y);
		// The outline reaches one pixel beyond the glyph on every side, so it is pasted one scaled
		// pixel up and left to line up; each form's margin is at least its scale, which keeps it
		// on the sheet.
		paste(sheet, outline, x + 2 * cell_h - form.scale, y - form.scale);
		// The nth character of glyphs.utf8 names the nth cell of the sheet, in the order the
		// glyphs were read.
		codes += utf8_of(g.code);
	}
	// Glyphs are white, so that drawing tints them to any colour.
	Palette white{};
	white[ink] = SDL_Color{255, 255, 255, 255};
	std::map<std::string, std::string> files;
	files["font.tga"] = encode_tga(sheet, white);
	// Records the scaled height, so a glyph height of 8 reads 32 on the high-resolution sheet.
	files["info.ini"] = "size = " + std::to_string(size) + "\n";
	files["glyphs.utf8"] = codes;
	return files;
}

} // namespace data_compile
