// Tile maps without a window: the file, the solidity grid, tiles, animated blocks and the
// tiles a draw emits.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "data_folder.h"
#include "error_text.h"
#include "sprock/a_star.h"
#include "sprock/error.h"
#include "sprock/sprock.h"
#include "sprock/tilemap.h"
#include "temp_dir.h"

using tav::gfx::Tilemap;
using tav::util::Point;
using tav::util::Size;
using test_support::error_of;
using Bytes = std::vector<unsigned char>;

namespace {

// Fixes 12-pixel tiles on a 144 x 81 screen, so the drawing numbers below can be worked by hand.
// Tilemap::static_start runs before and after each test, and default settings are restored
// afterwards, because tests change logic_rate and Tilemap::elapsed.
class Tilemap_Test : public ::testing::Test {
protected:
	void SetUp() override
	{
		tav::sprock::set_default_settings();
		tav::sprock::tile_size = 12;
		tav::sprock::screen_size = {144, 81};
		Tilemap::static_start();
	}
	void TearDown() override
	{
		Tilemap::static_start();
		tav::sprock::set_default_settings();
	}
};

std::string as_string(const Bytes &bytes)
{
	// Data_Folder::write takes a string, so the raw map bytes are copied into one unchanged.
	return std::string(bytes.begin(), bytes.end());
}

Point<int> tile_at(const Tilemap &map, int layer, Point<int> cell)
{
	// If get_tile refuses the cell, the test fails but carries on, and (-1, -1) is returned.
	Point<int> tile{-1, -1};
	bool solid = false;
	EXPECT_TRUE(map.get_tile(layer, cell, tile, solid));
	return tile;
}

} // namespace

// ---- the file ----

using Tilemap_File = Tilemap_Test;

TEST_F(Tilemap_File, reads_tiles_and_solidity_from_layer_zero)
{
	// The header is a 16-bit little-endian width and height, then a layer count. Each cell takes
	// two bytes, column then row, and in layer 0 bit 7 of the row byte marks the cell solid. So
	// 0x03 0x85 is tile (3, 5), solid, and 0xFF 0x00 is tile (255, 0), free. Solidity belongs to
	// the cell, so layer -1 still answers.
	Tilemap map(Bytes{0x02, 0x00, 0x01, 0x00, 0x01, 0x03, 0x85, 0xFF, 0x00}, "two.map");
	EXPECT_EQ(map.get_size(), (Size<int>{2, 1}));
	EXPECT_EQ(map.get_num_layers(), 1);

	Point<int> tile;
	bool solid = false;
	ASSERT_TRUE(map.get_tile(0, {0, 0}, tile, solid));
	EXPECT_EQ(tile, (Point<int>{3, 5}));
	EXPECT_TRUE(solid);
	ASSERT_TRUE(map.get_tile(0, {1, 0}, tile, solid));
	EXPECT_EQ(tile.x, 255);
	EXPECT_FALSE(solid);
	EXPECT_TRUE(map.is_solid(-1, {0, 0}));
	EXPECT_FALSE(map.is_solid(-1, {1, 0}));
}

TEST_F(Tilemap_File, upper_layers_use_all_eight_bits_as_the_row)
{
	// Layer 0 free, layer 1 holds 0x85: row 133, and the cell stays free.
	Tilemap map(Bytes{0x01, 0x00, 0x01, 0x00, 0x02, 0x00, 0x00, 0x07, 0x85}, "rows.map");
	EXPECT_EQ(tile_at(map, 1, {0, 0}), (Point<int>{7, 133}));
	EXPECT_FALSE(map.is_solid(1, {0, 0}));
}

