// Pixel art as text: a legend from characters to palette indices, and pictures drawn as
// grids of those characters.
#pragma once

#include <SDL.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "source.h"
#include "text.h"

namespace data_compile {

// A pixel that is not drawn.
constexpr int clear_pixel = -1;

// Characters to palette indices (or clear_pixel), read from a block
//     legend
//     <char> <index 0-255 | clear> [description]
//     ...
//     end
struct Legend {
	std::map<char, int> colours;
};
// Reads the block's lines after the "legend" statement; `into` may already hold entries
// (a later legend adds to an earlier one; a character may not be given twice).
void read_legend(Source &source, Legend &into);

// A picture of palette indices, rows from the top.
struct Picture {
	int width = 0;
	int height = 0;
	std::vector<int> pixels; // width * height, clear_pixel where nothing is drawn

	Picture() = default;
	Picture(int width, int height) : width(width), height(height), pixels((size_t)width * height, clear_pixel) {}
	int &at(int x, int y) { return pixels[(size_t)y * width + x]; }
	int at(int x, int y) const { return pixels[(size_t)y * width + x]; }
	bool operator==(const Picture &) const = default;
};

// Reads `height` grid rows of `width` characters through the legend.
Picture read_picture(Source &source, const Legend &legend, int width, int height, const std::string &what);

Picture mirrored(const Picture &picture);
// Each pixel repeated `factor` times across and down.
Picture scaled(const Picture &picture, int factor);
// Copies `from` into `into` with its top-left at (x, y); clear pixels leave `into` as it is.
void paste(Picture &into, const Picture &from, int x, int y);

// The 256 colours pictures are drawn in, as the game's palette reader reads them.
using Palette = std::array<SDL_Color, 256>;
Palette read_palette(const std::string &path, const std::string &bytes);

// RGBA bytes, bottom row first (the engine's pixel order), through the palette; clear
// pixels are (0, 0, 0, 0), all others opaque.
std::vector<unsigned char> to_rgba(const Picture &picture, const Palette &palette);
// The picture as a TGA file, written by the game's own TGA writer in its 32-bit form
// (exact colours, clear pixels stay clear whatever the palette holds).
std::string encode_tga(const Picture &picture, const Palette &palette);

} // namespace data_compile
