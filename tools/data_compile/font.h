// Bitmap fonts written as text: one grid per character. Compiled into the font folder the
// game reads (font.tga with the plain, drop-shadow and outline copy of every glyph,
// info.ini, glyphs.utf8), and into the four-times-larger high-resolution folder.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "pixels.h"
#include "source.h"

namespace data_compile {

struct Glyph {
	unsigned code = 0;
	Picture ink; // 0 ink, clear_pixel nothing
	int line = 0;
};

// The source:
//     size <glyph height>
//     glyph <character | U+hex>
//     <size rows of the glyph's width: '#' ink, '.' nothing>
// Glyphs keep their order in the sheet.
struct Font_Source {
	int size = 0;
	std::vector<Glyph> glyphs;
};

Font_Source read_font(Source &source);

// The files of the font folder ("font.tga", "info.ini", "glyphs.utf8"); with high_res the
// glyphs are four times larger, in the larger cells that font form uses.
std::map<std::string, std::string> compile_font(const Font_Source &font, bool high_res);

// The UTF-8 bytes of a code point.
std::string utf8_of(unsigned code);
// The code points of a UTF-8 text (valid UTF-8 expected).
std::vector<unsigned> code_points(const std::string &text);

} // namespace data_compile