TEST_F(Tilemap_File, cells_are_layer_by_layer_row_by_row)
{
	// 2 x 2, two layers; cell value encodes (layer, column, row).
	Bytes bytes{0x02, 0x00, 0x02, 0x00, 0x02};
	for (int layer = 0; layer < 2; layer++) {
		for (int row = 0; row < 2; row++) {
			for (int col = 0; col < 2; col++) {
				// Layer is the outermost loop, then row, then column, matching the file order. No
				// row reaches 0x80, so to_bytes must reproduce the input byte for byte.
				bytes.push_back((unsigned char)(10 * layer + col));
				bytes.push_back((unsigned char)(10 * layer + row));
			}
		}
	}
	Tilemap map(bytes, "order.map");
	for (int layer = 0; layer < 2; layer++) {
		for (int row = 0; row < 2; row++) {
			for (int col = 0; col < 2; col++) {
				EXPECT_EQ(tile_at(map, layer, {col, row}), (Point<int>{10 * layer + col, 10 * layer + row}))
					<< layer << " " << col << " " << row;
			}
		}
	}
	EXPECT_EQ(map.to_bytes(), bytes);
}

TEST_F(Tilemap_File, dimensions_must_be_backed_by_the_file_before_anything_is_allocated)
{
	struct Case {
		const char *what;
		Bytes bytes;
		const char *message;
	};
	// A map needs 5 + w * h * layers * 2 bytes: 2 * 1 * 1 * 2 + 5 = 9. For the largest header,
	// 65535 * 65535 * 255 * 2 + 5 = 2190366474755. The message shows the full count, so it is
	// computed without 32-bit wrap-around. A nonzero size with no layers is refused on its own.
	const Case cases[] = {
		{"empty file", {}, "Load error: bad.map: a map file starts with 5 bytes, this one has 0"},
		{"cut header", {0x01, 0x00, 0x01}, "Load error: bad.map: a map file starts with 5 bytes, this one has 3"},
		{"one cell short", {0x02, 0x00, 0x01, 0x00, 0x01, 0x03, 0x85, 0xFF},
			"Load error: bad.map: a map of 2x1 tiles in 1 layers needs 9 bytes, the file has 8"},
		{"largest header, no cells", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
			"Load error: bad.map: a map of 65535x65535 tiles in 255 layers needs 2190366474755 bytes, the file "
			"has 5"},
		{"largest size without layers", {0xFF, 0xFF, 0xFF, 0xFF, 0x00},
			"Load error: bad.map: a map of 65535x65535 tiles needs at least one layer"},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(error_of([&] { Tilemap map(c.bytes, "bad.map"); }), c.message) << c.what;
	}
}

TEST_F(Tilemap_File, empty_dimensions_and_trailing_bytes_are_accepted)
{
	// A 0 x 0 map with no layers loads. Every cell lies outside it, so is_solid is true, yet
	// collides finds no cell to test and answers false.
	Tilemap none(Bytes{0x00, 0x00, 0x00, 0x00, 0x00}, "none.map");
	EXPECT_EQ(none.get_size(), (Size<int>{0, 0}));
	EXPECT_TRUE(none.is_solid(0, {0, 0}));
	EXPECT_FALSE(none.collides(0, {0, 0}, {100, 100}));

	// The bytes 0xAA and 0xBB after the last cell are ignored.
	Tilemap longer(Bytes{0x01, 0x00, 0x01, 0x00, 0x01, 0x02, 0x03, 0xAA, 0xBB}, "long.map");
	EXPECT_EQ(tile_at(longer, 0, {0, 0}), (Point<int>{2, 3}));
}

TEST_F(Tilemap_File, loads_through_the_data_folder_and_from_the_filesystem)
{
	Bytes bytes{0x01, 0x00, 0x02, 0x00, 0x01, 0x04, 0x81, 0x05, 0x02};
	test_support::Data_Folder data;
	data.write("misc/maps/field.map", as_string(bytes));

	// A bare name is looked up under misc/maps/ in the data folder. The (path, true) form reads
	// the filesystem path directly, and to_bytes must round-trip its content.
	Tilemap from_data("field.map");
	EXPECT_EQ(tile_at(from_data, 0, {0, 0}), (Point<int>{4, 1}));
	EXPECT_TRUE(from_data.is_solid(0, {0, 0}));
	EXPECT_EQ(tile_at(from_data, 0, {0, 1}), (Point<int>{5, 2}));

	Tilemap from_disk(data.path("misc/maps/field.map"), true);
	EXPECT_EQ(from_disk.to_bytes(), bytes);
}

