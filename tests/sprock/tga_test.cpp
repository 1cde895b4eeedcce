// TGA reading and writing: the accepted types and depths, row order, colour maps and the
// magenta rule, premultiplied alpha, run-length packets, truncated and hostile files, the
// writer's packets, and the real-world corpus against its reference pictures.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "skip.h"
#include "png.h"
#include "sprock/error.h"
#include "sprock/image_base.h"
#include "sprock/sprock.h"
#include "build_paths.h"

using tav::gfx::Image_Base;
using tav::util::Point;
using tav::util::Size;
using Bytes = std::vector<unsigned char>;

namespace {

struct Tga_Spec {
	int map_type = 0;
	int type = 2;
	int first = 0;
	int map_length = 0;
	int map_entry = 0;
	int width = 2;
	int height = 2;
	int depth = 24;
	int descriptor = 0;
	Bytes id;
};

// Lays out the 18-byte header in file order, little-endian: id length, map type, image type, first
// map index, map length, map entry bits, four zero origin bytes, width, height, depth and
// descriptor. The id, the map and the pixel bytes follow in that order. A width of -1 is written
// as 0xFF 0xFF, and the reader reports it back as -1, as the negative case below expects.
Bytes tga(const Tga_Spec &s, const Bytes &map, const Bytes &pixels)
{
	Bytes b = {(unsigned char)s.id.size(), (unsigned char)s.map_type, (unsigned char)s.type,
		(unsigned char)(s.first & 255), (unsigned char)(s.first >> 8), (unsigned char)(s.map_length & 255),
		(unsigned char)(s.map_length >> 8), (unsigned char)s.map_entry, 0, 0, 0, 0,
		(unsigned char)(s.width & 255), (unsigned char)((s.width >> 8) & 255), (unsigned char)(s.height & 255),
		(unsigned char)((s.height >> 8) & 255), (unsigned char)s.depth, (unsigned char)s.descriptor};
	b.insert(b.end(), s.id.begin(), s.id.end());
	b.insert(b.end(), map.begin(), map.end());
	b.insert(b.end(), pixels.begin(), pixels.end());
	return b;
}

// The box corners start at (-1, -1), so a picture with no visible pixel leaves them there; the
// fully transparent 32-bit case checks this.
struct Decoded {
	Size<int> size;
	Bytes pixels;
	Point<int> topleft{-1, -1}, bottomright{-1, -1};
	bool partial = false;
};

// Wraps the bytes in an SDL memory stream and closes it on both the normal and the throwing path,
// then rethrows whatever read_tga threw. The returned buffer is owned by unique_ptr, which frees
// it with delete[], and its w * h * 4 bytes are copied out.
Decoded decode(const Bytes &file)
{
	Decoded d;
	SDL_RWops *rw = SDL_RWFromConstMem(file.data(), (int)file.size());
	std::unique_ptr<unsigned char[]> px;
	try {
		px.reset(Image_Base::read_tga(rw, "test.tga", d.size, &d.topleft, &d.bottomright, &d.partial));
	}
	catch (...) {
		SDL_RWclose(rw);
		throw;
	}
	SDL_RWclose(rw);
	// The width is cast to size_t before multiplying, so w * h * 4 is not computed in int.
	d.pixels.assign(px.get(), px.get() + (size_t)d.size.w * d.size.h * 4);
	return d;
}

// Only LoadError is caught; any other exception reaches the test. A successful decode yields "(no
// error)", which never equals an expected message.
std::string load_error(const Bytes &file)
{
	try {
		decode(file);
	}
	catch (tav::util::LoadError &e) {
		return e.error_message;
	}
	return "(no error)";
}

// Resets the class-wide switches the reader and writer read.
struct Switches {
	// static_start resets the class-wide switches, and every global palette entry becomes opaque
	// black. This gives tests that read or write through the global palette known contents.
	Switches()
	{
		Image_Base::static_start();
		for (auto &c : tav::sprock::palette) {
			c = {0, 0, 0, 255};
		}
	}
	// Only the switches are reset on the way out (ignore_palette, premultiply_alpha, save_rle and
	// save_palettes are changed by tests); the palette is not.
	~Switches() { Image_Base::static_start(); }
};

// Top-left red, top-right green, bottom-left blue, bottom-right white, as B, G, R rows.
const Bytes top_row = {0, 0, 255, 0, 255, 0};
// Bottom-left blue, then bottom-right white.
const Bytes bottom_row = {255, 0, 0, 255, 255, 255};
// The same picture as an array (bottom row first, R, G, B, A).
const Bytes picture = {0, 0, 255, 255, 255, 255, 255, 255, 255, 0, 0, 255, 0, 255, 0, 255};

// Takes the first vector by value, so the shared row constants are never modified.
Bytes concat(Bytes a, const Bytes &b)
{
	a.insert(a.end(), b.begin(), b.end());
	return a;
}

} // namespace

