// TGA files: the reader (types 1, 2, 9 and 10) into bottom-row-first RGBA arrays, and the
// writer of kept pixels, colour-mapped through the palette or as 32-bit pixels.
#include <cstring>
#include <memory>

#include "sprock/error.h"
#include "sprock/image_base.h"
#include "sprock/sprock.h"
#include "sprock/util.h"

namespace tav::gfx {

namespace {

// Larger pictures cannot become textures anyway; the limit keeps a small run-length
// file from asking for gigabytes.
const int max_side = 16384;
// Sides up to 16384 pass one by one, but their product may not exceed 8192 × 8192 = 67,108,864
// pixels, 256 MiB at four bytes each. So 16384 × 4096 is accepted and 16384 × 8192 is not.
const long long max_pixels = 8192LL * 8192LL;

// The whole stream in memory, read from its current position.
std::vector<unsigned char> slurp(SDL_RWops *file)
{
	// Reads in 64 KiB chunks until a read returns nothing, so a stream of unknown length is taken
	// whole; a read error ends it the same way.
	std::vector<unsigned char> data;
	unsigned char chunk[65536];
	size_t got;
	while ((got = SDL_RWread(file, chunk, 1, sizeof chunk)) > 0) {
		data.insert(data.end(), chunk, chunk + got);
	}
	return data;
}

// A cursor over a byte vector held by reference, so the vector must outlive the reader. No read
// goes past the end: take reports a shortage, and u8 reads missing bytes as zeros.
class Reader {
public:
	explicit Reader(const std::vector<unsigned char> &data) : data(data) {}