TEST_F(Tilemap_File, a_missing_file_is_file_not_found_either_way)
{
	test_support::Data_Folder data;
	// Through the data folder only the prefix is checked; the filesystem form must name the exact
	// path.
	EXPECT_EQ(error_of([] { Tilemap map("nowhere.map"); }).rfind("File not found: ", 0), 0u);
	EXPECT_EQ(error_of([&] { Tilemap map(data.path("nowhere.map"), true); }),
		"File not found: " + data.path("nowhere.map"));
}

TEST_F(Tilemap_File, a_map_name_cannot_leave_the_data_folder)
{
	test_support::Data_Folder data;
	data.write("secret.map", as_string(Bytes{0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00}));
	// Only checks that some error is raised for a name climbing out with "..", whatever its text.
	EXPECT_NE(error_of([] { Tilemap map("../../secret.map"); }), "<no error>");
}

// ---- grid operations ----

using Tilemap_Grid = Tilemap_Test;

TEST_F(Tilemap_Grid, outside_cells_are_solid_and_set_solid_skips_them)
{
	Tilemap map({3, 2}, 2);
	EXPECT_FALSE(map.is_solid(0, {0, 0}));
	for (Point<int> outside : {Point<int>{-1, 0}, Point<int>{3, 0}, Point<int>{0, -1}, Point<int>{0, 2}}) {
		EXPECT_TRUE(map.is_solid(0, outside)) << outside.x << "," << outside.y;
	}
	// The rectangle from (-1, -1) of size 3 x 2 covers columns -1 to 1 and rows -1 to 0. Only (0,
	// 0) and (1, 0) lie inside the map, so only they change.
	map.set_solid(5, {-1, -1}, {3, 2}, true); // the layer does not matter
	EXPECT_TRUE(map.is_solid(0, {0, 0}));
	EXPECT_TRUE(map.is_solid(0, {1, 0}));
	EXPECT_FALSE(map.is_solid(0, {2, 0}));
	EXPECT_FALSE(map.is_solid(0, {0, 1}));
}

TEST_F(Tilemap_Grid, collides_clamps_the_pixel_rectangle_to_the_map)
{
	Tilemap map({4, 3}, 1);
	// Column 0 is solid in rows 0 and 1, and cell (3, 2) is solid. Pixels map to cells by dividing
	// by 12: (12, 12) to (35, 23) covers columns 1 and 2 of row 1, while pixel x 11 reaches column
	// 0.
	map.set_solid(0, {0, 0}, {1, 2}, true);
	map.set_solid(0, {3, 2}, {1, 1}, true);
	struct Case {
		Point<int> topleft, bottomright;
		bool collides;
	};
	const Case cases[] = {
		{{12, 12}, {35, 23}, false},    // the free middle of row 1
		{{11, 12}, {35, 23}, true},     // one pixel into column 0
		{{-50, -50}, {-1, -1}, true},   // wholly outside, clamped onto cell (0, 0)
		{{100, 100}, {200, 200}, true}, // clamped onto cell (3, 2)
		{{24, 0}, {35, 11}, false},
		{{30, 10}, {20, 5}, false}, // empty rectangle
	};
	for (const Case &c : cases) {
		EXPECT_EQ(map.collides(0, c.topleft, c.bottomright), c.collides)
			<< c.topleft.x << "," << c.topleft.y << " " << c.bottomright.x << "," << c.bottomright.y;
	}
}