// Descriptor bit 5 (0x20) marks top-down storage. The bottom-up file lists bottom_row first, the
// top-down file lists top_row first, and both must produce the same bottom-row-first array. All
// four pixels are opaque, so the box spans (0, 0) to (1, 1) and partial stays false.
TEST(Tga_Read, rows_bottom_up_and_top_down_give_the_same_array)
{
	Switches s;
	Tga_Spec bottom_up;
	Tga_Spec top_down;
	top_down.descriptor = 0x20;
	Decoded a = decode(tga(bottom_up, {}, concat(bottom_row, top_row)));
	Decoded b = decode(tga(top_down, {}, concat(top_row, bottom_row)));
	EXPECT_EQ(a.size, (Size<int>(2, 2)));
	EXPECT_EQ(a.pixels, picture);
	EXPECT_EQ(b.pixels, picture);
	EXPECT_FALSE(a.partial);
	// The bounding box counts rows in the file's own order.
	EXPECT_EQ(a.topleft, (Point<int>(0, 0)));
	EXPECT_EQ(a.bottomright, (Point<int>(1, 1)));
}

// Header byte 0 becomes 5, so the reader must step over five id bytes before the pixel data.
TEST(Tga_Read, image_id_is_skipped)
{
	Switches s;
	Tga_Spec spec;
	spec.id = {'h', 'e', 'l', 'l', 'o'};
	EXPECT_EQ(decode(tga(spec, {}, concat(bottom_row, top_row))).pixels, picture);
}

// Map entries are 24-bit B, G, R. Index 0 is magenta and comes out as (0, 0, 0, 0), so the box
// starts at x = 1. With ignore_palette the file's map is skipped and the global palette is used,
// and magenta there (entry 1 this time) gets the same treatment.
TEST(Tga_Read, colour_map_magenta_is_transparent_and_ignore_palette_uses_the_global_one)
{
	Switches s;
	Tga_Spec spec;
	spec.map_type = 1;
	spec.type = 1;
	spec.map_length = 3;
	spec.map_entry = 24;
	spec.width = 3;
	spec.height = 1;
	spec.depth = 8;
	// Entries: magenta, (10, 20, 30), (40, 50, 60), stored B, G, R.
	Bytes map = {255, 0, 255, 30, 20, 10, 60, 50, 40};
	Bytes file = tga(spec, map, {0, 1, 2});
	Decoded d = decode(file);
	EXPECT_EQ(d.pixels, (Bytes{0, 0, 0, 0, 10, 20, 30, 255, 40, 50, 60, 255}));
	EXPECT_EQ(d.topleft, (Point<int>(1, 0)));
	EXPECT_EQ(d.bottomright, (Point<int>(2, 0)));

	Image_Base::ignore_palette = true;
	tav::sprock::palette[0] = {1, 2, 3, 255};
	tav::sprock::palette[1] = {255, 0, 255, 255};
	tav::sprock::palette[2] = {7, 8, 9, 255};
	d = decode(file);
	EXPECT_EQ(d.pixels, (Bytes{1, 2, 3, 255, 0, 0, 0, 0, 7, 8, 9, 255}));
}

