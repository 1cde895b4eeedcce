// Images in a real window: a small TGA scaled up, flipped, tinted and cut into regions,
// rotated, shared textures, render targets, and release and rebuild around a lost context.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "gl_window.h"
#include "sprock/error.h"
#include "sprock/gfx.h"
#include "sprock/gl.h"
#include "sprock/image.h"
#include "sprock/shader.h"
#include "sprock/sprock.h"
#include "sprock/vertex_cache.h"
#include "temp_dir.h"

namespace image_test {

using namespace tav::gfx;
using test_support::black;
using test_support::blue;
using test_support::GL_Window;
using test_support::green;
using test_support::red;
using test_support::RGBA;
using test_support::white;

namespace {

// A 2 x 2 TGA: top-left red, top-right green, bottom-left blue, bottom-right white.
std::string two_by_two(const test_support::Temp_Dir &dir)
{
	std::string header = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 24, 0};
	// Bottom row first, B, G, R.
	std::string pixels = {'\xff', 0, 0, '\xff', '\xff', '\xff', 0, 0, '\xff', 0, '\xff', 0};
	// Every call writes the same quad.tga in the given directory, so calling it twice within one
	// test returns the same path.
	std::string path = dir / "quad.tga";
	test_support::write_file(path, header + pixels);
	return path;
}

// Counts texture creations. counting_gen_textures is swapped into glGenTextures_ptr and passes
// each call on to the real function.
int gen_textures_calls = 0;
PFN_glGenTextures real_gen_textures = nullptr;
void APIENTRY counting_gen_textures(GLsizei n, GLuint *names)
{
	gen_textures_calls++;
	real_gen_textures(n, names);
}

// Loses and finds the OpenGL objects of images and shaders, as a context rebuild does.
void lose_and_find_textures_and_shaders()
{
	// Images and shaders are released and reloaded in this order. After that, the default shader
	// is made current again and the screen size is set once more. A later test checks that
	// Shader::opengl_texture0 is 0 after this sequence.
	Vertex_Cache::instance()->reset();
	Image_Base::release_all(false);
	Shader::release_all(false);
	Shader::reload_all(false);
	tav::sprock::current_shader = tav::sprock::default_shader;
	tav::sprock::current_shader->use();
	Image_Base::reload_all(false);
	set_screen_size(tav::sprock::real_screen_size);
}

} // namespace

TEST(Image_GL, a_two_by_two_file_scaled_flipped_and_tinted)
{
	test_support::Temp_Dir dir;
	GL_Window window({1152, 648}, {144, 81});
	GL_WINDOW_SKIP_IF_NO_DISPLAY(window);
	// The window is 1152 x 648 over a virtual 144 x 81, so the scale is 8. Each texel covers 8 x 8
	// window pixels, which puts the texel centres near 3 and 11, while x 18 falls outside the
	// picture.
	ASSERT_FLOAT_EQ(tav::sprock::scale, 8);
	Image image(two_by_two(dir), true, true);
	ASSERT_EQ(image.size, (Size<int>(2, 2)));

	clear({0, 0, 0, 255});
	image.draw({0, 0});
	EXPECT_EQ(window.pixel(3, 3), red);
	EXPECT_EQ(window.pixel(11, 3), green);
	EXPECT_EQ(window.pixel(3, 11), blue);
	EXPECT_EQ(window.pixel(11, 11), white);
	EXPECT_EQ(window.pixel(18, 3), black);

	clear({0, 0, 0, 255});
	// Flag 1 mirrors left to right, so green moves to the top left. Flag 2 flips top to bottom and
	// flag 3 does both. Their draws start at virtual x 4 and 8, which is window x 32 and 64.
	image.draw({0, 0}, 1);
	EXPECT_EQ(window.pixel(3, 3), green);
	EXPECT_EQ(window.pixel(11, 11), blue);
	image.draw({4, 0}, 2);
	EXPECT_EQ(window.pixel(32 + 3, 3), blue);
	EXPECT_EQ(window.pixel(32 + 11, 11), green);
	image.draw({8, 0}, 3);
	EXPECT_EQ(window.pixel(64 + 3, 3), white);

	clear({0, 0, 0, 255});
	// A tint of 128 brings the white texel down to about 128 in each channel. The red texel's
	// green stays at 0, because tinting only scales and never adds.
	image.draw_tinted({128, 128, 128, 255}, {0, 0});
	RGBA tinted = window.pixel(11, 11);
	EXPECT_NEAR(tinted.r, 128, 1);
	EXPECT_NEAR(tinted.g, 128, 1);
	EXPECT_NEAR(tinted.b, 128, 1);
	EXPECT_EQ(window.pixel(3, 3).g, 0);

	// One texel of the region, stretched to 3 x 3 virtual pixels.
	clear({0, 0, 0, 255});
	// Texel (1, 0) is the green one. Drawn at virtual 10 with size 3, it covers window pixels 80
	// to 103, so 103 is still green and 105 is already past the edge.
	image.stretch_region({1, 0}, {1, 1}, {10, 10}, {3, 3});
	EXPECT_EQ(window.pixel(80 + 1, 80 + 1), green);
	EXPECT_EQ(window.pixel(80 + 23, 80 + 23), green);
	EXPECT_EQ(window.pixel(80 + 25, 80 + 25), black);

	// The region's lower half alone, mirrored left to right within its own rectangle.
	clear({0, 0, 0, 255});
	// The lower row holds blue then white, and mirroring puts white first. The region is only one
	// texel tall, so the row below it in the window stays black.
	image.draw_region({0, 1}, {2, 1}, {0, 0}, 1);
	EXPECT_EQ(window.pixel(3, 3), white);
	EXPECT_EQ(window.pixel(11, 3), blue);
	EXPECT_EQ(window.pixel(3, 11), black);

	// A quarter turn clockwise about the centre puts the top-left red at the top right.
	clear({0, 0, 0, 255});
	image.draw_rotated({1, 1}, {3, 3}, (float)M_PI / 2);
	// The picture covers virtual 2 to 4 in both directions: window pixels 16 to 31.
	EXPECT_EQ(window.pixel(28, 20), red);
	EXPECT_EQ(window.pixel(28, 28), green);
	EXPECT_EQ(window.pixel(20, 20), blue);
	EXPECT_EQ(window.pixel(20, 28), white);
	// Angle 0 about (0, 0) lands where the plain draw does.
	clear({0, 0, 0, 255});
	image.draw_tinted_rotated(tav::sprock::white, {0, 0}, {0, 0}, 0);
	EXPECT_EQ(window.pixel(3, 3), red);
	EXPECT_EQ(window.pixel(11, 11), white);
}