TEST_F(Tilemap_Grid, tiles_out_of_range_are_refused)
{
	Tilemap map({2, 2}, 2);
	Point<int> tile;
	bool solid;
	// With two layers, the valid layers are 0 and 1, and columns and rows run from 0 to 1.
	EXPECT_FALSE(map.get_tile(2, {0, 0}, tile, solid));
	EXPECT_FALSE(map.get_tile(-1, {0, 0}, tile, solid));
	EXPECT_FALSE(map.get_tile(0, {2, 0}, tile, solid));
	EXPECT_FALSE(map.set_tile(0, {0, -1}, {1, 1}, true));
	EXPECT_FALSE(map.set_tile(2, {0, 0}, {1, 1}, true));

	// set_tile sets the cell's solidity, whatever the layer.
	EXPECT_TRUE(map.set_tile(1, {1, 1}, {6, 7}, true));
	EXPECT_TRUE(map.is_solid(0, {1, 1}));
	EXPECT_EQ(tile_at(map, 1, {1, 1}), (Point<int>{6, 7}));
}

TEST_F(Tilemap_Grid, swap_tiles_exchanges_layers_and_keeps_solidity)
{
	Tilemap map({2, 1}, 2);
	map.set_tile(0, {0, 0}, {1, 1}, true);
	map.set_tile(1, {0, 0}, {2, 2}, true);
	map.set_tile(0, {1, 0}, {3, 3}, false);
	// The rectangle from column -1, 2 wide, covers columns -1 and 0. Column 1 is outside it, so
	// (3, 3) stays in layer 0.
	map.swap_tiles(0, 1, {-1, 0}, {2, 1}); // column -1 is skipped
	EXPECT_EQ(tile_at(map, 0, {0, 0}), (Point<int>{2, 2}));
	EXPECT_EQ(tile_at(map, 1, {0, 0}), (Point<int>{1, 1}));
	EXPECT_EQ(tile_at(map, 0, {1, 0}), (Point<int>{3, 3}));
	EXPECT_TRUE(map.is_solid(0, {0, 0}));
	map.swap_tiles(0, 7, {0, 0}, {1, 1}); // no such layer: nothing happens
	EXPECT_EQ(tile_at(map, 0, {0, 0}), (Point<int>{2, 2}));
}

TEST_F(Tilemap_Grid, writing_solid_cells_sets_bit_seven_in_layer_zero_only)
{
	Tilemap map({1, 1}, 2);
	map.set_tile(0, {0, 0}, {9, 3}, true);
	map.set_tile(1, {0, 0}, {9, 3}, true);
	// Both layers hold tile (9, 3) marked solid, but only layer 0's row byte gets bit 7: 0x83
	// against 0x03.
	EXPECT_EQ(map.to_bytes(), (Bytes{0x01, 0x00, 0x01, 0x00, 0x02, 0x09, 0x83, 0x09, 0x03}));
}

// ---- animated blocks and the clock ----

using Tilemap_Animation = Tilemap_Test;

TEST_F(Tilemap_Animation, a_block_cycles_through_its_alternatives)
{
	Tilemap map({1, 1}, 1);
	// The block starts at (4, 2) and is 2 x 1, so it holds (4, 2) and (5, 2). The frame is elapsed
	// / 100 modulo three: the block itself, then (6, 2), then (8, 2). A tile keeps its offset in
	// the block: at 150 ms, frame 1 shows (5, 2) as (6 + 1, 2) = (7, 2). At 250 ms frame 2 shows
	// (9, 2), and at 300 ms the cycle is back to frame 0.
	map.add_animation_data({{4, 2}, {2, 1}, 100, {{6, 2}, {8, 2}}});
	struct Case {
		double elapsed;
		Point<int> tile, shown;
	};
	const Case cases[] = {
		{0, {5, 2}, {5, 2}},
		{99.9, {5, 2}, {5, 2}},
		{150, {5, 2}, {7, 2}},
		{150, {4, 2}, {6, 2}},
		{250, {5, 2}, {9, 2}},
		{300, {5, 2}, {5, 2}},
		{150, {6, 2}, {6, 2}}, // outside the block: itself
		{150, {4, 3}, {4, 3}},
	};
	for (const Case &c : cases) {
		Tilemap::elapsed = c.elapsed;
		EXPECT_EQ(map.get_animated_tile(c.tile), c.shown) << c.elapsed << " " << c.tile.x << "," << c.tile.y;
	}
}

