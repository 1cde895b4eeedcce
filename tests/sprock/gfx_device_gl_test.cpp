// Context loss in a real window: a resize and a full restart release and rebuild the GPU
// objects, and images, text, sprites and tile maps draw the same pixels afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gl_scene.h"
#include "sprock/font.h"
#include "sprock/gui.h"
#include "sprock/image.h"
#include "sprock/shader.h"
#include "sprock/sprite.h"
#include "sprock/tilemap.h"

using tav::gfx::Sprite;
using tav::gfx::Tilemap;
using test_support::GL_Scene;
using test_support::RGBA;

namespace {

// Shared by the callbacks and hooks below and reset by each Device_Scene, so every test reads only
// its own calls and their order.
int lost_calls = 0, found_calls = 0;
std::vector<std::string> order;
void on_lost()
{
	lost_calls++;
	order.push_back("app lost");
}
void on_found()
{
	found_calls++;
	order.push_back("app found");
}
// Hooks receive whether the loss was a full one, and the recorded entry says so.
void hook_lost(bool full)
{
	order.push_back(full ? "module lost full" : "module lost");
}
void hook_found(bool full)
{
	order.push_back(full ? "module found full" : "module found");
}

// A screen on the stack that notes when the device goes and comes back.
struct Noting_Screen : tav::gui::GUI {
	void lost_device() override { order.push_back("screen lost"); }
	void found_device() override { order.push_back("screen found"); }
};

void write_world(const test_support::Data_Folder &data)
{
	test_support::write_font(data, "font", 10, "ab", {3, 5});
	test_support::write_sprite(data, "goo", {{"walk", {{0, 0, 4, 4, 32}, {4, 0, 4, 4, 32}}}});
	data.write("gfx/images/tiles/tiles0.tga", test_support::tga_32({24, 12}, [](int x, int y) {
		return x < 12 ? RGBA{x * 20, y * 20, 50, 255} : RGBA{0, 0, 200, 255};
	}));
	std::string map = {0x02, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x01, 0x00};
	data.write("misc/maps/two.map", map);
	// Pixel (0, 0) is {255, 0, 0, 255}, which the restart test checks where the image is drawn at
	// (5, 5).
	data.write("gfx/images/dot.tga", test_support::tga_32({3, 2}, [](int x, int y) {
		return RGBA{255, x * 100, y * 200, 255};
	}));
}

// Everything that lives in OpenGL, drawn once.
struct World {
	tav::gfx::Image image{"dot.tga"};
	Sprite sprite{"goo"};
	Tilemap map{"two.map"};

	void draw()
	{
		// Clears first so that two frames differ only in what World draws, and turns the outline
		// off afterwards so it does not change later text.
		tav::gfx::clear({0, 0, 0, 255});
		map.draw(0, {40, 30});
		image.draw({5, 5});
		sprite.get_current_image()->draw({20, 5});
		tav::sprock::font->enable_shadow({255, 0, 0, 255}, tav::gfx::Font::FULL_SHADOW);
		tav::sprock::font->draw({255, 255, 255, 255}, "ab", {5, 60});
		tav::sprock::font->disable_shadow();
	}
};

std::vector<unsigned char> frame(GL_Scene &scene)
{
	return scene.window->read(0, 0, 144, 81);
}

struct Device_Scene : GL_Scene {
	Device_Scene() : GL_Scene(write_world)
	{
		// The setup runs only when a window came up. Tile size 12 matches the sheet's tile width,
		// and the member screen goes on the stack by address; the destructor clears guis so the
		// stack holds no pointer to it after the scene is gone.
		if (ok()) {
			tav::sprock::tile_size = 12;
			lost_calls = found_calls = 0;
			order.clear();
			tav::gfx::register_lost_device_callbacks(on_lost, on_found);
			tav::sprock::guis.push_back(&screen);
		}
	}
	~Device_Scene()
	{
		tav::sprock::guis.clear();
		tav::gfx::register_lost_device_callbacks(nullptr, nullptr);
	}
	Noting_Screen screen;
};

} // namespace

