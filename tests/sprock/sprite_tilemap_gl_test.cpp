// Sprites and tile maps in a real window: frames that change with the clock and an end
// callback, shared sheets, padded tile sheets, layers, an animated block, clipping, and the
// tile tests on a kept sheet that saving a map uses.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "skip.h"
#include "call_counter.h"
#include "gl_scene.h"
#include "sprock/error.h"
#include "sprock/image.h"
#include "sprock/sprite.h"
#include "sprock/tilemap.h"
#include "temp_dir.h"
#include "build_paths.h"

using tav::gfx::Sprite;
using tav::gfx::Tilemap;
using test_support::black;
using test_support::blue;
using test_support::GL_Scene;
using test_support::green;
using test_support::red;
using test_support::RGBA;
using test_support::white;
using Bytes = std::vector<unsigned char>;

namespace {

// "walk": two 4 x 4 frames of 32 ms (red, then green); "hit": one 16 ms frame (red).
void write_goo(const test_support::Data_Folder &data)
{
	test_support::write_sprite(data, "goo",
		{{"walk", {{0, 0, 4, 4, 32}, {4, 0, 4, 4, 32}}}, {"hit", {{0, 0, 4, 4, 16}}}});
}

void draw_sprite(Sprite &sprite, float x, float y)
{
	tav::gfx::clear({0, 0, 0, 255});
	sprite.get_current_image()->draw({x, y});
}

} // namespace

TEST(Sprite_GL, frames_follow_the_clock_and_the_end_callback_fires)
{
	GL_Scene scene(write_goo);
	GL_SCENE_SKIP_IF_NO_DISPLAY(scene);
	tav::sprock::logic_rate = 60;
	Sprite sprite("goo");
	draw_sprite(sprite, 10, 10);
	EXPECT_EQ(scene.pixel(10, 10), red);
	EXPECT_EQ(scene.pixel(13, 13), red);
	EXPECT_EQ(scene.pixel(14, 10), black);
	tav::gfx::update_animations();
	tav::gfx::update_animations(); // 32 ms
	draw_sprite(sprite, 10, 10);
	EXPECT_EQ(scene.pixel(10, 10), green);

	int calls = 0;
	ASSERT_TRUE(sprite.set_animation("hit", count_call, &calls));
	draw_sprite(sprite, 10, 10);
	EXPECT_EQ(scene.pixel(10, 10), red);
	tav::gfx::update_animations();
	EXPECT_EQ(calls, 1);
	EXPECT_EQ(sprite.get_elapsed(), 0u);
}

TEST(Sprite_GL, sprites_of_one_folder_share_sheets_and_outlive_each_other)
{
	GL_Scene scene(write_goo);
	GL_SCENE_SKIP_IF_NO_DISPLAY(scene);
	auto first = std::make_unique<Sprite>("goo");
	Sprite second("goo");
	EXPECT_EQ(first->get_image(0)->get_root()->internal, second.get_image(0)->get_root()->internal);
	first.reset();
	draw_sprite(second, 20, 20);
	EXPECT_EQ(scene.pixel(20, 20), red);
	EXPECT_EQ(Sprite::loaded_sprites.count("gfx/sprites/goo"), 1u);
}