TEST_F(Tilemap_Animation, the_first_block_added_wins_and_delay_zero_stands_still)
{
	Tilemap map({1, 1}, 1);
	map.add_animation_data({{0, 0}, {1, 1}, 0, {{1, 0}}});
	map.add_animation_data({{0, 0}, {2, 2}, 10, {{2, 0}}});
	// Both blocks contain (0, 0), and the first one added, with delay 0, answers for it. (1, 1)
	// lies only in the second block. At 15 ms with delay 10 that block is in frame 1, so (1, 1)
	// shows (2, 0) + (1, 1) = (3, 1).
	ASSERT_NE(map.get_animation_data({0, 0}), nullptr);
	EXPECT_EQ(map.get_animation_data({0, 0})->delay, 0);
	EXPECT_EQ(map.get_animation_data({1, 1})->delay, 10);
	EXPECT_EQ(map.get_animation_data({2, 2}), nullptr);
	Tilemap::elapsed = 15;
	EXPECT_EQ(map.get_animated_tile({0, 0}), (Point<int>{0, 0}));
	EXPECT_EQ(map.get_animated_tile({1, 1}), (Point<int>{3, 1}));
}

TEST_F(Tilemap_Animation, the_clock_advances_a_sixtieth_of_a_second_per_tick)
{
	tav::sprock::logic_rate = 60;
	for (int i = 0; i < 60; i++) {
		// Each tick adds 1000 / logic_rate ms, so 60 ticks add 1000.
		Tilemap::update_all();
	}
	EXPECT_NEAR(Tilemap::elapsed, 1000.0, 1e-6);
	tav::sprock::logic_rate = 0; // a broken rate does not divide by zero
	Tilemap::update_all();
	EXPECT_NEAR(Tilemap::elapsed, 1000.0, 1e-6);
}

TEST_F(Tilemap_Animation, the_clock_keeps_running_after_days_of_play)
{
	// A float clock's 16.67 ms steps round to nothing after about six days.
	tav::sprock::logic_rate = 60;
	Tilemap map({1, 1}, 1);
	map.add_animation_data({{0, 0}, {1, 1}, 100, {{1, 0}}});
	for (double days : {1.0, 7.0, 30.0, 365.0}) {
		// One day is 86,400,000 ms; even at 365 days, 60 ticks must still add 1000 ms within 0.01
		// and turn a 100 ms frame at least nine times.
		Tilemap::elapsed = days * 24 * 3600 * 1000;
		double before = Tilemap::elapsed;
		int changes = 0;
		Point<int> last = map.get_animated_tile({0, 0});
		for (int i = 0; i < 60; i++) {
			Tilemap::update_all();
			Point<int> now = map.get_animated_tile({0, 0});
			changes += now == last ? 0 : 1;
			last = now;
		}
		EXPECT_NEAR(Tilemap::elapsed - before, 1000.0, 0.01) << days;
		EXPECT_GE(changes, 9) << days; // a 100 ms frame changes about ten times a second
	}
}

// ---- the tiles a draw emits ----

using Tilemap_Draw_Layout = Tilemap_Test;

namespace {

// Collects every quad from layers first to last, in the order they are emitted.
std::vector<Tilemap::Tile_Quad> quads(const Tilemap &map, int first, int last, Point<float> offset, bool clip)
{
	std::vector<Tilemap::Tile_Quad> out;
	map.for_each_quad(first, last, offset, clip, [&](const Tilemap::Tile_Quad &q) { out.push_back(q); });
	return out;
}

} // namespace

