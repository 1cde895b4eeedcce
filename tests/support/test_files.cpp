// Small data files made by tests.
#include "test_files.h"

#include <algorithm>

#include "sprock/utf8.h"

namespace test_support {

std::string tga_32(tav::util::Size<int> size, const std::function<RGBA(int x, int y)> &pixel)
{
	std::string out(18, '\0');
	out[2] = 2; // true colour
	// Width and height are stored low byte first, so a width of 300 becomes the bytes 0x2C and
	// 0x01.
	out[12] = (char)(size.w & 0xff);
	out[13] = (char)(size.w >> 8);
	out[14] = (char)(size.h & 0xff);
	out[15] = (char)(size.h >> 8);
	out[16] = 32;
	out[17] = 0x28; // top row first, 8 alpha bits
	// Rows go out from the top, each pixel as blue, green, red, alpha, the byte order TGA uses.
	for (int y = 0; y < size.h; y++) {
		for (int x = 0; x < size.w; x++) {
			RGBA c = pixel(x, y);
			out += (char)c.b;
			out += (char)c.g;
			out += (char)c.r;
			out += (char)c.a;
		}
	}
	return out;
}

RGBA sprite_frame_colour(int k)
{
	static const RGBA colours[] = {
		{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255},
		{0, 255, 255, 255}, {255, 0, 255, 255}, {255, 255, 255, 255}, {128, 64, 32, 255},
	};
	// The eight colours repeat, so frame 8 is painted like frame 0; they differ only among the
	// first eight frames.
	return colours[k % 8];
}

void write_sprite(const Data_Folder &data, const std::string &sprite,
	const std::vector<Sprite_Animation_File> &animations)
{
	std::string folder = "gfx/sprites/" + sprite + "/";
	std::string list = "[";
	for (const Sprite_Animation_File &animation : animations) {
		// The list begins as "[", so a size above 1 means an entry is already there and a
		// separator is needed.
		list += (list.size() > 1 ? ", " : "") + animation.name;
		std::string json = "{\"frames\": [";
		tav::util::Size<int> sheet = animation.sheet;
		for (size_t k = 0; k < animation.frames.size(); k++) {
			const Sprite_Frame &f = animation.frames[k];
			json += std::string(k ? ", " : "") + "{\"frame\": {\"x\": " + std::to_string(f.x) +
				", \"y\": " + std::to_string(f.y) + ", \"w\": " + std::to_string(f.w) +
				", \"h\": " + std::to_string(f.h) + "}, \"duration\": " + std::to_string(f.duration) + "}";
			// Grown only when no sheet size was given, judged by the width alone: frames at
			// (0,0,16,16) and (16,0,16,16) give a 32 by 16 sheet.
			if (animation.sheet.w == 0) {
				sheet.w = std::max(sheet.w, f.x + f.w);
				sheet.h = std::max(sheet.h, f.y + f.h);
			}
		}
		json += "]}";
		// An animation with no frames still gets a 1 by 1 image.
		sheet.w = std::max(sheet.w, 1);
		sheet.h = std::max(sheet.h, 1);
		data.write(folder + animation.name + ".json", json);
		data.write(folder + animation.name + ".tga", tga_32(sheet, [&](int x, int y) {
			for (size_t k = 0; k < animation.frames.size(); k++) {
				const Sprite_Frame &f = animation.frames[k];
				// The first frame containing the pixel gives its colour, so where frames overlap
				// the earlier one shows; pixels in no frame are transparent.
				if (x >= f.x && y >= f.y && x < f.x + f.w && y < f.y + f.h) {
					return sprite_frame_colour((int)k);
				}
			}
			return RGBA{0, 0, 0, 0};
		}));
	}
	data.write(folder + "sprite.json", list + "]");
}

void write_font(const Data_Folder &data, const std::string &name, int size, const std::string &glyphs,
	const std::vector<int> &ink)
{
	const int margin = 2, gap = 4, columns = 4, cell = size + gap;
	// Counted in UTF-8 characters, so a multibyte character takes one slot.
	int count = tav::util::utf8_len(glyphs);
	int rows = std::max(1, (count + columns - 1) / columns);
	// Each glyph takes three cells side by side for its plain, shadow and outline copies; size 8
	// gives a cell of 12, and five glyphs give 2 rows and a 146 by 26 sheet.
	tav::util::Size<int> sheet{margin + 3 * cell * columns, margin + cell * rows};
	// Inside the shape of character n drawn at (gx, gy) grown by `grow` and moved by `shift`.
	auto inside = [&](int x, int y, int gx, int gy, int n, int grow, int shift) {
		int left = gx + shift - grow, top = gy + shift - grow;
		// Bounds are inclusive: glyph 0 with ink 3 at gx 2 covers x 2 to 4 plainly, 15 to 17 as
		// the shadow and 25 to 29 as the outline.
		int right = gx + shift + ink[(size_t)n] - 1 + grow, bottom = gy + shift + size - 1 + grow;
		return x >= left && x <= right && y >= top && y <= bottom;
	};
	std::string tga = tga_32(sheet, [&](int x, int y) {
		// Glyphs beyond the length of ink are left blank.
		for (int n = 0; n < count && n < (int)ink.size(); n++) {
			int gx = margin + 3 * cell * (n % columns), gy = margin + cell * (n / columns);
			if (inside(x, y, gx, gy, n, 0, 0) || inside(x, y, gx + cell, gy, n, 0, 1) ||
				inside(x, y, gx + 2 * cell, gy, n, 1, 0)) {
				return RGBA{255, 255, 255, 255};
			}
		}
		return RGBA{0, 0, 0, 0};
	});
	std::string folder = "gfx/fonts/" + name + "/";
	data.write(folder + "font.tga", tga);
	data.write(folder + "info.ini", "size = " + std::to_string(size) + "\n");
	data.write(folder + "glyphs.utf8", glyphs);
}

} // namespace test_support