TEST(Image_GL, sub_images_draw_their_part_of_the_parent)
{
	test_support::Temp_Dir dir;
	GL_Window window({144, 81}, {144, 81});
	GL_WINDOW_SKIP_IF_NO_DISPLAY(window);
	// keep_data is on only while the sheet loads. It is turned off again so that images created
	// later do not keep their pixels.
	Image_Base::keep_data = true;
	Image sheet(two_by_two(dir), true, true);
	Image_Base::keep_data = false;
	// This is a 1 x 2 region starting at column 1. Its bounds are in its own coordinates, with the
	// last texel counted, so they run from (0, 0) to (0, 1).
	Image right_column(&sheet, {1, 0}, {1, 2});
	Point<int> tl, br;
	right_column.get_bounds(tl, br);
	EXPECT_EQ(tl, (Point<int>(0, 0)));
	EXPECT_EQ(br, (Point<int>(0, 1)));
	// Texel (0, 0) is the opaque red one.
	EXPECT_FALSE(sheet.internal->is_transparent({0, 0}));
	clear({0, 0, 0, 255});
	// The window and virtual sizes are equal here, so each texel is one window pixel: green at
	// (10, 10), white below it, and black to the right of the one-column region.
	right_column.draw({10, 10});
	EXPECT_EQ(window.pixel(10, 10), green);
	EXPECT_EQ(window.pixel(10, 11), white);
	EXPECT_EQ(window.pixel(11, 10), black);
}

TEST(Image_GL, images_of_one_file_share_one_texture)
{
	test_support::Temp_Dir dir;
	GL_Window window({144, 81}, {144, 81});
	GL_WINDOW_SKIP_IF_NO_DISPLAY(window);
	std::string path = two_by_two(dir);
	// The real pointer is put back right after the two loads, before any check, so later GL calls
	// are not counted.
	real_gen_textures = glGenTextures_ptr;
	glGenTextures_ptr = counting_gen_textures;
	gen_textures_calls = 0;
	auto first = std::make_unique<Image>(path, true, true);
	auto second = std::make_unique<Image>(path, true, true);
	glGenTextures_ptr = real_gen_textures;
	EXPECT_EQ(gen_textures_calls, 1);
	// Both images hold one shared internal with a use count of 2, and the loaded cache has one
	// entry.
	EXPECT_EQ(first->internal, second->internal);
	EXPECT_EQ(first->internal->use_count, 2);
	EXPECT_EQ(Image_Base::loaded_images.size(), 1u);

	// Destroying the first image must leave the shared texture alive for the second to draw.
	first.reset();
	clear({0, 0, 0, 255});
	second->draw({0, 0});
	EXPECT_EQ(window.pixel(0, 0), red);
	EXPECT_EQ(window.pixel(1, 1), white);
	second->release();
	second->release();
	EXPECT_TRUE(Image_Base::loaded_images.empty());
	EXPECT_EQ(Image_Base::get_unfreed_count(), 0);
}