// Description files written by others: each one, as the sprite's list of animations or as an
// animation's frames, loads or fails with an error, never a crash.
TEST(Sprite_GL, shared_json_files_as_sprite_descriptions_load_or_fail_cleanly)
{
	const std::filesystem::path corpus = std::string(test_support::shared_testdata_dir()) + "/json";
	if (!std::filesystem::is_directory(corpus)) {
		SKIP_OR_FAIL("no shared JSON corpus at " << corpus);
	}
	GL_Scene scene;
	GL_SCENE_SKIP_IF_NO_DISPLAY(scene);
	scene.data.write("gfx/sprites/frames/sprite.json", "[walk]");
	scene.data.write("gfx/sprites/frames/walk.tga", test_support::tga_32({4, 4}, [](int, int) { return red; }));
	int files = 0;
	for (const auto &entry : std::filesystem::directory_iterator(corpus)) {
		if (entry.path().extension() != ".json") {
			continue;
		}
		files++;
		std::optional<std::string> text = test_support::read_file(entry.path().string());
		ASSERT_TRUE(text.has_value());
		scene.data.write("gfx/sprites/list/sprite.json", *text);
		scene.data.write("gfx/sprites/frames/walk.json", *text);
		for (const char *sprite : {"list", "frames"}) {
			try {
				Sprite loaded_sprite(sprite);
				EXPECT_GT(loaded_sprite.get_num_frames(), 0) << entry.path();
			}
			catch (const tav::util::Error &e) {
				EXPECT_FALSE(e.error_message.empty()) << entry.path();
			}
		}
	}
	EXPECT_GT(files, 300);
	EXPECT_TRUE(Sprite::loaded_sprites.empty());
}

// ---- tile maps ----

namespace {

// tiles0: four 12-pixel tiles in a row, red, green, blue, white.
void write_tiles(const test_support::Data_Folder &data)
{
	const RGBA colours[] = {red, green, blue, white};
	data.write("gfx/images/tiles/tiles0.tga",
		test_support::tga_32({48, 12}, [&](int x, int) { return colours[x / 12]; }));
}

// 3 x 2 cells, two layers. Layer 0: red everywhere but green (animated) at (2, 1), solid at
// (0, 1); layer 1: white at (1, 0).
Bytes small_map()
{
	Bytes b{0x03, 0x00, 0x02, 0x00, 0x02};
	const unsigned char layer0[] = {0, 0, 0, 0, 0, 0, 0, 0x80, 0, 0, 1, 0};
	b.insert(b.end(), std::begin(layer0), std::end(layer0));
	const unsigned char layer1[] = {255, 0, 3, 0, 255, 0, 255, 0, 255, 0, 255, 0};
	b.insert(b.end(), std::begin(layer1), std::end(layer1));
	return b;
}

void write_map_data(const test_support::Data_Folder &data)
{
	write_tiles(data);
	Bytes map = small_map();
	data.write("misc/maps/small.map", std::string(map.begin(), map.end()));
}

struct Map_Scene : GL_Scene {
	Map_Scene() : GL_Scene(write_map_data)
	{
		if (ok()) {
			tav::sprock::tile_size = 12;
			Tilemap::static_start();
		}
	}
};

} // namespace

TEST(Tilemap_GL, the_first_map_loads_padded_sheets)
{
	Map_Scene scene;
	GL_SCENE_SKIP_IF_NO_DISPLAY(scene);
	EXPECT_TRUE(tav::gfx::sheets.empty());
	Tilemap map("small.map");
	ASSERT_EQ(tav::gfx::sheets.size(), 1u);
	EXPECT_EQ(tav::gfx::sheets[0]->size, (tav::util::Size<int>{4 * 14, 14}));
	EXPECT_TRUE(map.is_solid(0, {0, 1}));
	// A second map uses the same sheets; a missing one leaves them alone.
	tav::gfx::Image *sheet = tav::gfx::sheets[0].get();
	Tilemap again("small.map");
	EXPECT_THROW({ Tilemap missing("missing.map"); }, tav::util::FileNotFoundError);
	ASSERT_EQ(tav::gfx::sheets.size(), 1u);
	EXPECT_EQ(tav::gfx::sheets[0].get(), sheet);
	Tilemap::release_sheets();
}

