// Legends and pictures of pixel art written as text.
#include "pixels.h"

#include "sprock/error.h"
#include "sprock/gfx.h"
#include "sprock/image_base.h"

namespace data_compile {

void read_legend(Source &source, Legend &into)
{
	// The block's lines up to "end" are read one by one, and blank lines are skipped.
	for (const auto &[line, text] : source.block_until("end")) {
		std::vector<std::string> words = split_words(text);
		if (words.empty())
			continue;
		// A key is exactly one character from 33 to 126, printable ASCII without the space, so it
		// can stand in a grid row.
		if (words[0].size() != 1 || (unsigned char)words[0][0] < 33 || (unsigned char)words[0][0] > 126)
			source.fail(line, "a legend entry starts with one printable character");
		if (words.size() < 2)
			source.fail(line, "expected \"<character> <palette index | clear> [description]\"");
		char c = words[0][0];
		// The check also covers keys from earlier legends merged into the same `into`.
		if (into.colours.count(c))
			source.fail(line, std::string("the character ") + c + " is already in the legend");
		int colour;
		if (words[1] == "clear") {
			colour = clear_pixel;
		} else {
			// The words are wrapped in a Statement carrying the line, so source.integer checks the
			// range and reports errors at that legend line. Words after the index are ignored,
			// since they are the description.
			Statement s;
			s.line = line;
			s.words = words;
			colour = source.integer(s, 1, 0, 255, "the palette index");
		}
		into.colours[c] = colour;
	}
}

Picture read_picture(Source &source, const Legend &legend, int width, int height, const std::string &what)
{
	// The line number before the grid is read serves as the base: errors about row y are reported
	// at first + y.
	int first = source.line_number();
	std::vector<std::string> rows = source.grid(height, width, what);
	Picture picture(width, height);
	for (int y = 0; y < height; y++) {
		for (int x = 0; x < width; x++) {
			char c = rows[y][x];
			auto found = legend.colours.find(c);
			if (found == legend.colours.end())
				source.fail(first + y, what + ": the character " + std::string(1, c) + " (column " +
				                           std::to_string(x + 1) + ") is not in the legend");
			picture.at(x, y) = found->second;
		}
	}
	return picture;
}

Picture mirrored(const Picture &picture)
{
	Picture out(picture.width, picture.height);
	for (int y = 0; y < picture.height; y++)
		for (int x = 0; x < picture.width; x++)
			out.at(picture.width - 1 - x, y) = picture.at(x, y);
	return out;
}

Picture scaled(const Picture &picture, int factor)
{
	Picture out(picture.width * factor, picture.height * factor);
	for (int y = 0; y < out.height; y++)
		for (int x = 0; x < out.width; x++)
			out.at(x, y) = picture.at(x / factor, y / factor);
	return out;
}

void paste(Picture &into, const Picture &from, int x, int y)
{
	for (int j = 0; j < from.height; j++) {
		for (int i = 0; i < from.width; i++) {
			int p = from.at(i, j);
			int tx = x + i;
			int ty = y + j;
			// Pixels falling outside `into` are skipped, so a picture may be pasted partly off the
			// edge or at a negative position.
			if (p != clear_pixel && tx >= 0 && ty >= 0 && tx < into.width && ty < into.height)
				into.at(tx, ty) = p;
		}
	}
}

Palette read_palette(const std::string &path, const std::string &bytes)
{
	Palette palette{};
	SDL_RWops *file = SDL_RWFromConstMem(bytes.data(), (int)bytes.size());
	if (file == nullptr)
		throw Source_Error(path, 0, SDL_GetError());
	try {
		tav::gfx::internal::read_palette(file, (int)bytes.size(), path, palette.data());
	} catch (const tav::util::Error &e) {
		// The stream is closed on both the error path and the normal path before returning or
		// rethrowing.
		SDL_RWclose(file);
		throw Source_Error(path, 0, e.error_message);
	}
	SDL_RWclose(file);
	return palette;
}

std::vector<unsigned char> to_rgba(const Picture &picture, const Palette &palette)
{
	std::vector<unsigned char> bytes((size_t)picture.width * picture.height * 4, 0);
	for (int y = 0; y < picture.height; y++) {
		// Picture row y is written to output row height - 1 - y, so the bottom row comes first.
		// With height 4, row 0 becomes output row 3.
		unsigned char *row = bytes.data() + (size_t)(picture.height - 1 - y) * picture.width * 4;
		for (int x = 0; x < picture.width; x++) {
			int p = picture.at(x, y);
			if (p == clear_pixel)
				continue;
			const SDL_Color &c = palette.at((size_t)p);
			row[x * 4 + 0] = (unsigned char)c.r;
			row[x * 4 + 1] = (unsigned char)c.g;
			row[x * 4 + 2] = (unsigned char)c.b;
			row[x * 4 + 3] = 255;
		}
	}
	return bytes;
}

std::string encode_tga(const Picture &picture, const Palette &palette)
{
	std::vector<unsigned char> rgba = to_rgba(picture, palette);
	bool rgba_before = tav::gfx::Image_Base::save_rgba;
	// The writer's global 32-bit switch is set only for this one call and is restored afterward,
	// so other callers keep the mode they had.
	tav::gfx::Image_Base::save_rgba = true;
	std::vector<unsigned char> bytes =
		tav::gfx::Image_Base::encode_tga(rgba.data(), {picture.width, picture.height}, false);
	tav::gfx::Image_Base::save_rgba = rgba_before;
	return std::string(bytes.begin(), bytes.end());
}

} // namespace data_compile