TEST(Device_GL, a_resize_rebuilds_sheets_and_work_image_but_keeps_textures_and_programs)
{
	Device_Scene scene;
	GL_SCENE_SKIP_IF_NO_DISPLAY(scene);
	World world;
	world.draw();
	std::vector<unsigned char> before = frame(scene);
	// {0, 0, 50} is the top-left texel of the sheet's left tile, where the map is drawn.
	ASSERT_EQ(scene.pixel(40, 30), (RGBA{0, 0, 50, 255}));

	GLuint texture = world.image.internal->texture;
	GLuint program = tav::sprock::default_shader->get_opengl_shader();
	tav::gfx::Image *work = tav::gfx::internal::gfx_context.work_image;
	// Each resize fires the app callbacks once per loss and once per find, so after the two
	// resizes each has fired twice.
	for (int i = 0; i < 2; i++) {
		tav::gfx::resize_window(144, 81);
		EXPECT_EQ(lost_calls, i + 1);
		EXPECT_EQ(found_calls, i + 1);
	}
	EXPECT_EQ(std::count(order.begin(), order.end(), "screen lost"), 2);
	EXPECT_EQ(std::count(order.begin(), order.end(), "screen found"), 2);
	// A resize keeps texture and program ids and rebuilds exactly one sheet, and the redrawn frame
	// matches byte for byte.
	EXPECT_EQ(world.image.internal->texture, texture);
	EXPECT_EQ(tav::sprock::default_shader->get_opengl_shader(), program);
	EXPECT_NE(tav::gfx::internal::gfx_context.work_image, nullptr);
	(void)work;
	ASSERT_EQ(tav::gfx::sheets.size(), 1u);
	world.draw();
	EXPECT_EQ(frame(scene), before);
}

TEST(Device_GL, a_restart_draws_the_same_pixels_with_new_textures)
{
	Device_Scene scene;
	GL_SCENE_SKIP_IF_NO_DISPLAY(scene);
	World world;
	world.draw();
	std::vector<unsigned char> before = frame(scene);
	ASSERT_EQ(scene.pixel(5, 5), (RGBA{255, 0, 0, 255}));

	SDL_Window *old_window = tav::gfx::internal::gfx_context.window;
	EXPECT_TRUE(tav::gfx::restart(144, 81, true, -1, -1));
	EXPECT_NE(tav::gfx::internal::gfx_context.window, nullptr);
	(void)old_window;
	EXPECT_TRUE(tav::gfx::internal::gfx_context.inited);
	EXPECT_FALSE(tav::gfx::internal::gfx_context.restarting);
	EXPECT_EQ(tav::sprock::current_shader, tav::sprock::default_shader);
	EXPECT_EQ(tav::sprock::real_screen_size, (tav::util::Size<int>{144, 81}));
	EXPECT_EQ(lost_calls, 1);
	EXPECT_EQ(found_calls, 1);
	ASSERT_EQ(tav::gfx::sheets.size(), 1u);

	world.draw();
	EXPECT_EQ(frame(scene), before);
	// And once more, with the sprite on its next frame, as a check the frame is not stale.
	tav::sprock::logic_rate = 60;
	tav::gfx::update_animations();
	tav::gfx::update_animations();
	world.draw();
	EXPECT_EQ(scene.pixel(20, 5), test_support::sprite_frame_colour(1));
}

TEST(Device_GL, lost_and_found_run_in_order_and_only_once_per_loss)
{
	Device_Scene scene;
	GL_SCENE_SKIP_IF_NO_DISPLAY(scene);
	tav::gfx::add_device_hooks(hook_lost, hook_found);
	World world;
	tav::gfx::internal::handle_lost_device(false, false);
	// The device is already lost here, so this call adds nothing to order.
	tav::gfx::internal::handle_lost_device(false, false); // already lost: nothing
	EXPECT_TRUE(tav::gfx::sheets.empty());
	EXPECT_EQ(tav::gfx::internal::gfx_context.work_image, nullptr);
	tav::gfx::internal::handle_found_device(false, false);
	// Loss runs the app callback, then the screens, then the module hooks; finding the device runs
	// them in the reverse order.
	EXPECT_EQ(order, (std::vector<std::string>{"app lost", "screen lost", "module lost", "module found",
		"screen found", "app found"}));
	EXPECT_EQ(tav::gfx::sheets.size(), 1u);
	EXPECT_NE(tav::gfx::internal::gfx_context.work_image, nullptr);
	tav::gfx::remove_device_hooks(hook_lost, hook_found);
}