TEST(Tilemap_GL, a_padded_tile_repeats_its_edges_into_its_border)
{
	GL_Scene scene([](const test_support::Data_Folder &data) {
		data.write("gfx/images/tiles/tiles0.tga", test_support::tga_32({24, 12}, [](int x, int y) {
			return RGBA{x * 10, y * 10, 100, 255};
		}));
	});
	GL_SCENE_SKIP_IF_NO_DISPLAY(scene);
	tav::sprock::tile_size = 12;
	Tilemap::reload_sheets(false);
	ASSERT_EQ(tav::gfx::sheets.size(), 1u);
	tav::gfx::Image *padded = tav::gfx::sheets[0].get();
	EXPECT_EQ(padded->size, (tav::util::Size<int>{28, 14}));
	tav::gfx::set_target_image(padded);
	struct Case {
		int x, y;
		RGBA source; // the source pixel it repeats
	};
	const Case cases[] = {
		{13, 0, {110, 0, 100, 255}},   // top-right corner of tile 0: source (11, 0)
		{0, 0, {0, 0, 100, 255}},      // top-left corner: source (0, 0)
		{1, 1, {0, 0, 100, 255}},      // the tile itself
		{12, 12, {110, 110, 100, 255}}, // its last pixel
		{13, 6, {110, 50, 100, 255}},  // right edge
		{5, 13, {40, 110, 100, 255}},  // bottom edge
		{14, 0, {120, 0, 100, 255}},   // tile 1's corner: source (12, 0)
		{27, 13, {230, 110, 100, 255}},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(scene.pixel(c.x, c.y), c.source) << c.x << "," << c.y;
	}
	tav::gfx::set_target_backbuffer();
	Tilemap::release_sheets();
}

TEST(Tilemap_GL, layers_draw_in_order_with_the_animated_block)
{
	Map_Scene scene;
	GL_SCENE_SKIP_IF_NO_DISPLAY(scene);
	Tilemap map("small.map");
	map.add_animation_data({{1, 0}, {1, 1}, 100, {{2, 0}}});
	tav::gfx::clear({0, 0, 0, 255});
	map.draw(0, 1, {10, 5});
	EXPECT_EQ(scene.pixel(10, 5), red);
	EXPECT_EQ(scene.pixel(22, 5), white); // layer 1 over layer 0
	EXPECT_EQ(scene.pixel(34, 17), green);
	EXPECT_EQ(scene.pixel(45, 28), green);
	EXPECT_EQ(scene.pixel(46, 28), black);
	EXPECT_EQ(scene.pixel(9, 5), black);

	tav::gfx::clear({0, 0, 0, 255});
	map.draw(0, {10, 5});
	EXPECT_EQ(scene.pixel(22, 5), red);

	// Six ticks of 16.67 ms: 100 ms, the block's second frame.
	tav::sprock::logic_rate = 60;
	for (int i = 0; i < 6; i++) {
		tav::gfx::update_animations();
	}
	tav::gfx::clear({0, 0, 0, 255});
	map.draw(0, 1, {10, 5});
	EXPECT_EQ(scene.pixel(34, 17), blue);
	Tilemap::release_sheets();
}

TEST(Tilemap_GL, clip_keeps_the_map_inside_its_centred_band)
{
	Map_Scene scene;
	GL_SCENE_SKIP_IF_NO_DISPLAY(scene);
	Tilemap map({10, 1}, 1);
	for (int x = 0; x < 10; x++) {
		map.set_tile(0, {x, 0}, {0, 0}, false);
	}
	Tilemap::reload_sheets(false);
	tav::gfx::clear({0, 0, 0, 255});
	// Across, the band is 12 .. 132; down, 34 .. 46.
	map.draw(0, {6, 34}, true);
	EXPECT_EQ(scene.pixel(11, 40), black);
	EXPECT_EQ(scene.pixel(12, 40), red);
	EXPECT_EQ(scene.pixel(125, 40), red);
	EXPECT_EQ(scene.pixel(126, 40), black);
	tav::gfx::clear({0, 0, 0, 255});
	map.draw(0, {6, 34}, false);
	EXPECT_EQ(scene.pixel(6, 40), red);
	Tilemap::release_sheets();
}

TEST(Tilemap_GL, without_sheet_zero_a_map_cannot_load)
{
	GL_Scene scene([](const test_support::Data_Folder &data) {
		data.write("misc/maps/small.map", std::string(12, '\0'));
	});
	GL_SCENE_SKIP_IF_NO_DISPLAY(scene);
	try {
		Tilemap map("small.map");
		ADD_FAILURE() << "loaded without sheets";
	} catch (const tav::util::LoadError &e) {
		EXPECT_EQ(e.error_message, "Load error: no tile sheets!");
	}
}