// With first = 4 and a single entry, the entry answers to index 4: pixel 4 reads stored 3, 2, 1 as
// R, G, B (1, 2, 3). Index 0 lies below the map's start and is rejected; only part of the message
// is matched.
TEST(Tga_Read, a_map_starting_past_zero_places_its_entries_at_their_indices)
{
	Switches s;
	Tga_Spec spec;
	spec.map_type = 1;
	spec.type = 1;
	spec.first = 4;
	spec.map_length = 1;
	spec.map_entry = 24;
	spec.width = 1;
	spec.height = 1;
	spec.depth = 8;
	EXPECT_EQ(decode(tga(spec, {3, 2, 1}, {4})).pixels, (Bytes{1, 2, 3, 255}));
	EXPECT_NE(load_error(tga(spec, {3, 2, 1}, {0})).find("colour-map index 0 out of range at pixel 0"),
		std::string::npos);
}

// Stored B, G, R, A = 200, 100, 50, 128 is straight RGB (50, 100, 200). Premultiplied and
// truncated, 50 * 128 / 255 = 25.1 gives 25, 100 gives 50.2, so 50, and 200 gives 100.4, so 100.
// An alpha strictly between 0 and 255 sets partial.
TEST(Tga_Read, thirty_two_bits_are_premultiplied_unless_switched_off)
{
	Switches s;
	Tga_Spec spec;
	spec.width = 1;
	spec.height = 1;
	spec.depth = 32;
	Bytes file = tga(spec, {}, {200, 100, 50, 128});
	Decoded d = decode(file);
	EXPECT_EQ(d.pixels, (Bytes{25, 50, 100, 128}));
	EXPECT_TRUE(d.partial);
	Image_Base::premultiply_alpha = false;
	EXPECT_EQ(decode(file).pixels, (Bytes{50, 100, 200, 128}));

	// Alpha 0 is transparent (outside the box), 255 opaque and not partial.
	Decoded clear = decode(tga(spec, {}, {1, 2, 3, 0}));
	EXPECT_EQ(clear.topleft, (Point<int>(-1, -1)));
	EXPECT_FALSE(clear.partial);
	EXPECT_FALSE(decode(tga(spec, {}, {1, 2, 3, 255})).partial);
}

// Each word is little-endian A RRRRR GGGGG BBBBB, and each five-bit channel is shifted left by 3:
// r 31 becomes 248, g 16 becomes 128 and b 1 becomes 8. The attribute bit gives alpha 255 or 0,
// never a partial value, so the clear second pixel leaves the box ending at (0, 0).
TEST(Tga_Read, sixteen_bits_use_the_attribute_bit_as_alpha)
{
	Switches s;
	Tga_Spec spec;
	spec.width = 2;
	spec.height = 1;
	spec.depth = 16;
	// 0x8000 | r 31 | g 16 | b 1, then the same colour without the attribute bit.
	unsigned word = 0x8000 | 31 << 10 | 16 << 5 | 1;
	unsigned bare = word & 0x7FFF;
	Decoded d = decode(tga(spec, {},
		{(unsigned char)(word & 255), (unsigned char)(word >> 8), (unsigned char)(bare & 255),
			(unsigned char)(bare >> 8)}));
	EXPECT_EQ(d.pixels, (Bytes{248, 128, 8, 255, 248, 128, 8, 0}));
	EXPECT_FALSE(d.partial);
	EXPECT_EQ(d.bottomright, (Point<int>(0, 0)));
}

