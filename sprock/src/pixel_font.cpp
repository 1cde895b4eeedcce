// Fonts read from a font folder: sheet geometry, advances measured from the sheet's pixels.
#include "sprock/pixel_font.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "sprock/error.h"
#include "sprock/image.h"
#include "sprock/sprock.h"
#include "sprock/utf8.h"
#include "sprock/util.h"

namespace tav::gfx {

namespace {

// The whole data file as text; an empty file is empty text.
std::string read_data_file(const std::string &name)
{
	int size = 0;
	tav::util::Data_File file(tav::util::open_file(name, &size));
	// A size of 0 yields empty text without reading. A short read throws LoadError naming the
	// file.
	std::string bytes(size > 0 ? (size_t)size : 0, '\0');
	if (size > 0 && SDL_RWread(file.get(), bytes.data(), (size_t)size, 1) != 1) {
		throw tav::util::LoadError(name);
	}
	return bytes;
}

} // namespace

int internal::read_font_size(const std::string &info)
{
	// The size defaults to 10 when no "size" key is found.
	int size = 10;
	size_t pos = 0;
	while (pos < info.size()) {
		size_t end = info.find('\n', pos);
		std::string line = info.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
		pos = end == std::string::npos ? info.size() : end + 1;
		if (!line.empty() && line.back() == '\r') {
			line.pop_back();
		}
		if (line.empty()) {
			// A blank line ends the scan, so only the first block counts. For example,
			// "size=12\n\nsize=20" gives 12.
			break;
		}
		size_t equals = line.find('=');
		if (equals == std::string::npos) {
			continue;
		}
		std::string key = line.substr(0, equals);
		std::string value = line.substr(equals + 1);
		if (tav::util::trim(key) == "size") {
			long v = std::strtol(tav::util::trim(value).c_str(), nullptr, 10);
			// The value is clamped to the int range before the cast. Non-numeric text gives 0,
			// which pixel_font_layout rejects.
			size = (int)std::clamp<long>(v, INT_MIN, INT_MAX);
		}
	}
	return size;
}

Point<int> internal::Pixel_Font_Layout::glyph_position(int n) const
{
	int cell = size + gap;
	// Cells are three cells wide and one cell tall. For example, with size 8, gap 4, margin 2 and
	// 5 columns, glyph 7 sits at (74, 14).
	return {margin + 3 * cell * (n % columns), margin + cell * (n / columns)};
}

internal::Pixel_Font_Layout internal::pixel_font_layout(int size, int sheet_width, bool hires,
	const std::string &name)
{
	Pixel_Font_Layout layout;
	layout.size = size;
	layout.margin = hires ? 5 : 2;
	layout.gap = hires ? 10 : 4;
	// A size from info.ini sizes every cell: below 1 there are no cells to read.
	if (size < 1 || size > 4096) {
		throw tav::util::LoadError(tav::util::string_printf("%s: font size %d is not between 1 and 4096",
			name.c_str(), size));
	}
	// Example: a 256-pixel-wide low-resolution sheet with size 8 gives 256/36, which is 7 columns.
	layout.columns = sheet_width / (3 * (size + layout.gap));
	if (layout.columns < 1) {
		throw tav::util::LoadError(tav::util::string_printf(
			"%s: the sheet, %d pixels wide, is narrower than one glyph cell of %d", name.c_str(), sheet_width,
			3 * (size + layout.gap)));
	}
	return layout;
}

tav::util::Rectangle<int> internal::pixel_glyph_ink(const unsigned char *pixels, Size<int> sheet, Point<int> topleft,
	int size)
{
	// Starting left and top at size, and right and bottom at -1, means that right staying negative
	// signals no ink.
	int left = size, top = size, right = -1, bottom = -1;
	for (int row = 0; row < size; row++) {
		int y = topleft.y + row;
		if (y < 0 || y >= sheet.h) {
			continue;
		}
		for (int col = 0; col < size; col++) {
			int x = topleft.x + col;
			if (x < 0 || x >= sheet.w) {
				continue;
			}
			// The rows are read bottom-up, four bytes per pixel. Byte 3 is tested, so a pixel
			// counts as ink when that byte is non-zero.
			size_t index = ((size_t)x + (size_t)sheet.w * (size_t)(sheet.h - 1 - y)) * 4 + 3;
			if (pixels[index] != 0) {
				left = std::min(left, col);
				top = std::min(top, row);
				right = std::max(right, col);
				bottom = std::max(bottom, row);
			}
		}
	}
	if (right < 0) {
		return {0, 0, 0, 0};
	}
	return {left, top, right - left + 1, bottom - top + 1};
}

int internal::pixel_glyph_width(const unsigned char *pixels, Size<int> sheet, Point<int> topleft, int size)
{
	// Ink in column 0 alone counts as none: the advance is the same either way.
	const tav::util::Rectangle<int> ink = pixel_glyph_ink(pixels, sheet, topleft, size);
	const int rightmost = ink.w > 0 ? ink.x + ink.w - 1 : 0;
	// The advance is the rightmost ink column plus 2. For example, ink at x 1 with w 5 gives 7,
	// and a glyph with no ink gives 2.
	return rightmost + 2;
}

Pixel_Font::Pixel_Font(std::string name)
{
	std::string folder = "gfx/fonts/" + name + "/";
	hires = tav::sprock::use_hires_font;
	{
		// The sheet is constructed while this scope is alive. get_loaded_data may still return
		// null, and the code below allows for that.
		Image_Base::Keep_Data_Scope keep;
		owned_sheet = std::make_unique<Image>(folder + "font.tga", true, false);
	}
	sheet = owned_sheet.get();
	Size<int> sheet_size = sheet->size;
	const unsigned char *pixels = sheet->get_loaded_data();

	size = internal::read_font_size(read_data_file(folder + "info.ini"));
	internal::Pixel_Font_Layout layout = internal::pixel_font_layout(size, sheet_size.w, hires, folder + "info.ini");
	// A glyph on a row the sheet has no room for would be measured from pixels that do
	// not exist.
	int room = sheet_size.h - layout.margin - size;
	// Example: sheet height 128, margin 2, size 8 and gap 4 give room 118, which is 10 rows.
	int rows = room >= 0 ? room / (size + layout.gap) + 1 : 0;
	int capacity = layout.columns * rows;

	std::string list = read_data_file(folder + "glyphs.utf8");
	int pos = 0;
	int n = 0;
	while ((size_t)pos < list.size()) {
		unsigned code_point = tav::util::utf8_char_next(list, pos);
		// The check runs before a slot is used, so a list that exactly fills the sheet loads.
		if (n >= capacity) {
			throw tav::util::LoadError(tav::util::string_printf(
				"%sglyphs.utf8 lists more characters than the %dx%d sheet holds (%d)", folder.c_str(),
				sheet_size.w, sheet_size.h, capacity));
		}
		Glyph glyph;
		Point<int> p = layout.glyph_position(n);
		glyph.x = p.x;
		glyph.y = p.y;
		glyph.height = size;
		if (code_point == ' ') {
			// A space is never measured. It gets 8 pixels when the font name begins with 'h', and
			// 3 otherwise.
			glyph.width = (!name.empty() && name[0] == 'h') ? 8 : 3;
		}
		else if (pixels != nullptr) {
			glyph.width = internal::pixel_glyph_width(pixels, sheet_size, p, size);
		}
		else {
			// Without pixel data, every glyph gets the advance of an empty glyph.
			glyph.width = 2;
		}
		if (pixels != nullptr) {
			glyph.ink = internal::pixel_glyph_ink(pixels, sheet_size, p, size);
		}
		// A duplicate still uses up its slot, because n advances anyway.
		glyphs[code_point] = glyph; // a character listed twice takes its later place
		n++;
	}
}

Pixel_Font::~Pixel_Font()
{
	// sheet only points into owned_sheet, which frees the image itself.
	sheet = nullptr;
}

bool Pixel_Font::cache_glyphs(std::string)
{
	// The text is ignored because every glyph was already built in the constructor. All that
	// remains is registration.
	register_font();
	return true;
}

int Pixel_Font::get_height()
{
	// The high-resolution height is a quarter of size, truncated, so a size of 40 gives 10.
	return hires ? (int)((float)size * 0.25f) : size;
}

} // namespace tav::gfx
