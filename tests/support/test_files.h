// Small data files made by tests: TGA images, sprite folders, font folders and tile maps.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "data_folder.h"
#include "gl_window.h"
#include "sprock/geometry.h"

namespace test_support {

// An uncompressed 32-bit TGA, top row first, straight alpha; pixel(x, y) counts y from the top.
std::string tga_32(tav::util::Size<int> size, const std::function<RGBA(int x, int y)> &pixel);

// One frame of a sprite animation: its rectangle in the sheet and its duration.
struct Sprite_Frame {
	int x = 0, y = 0, w = 0, h = 0;
	int duration = 0;
};
struct Sprite_Animation_File {
	std::string name;
	std::vector<Sprite_Frame> frames;
	// The sheet's size; by default just wide and high enough for the frames.
	tav::util::Size<int> sheet{0, 0};
};
// The colour write_sprite paints frame k of every animation with (opaque, distinct).
RGBA sprite_frame_colour(int k);
// Writes "gfx/sprites/<sprite>/": sprite.json listing the animations in order, and for
// each one <name>.json and <name>.tga, its frames painted with sprite_frame_colour.
void write_sprite(const Data_Folder &data, const std::string &sprite,
	const std::vector<Sprite_Animation_File> &animations);

// Writes "gfx/fonts/<name>/" for a font of `size` (margin 2, gap 4): info.ini, glyphs.utf8
// holding `glyphs`, and a white sheet, 4 glyphs per row, where character n is solid in
// columns 0 .. ink[n] - 1 of its size x size square (so its advance is ink[n] + 1), its
// drop-shadow copy is that shape moved one pixel right and down, and its outline copy that
// shape grown by one pixel all round.
void write_font(const Data_Folder &data, const std::string &name, int size, const std::string &glyphs,
	const std::vector<int> &ink);

} // namespace test_support