// Type 10 is run-length true colour. A packet byte with bit 7 set is a run, with one pixel
// repeated (low 7 bits + 1) times; without bit 7 it is a raw packet of that many pixels. So 0x83
// repeats B, G, R 1, 2, 3 four times over the bottom row, and 0x03 supplies the four pixels of the
// top row.
TEST(Tga_Read, run_length_packets)
{
	Switches s;
	Tga_Spec spec;
	spec.type = 10;
	spec.width = 4;
	spec.height = 2;
	// A run of 4 (0x83) then a raw packet of 4 (0x03): the packets fill both rows.
	Bytes file = tga(spec, {}, {0x83, 1, 2, 3, 0x03, 10, 11, 12, 20, 21, 22, 30, 31, 32, 40, 41, 42});
	Decoded d = decode(file);
	Bytes expected = {3, 2, 1, 255, 3, 2, 1, 255, 3, 2, 1, 255, 3, 2, 1, 255, 12, 11, 10, 255, 22, 21, 20, 255,
		32, 31, 30, 255, 42, 41, 40, 255};
	EXPECT_EQ(d.pixels, expected);

	// A packet may cross a row end; a run past the last pixel is cut there.
	spec.width = 3;
	// 0x84 is a run of 5, covering row 0 and pixels 3 and 4 of row 1; pixel 4 starts at byte 16
	// with R = 3. 0x83 (a run of 4) needs only pixel 5, R = 6, and the rest of the run is dropped.
	d = decode(tga(spec, {}, {0x84, 1, 2, 3, 0x83, 4, 5, 6}));
	EXPECT_EQ(d.size, (Size<int>(3, 2)));
	EXPECT_EQ(d.pixels[4 * 4], 3);
	EXPECT_EQ(d.pixels[5 * 4], 6);
	// A raw packet longer than the picture stops reading at its end.
	spec.width = 1;
	spec.height = 1;
	// 0x7F announces 128 raw pixels, yet only one pixel's bytes follow. The read still succeeds,
	// so the reader stops at the last pixel of the picture instead of reading the whole packet.
	EXPECT_EQ(decode(tga(spec, {}, {0x7F, 1, 2, 3})).pixels, (Bytes{3, 2, 1, 255}));
}

TEST(Tga_Read, truncated_files_name_the_first_pixel_that_failed)
{
	Switches s;
	Tga_Spec plain;
	plain.width = 3;
	plain.height = 2;
	// 3 * 4 + 2 = 14 bytes give four whole 3-byte pixels (0 to 3) and two stray bytes, so the
	// count is zero-based and pixel 4 is the one that fails.
	EXPECT_EQ(load_error(tga(plain, {}, Bytes(3 * 4 + 2, 9))), "Load error: unexpected end of file at pixel 4");
	EXPECT_EQ(load_error(tga(plain, {}, {})), "Load error: unexpected end of file at pixel 0");

	Tga_Spec rle = plain;
	rle.type = 10;
	// The run 0x82 fills pixels 0 to 2. The raw packet 0x02 promises three pixels but has only one
	// whole pixel (pixel 3) plus one byte, so pixel 4 fails. In the next case the data ends where
	// the packet byte for pixel 3 should be.
	EXPECT_EQ(load_error(tga(rle, {}, {0x82, 1, 2, 3, 0x02, 1, 2, 3, 4})),
		"Load error: unexpected end of file at pixel 4");
	EXPECT_EQ(load_error(tga(rle, {}, {0x82, 1, 2, 3})), "Load error: unexpected end of file at pixel 3");
}

TEST(Tga_Read, unsupported_kinds_are_rejected_with_their_texts)
{
	Switches s;
	struct Case {
		Tga_Spec spec;
		Bytes map;
		std::string error;
	};
	Tga_Spec grey;
	grey.type = 3;
	grey.depth = 8;
	Tga_Spec depth15;
	depth15.depth = 15;
	Tga_Spec map_type2;
	map_type2.map_type = 2;
	Tga_Spec map16;
	map16.map_type = 1;
	map16.type = 1;
	map16.map_length = 1;
	map16.map_entry = 16;
	map16.depth = 8;
	Tga_Spec map_with_24 = map16;
	map_with_24.map_entry = 24;
	map_with_24.depth = 24;
	Tga_Spec eight_without_map;
	eight_without_map.depth = 8;
	Tga_Spec negative;
	negative.width = -1;
	Tga_Spec zero;
	zero.height = 0;
	Tga_Spec huge;
	huge.width = 30000;
	huge.height = 30000;
	const Case cases[] = {
		{grey, {}, "Load error: can only handle image type 1, 2, 9 and 10"},
		{depth15, {}, "Load error: can only handle pixel depths of 8, 16, 24 and 32"},
		{map_type2, {}, "Load error: can only handle colour map types of 0 and 1"},
		{map16, {0, 0}, "Load error: can't handle anything but 24 bit palettes"},
		{map_with_24, {0, 0, 0}, "Load error: can only read 8 bpp paletted images"},
		{eight_without_map, {}, "Load error: 8 bpp images need a colour map"},
		{negative, {}, "Load error: test.tga: image size -1x2 is invalid"},
		{zero, {}, "Load error: test.tga: image size 2x0 is invalid"},
		{huge, {}, "Load error: test.tga: image size 30000x30000 is too large"},
	};
	for (const Case &c : cases) {
		// Each case gets 64 zero bytes of data, so the failures come from the header checks and
		// not from running out of data.
		EXPECT_EQ(load_error(tga(c.spec, c.map, Bytes(64, 0))), c.error);
	}
	// A two-byte file, far shorter than a header, is reported with the image-type message.
	EXPECT_EQ(load_error({0, 0}), "Load error: can only handle image type 1, 2, 9 and 10");
}

