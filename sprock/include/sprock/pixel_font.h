// The font read from a font folder: a prepared glyph sheet (font.tga), its settings
// (info.ini) and its characters in sheet order (glyphs.utf8).
#pragma once

#include <memory>
#include <string>

#include "sprock/font.h"

namespace tav::gfx {

class Pixel_Font : public Font {
public:
	// Reads "gfx/fonts/" + name + "/". Throws FileNotFoundError for a missing file and
	// LoadError for a sheet or settings that cannot hold the font.
	explicit Pixel_Font(std::string name);
	~Pixel_Font() override;

	// Every glyph is known after construction: registers the font and returns true.
	bool cache_glyphs(std::string text) override;
	void clear_cache() override {}
	int get_height() override;

private:
	std::unique_ptr<Image> owned_sheet;
	bool hires = false;
};

namespace internal {

// The glyph height from the text of info.ini ("size", default 10).
int read_font_size(const std::string &info);

// Where the sheet's glyphs lie, from the font's size and the sheet's width.
struct Pixel_Font_Layout {
	int size = 10;
	int margin = 2;
	int gap = 4;
	int columns = 0;
	// The plain glyph's top-left of character n.
	Point<int> glyph_position(int n) const;
};
// Throws LoadError when the size is below 1 or the sheet is narrower than one cell.
Pixel_Font_Layout pixel_font_layout(int size, int sheet_width, bool hires, const std::string &name);

// The advance of the glyph whose size x size square starts at topleft in a sheet of kept
// pixels (R, G, B, A, bottom row first): the rightmost column from 1 on holding any alpha,
// plus 2.
int pixel_glyph_width(const unsigned char *pixels, Size<int> sheet, Point<int> topleft, int size);
// The rectangle of that glyph holding any alpha, relative to topleft; empty (0 x 0) for none.
tav::util::Rectangle<int> pixel_glyph_ink(const unsigned char *pixels, Size<int> sheet, Point<int> topleft, int size);

} // namespace internal

} // namespace tav::gfx