TEST(Image_GL, missing_and_broken_files_are_errors)
{
	test_support::Temp_Dir dir;
	GL_Window window({144, 81}, {144, 81});
	GL_WINDOW_SKIP_IF_NO_DISPLAY(window);
	EXPECT_THROW(Image(dir / "none.tga", true, true), tav::util::FileNotFoundError);
	// An 18-byte file made only of zeros is refused as a LoadError. The test expects a failed load
	// to leave nothing in loaded_images.
	test_support::write_file(dir / "bad.tga", std::string(18, '\0'));
	EXPECT_THROW(Image(dir / "bad.tga", true, true), tav::util::LoadError);
	EXPECT_TRUE(Image_Base::loaded_images.empty());
	// Asking for a render target of width 0 throws a GLError.
	EXPECT_THROW(Image(Size<int>(0, 4)), tav::util::GLError);
}

TEST(Image_GL, images_and_shaders_draw_the_same_after_release_and_reload)
{
	test_support::Temp_Dir dir;
	// 1584 / 144 gives a scale of 11. Window pixel (16, 5) is therefore in the second texel
	// column, in the top row, which is green.
	GL_Window window({1584, 891}, {144, 81});
	GL_WINDOW_SKIP_IF_NO_DISPLAY(window);
	Image_Base::keep_data = true;
	Image image(two_by_two(dir), true, true);
	Image_Base::keep_data = false;
	// The test expects the reload to keep this same buffer and the same bounds, so the pointers
	// are compared directly.
	unsigned char *kept = image.get_loaded_data();
	Point<int> tl, br;
	image.get_bounds(tl, br);

	clear({0, 0, 0, 255});
	image.draw({0, 0});
	std::vector<unsigned char> before = window.read(0, 0, 30, 30);

	lose_and_find_textures_and_shaders();
	EXPECT_NE(image.internal->texture, 0u);
	EXPECT_EQ(image.get_loaded_data(), kept);
	Point<int> tl2, br2;
	image.get_bounds(tl2, br2);
	EXPECT_EQ(tl2, tl);
	EXPECT_EQ(br2, br);
	EXPECT_EQ(Shader::opengl_texture0, 0u);

	clear({0, 0, 0, 255});
	image.draw({0, 0});
	EXPECT_EQ(window.read(0, 0, 30, 30), before);
	EXPECT_EQ(window.pixel(16, 5), green);
}

TEST(Image_GL, a_render_target_image_is_drawn_like_any_other)
{
	test_support::Temp_Dir dir;
	GL_Window window({144, 81}, {144, 81});
	GL_WINDOW_SKIP_IF_NO_DISPLAY(window);
	Image source(two_by_two(dir), true, true);
	Image target(Size<int>(8, 8));
	// While the target is bound, the test reads it through window.pixel. The 2 x 2 picture is
	// stretched to 8 x 8, so each texel becomes 4 x 4.
	set_target_image(&target);
	clear({0, 0, 0, 0});
	source.stretch_region({0, 0}, {2, 2}, {0, 0}, {8, 8});
	EXPECT_EQ(window.pixel(0, 0), red);
	EXPECT_EQ(window.pixel(7, 7), white);
	set_target_backbuffer();

	clear({0, 0, 0, 255});
	// The target is drawn at virtual (20, 10) mirrored left to right. Green is at its top left,
	// red at x 27, and white at its bottom left, 7 rows down.
	target.draw({20, 10}, 1);
	EXPECT_EQ(window.pixel(20, 10), green);
	EXPECT_EQ(window.pixel(27, 10), red);
	EXPECT_EQ(window.pixel(20, 17), white);
}

TEST(Image_GL, pixel_arrays_and_surfaces_upload_their_own_textures)
{
	GL_Window window({144, 81}, {144, 81});
	GL_WINDOW_SKIP_IF_NO_DISPLAY(window);
	// The bytes are in R, G, B, A order, since {0, 0, 255, 255} draws as blue. An alpha of 255
	// sets no partial-alpha flag.
	auto *pixels = new unsigned char[4]{0, 0, 255, 255};
	Image from_pixels(pixels, {1, 1}, true);
	EXPECT_FALSE(from_pixels.internal->has_partial_alpha);

	SDL_Surface *surface = SDL_CreateRGBSurfaceWithFormat(0, 3, 1, 24, SDL_PIXELFORMAT_RGB24);
	unsigned char *row = static_cast<unsigned char *>(surface->pixels);
	for (int i = 0; i < 3; i++) {
		row[i * 3] = 0;
		row[i * 3 + 1] = 255;
		row[i * 3 + 2] = 0;
	}
	Image from_surface(surface);
	// The surface is freed right after the Image is built, and the draw below still shows its
	// three green pixels at x 5 to 7.
	SDL_FreeSurface(surface);
	EXPECT_EQ(from_surface.size, (Size<int>(3, 1)));

	clear({0, 0, 0, 255});
	from_pixels.draw({0, 0});
	from_surface.draw({5, 0});
	EXPECT_EQ(window.pixel(0, 0), blue);
	EXPECT_EQ(window.pixel(7, 0), green);
	EXPECT_EQ(window.pixel(8, 0), black);
}

} // namespace image_test