TEST_F(Tilemap_Draw_Layout, visible_cells_follow_the_offset)
{
	struct Case {
		int count;
		float offset;
		int first, last;
	};
	// 12-pixel tiles on a 144-pixel screen.
	const Case cases[] = {
		{10, 0, 0, 9},     // fits
		{20, 0, 0, 12},    // 240 > 144: up to (0 + 144) / 12
		{20, -30, 2, 14},  // from 30 / 12, up to (30 + 144) / 12
		{20, -230, 19, 19}, // scrolled to the end
		{20, -1000, 19, 19},
		{0, 0, 0, -1},
	};
	for (const Case &c : cases) {
		int first, last;
		// visible_cells(count, offset, screen, tile, first, last). Ten tiles are 120 pixels, which
		// fit in 144, so all of them show. A scroll past the end is clamped to the last cell. An
		// empty row gives first 0 and last -1, so a loop over it runs no times.
		tav::gfx::internal::visible_cells(c.count, c.offset, 144, 12, first, last);
		EXPECT_EQ(first, c.first) << c.count << " " << c.offset;
		EXPECT_EQ(last, c.last) << c.count << " " << c.offset;
	}
}

TEST_F(Tilemap_Draw_Layout, empty_cells_are_skipped_and_sources_lie_in_the_padded_sheet)
{
	Tilemap map({2, 1}, 1);
	map.set_tile(0, {1, 0}, {2, 3}, false);
	// Cell (0, 0) was never set and emits nothing. In the sheet each tile takes 14 pixels with a
	// 1-pixel border, so tile (2, 3) starts at (29, 43). The destination is the offset plus column
	// * 12: 5 + 12 = 17.
	auto q = quads(map, 0, 0, {5, 6}, false);
	ASSERT_EQ(q.size(), 1u);
	EXPECT_EQ(q[0].source, (Point<float>{2 * 14 + 1, 3 * 14 + 1}));
	EXPECT_EQ(q[0].size, (Size<int>{12, 12}));
	EXPECT_EQ(q[0].dest, (Point<float>{17, 6}));
}

TEST_F(Tilemap_Draw_Layout, layers_draw_bottom_up_and_out_of_range_layers_are_clamped)
{
	Tilemap map({1, 1}, 3);
	for (int layer = 0; layer < 3; layer++) {
		map.set_tile(layer, {0, 0}, {layer, 0}, false);
	}
	// The layer range -5 to 10 is clamped to 0 to 2, and quads come out layer 0 first.
	auto all = quads(map, -5, 10, {0, 0}, false);
	ASSERT_EQ(all.size(), 3u);
	for (int layer = 0; layer < 3; layer++) {
		EXPECT_EQ(all[layer].source.x, (float)(layer * 14 + 1));
	}
	EXPECT_EQ(quads(map, 2, 2, {0, 0}, false).size(), 1u);
	Tilemap none({1, 1}, 0);
	EXPECT_TRUE(quads(none, 0, 0, {0, 0}, false).empty());
}

TEST_F(Tilemap_Draw_Layout, animated_tiles_are_drawn_from_their_current_frame)
{
	Tilemap map({1, 1}, 1);
	map.set_tile(0, {0, 0}, {5, 2}, false);
	map.add_animation_data({{4, 2}, {2, 1}, 100, {{6, 2}, {8, 2}}});
	// As in the animation test, (5, 2) at 250 ms shows (9, 2), so the source x is 9 * 14 + 1 =
	// 127.
	Tilemap::elapsed = 250;
	auto q = quads(map, 0, 0, {0, 0}, false);
	ASSERT_EQ(q.size(), 1u);
	EXPECT_EQ(q[0].source, (Point<float>{9 * 14 + 1, 2 * 14 + 1}));
}

