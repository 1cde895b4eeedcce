// Text in a real window: glyph pixels, colour codes, drop shadow and outline, wrapped lines,
// letter-by-letter reveal, batching in the font's own slot and the high-resolution font.
#include <gtest/gtest.h>

#include "gl_scene.h"
#include "sprock/font.h"
#include "sprock/pixel_font.h"
#include "sprock/primitives.h"

namespace font_gl_test {

using tav::gfx::Font;
using test_support::black;
using test_support::GL_Scene;
using test_support::green;
using test_support::red;
using test_support::red_colour;
using test_support::RGBA;
using test_support::white;
using test_support::white_colour;

namespace {

// "a" is solid in columns 0-2 (advance 4), "b" in columns 0-4 (advance 6); both 10 high.
void write_main_font(const test_support::Data_Folder &data)
{
	test_support::write_font(data, "font", 10, "ab", {3, 5});
}

struct Font_Scene : GL_Scene {
	Font_Scene() : GL_Scene(write_main_font)
	{
		if (ok()) {
			tav::sprock::palette[2] = {0, 255, 0, 255};
			tav::gfx::clear({0, 0, 0, 255});
		}
	}
	Font &font() { return *tav::sprock::font; }
};

} // namespace

TEST(Font_GL, the_main_font_loads_from_the_font_folder)
{
	Font_Scene scene;
	GL_SCENE_SKIP_IF_NO_DISPLAY(scene);
	ASSERT_NE(tav::sprock::font, nullptr);
	EXPECT_EQ(scene.font().get_height(), 10);
	EXPECT_EQ(scene.font().get_text_width("ab", true), 9);
}

TEST(Font_GL, glyphs_draw_one_pixel_up_and_codes_change_the_colour)
{
	Font_Scene scene;
	GL_SCENE_SKIP_IF_NO_DISPLAY(scene);
	scene.font().draw(white_colour, "a|02b", {10, 20});
	EXPECT_EQ(scene.pixel(10, 19), white);
	EXPECT_EQ(scene.pixel(12, 28), white);
	EXPECT_EQ(scene.pixel(10, 18), black);
	EXPECT_EQ(scene.pixel(10, 29), black);
	EXPECT_EQ(scene.pixel(13, 20), black); // a's advance leaves a gap
	EXPECT_EQ(scene.pixel(14, 19), green);
	EXPECT_EQ(scene.pixel(18, 28), green);
	EXPECT_EQ(scene.pixel(19, 20), black);
}

TEST(Font_GL, a_drop_shadow_lies_one_pixel_right_and_down_under_the_glyph)
{
	Font_Scene scene;
	GL_SCENE_SKIP_IF_NO_DISPLAY(scene);
	scene.font().enable_shadow(red_colour, Font::DROP_SHADOW);
	scene.font().draw(white_colour, "a", {10, 20});
	scene.font().disable_shadow();
	EXPECT_EQ(scene.pixel(10, 19), white);
	EXPECT_EQ(scene.pixel(12, 28), white);
	EXPECT_EQ(scene.pixel(13, 20), red);
	EXPECT_EQ(scene.pixel(13, 29), red);
	EXPECT_EQ(scene.pixel(11, 29), red);
	EXPECT_EQ(scene.pixel(10, 29), black);
	EXPECT_EQ(scene.pixel(14, 20), black);
}

TEST(Font_GL, an_outline_surrounds_the_glyph_by_one_pixel)
{
	Font_Scene scene;
	GL_SCENE_SKIP_IF_NO_DISPLAY(scene);
	scene.font().enable_shadow(red_colour, Font::FULL_SHADOW);
	scene.font().draw(white_colour, "a", {10, 20});
	scene.font().disable_shadow();
	EXPECT_EQ(scene.pixel(9, 18), red);
	EXPECT_EQ(scene.pixel(13, 29), red);
	EXPECT_EQ(scene.pixel(9, 23), red);
	EXPECT_EQ(scene.pixel(11, 23), white);
	EXPECT_EQ(scene.pixel(8, 18), black);
	EXPECT_EQ(scene.pixel(14, 29), black);
	EXPECT_EQ(scene.pixel(9, 30), black);
}

TEST(Font_GL, wrapped_text_breaks_lines_and_reveals_letter_by_letter)
{
	Font_Scene scene;
	GL_SCENE_SKIP_IF_NO_DISPLAY(scene);
	bool full;
	int lines, widest;
	// "ab " fits 13 pixels; the second "ab" goes to the next line, 12 lower.
	int k = scene.font().draw_wrapped(white_colour, "ab ab", {10, 20}, 12, 12, -1, 0, 0, false, full, lines, widest);
	EXPECT_EQ(k, 5);
	EXPECT_EQ(lines, 2);
	EXPECT_EQ(scene.pixel(10, 19), white);
	EXPECT_EQ(scene.pixel(10, 31), white);
	EXPECT_EQ(scene.pixel(14, 40), white);
	EXPECT_EQ(scene.pixel(20, 19), black); // nothing after the break on the first line

	tav::gfx::clear({0, 0, 0, 255});
	// 100 ms at one letter per 50 ms: one letter shows.
	k = scene.font().draw_wrapped(white_colour, "ab ab", {10, 20}, 12, 12, -1, 100, 50, false, full, lines, widest);
	EXPECT_EQ(k, 1);
	EXPECT_FALSE(full);
	EXPECT_EQ(scene.pixel(10, 19), white);
	EXPECT_EQ(scene.pixel(14, 19), black);
	EXPECT_EQ(scene.pixel(10, 31), black);

	tav::gfx::clear({0, 0, 0, 255});
	k = scene.font().draw_wrapped(white_colour, "ab ab", {10, 20}, 12, 12, -1, 200, 50, false, full, lines, widest);
	EXPECT_EQ(scene.pixel(14, 19), white);
	EXPECT_EQ(scene.pixel(10, 31), black);
}

TEST(Font_GL, wrapped_lines_carry_the_colour_on)
{
	Font_Scene scene;
	GL_SCENE_SKIP_IF_NO_DISPLAY(scene);
	bool full;
	int lines, widest;
	scene.font().draw_wrapped(white_colour, "a|02b$a", {10, 20}, 100, 12, -1, 0, 0, false, full, lines, widest);
	EXPECT_EQ(scene.pixel(10, 19), white);
	EXPECT_EQ(scene.pixel(14, 19), green);
	EXPECT_EQ(scene.pixel(10, 31), green);
}

TEST(Font_GL, a_batching_font_draws_when_its_batch_is_flushed)
{
	Font_Scene scene;
	GL_SCENE_SKIP_IF_NO_DISPLAY(scene);
	Font &font = scene.font();
	font.set_vertex_cache_id(1);
	font.start_batch();
	font.draw(white_colour, "ab", {10, 20});
	EXPECT_EQ(scene.pixel(10, 19), black);
	// Other drawing in the default slot goes on meanwhile.
	tav::gfx::clear({0, 0, 0, 255});
	Font::end_batches();
	EXPECT_EQ(scene.pixel(10, 19), white);
	EXPECT_EQ(scene.pixel(14, 19), white);
	EXPECT_TRUE(font.is_batching());
	font.end_batch();
	EXPECT_FALSE(font.is_batching());
}

// ---- the high-resolution font ----

namespace {

// "hfont" of size 8 (margin 5, gap 10, one cell per row): "a" solid in its whole 8 x 8 square,
// so its advance is 9 sheet pixels.
void write_hires_font(const test_support::Data_Folder &data)
{
	const int margin = 5, cell = 8 + 10;
	data.write("gfx/fonts/hfont/font.tga", test_support::tga_32({margin + 3 * cell, margin + cell}, [&](int x, int y) {
		bool plain = x >= margin && x < margin + 8 && y >= margin && y < margin + 8;
		return plain ? RGBA{255, 255, 255, 255} : RGBA{0, 0, 0, 0};
	}));
	data.write("gfx/fonts/hfont/info.ini", "size = 8\n");
	data.write("gfx/fonts/hfont/glyphs.utf8", "a");
}

} // namespace

TEST(Font_GL, the_high_resolution_font_draws_at_a_quarter_scale_when_its_batch_is_flushed)
{
	GL_Scene scene(write_hires_font);
	GL_SCENE_SKIP_IF_NO_DISPLAY(scene);
	tav::sprock::use_hires_font = true;
	{
		tav::gfx::Pixel_Font font("hfont");
		EXPECT_EQ(font.get_height(), 2);
		EXPECT_EQ(font.get_text_width("aa", true), 5); // 2 x (int)(9 / 4 + 1), less one
		tav::gfx::clear({0, 0, 0, 255});
		font.set_vertex_cache_id(1);
		font.start_batch();
		font.draw(white_colour, "aa", {10, 20});
		Font::end_batches();
		font.end_batch();
		// Each glyph 8 sheet pixels = 2 screen pixels, the pen moving 4 x 3 sheet pixels = 3.
		EXPECT_EQ(scene.pixel(10, 20), white);
		EXPECT_EQ(scene.pixel(11, 21), white);
		EXPECT_EQ(scene.pixel(12, 20), black);
		EXPECT_EQ(scene.pixel(10, 22), black);
		EXPECT_EQ(scene.pixel(13, 20), white);
		EXPECT_EQ(scene.pixel(14, 21), white);
		EXPECT_EQ(scene.pixel(15, 21), black);
		// The matrices are back to normal afterwards.
		tav::gfx::draw_filled_rectangle({255, 0, 0, 255}, {30, 30}, {2, 2});
		EXPECT_EQ(scene.pixel(31, 31), red);
	}
	tav::sprock::use_hires_font = false;
}

} // namespace font_gl_test