// ---- the sheet's pixels and saving ----

namespace {

// Four 12-pixel tiles, kept in memory: opaque red, fully clear, half see-through in one
// pixel, opaque blue.
void write_filesystem_tiles(const test_support::Data_Folder &data)
{
	test_support::write_file(data.root() + "/tiles/tiles0.tga",
		test_support::tga_32({48, 12}, [](int x, int y) {
			switch (x / 12) {
			case 0: return red;
			case 1: return RGBA{0, 0, 0, 0};
			case 2: return (x == 30 && y == 5) ? RGBA{0, 0, 128, 128} : blue;
			default: return blue;
			}
		}));
}

struct Kept_Sheet_Scene : GL_Scene {
	Kept_Sheet_Scene()
	{
		if (ok()) {
			std::filesystem::create_directories(data.root() + "/tiles");
			write_filesystem_tiles(data);
			tav::sprock::tile_size = 12;
			Tilemap::static_start();
			bool keep = tav::gfx::Image_Base::keep_data;
			tav::gfx::Image_Base::keep_data = true;
			Tilemap::reload_sheets(true);
			tav::gfx::Image_Base::keep_data = keep;
		}
	}
	~Kept_Sheet_Scene() { Tilemap::release_sheets(); }
};

} // namespace

TEST(Tilemap_GL, tiles_are_tested_for_see_through_pixels_in_the_kept_sheet)
{
	Kept_Sheet_Scene scene;
	GL_SCENE_SKIP_IF_NO_DISPLAY(scene);
	ASSERT_EQ(tav::gfx::sheets.size(), 1u);
	EXPECT_FALSE(Tilemap::sheets_padded());
	Tilemap map(tav::util::Size<int>{1, 1}, 1);
	struct Case {
		int x, y;
		bool has_alpha, all_clear;
	};
	const Case cases[] = {
		{0, 0, false, false}, // opaque
		{1, 0, true, true},   // clear
		{2, 0, true, false},  // one pixel half see-through
		{3, 0, false, false},
		{4, 0, true, false},  // beyond the sheet: nothing to read
		{0, 1, true, false},
		{-1, 0, true, false},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(map.has_alpha(c.x, c.y), c.has_alpha) << c.x << "," << c.y;
		EXPECT_EQ(map.all_clear(c.x, c.y), c.all_clear) << c.x << "," << c.y;
	}
}

TEST(Tilemap_GL, saving_drops_clear_tiles_and_tiles_under_opaque_ones)
{
	Kept_Sheet_Scene scene;
	GL_SCENE_SKIP_IF_NO_DISPLAY(scene);
	// Two cells, three layers. Cell 0: red (solid), see-through, blue on top; cell 1: blue,
	// clear, nothing.
	Tilemap map(tav::util::Size<int>{2, 1}, 3);
	map.set_tile(0, {0, 0}, {0, 0}, true);
	map.set_tile(1, {0, 0}, {2, 0}, true);
	map.set_tile(2, {0, 0}, {3, 0}, true);
	map.set_tile(0, {1, 0}, {3, 0}, false);
	map.set_tile(1, {1, 0}, {1, 0}, false);
	std::string path = scene.data.root() + "/saved.map";
	ASSERT_TRUE(map.save(path));
	std::optional<std::string> saved = test_support::read_file(path);
	ASSERT_TRUE(saved.has_value());
	const Bytes expected{0x02, 0x00, 0x01, 0x00, 0x03,
		0xff, 0x80, 0x03, 0x00,  // layer 0: under the blue tile, emptied but still solid
		0xff, 0x00, 0xff, 0x00,  // layer 1: under the blue tile, and the clear tile
		0x03, 0x00, 0xff, 0x00}; // layer 2
	EXPECT_EQ(Bytes(saved->begin(), saved->end()), expected);

	EXPECT_FALSE(map.save(scene.data.root() + "/no/such/folder/x.map"));
}