TEST_F(Tilemap_Draw_Layout, clip_keeps_drawing_inside_the_centred_map)
{
	// 10 x 1 tiles of 12 pixels on a 144 x 81 screen: ew = 24, the band is 12 .. 132 across;
	// eh = 69, the band is 34 .. 46 down.
	Tilemap map({10, 1}, 1);
	for (int x = 0; x < 10; x++) {
		map.set_tile(0, {x, 0}, {0, 0}, false);
	}
	for (float offset : {-6.0f, 0.0f, 5.5f, 12.0f, 20.0f, 30.0f}) {
		// Every offset must leave some tile inside the band, and no quad may be zero wide.
		auto q = quads(map, 0, 0, {offset, 34}, true);
		ASSERT_FALSE(q.empty()) << offset;
		for (const auto &quad : q) {
			EXPECT_GE(quad.dest.x, 12.0f - 1.0f) << offset; // a truncated cut may leave a fraction
			EXPECT_LE(quad.dest.x + quad.size.w, 132.0f + 1.0f) << offset;
			EXPECT_GT(quad.size.w, 0) << offset;
		}
	}
	// Offset -6: the first tile (at -6) is cut away, the second (at 6) loses 6 pixels.
	auto q = quads(map, 0, 0, {-6, 34}, true);
	ASSERT_GE(q.size(), 1u);
	EXPECT_EQ(q[0].dest, (Point<float>{12, 34}));
	EXPECT_EQ(q[0].size, (Size<int>{6, 12}));
	EXPECT_EQ(q[0].source.x, 1.0f + 6.0f);
	// Offset 30: the last tile at 138 is cut away, the one at 126 keeps 6 pixels.
	q = quads(map, 0, 0, {30, 34}, true);
	ASSERT_GE(q.size(), 1u);
	EXPECT_EQ(q.back().dest.x, 126.0f);
	EXPECT_EQ(q.back().size.w, 6);
	// A row drawn above its band is cut away; one overlapping it by part of a tile is cut to it.
	EXPECT_TRUE(quads(map, 0, 0, {12, 0}, true).empty());
	// The row spans 30 to 42 down. Four pixels above 34 are cut, leaving height 8 and a source
	// moved down by 4.
	q = quads(map, 0, 0, {12, 30}, true);
	ASSERT_FALSE(q.empty());
	EXPECT_EQ(q[0].dest.y, 34.0f);
	EXPECT_EQ(q[0].size.h, 8);
	EXPECT_EQ(q[0].source.y, 1.0f + 4.0f);
	// Without clip, nothing is cut.
	q = quads(map, 0, 0, {-6, 0}, false);
	EXPECT_EQ(q[0].dest.x, -6.0f);
	EXPECT_EQ(q[0].size.w, 12);
}

TEST_F(Tilemap_Draw_Layout, clip_leaves_maps_that_fill_the_screen_alone)
{
	// ew < 2 on both axes: no band.
	Tilemap map({12, 7}, 1);
	map.set_tile(0, {0, 0}, {0, 0}, false);
	auto q = quads(map, 0, 0, {-3, -4}, true);
	ASSERT_EQ(q.size(), 1u);
	EXPECT_EQ(q[0].dest, (Point<float>{-3, -4}));
	EXPECT_EQ(q[0].size, (Size<int>{12, 12}));
}

// ---- path finding on a map ----

TEST_F(Tilemap_Grid, path_finding_walks_around_the_solid_cells_of_a_map_file)
{
	// 3 x 3, layer 0: a wall across the middle row but for its right cell.
	Bytes bytes{0x03, 0x00, 0x03, 0x00, 0x01};
	// Rows are listed top to bottom; '#' sets bit 7 of the row byte, making that layer-0 cell
	// solid.
	const char *rows[] = {"...", "##.", "..."};
	for (const char *row : rows) {
		for (int x = 0; x < 3; x++) {
			bytes.push_back(0x00);
			bytes.push_back(row[x] == '#' ? 0x80 : 0x00);
		}
	}
	Tilemap map(bytes, "wall.map");
	tav::util::A_Star a_star(&map, {}, {});
	std::vector<Point<int>> path;
	// The path leaves out the start and ends at the goal. It goes along row 0, down through the
	// gap at column 2, and back along row 2: six steps.
	for (const auto &node : a_star.find_path({0, 0}, {0, 2})) {
		path.push_back(node.position);
	}
	const std::vector<Point<int>> expected{{1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}};
	EXPECT_EQ(path, expected);

	map.set_solid(0, {2, 1}, {1, 1}, true);
	// Once the gap is solid, no path exists within the map.
	EXPECT_TRUE(a_star.find_path({0, 0}, {0, 2}).empty());
	// Off the map is free only when asked for.
	EXPECT_FALSE(a_star.find_path({0, 0}, {0, 2}, true, true, true).empty());
}
