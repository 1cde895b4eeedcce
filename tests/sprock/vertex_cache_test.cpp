// The vertex cache's contents: growth, quad geometry and texture coordinates, flags,
// separate caches, indexed triangles, and what an empty or untextured batch does.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "sprock/error.h"
#include "sprock/gfx.h"
#include "sprock/image.h"
#include "sprock/primitives.h"
#include "sprock/sprock.h"
#include "sprock/vertex_cache.h"

namespace vertex_cache_test {

using namespace tav::gfx;

namespace {

// Without a window: images have sizes but no textures, and end() draws nothing.
class Vertex_Cache_Test : public testing::Test {
protected:
	// Each test gets the cache instance only after the default settings and static_start; TearDown
	// destroys it before static_end, the reverse order.
	void SetUp() override
	{
		tav::sprock::set_default_settings();
		static_start();
		cache = Vertex_Cache::instance();
	}
	void TearDown() override
	{
		Vertex_Cache::destroy();
		static_end();
	}

	// Points at the i-th vertex's floats, FLOATS_PER_VERTEX apart; the tests read position x, y, z
	// at 0 to 2, texture u, v at 6 and 7, and colour red and green at 8 and 9.
	const float *vertex(int i) { return cache->get_vertices() + i * Vertex_Cache::FLOATS_PER_VERTEX; }