TEST(Tga_Read, a_large_size_with_little_data_fails_before_allocating)
{
	Switches s;
	Tga_Spec rle;
	rle.type = 10;
	rle.width = 8000;
	rle.height = 8000;
	// Two packets of 128 pixels cannot fill 64 million.
	EXPECT_EQ(load_error(tga(rle, {}, {0xFF, 1, 2, 3, 0xFF, 1, 2, 3})),
		"Load error: unexpected end of file at pixel 256");
	Tga_Spec plain = rle;
	plain.type = 2;
	// 30 bytes are ten 3-byte pixels, so pixel 10 is the first one missing.
	EXPECT_EQ(load_error(tga(plain, {}, Bytes(30, 0))), "Load error: unexpected end of file at pixel 10");
}

TEST(Tga_Read, a_colour_map_index_past_the_map_is_rejected)
{
	Switches s;
	Tga_Spec spec;
	spec.map_type = 1;
	spec.type = 9;
	spec.map_length = 2;
	spec.map_entry = 24;
	spec.width = 2;
	spec.height = 1;
	spec.depth = 8;
	// Type 9 is a run-length colour-mapped image. 0x81 repeats index 5 twice against a 2-entry
	// map, so pixel 0 already fails; this message carries the file name.
	EXPECT_EQ(load_error(tga(spec, {1, 1, 1, 2, 2, 2}, {0x81, 5})),
		"Load error: test.tga: colour-map index 5 out of range at pixel 0");
}

TEST(Tga_Read, missing_files)
{
	Switches s;
	Size<int> size;
	// With the last argument true, a missing file yields nullptr; with false it throws
	// FileNotFoundError.
	EXPECT_EQ(Image_Base::read_tga("/nonexistent/x.tga", size, nullptr, nullptr, nullptr, nullptr, true), nullptr);
	tav::sprock::set_default_settings();
	EXPECT_THROW(Image_Base::read_tga("no/such/image.tga", size, nullptr, nullptr, nullptr, nullptr, false),
		tav::util::FileNotFoundError);
}

// ---- writing ----

namespace {

// A palette whose entry i is (i, i, i), with magenta at 0.
void grey_palette()
{
	// With magenta at 0, a grey g from 1 to 255 is found at index g, and grey 0 has no entry.
	for (int i = 0; i < 256; i++) {
		tav::sprock::palette[i] = {(Uint8)i, (Uint8)i, (Uint8)i, 255};
	}
	tav::sprock::palette[0] = {255, 0, 255, 255};
}

// Expands grey levels into opaque RGBA pixels, one per value.
Bytes row_of(const std::vector<int> &greys)
{
	Bytes out;
	for (int g : greys) {
		out.insert(out.end(), {(unsigned char)g, (unsigned char)g, (unsigned char)g, 255});
	}
	return out;
}

Bytes body(const Bytes &file)
{
	// Skips the 18-byte header and a 256-entry 24-bit colour map (768 bytes). This assumes the
	// writer emitted a full map and no image id.
	return Bytes(file.begin() + 18 + 256 * 3, file.end());
}

} // namespace

