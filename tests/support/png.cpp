// A minimal PNG reader for tests (reference pictures), built on zlib.
#include "png.h"

#include <zlib.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace test_support {

namespace {

unsigned be32(const unsigned char *p)
{
	// Reads a big-endian 32-bit value; for example, bytes 00 00 01 02 give 258.
	return (unsigned)p[0] << 24 | (unsigned)p[1] << 16 | (unsigned)p[2] << 8 | p[3];
}

int paeth(int a, int b, int c)
{
	// Picks the neighbour nearest to a + b - c, preferring a, then b, on ties. For example, a=10,
	// b=20, c=15 gives p=15 and distances 5, 5, 0, so c wins.
	int p = a + b - c;
	int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
	if (pa <= pb && pa <= pc) {
		return a;
	}
	return pb <= pc ? b : c;
}

} // namespace

Png read_png(const std::string &path)
{
	std::ifstream in(path, std::ios::binary);
	std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	// Only the length and bytes 1 to 3 ("PNG") of the signature are checked.
	if (file.size() < 8 || file[1] != 'P' || file[2] != 'N' || file[3] != 'G') {
		throw std::runtime_error(path + ": not a PNG file");
	}
	Png png;
	int depth = 0, colour_type = 0, interlace = 0;
	std::vector<unsigned char> idat, palette, transparency;
	// Each chunk is a 4-byte length, a 4-byte type, its data and a 4-byte CRC, hence 12 bytes
	// beyond the data. The CRC is not checked, and the loop stops once fewer than 12 bytes remain.
	for (size_t at = 8; at + 12 <= file.size();) {
		unsigned length = be32(&file[at]);
		std::string type(file.begin() + at + 4, file.begin() + at + 8);
		const unsigned char *data = &file[at + 8];
		if (at + 12 + length > file.size()) {
			throw std::runtime_error(path + ": truncated chunk");
		}
		if (type == "IHDR") {
			png.width = (int)be32(data);
			png.height = (int)be32(data + 4);
			depth = data[8];
			colour_type = data[9];
			interlace = data[12];
		}
		else if (type == "PLTE") {
			palette.assign(data, data + length);
		}
		else if (type == "tRNS") {
			transparency.assign(data, data + length);
		}
		else if (type == "IDAT") {
			// IDAT chunks are joined in order because one zlib stream may span several of them.
			idat.insert(idat.end(), data, data + length);
		}
		at += 12 + length;
	}
	if (depth != 8 || interlace != 0) {
		throw std::runtime_error(path + ": only 8-bit, non-interlaced PNG files are read");
	}
	// Samples per pixel by colour type: grey 1, RGB 3, palette index 1, grey+alpha 2, and any
	// other type is read as 4.
	int channels = colour_type == 0 ? 1 : colour_type == 2 ? 3 : colour_type == 3 ? 1 : colour_type == 4 ? 2 : 4;
	size_t stride = (size_t)png.width * channels;
	// Each row starts with one filter byte, hence stride + 1, and the stream must inflate to
	// exactly this size.
	std::vector<unsigned char> raw((stride + 1) * png.height);
	uLongf raw_size = raw.size();
	if (uncompress(raw.data(), &raw_size, idat.data(), idat.size()) != Z_OK || raw_size != raw.size()) {
		throw std::runtime_error(path + ": bad image data");
	}
	std::vector<unsigned char> rows(stride * png.height);
	for (int y = 0; y < png.height; y++) {
		int filter = raw[y * (stride + 1)];
		const unsigned char *src = &raw[y * (stride + 1) + 1];
		unsigned char *row = &rows[y * stride];
		const unsigned char *up = y > 0 ? &rows[(y - 1) * stride] : nullptr;
		for (size_t i = 0; i < stride; i++) {
			// a is the byte one pixel to the left, b the byte above and c the byte above-left,
			// each zero outside the image. Filter 0 or an unknown filter adds nothing.
			int a = i >= (size_t)channels ? row[i - channels] : 0;
			int b = up ? up[i] : 0;
			int c = up && i >= (size_t)channels ? up[i - channels] : 0;
			int predictor = filter == 1 ? a : filter == 2 ? b : filter == 3 ? (a + b) / 2 : filter == 4 ? paeth(a, b, c) : 0;
			// The sum wraps modulo 256, and the average filter uses integer (floor) division.
			row[i] = (unsigned char)(src[i] + predictor);
		}
	}
	png.rgba.resize((size_t)png.width * png.height * 4);
	for (size_t i = 0; i < (size_t)png.width * png.height; i++) {
		const unsigned char *p = &rows[i * channels];
		unsigned char *out = &png.rgba[i * 4];
		switch (colour_type) {
		case 0: out[0] = out[1] = out[2] = p[0]; out[3] = 255; break;
		case 2: out[0] = p[0]; out[1] = p[1]; out[2] = p[2]; out[3] = 255; break;
		case 3:
			out[0] = palette[p[0] * 3];
			out[1] = palette[p[0] * 3 + 1];
			out[2] = palette[p[0] * 3 + 2];
			// Palette entries past the end of tRNS are opaque.
			out[3] = p[0] < transparency.size() ? transparency[p[0]] : 255;
			break;
		case 4: out[0] = out[1] = out[2] = p[0]; out[3] = p[1]; break;
		default: out[0] = p[0]; out[1] = p[1]; out[2] = p[2]; out[3] = p[3]; break;
		}
	}
	return png;
}

} // namespace test_support