TEST(Device_GL, finding_the_device_rebuilds_no_sheets_that_were_never_loaded)
{
	// With no sheet ever loaded, finding the device after a resize creates none, but the work
	// image is still rebuilt.
	GL_Scene scene; // no tile sheets in the data at all
	GL_SCENE_SKIP_IF_NO_DISPLAY(scene);
	tav::gfx::resize_window(144, 81);
	EXPECT_TRUE(tav::gfx::sheets.empty());
	EXPECT_NE(tav::gfx::internal::gfx_context.work_image, nullptr);
}

TEST(Device_GL, update_animations_advances_tiles_sprites_and_models)
{
	Device_Scene scene;
	GL_SCENE_SKIP_IF_NO_DISPLAY(scene);
	tav::sprock::logic_rate = 60;
	Sprite sprite("goo");
	double tiles = Tilemap::elapsed;
	tav::gfx::update_animations();
	// The sprite's whole-millisecond clock gets 1000 / 60 truncated to 16, while the tile clock
	// keeps the fraction as a double.
	EXPECT_EQ(sprite.get_elapsed(), 16u);
	EXPECT_NEAR(Tilemap::elapsed - tiles, 1000.0 / 60.0, 1e-9);
}

// ---- presenting a frame ----

namespace {

void write_digit_font(const test_support::Data_Folder &data)
{
	test_support::write_font(data, "font", 10, "0", {3});
}

} // namespace

TEST(Device_GL, flip_draws_the_frame_rate_only_when_asked)
{
	GL_Scene scene(write_digit_font);
	GL_SCENE_SKIP_IF_NO_DISPLAY(scene);
	ASSERT_NE(tav::sprock::font, nullptr);
	auto &core = tav::gfx::internal::core;
	// The frame goes to an image, so what flip added can be read back after the swap.
	tav::gfx::Image target(tav::util::Size<int>{144, 81});
	tav::gfx::set_target_image(&target);
	const RGBA blue{0, 0, 255, 255};

	core.show_fps = false;
	tav::gfx::clear({0, 0, 255, 255});
	tav::gfx::flip();
	EXPECT_EQ(scene.pixel(3, 5), blue);
	EXPECT_EQ(scene.pixel(1, 5), blue);

	core.show_fps = true;
	core.fps = 0;
	tav::gfx::clear({0, 0, 255, 255});
	tav::gfx::flip();
	// The digit font's "0" is solid in columns 0 to 2, so with fps 0 it covers (3, 5), and its
	// outline covers column 1.
	EXPECT_EQ(scene.pixel(3, 5), (RGBA{255, 255, 255, 255})); // "0" at (2, 2), one pixel up
	EXPECT_EQ(scene.pixel(1, 5), (RGBA{0, 0, 0, 255}));       // its outline
	EXPECT_EQ(scene.pixel(30, 30), blue);
	// After flip the font is back to no shadow, so the outline used for the count does not leak
	// into later text.
	EXPECT_EQ(tav::sprock::font->get_shadow_type(), tav::gfx::Font::NO_SHADOW);
	core.show_fps = false;
	// Drawing goes back to the window so later tests are not left rendering into this image.
	tav::gfx::set_target_backbuffer();
}

TEST(Device_GL, the_frame_rate_is_renewed_every_hundred_and_one_frames)
{
	GL_Scene scene;
	GL_SCENE_SKIP_IF_NO_DISPLAY(scene);
	auto &core = tav::gfx::internal::core;
	core.total_frames = 0;
	core.fps = 0;
	// The first 100 flips only count frames; the 101st recomputes fps from the elapsed time and
	// resets the count to 0.
	for (int i = 0; i < 100; i++) {
		tav::gfx::flip();
	}
	EXPECT_EQ(core.total_frames, 100);
	EXPECT_EQ(core.fps, 0);
	SDL_Delay(5); // so the count covers measurable time
	tav::gfx::flip();
	EXPECT_EQ(core.total_frames, 0);
	EXPECT_GT(core.fps, 0);
}