TEST(Tga_Write, run_length_packets_never_cross_a_row)
{
	Switches s;
	grey_palette();
	Image_Base::save_rle = true;
	// P P P Q R S S
	Bytes file = Image_Base::encode_tga(row_of({5, 5, 5, 6, 7, 8, 8}).data(), {7, 1}, false);
	// Run-length output is colour-mapped: map type 1, image type 9, 8 bits per pixel. In 5 5 5 6 7
	// 8 8, 0x82 5 is a run of three, 0x02 6 7 8 is a raw packet of three, and the last 8 gets its
	// own raw packet 0x00.
	EXPECT_EQ(file[1], 1);
	EXPECT_EQ(file[2], 9);
	EXPECT_EQ(file[16], 8);
	EXPECT_EQ(body(file), (Bytes{0x82, 5, 0x02, 6, 7, 8, 0x00, 8}));
	// Q R R R
	EXPECT_EQ(body(Image_Base::encode_tga(row_of({6, 7, 7, 7}).data(), {4, 1}, false)),
		(Bytes{0x00, 6, 0x82, 7}));
	// Two rows of the same colour: one run per row.
	EXPECT_EQ(body(Image_Base::encode_tga(row_of({9, 9, 9, 9, 9, 9}).data(), {3, 2}, false)),
		(Bytes{0x82, 9, 0x82, 9}));
	// A run longer than 128 pixels is split.
	std::vector<int> long_row(130, 4);
	// 130 equal pixels become a run of 128 (0xFF) and a run of 2 (0x81).
	EXPECT_EQ(body(Image_Base::encode_tga(row_of(long_row).data(), {130, 1}, false)),
		(Bytes{0xFF, 4, 0x81, 4}));
}

TEST(Tga_Write, written_files_read_back_to_the_same_pixels)
{
	Switches s;
	grey_palette();
	Bytes pixels = concat(row_of({1, 2, 2, 3, 3, 3, 4, 5}), row_of({6, 6, 7, 8, 9, 9, 9, 10}));
	// Every grey here is in the palette, so raw and run-length files must both decode to the exact
	// input pixels.
	for (bool rle : {false, true}) {
		Image_Base::save_rle = rle;
		Decoded d = decode(Image_Base::encode_tga(pixels.data(), {8, 2}, false));
		EXPECT_EQ(d.pixels, pixels) << "rle " << rle;
	}
	// Without the palette in the file, the game's global palette reads it back.
	Image_Base::save_palettes = false;
	Image_Base::ignore_palette = true;
	EXPECT_EQ(decode(Image_Base::encode_tga(pixels.data(), {8, 2}, false)).pixels, pixels);
}

TEST(Tga_Write, partial_alpha_and_unknown_colours_are_written_as_32_bits)
{
	Switches s;
	grey_palette();
	Image_Base::premultiply_alpha = false;
	Bytes translucent = {10, 20, 30, 128};
	// Alpha 128 cannot be kept in an 8-bit mapped file. The writer falls back to type 2 at 32
	// bits, with 8 alpha bits in the descriptor's low nibble, and with premultiplication off the
	// pixel reads back unchanged.
	Bytes file = Image_Base::encode_tga(translucent.data(), {1, 1}, true);
	EXPECT_EQ(file[2], 2);
	EXPECT_EQ(file[16], 32);
	EXPECT_EQ(file[17], 8);
	EXPECT_EQ(decode(file).pixels, translucent);

	// A colour missing from the palette would become entry 0: the picture keeps it instead.
	Bytes odd = {10, 20, 30, 255};
	file = Image_Base::encode_tga(odd.data(), {1, 1}, false);
	EXPECT_EQ(file[16], 32);
	EXPECT_EQ(decode(file).pixels, odd);
	// An unknown colour maps to 0, the same index as magenta, so 0 cannot tell "missing" from
	// "magenta".
	EXPECT_EQ(Image_Base::find_colour_in_palette(odd.data()), 0);
	Bytes grey = {7, 7, 7, 255};
	EXPECT_EQ(Image_Base::find_colour_in_palette(grey.data()), 7);
}

// ---- the real-world corpus ----

namespace {

std::string corpus_dir()
{
	return std::string(test_support::shared_testdata_dir()) + "/tga";
}

// What our rules make of a straight-alpha reference colour channel.
int premultiplied(int channel, int alpha)
{
	// Truncates channel * alpha / 255: channel 200 at alpha 128 gives 100.39, so 100.
	return (int)(channel * (alpha / 255.0f));
}

} // namespace