	// Missing bytes of the header read as 0, as a failed single-byte read would.
	unsigned char u8()
	{
		// The position still advances past the end, which is why take, skip and remaining all
		// allow pos beyond the size.
		return pos < data.size() ? data[pos++] : (pos++, 0);
	}
	unsigned short u16()
	{
		unsigned lo = u8();
		unsigned hi = u8();
		// Little-endian: bytes 0x34 then 0x12 give 0x1234.
		return (unsigned short)(lo | (hi << 8));
	}
	bool take(size_t n, const unsigned char *&out)
	{
		// The test is a subtraction so that pos + n cannot overflow. On failure the cursor jumps
		// to the end so every later read fails too, and out is left unchanged.
		if (pos > data.size() || data.size() - pos < n) {
			pos = data.size();
			return false;
		}
		out = data.data() + pos;
		pos += n;
		return true;
	}
	void skip(size_t n)
	{
		// Skipping past the end stops at the end instead of failing.
		pos = (pos > data.size() || data.size() - pos < n) ? data.size() : pos + n;
	}
	size_t remaining() const
	{
		return pos >= data.size() ? 0 : data.size() - pos;
	}

private:
	const std::vector<unsigned char> &data;
	size_t pos = 0;
};

// The pixel is the index of the first one that could not be read, counted in file order.
[[noreturn]] void end_of_file(long long pixel)
{
	throw tav::util::LoadError("unexpected end of file at pixel " + std::to_string(pixel));
}

bool same_colour(const unsigned char *a, const unsigned char *b)
{
	// Only the three colour bytes are compared; a fourth byte, alpha, plays no part.
	return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

} // namespace

// Writes one source pixel as RGBA at dst and returns true when it is fully transparent. If partial
// is given, it tells whether alpha lies strictly between 0 and 255.
bool Image_Base::merge_bytes(unsigned char *dst, unsigned char *src, int bytes_per_pixel, TGA_Header *header,
	bool *partial)
{
	if (partial != nullptr) {
		*partial = false;
	}
	if (header->colour_map_type == 1) {
		// With ignore_palette the index goes to the global palette instead of the file's map.
		// Either way the colour 255,0,255 is the transparent key and becomes all zeros.
		SDL_Color c = ignore_palette ? tav::sprock::palette[src[0]] : header->colour_map[src[0]];
		if (c.r == 255 && c.g == 0 && c.b == 255) {
			dst[0] = dst[1] = dst[2] = dst[3] = 0;
			return true;
		}
		dst[0] = c.r;
		dst[1] = c.g;
		dst[2] = c.b;
		dst[3] = 255;
		return false;
	}
	switch (bytes_per_pixel) {
	case 2: {
		// 16-bit pixels are little-endian 5-5-5 with bit 15 as alpha: 0xFC00 gives red 31 << 3 =
		// 248, green and blue 0, and alpha 255.
		unsigned word = src[0] | (src[1] << 8);
		dst[0] = (unsigned char)(((word >> 10) & 31) << 3);
		dst[1] = (unsigned char)(((word >> 5) & 31) << 3);
		dst[2] = (unsigned char)((word & 31) << 3);
		dst[3] = (word & 0x8000) ? 255 : 0;
		return dst[3] == 0;
	}
	case 3:
		// 24-bit files store blue, green, red.
		dst[0] = src[2];
		dst[1] = src[1];
		dst[2] = src[0];
		dst[3] = 255;
		return false;
	case 4: {
		unsigned char a = src[3];
		unsigned char rgb[3] = {src[2], src[1], src[0]};
		for (int i = 0; i < 3; i++) {
			// Example: a = 128 and red 200 give 200 × 128 / 255 ≈ 100.4, stored as 100.
			dst[i] = premultiply_alpha ? (unsigned char)(int)(rgb[i] * (a / 255.0f)) : rgb[i];
		}
		dst[3] = a;
		if (partial != nullptr) {
			*partial = a >= 1 && a <= 254;
		}
		return a == 0;
	}
	}
	// Any other depth yields a transparent black pixel.
	dst[0] = dst[1] = dst[2] = dst[3] = 0;
	return true;
}

// Opens the file from disk or through the program's own file layer, then decodes it. It returns
// nullptr only when the disk open fails; decoding errors are rethrown after the file is closed.
// The SDL_Color argument is not used.
unsigned char *Image_Base::read_tga(std::string filename, Size<int> &size, SDL_Color *, Point<int> *topleft,
	Point<int> *bottomright, bool *has_partial_alpha, bool from_filesystem)
{
	SDL_RWops *file;
	if (from_filesystem) {
		file = SDL_RWFromFile(filename.c_str(), "rb");
		if (file == nullptr) {
			return nullptr;
		}
	}
	else {
		file = tav::util::open_file(filename);
	}
	unsigned char *pixels;
	try {
		pixels = read_tga(file, filename, size, topleft, bottomright, has_partial_alpha);
	}
	catch (...) {
		// Each path closes with the function that matches how the file was opened, before the
		// exception goes on.
		from_filesystem ? (void)SDL_RWclose(file) : tav::util::close_file(file);
		throw;
	}
	from_filesystem ? (void)SDL_RWclose(file) : tav::util::close_file(file);
	return pixels;
}

// Decodes a TGA stream into a new array of width × height RGBA pixels, bottom row first, and
// throws LoadError on any header or data it rejects.
unsigned char *Image_Base::read_tga(SDL_RWops *file, const std::string &name, Size<int> &size,
	Point<int> *topleft, Point<int> *bottomright, bool *has_partial_alpha)
{
	// The whole stream is read first so the pixel data can be measured against the header's size
	// before anything is allocated.
	std::vector<unsigned char> data = slurp(file);
	Reader in(data);
	auto header = std::make_unique<TGA_Header>();
	TGA_Header &h = *header;
	// The 18-byte header, fields in file order, 16-bit values little-endian.
	h.id_length = in.u8();
	h.colour_map_type = in.u8();
	h.image_type = in.u8();
	h.first_colour_map_index = in.u16();
	h.colour_map_length = in.u16();
	h.colour_map_entry_size = in.u8();
	h.x_origin = (short)in.u16();
	h.y_origin = (short)in.u16();
	h.width = (short)in.u16();
	h.height = (short)in.u16();
	h.pixel_depth = in.u8();
	h.image_descriptor = in.u8();
	// size is set before validation, so it holds the header's values even when loading then
	// throws.
	size = {h.width, h.height};
	if (has_partial_alpha != nullptr) {
		*has_partial_alpha = false;
	}

	if (h.image_type != 1 && h.image_type != 2 && h.image_type != 9 && h.image_type != 10) {
		throw tav::util::LoadError("can only handle image type 1, 2, 9 and 10");
	}
	if (h.pixel_depth != 8 && h.pixel_depth != 16 && h.pixel_depth != 24 && h.pixel_depth != 32) {
		throw tav::util::LoadError("can only handle pixel depths of 8, 16, 24 and 32");
	}
	if (h.colour_map_type > 1) {
		throw tav::util::LoadError("can only handle colour map types of 0 and 1");
	}
	// Sizes come from the file: check them before anything is allocated.
	if (h.width < 1 || h.height < 1) {
		throw tav::util::LoadError(tav::util::string_printf("%s: image size %dx%d is invalid", name.c_str(),
			h.width, h.height));
	}
	if (h.width > max_side || h.height > max_side || (long long)h.width * h.height > max_pixels) {
		throw tav::util::LoadError(tav::util::string_printf("%s: image size %dx%d is too large", name.c_str(),
			h.width, h.height));
	}

	// Skips the image ID field that follows the header.
	in.skip(h.id_length);

	if (h.colour_map_type == 1) {
		if (h.colour_map_entry_size != 24) {
			throw tav::util::LoadError("can't handle anything but 24 bit palettes");
		}
		if (h.pixel_depth != 8) {
			throw tav::util::LoadError("can only read 8 bpp paletted images");
		}
		// Entry k of the file's map is colour index first + k.
		int first = h.first_colour_map_index;
		// Entries whose index reaches 256 are read but dropped. With first 250 and length 10 only
		// 250–255 are kept, so stored is 6, and those bounds later limit the indices pixels may
		// use.
		int stored = 0;
		for (int k = 0; k < h.colour_map_length; k++) {
			const unsigned char *bgr;
			if (!in.take(3, bgr)) {
				throw tav::util::LoadError(name + ": unexpected end of file in the colour map");
			}
			int index = first + k;
			if (index < 256) {
				h.colour_map[index] = SDL_Color{bgr[2], bgr[1], bgr[0], 255};
				stored++;
			}
		}
		h.colour_map_first = first;
		h.colour_map_entries = stored;
	}
	else {
		// Without a map, any map bytes in the file are skipped at the declared entry size.
		in.skip((size_t)h.colour_map_length * (h.colour_map_entry_size / 8));
		if (h.pixel_depth == 8) {
			throw tav::util::LoadError("8 bpp images need a colour map");
		}
	}

	const int bpp = h.pixel_depth / 8;
	const long long n = (long long)h.width * h.height;
	const bool rle = h.image_type == 9 || h.image_type == 10;
	// An uncompressed file too short for its size fails at a pixel known in advance.
	if (!rle && (long long)in.remaining() < n * bpp) {
		end_of_file((long long)in.remaining() / bpp);
	}
	if (rle) {
		// Each packet yields at most 128 pixels: a file too short for its size is rejected
		// before the array is made, at the pixel where reading would stop.
		long long packets = (long long)in.remaining() / (1 + bpp);
		if (packets * 128 < n) {
			Reader dry(data);
			// Places the dry reader at the start of the pixel data, where in stands.
			dry.skip(data.size() - in.remaining());
			long long i = 0;
			// This loop only leaves through end_of_file: the bytes cannot hold n pixels, so a take
			// fails before i reaches n, at the same pixel where the real decode would stop.
			while (true) {
				const unsigned char *p;
				if (!dry.take(1 + bpp, p)) {
					end_of_file(i);
				}
				// The low seven bits are the count minus one. Bit 7 marks a run of one repeated
				// pixel; otherwise the packet is raw, with count pixels of its own.
				long long count = (p[0] & 0x7F) + 1;
				if (p[0] & 0x80) {
					i += count;
				}
				else {
					i++;
					for (long long k = 1; k < count; k++, i++) {
						if (!dry.take(bpp, p)) {
							end_of_file(i);
						}
					}
				}
			}
		}
	}

	// Index checks apply only when the file's own map gives the colours.
	const bool check_index = h.colour_map_type == 1 && !ignore_palette;
	// Bit 5 of the descriptor marks files stored top row first. Their rows are flipped so the
	// array is always bottom row first: with height 4, file row 0 lands in row 3.
	const bool top_first = (h.image_descriptor & 0x20) != 0;
	// Bounds are kept in file rows, not flipped rows; a field still at -1 takes the first opaque
	// pixel's value.
	const bool track_bounds = topleft != nullptr && bottomright != nullptr;
	std::unique_ptr<unsigned char[]> pixels(new unsigned char[(size_t)n * 4]());
	long long i = 0;

	// Writes pixel i in file order and advances i, the counter shared by every loop below and by
	// each error message.
	auto emit = [&](const unsigned char *src) {
		if (check_index) {
			int index = src[0];
			if (index < h.colour_map_first || index >= h.colour_map_first + h.colour_map_entries) {
				throw tav::util::LoadError(tav::util::string_printf(
					"%s: colour-map index %d out of range at pixel %lld", name.c_str(), index, i));
			}
		}
		// Example: with width 10, pixel 23 is column 3 of file row 2.
		int column = (int)(i % h.width);
		int file_row = (int)(i / h.width);
		int row = top_first ? h.height - 1 - file_row : file_row;
		unsigned char *dst = pixels.get() + ((size_t)row * h.width + column) * 4;
		bool partial = false;
		// merge_bytes only reads src, so the cast just matches its signature.
		bool transparent = merge_bytes(dst, const_cast<unsigned char *>(src), bpp, &h, &partial);
		if (!transparent && track_bounds) {
			if (topleft->x == -1 || column < topleft->x) topleft->x = column;
			if (topleft->y == -1 || file_row < topleft->y) topleft->y = file_row;
			if (bottomright->x == -1 || column > bottomright->x) bottomright->x = column;
			if (bottomright->y == -1 || file_row > bottomright->y) bottomright->y = file_row;
		}
		if (partial && has_partial_alpha != nullptr) {
			*has_partial_alpha = true;
		}
		i++;
	};

	const unsigned char *p;
	if (!rle) {
		while (i < n) {
			if (!in.take(bpp, p)) {
				end_of_file(i);
			}
			emit(p);
		}
	}
	else {
		while (i < n) {
			if (!in.take(1 + bpp, p)) {
				end_of_file(i);
			}
			// The count runs from 1 to 128: header 0x83 is a run of 4 copies of the pixel that
			// follows.
			int count = (p[0] & 0x7F) + 1;
			const unsigned char *pixel = p + 1;
			if (p[0] & 0x80) {
				// A run past the last pixel is cut at the end of the picture.
				for (int k = 0; k < count && i < n; k++) {
					emit(pixel);
				}
			}
			else {
				emit(pixel);
				// The raw packet's first pixel came with the header; the rest are taken one by
				// one, also stopping at the picture's end.
				for (int k = 1; k < count && i < n; k++) {
					if (!in.take(bpp, p)) {
						end_of_file(i);
					}
					emit(p);
				}
			}
		}
	}
	// Ownership passes to the caller; the array came from new[].
	return pixels.release();
}

// ---- writing ----

int Image_Base::find_colour_in_palette(unsigned char *rgba)
{
	// Transparent pixels map to entry 0 whatever their colour.
	if (rgba[3] == 0) {
		return 0;
	}
	// The first entry matching the three colour bytes wins; any alpha other than 0 is ignored.
	for (int i = 0; i < 256; i++) {
		const SDL_Color &c = tav::sprock::palette[i];
		if (c.r == rgba[0] && c.g == rgba[1] && c.b == rgba[2]) {
			return i;
		}
	}
	// A colour the palette lacks is reported and written as entry 0.
	tav::util::errormsg("Error: colour %d,%d,%d not found!\n", rgba[0], rgba[1], rgba[2]);
	return 0;
}

namespace {

// The same test as find_colour_in_palette without the message, so a whole picture can be checked
// before anything is written.
bool in_palette(const unsigned char *rgba)
{
	if (rgba[3] == 0) {
		return true;
	}
	for (int i = 0; i < 256; i++) {
		const SDL_Color &c = tav::sprock::palette[i];
		if (c.r == rgba[0] && c.g == rgba[1] && c.b == rgba[2]) {
			return true;
		}
	}
	return false;
}

void put16(std::vector<unsigned char> &out, int value)
{
	// Little-endian, low byte first.
	out.push_back((unsigned char)(value & 0xFF));
	out.push_back((unsigned char)((value >> 8) & 0xFF));
}

void put_header(std::vector<unsigned char> &out, bool mapped, Size<int> size)
{
	// 18 bytes in the order read_tga reads them. Mapped pictures get map type 1 and image type 9
	// (run-length) or 1, other pictures type 2. The map has 256 24-bit entries only when palettes
	// are saved. Then come a zero origin, the size, and depth 8 or 32.
	out.push_back(0);
	out.push_back(mapped ? 1 : 0);
	out.push_back(mapped ? (Image_Base::save_rle ? 9 : 1) : 2);
	put16(out, 0);
	put16(out, mapped && Image_Base::save_palettes ? 256 : 0);
	out.push_back(mapped ? 24 : 0);
	put16(out, 0);
	put16(out, 0);
	put16(out, size.w);
	put16(out, size.h);
	out.push_back(mapped ? 8 : 32);
	// Descriptor 8 declares eight alpha bits. Bit 5 stays clear in both forms, so rows are stored
	// bottom first, as the pixel array holds them.
	out.push_back(mapped ? 0 : 8);
}

// Encodes the picture as packets of palette indices that never cross a row: L is the last pixel of
// e's row and T the last pixel of the picture.
void put_rle(std::vector<unsigned char> &out, const unsigned char *pixels, Size<int> size)
{
	auto px = [&](long long k) { return pixels + k * 4; };
	auto index = [&](long long k) { return (unsigned char)Image_Base::find_colour_in_palette((unsigned char *)px(k)); };
	const long long T = (long long)size.w * size.h - 1;
	long long e = 0;
	while (e <= T) {
		long long L = (e / size.w) * size.w + size.w - 1;
		// A pixel at a row's end or at the picture's end goes out alone, as a raw packet of one.
		if (e == L || e == T) {
			out.push_back(0x00);
			out.push_back(index(e));
			e++;
			continue;
		}
		long long last = e;
		int count = 0;
		// Extends the run while the next pixel has the same colour, stopping at the row or picture
		// end. count > 126 stops it at 128 pixels, the most one packet holds.
		while (same_colour(px(last + 1), px(last))) {
			count++;
			last++;
			if (last == T || count > 126 || last == L) {
				break;
			}
		}
		long long run = last - e + 1;
		if (run >= 2) {
			// Example: A A A then B gives 0x82 and the index of A; B is handled on the next pass.
			out.push_back((unsigned char)(0x80 | (run - 1)));
			out.push_back(index(e));
			e += run;
			continue;
		}
		// A raw stretch grows until a pixel equals its successor, the row or picture ends, or 128
		// pixels are reached. end is its last pixel, and stretch is one less than its length.
		long long t = e, end;
		count = 0;
		while (true) {
			if (same_colour(px(t + 1), px(t))) {
				end = t;
				break;
			}
			count++;
			if (t + 1 == T) {
				end = T;
				break;
			}
			if (count > 126 || t + 1 == L) {
				end = t + 1;
				break;
			}
			t++;
		}
		long long stretch = end - e;
		// A stretch of 1 is written as one lone pixel, leaving e + 1 for the next pass.
		if (stretch == 1) {
			out.push_back(0x00);
			out.push_back(index(e));
			e++;
			continue;
		}
		// Example: A B C C in a row of four gives end 2, so header 0x02 and the indices of A, B
		// and C. The last C then goes out alone at the row end.
		out.push_back((unsigned char)stretch);
		for (long long k = e; k <= e + stretch; k++) {
			out.push_back(index(k));
		}
		e += stretch + 1;
	}
}

} // namespace

// Builds a whole TGA file in memory, as 8-bit palette indices when possible and otherwise as
// 32-bit pixels.
std::vector<unsigned char> Image_Base::encode_tga(const unsigned char *pixels, Size<int> size,
	bool has_partial_alpha)
{
	const size_t n = (size_t)size.w * size.h;
	// Pictures with partial alpha, or every picture when save_rgba is set, go to the 32-bit form.
	bool mapped = !(has_partial_alpha || save_rgba);
	// A colour the palette lacks would be written as entry 0: keep the picture whole in
	// the 32-bit form instead.
	if (mapped) {
		for (size_t i = 0; i < n; i++) {
			if (!in_palette(pixels + i * 4)) {
				// Called only for its message, which names the first missing colour.
				find_colour_in_palette(const_cast<unsigned char *>(pixels + i * 4));
				mapped = false;
				break;
			}
		}
	}
	std::vector<unsigned char> out;
	put_header(out, mapped, size);
	if (!mapped) {
		for (size_t i = 0; i < n; i++) {
			const unsigned char *p = pixels + i * 4;
			// RGBA is written back as BGRA, the order read_tga's 32-bit case expects.
			out.insert(out.end(), {p[2], p[1], p[0], p[3]});
		}
		return out;
	}
	if (save_palettes) {
		// The global palette is written in full: 256 entries of blue, green, red.
		for (int i = 0; i < 256; i++) {
			const SDL_Color &c = tav::sprock::palette[i];
			out.insert(out.end(), {c.b, c.g, c.r});
		}
	}
	if (save_rle) {
		put_rle(out, pixels, size);
	}
	else {
		for (size_t i = 0; i < n; i++) {
			out.push_back((unsigned char)find_colour_in_palette(const_cast<unsigned char *>(pixels + i * 4)));
		}
	}
	return out;
}

// Writes the kept pixels as a TGA file. Every failure throws, so the result is true whenever the
// method returns.
bool Image_Base::save(std::string filename_out)
{
	unsigned char *pixels = get_loaded_data();
	if (pixels == nullptr || internal == nullptr) {
		throw tav::util::Error("Couldn't save " + filename_out + ": no pixel data kept");
	}
	std::vector<unsigned char> bytes = encode_tga(pixels, internal->size, internal->has_partial_alpha);
	SDL_RWops *file = SDL_RWFromFile(filename_out.c_str(), "wb");
	if (file == nullptr) {
		throw tav::util::Error("Couldn't open " + filename_out + " for writing");
	}
	size_t written = SDL_RWwrite(file, bytes.data(), 1, bytes.size());
	// A failed close counts as a write error as well.
	bool closed = SDL_RWclose(file) == 0;
	if (written != bytes.size() || !closed) {
		throw tav::util::Error("Write error writing to " + filename_out);
	}
	return true;
}

} // namespace tav::gfx