	Vertex_Cache *cache = nullptr;
	SDL_Color white4[4] = {{255, 255, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}};
};

// Opaque white RGBA pixels, four bytes each; w is widened to size_t before the multiply, so the
// product is not computed in int.
std::vector<unsigned char> blank(int w, int h)
{
	return std::vector<unsigned char>((size_t)w * h * 4, 255);
}

} // namespace

TEST_F(Vertex_Cache_Test, grows_in_steps_of_1024_vertices)
{
	cache->start(false);
	// Asking for room for 6 vertices gives one step of 1024.
	cache->maybe_resize_cache(6);
	EXPECT_EQ(cache->get_capacity(), 1024u);
	cache->reset();

	cache->select_cache(3);
	// Room for exactly 1024 vertices already needs a second step (2048), and the smaller request
	// after it does not shrink the capacity.
	cache->maybe_resize_cache(1024);
	EXPECT_EQ(cache->get_capacity(), 2048u);
	cache->maybe_resize_cache(100);
	EXPECT_EQ(cache->get_capacity(), 2048u);
}

TEST_F(Vertex_Cache_Test, free_quad_texture_coordinates_are_inset_and_flipped)
{
	auto pixels = blank(64, 64);
	Image image(pixels.data(), {64, 64}, false);
	cache->start(&image, false);
	cache->cache(white4, {0, 0}, {16, 16}, {0, 0}, {16, 0}, {16, 16}, {0, 16}, 0);
	ASSERT_EQ(cache->get_vertex_count(), 6u);
	// Corners in order: top-left, top-right, bottom-right, top-left, bottom-right, bottom-left.
	EXPECT_NEAR(vertex(0)[6], 0.00001f, 1e-7);
	// The inset is 0.00001 in texture units here and v is flipped: bottom-right u is 16/64 -
	// 0.00001 = 0.24999, and v is 1 - 16/64 + 0.00001 = 0.75001.
	EXPECT_NEAR(vertex(0)[7], 0.99999f, 1e-6);
	EXPECT_NEAR(vertex(2)[6], 0.24999f, 1e-6);
	EXPECT_NEAR(vertex(2)[7], 0.75001f, 1e-6);
	EXPECT_FLOAT_EQ(vertex(5)[0], 0);
	EXPECT_FLOAT_EQ(vertex(5)[1], 16);
	cache->reset();

	cache->start(&image, false);
	cache->cache(white4, {0, 0}, {16, 16}, {0, 0}, {16, 0}, {16, 16}, {0, 16}, 3);
	// With flags 3, top-left and bottom-right swap their texture coordinates.
	EXPECT_NEAR(vertex(0)[6], 0.24999f, 1e-6);
	EXPECT_NEAR(vertex(0)[7], 0.75001f, 1e-6);
	EXPECT_NEAR(vertex(2)[6], 0.00001f, 1e-7);
	EXPECT_NEAR(vertex(2)[7], 0.99999f, 1e-6);
	cache->reset();
}

TEST_F(Vertex_Cache_Test, axis_aligned_quad_with_depths_and_z_add)
{
	auto pixels = blank(64, 64);
	Image image(pixels.data(), {64, 64}, false);
	tav::sprock::z_add = 0.5f;
	cache->start(&image, false);
	cache->cache_z_range(white4, {0, 0}, {16, 16}, {10, 20}, 1, 2, {32, 8}, 0);
	// Here the inset is 0.00001 of a pixel, divided by the 64-pixel width afterwards.
	EXPECT_FLOAT_EQ(vertex(0)[6], 0.00001f / 64);
	EXPECT_FLOAT_EQ(vertex(1)[6], 15.99999f / 64);
	// The last two sizes stretch the quad: x 10 + 32 = 42, y 20 + 8 = 28; top z is 1 + 0.5, bottom
	// 2 + 0.5.
	EXPECT_FLOAT_EQ(vertex(1)[0], 42);
	EXPECT_FLOAT_EQ(vertex(2)[1], 28);
	EXPECT_FLOAT_EQ(vertex(0)[2], 1.5f);
	EXPECT_FLOAT_EQ(vertex(2)[2], 2.5f);
	cache->reset();
}

TEST_F(Vertex_Cache_Test, rotated_quads_need_a_texture_and_turn_clockwise)
{
	cache->start(false);
	cache->cache(white4, {0, 0}, tav::util::Point<int>(0, 0), tav::util::Size<int>(4, 2), {10, 10}, 1.0f, 1.0f, 0);
	// Without a texture the rotated call adds no vertices.
	EXPECT_EQ(cache->get_vertex_count(), 0u);
	cache->reset();

	auto pixels = blank(4, 2);
	Image image(pixels.data(), {4, 2}, false);
	cache->start(&image, false);
	cache->cache(white4, {0, 0}, tav::util::Point<int>(0, 0), tav::util::Size<int>(4, 2), {10, 10},
		(float)M_PI / 2, 1.0f, 0);
	// The top-right corner (4, 0) turns a quarter clockwise (y down) to (0, 4) from the pivot.
	EXPECT_NEAR(vertex(1)[0], 10, 1e-5);
	// Rotating (4, 0) by pi/2 gives x = 4 cos - 0 sin = 0 and y = 4 sin + 0 cos = 4, plus the
	// pivot's (10, 10); the tolerance absorbs cos(pi/2) in float not being exactly 0.
	EXPECT_NEAR(vertex(1)[1], 14, 1e-5);
	cache->reset();
}

TEST_F(Vertex_Cache_Test, caches_filled_alternately_keep_their_vertices_apart)
{
	SDL_Color red[3] = {{255, 0, 0, 255}, {255, 0, 0, 255}, {255, 0, 0, 255}};
	// Each cache is started after it is selected: start and the vertex count belong to the
	// selected cache.
	cache->select_cache(1);
	cache->start(false);
	cache->cache(red, {0, 0}, {1, 0}, {1, 1});
	cache->select_cache(0);
	cache->start(false);
	cache->cache(white4, {0, 0}, {1, 0}, {1, 1});
	cache->cache(white4, {0, 0}, {1, 0}, {1, 1});
	EXPECT_EQ(cache->get_vertex_count(), 6u);
	cache->select_cache(1);
	EXPECT_EQ(cache->get_current_cache(), 1u);
	EXPECT_EQ(cache->get_vertex_count(), 3u);
	EXPECT_FLOAT_EQ(vertex(0)[9], 0);
	// end() empties and stops only cache 1; cache 0 still holds its six vertices.
	cache->end();
	EXPECT_EQ(cache->get_vertex_count(), 0u);
	EXPECT_FALSE(cache->is_started());
	cache->select_cache(0);
	EXPECT_EQ(cache->get_vertex_count(), 6u);
	cache->reset();
}

TEST_F(Vertex_Cache_Test, indexed_triangles_take_positions_and_tinted_colours)
{
	float positions[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
	float colours[] = {1, 1, 1, 1, 0.5f, 0.5f, 0.5f, 1, 1, 0, 0, 1, 0, 1, 0, 1};
	float texcoords[] = {0, 0, 1, 0, 0, 1, 1, 1};
	int indices[] = {0, 1, 2, 1, 3, 2};
	cache->start(false);
	// The last argument is the triangle count: 2 triangles read 6 indices, giving 6 vertices.
	cache->cache_3d({255, 128, 0, 255}, positions, indices, nullptr, texcoords, colours, 2);
	ASSERT_EQ(cache->get_vertex_count(), 6u);
	EXPECT_FLOAT_EQ(vertex(3)[0], 1);
	EXPECT_FLOAT_EQ(vertex(4)[1], 1);
	EXPECT_FLOAT_EQ(vertex(4)[6], 1);
	// Index 1's colour is tinted per channel: 0.5 * 255/255, 0.5 * 128/255 and 0.5 * 0.
	EXPECT_FLOAT_EQ(vertex(1)[8], 0.5f);
	EXPECT_NEAR(vertex(1)[9], 0.5f * 128 / 255, 1e-6);
	EXPECT_FLOAT_EQ(vertex(1)[10], 0);
	cache->reset();
	cache->start(false);
	cache->cache_3d({255, 0, 0, 255}, positions, indices, nullptr, nullptr, nullptr, 1);
	// Without per-vertex colours the tint alone colours the vertices.
	EXPECT_FLOAT_EQ(vertex(0)[8], 1);
	EXPECT_FLOAT_EQ(vertex(0)[9], 0);
	cache->reset();
}

TEST_F(Vertex_Cache_Test, repeated_region_is_cut_at_the_right_and_bottom)
{
	auto pixels = blank(64, 64);
	Image image(pixels.data(), {64, 64}, false);
	image.start_batch();
	image.stretch_region_tinted_repeat(tav::sprock::white, {0, 0}, {16, 16}, {0, 0}, {40, 20});
	// A 40 by 20 area in 16-pixel tiles needs 3 columns and 2 rows, cut at the edges: 6 tiles of 6
	// vertices.
	ASSERT_EQ(cache->get_vertex_count(), 6u * 6);
	// Third tile of the first row: x 32 to 40; first tile of the second row: y 16 to 20.
	EXPECT_FLOAT_EQ(vertex(12 + 1)[0], 40);
	EXPECT_FLOAT_EQ(vertex(18 + 2)[1], 20);
	image.end_batch();
	EXPECT_FALSE(image.batching);

	image.stretch_region_tinted_repeat(tav::sprock::white, {0, 0}, {16, 16}, {0, 0}, {40, 0});
	// A destination without height leaves no batch open.
	EXPECT_FALSE(cache->is_started());
	EXPECT_FALSE(image.batching);
	// A source without width draws nothing and does not loop.
	image.stretch_region_tinted_repeat(tav::sprock::white, {0, 0}, {0, 16}, {0, 0}, {40, 20});
	EXPECT_EQ(cache->get_vertex_count(), 0u);
}

TEST_F(Vertex_Cache_Test, sub_images_draw_from_the_root_at_their_offset)
{
	auto pixels = blank(64, 64);
	Image sheet(pixels.data(), {64, 64}, false);
	Image frame(&sheet, {16, 32}, {8, 8});
	EXPECT_EQ(frame.get_root(), &sheet);
	sheet.start_batch();
	frame.draw({0, 0});
	EXPECT_TRUE(sheet.batching);
	EXPECT_EQ(cache->get_texture(), &sheet);
	// The frame's offset (16, 32) is added before the inset and the division by the sheet's 64
	// pixels.
	EXPECT_FLOAT_EQ(vertex(0)[6], 16.00001f / 64);
	EXPECT_FLOAT_EQ(vertex(0)[7], 1 - 32.00001f / 64);
	sheet.end_batch();

	// Outside a batch a draw opens and closes one by itself.
	frame.draw({0, 0});
	EXPECT_FALSE(sheet.batching);
	EXPECT_FALSE(cache->is_started());
}

TEST_F(Vertex_Cache_Test, primitives_count_and_join_an_open_batch)
{
	// In these cases the section count stays between 4 and 4096.
	EXPECT_EQ(internal::ellipse_sections(1, 1, -1), 4);
	EXPECT_EQ(internal::ellipse_sections(10, 10, -1), 31);
	EXPECT_EQ(internal::ellipse_sections(10, 3, 2), 4);
	EXPECT_EQ(internal::ellipse_sections(1e9f, 1, -1), 4096);

	cache->start(false);
	draw_filled_circle(tav::sprock::white, {20, 20}, 10);
	// A radius-10 circle uses 31 sections, one triangle each: 93 vertices.
	EXPECT_EQ(cache->get_vertex_count(), 93u);
	EXPECT_TRUE(cache->is_started());
	draw_primitives_start();
	draw_line(tav::sprock::white, {0, 0}, {10, 0}, 2);
	draw_primitives_end();
	// Primitives drawn inside an open batch join it instead of closing it; the line adds one quad,
	// 6 vertices.
	EXPECT_TRUE(cache->is_started());
	EXPECT_EQ(cache->get_vertex_count(), 99u);
	// A horizontal line of thickness 2 covers y -1 to 1.
	EXPECT_NEAR(vertex(93)[1], -1, 1e-5);
	EXPECT_NEAR(vertex(93 + 2)[1], 1, 1e-5);
	cache->reset();

	draw_rectangle(tav::sprock::white, {10, 20}, {30, 40}, 2);
	// Outside a batch the rectangle is drawn and flushed by itself, leaving nothing cached.
	EXPECT_FALSE(cache->is_started());
	EXPECT_EQ(cache->get_vertex_count(), 0u);
}

TEST_F(Vertex_Cache_Test, sub_images_outside_their_image_are_refused)
{
	auto pixels = blank(8, 8);
	Image sheet(pixels.data(), {8, 8}, false);
	// Each refused case: reaching past the sheet (4 + 8 > 8), a negative offset, no width.
	EXPECT_THROW(Image bad(&sheet, {4, 4}, {8, 8}), tav::util::LoadError);
	EXPECT_THROW(Image bad(&sheet, {-1, 0}, {2, 2}), tav::util::LoadError);
	EXPECT_THROW(Image bad(&sheet, {0, 0}, {0, 2}), tav::util::LoadError);
}

} // namespace vertex_cache_test