// The corpus must be present unless SKIP_OR_FAIL allows skipping. Each .tga is either rejected
// with a message starting "Load error: " or decoded. Decoded files that have a .png beside them
// are compared pixel by pixel. The three counters at the end make a missing or mostly failing
// corpus fail the test.
TEST(Tga_Corpus, every_file_decodes_or_is_rejected_with_a_load_error)
{
	if (!std::filesystem::exists(corpus_dir())) {
		SKIP_OR_FAIL("no corpus at " << corpus_dir());
	}
	Switches s;
	int decoded = 0, rejected = 0, compared = 0;
	for (const auto &entry : std::filesystem::recursive_directory_iterator(corpus_dir())) {
		if (entry.path().extension() != ".tga") {
			continue;
		}
		std::string path = entry.path().string();
		SCOPED_TRACE(path);
		Size<int> size;
		Point<int> tl(-1, -1), br(-1, -1);
		bool partial = false;
		std::unique_ptr<unsigned char[]> px;
		try {
			px.reset(Image_Base::read_tga(path, size, nullptr, &tl, &br, &partial, true));
		}
		catch (tav::util::LoadError &e) {
			rejected++;
			EXPECT_EQ(e.error_message.rfind("Load error: ", 0), 0u);
			continue;
		}
		ASSERT_NE(px, nullptr);
		decoded++;

		std::filesystem::path reference = entry.path();
		reference.replace_extension(".png");
		if (!std::filesystem::exists(reference)) {
			continue;
		}
		test_support::Png png = test_support::read_png(reference.string());
		ASSERT_EQ(size, (Size<int>(png.width, png.height)));
		int depth = 0, alpha_bits = 0;
		{
			// The header bytes are read directly: byte 16 is the depth, and the low nibble of byte
			// 17 is the number of alpha bits.
			std::FILE *f = std::fopen(path.c_str(), "rb");
			unsigned char header[18];
			ASSERT_EQ(std::fread(header, 1, 18, f), 18u);
			std::fclose(f);
			depth = header[16];
			alpha_bits = header[17] & 0x0F;
		}
		compared++;
		for (int y = 0; y < size.h; y++) {
			for (int x = 0; x < size.w; x++) {
				// Our array stores the bottom row first and the PNG stores the top row first, so
				// reference row y is row h - 1 - y of ours.
				const unsigned char *ours = px.get() + ((size_t)x + (size_t)size.w * (size.h - 1 - y)) * 4;
				const unsigned char *ref = &png.rgba[((size_t)y * size.w + x) * 4];
				// For 8- and 24-bit files every channel, alpha included, must match exactly.
				if (depth == 24 || depth == 8) {
					ASSERT_EQ((Bytes{ours[0], ours[1], ours[2], ours[3]}), (Bytes{ref[0], ref[1], ref[2], ref[3]}))
						<< "at " << x << "," << y;
				}
				else if (depth == 32) {
					// Alpha is the file's fourth byte even where the file says it holds no
					// alpha (the reference then shows it opaque); colours are premultiplied by it.
					if (alpha_bits > 0) {
						ASSERT_EQ(ours[3], ref[3]) << "at " << x << "," << y;
					}
					for (int c = 0; c < 3; c++) {
						// Up to 1 of difference is allowed, for rounding between our
						// premultiplication and this float recomputation.
						ASSERT_NEAR(ours[c], premultiplied(ref[c], ours[3]), 1) << "at " << x << "," << y;
					}
				}
				else {
					// 16 bits: five bits per colour, alpha from the attribute bit only.
					for (int c = 0; c < 3; c++) {
						// Only the top five bits carry data; the low three must be zero because
						// each 5-bit value was shifted left by 3.
						ASSERT_EQ(ours[c] >> 3, ref[c] >> 3) << "at " << x << "," << y;
						ASSERT_EQ(ours[c] & 7, 0);
					}
					ASSERT_TRUE(ours[3] == 0 || ours[3] == 255);
				}
			}
		}
	}
	EXPECT_GT(decoded, 10);
	EXPECT_GT(rejected, 5);
	EXPECT_GT(compared, 5);
}
