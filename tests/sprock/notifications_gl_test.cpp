// Notifications and the nine-patch in a real window: a notification fades in, bobs, slides
// up while it fades out and goes; a frame is cut from a square image.
#include <gtest/gtest.h>

#include <cstdlib>

#include "gl_scene.h"
#include "notification_clock.h"
#include "sprock/font.h"
#include "sprock/image.h"
#include "sprock/notifications.h"

using notification_test::fake_now;
using notification_test::read_fake_clock;
using test_support::GL_Scene;
using test_support::RGBA;

namespace {

bool near(RGBA a, RGBA b, int tolerance = 2)
{
	return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

RGBA grey(float value)
{
	int v = (int)(value + 0.5f);
	return {v, v, v, 255};
}

struct Notification_Scene : GL_Scene {
	Notification_Scene() : GL_Scene([](const test_support::Data_Folder &data) {
		test_support::write_font(data, "font", 10, "ab", {3, 5});
	})
	{
		if (ok()) {
			tav::sprock::notification_duration = 2500;
			tav::sprock::notification_fade_duration = 250;
			tav::gfx::internal::set_notification_clock(read_fake_clock);
		}
	}
	~Notification_Scene() { tav::gfx::internal::set_notification_clock(nullptr); }

	void draw_at(Uint32 now)
	{
		fake_now = now;
		tav::gfx::clear({200, 200, 200, 255});
		tav::gfx::draw_notifications();
	}
};

} // namespace

TEST(Notifications_GL, a_notification_fades_in_slides_up_fading_out_and_goes)
{
	Notification_Scene scene;
	GL_SCENE_SKIP_IF_NO_DISPLAY(scene);
	ASSERT_NE(tav::sprock::font, nullptr);
	fake_now = 10000;
	tav::gfx::reset_fancy_draw();
	tav::gfx::add_notification("ab");
	// "ab" is 9 wide: x = 144 - 9 - 7 = 128; y = 4, so the glyphs start on row 3, over the box that
	// reaches from (125, 1) for 15 x 16 pixels.
	scene.draw_at(10125); // alpha 63
	float a = 63.0f / 255.0f;
	EXPECT_TRUE(near(scene.pixel(128, 3), grey(63 + 200 * (1 - a) * (1 - a))))
		<< scene.pixel(128, 3);
	EXPECT_TRUE(near(scene.pixel(125, 1), grey(200 * (1 - a)))) << scene.pixel(125, 1);
	EXPECT_EQ(scene.pixel(124, 1), (RGBA{200, 200, 200, 255}));

	scene.draw_at(11000); // fully shown
	EXPECT_EQ(scene.pixel(128, 3), (RGBA{255, 255, 255, 255}));
	EXPECT_EQ(scene.pixel(125, 1), (RGBA{0, 0, 0, 255}));
	EXPECT_EQ(scene.pixel(128, 12), (RGBA{255, 255, 255, 255}));

	scene.draw_at(11500); // the bob: one row lower in odd half-seconds
	EXPECT_EQ(scene.pixel(128, 13), (RGBA{255, 255, 255, 255}));
	EXPECT_EQ(scene.pixel(128, 3), (RGBA{0, 0, 0, 255}));

	scene.draw_at(12375); // fading out: alpha 192, one row up
	a = 192.0f / 255.0f;
	EXPECT_TRUE(near(scene.pixel(128, 2), grey(192 + 200 * (1 - a) * (1 - a))))
		<< scene.pixel(128, 2);
	EXPECT_TRUE(near(scene.pixel(128, 12), grey(200 * (1 - a)))) << scene.pixel(128, 12);
	EXPECT_EQ(tav::gfx::get_current_notification(), "ab");

	scene.draw_at(12500); // the last, transparent draw drops it
	EXPECT_EQ(scene.pixel(128, 3), (RGBA{200, 200, 200, 255}));
	EXPECT_EQ(tav::gfx::get_current_notification(), "");
}

TEST(Notifications_GL, a_nine_patch_keeps_its_corners_and_tiles_its_middle)
{
	GL_Scene scene;
	GL_SCENE_SKIP_IF_NO_DISPLAY(scene);
	// A 6 x 6 image of 2-pixel cells: corners red, edges green, centre blue.
	std::vector<unsigned char> pixels(6 * 6 * 4);
	for (int y = 0; y < 6; y++) {
		for (int x = 0; x < 6; x++) {
			int cx = x / 2, cy = y / 2;
			bool corner = cx != 1 && cy != 1, centre = cx == 1 && cy == 1;
			unsigned char *p = &pixels[((size_t)x + 6 * (size_t)(5 - y)) * 4]; // bottom row first
			p[0] = corner ? 255 : 0;
			p[1] = !corner && !centre ? 255 : 0;
			p[2] = centre ? 255 : 0;
			p[3] = 255;
		}
	}
	tav::gfx::Image image(pixels.data(), {6, 6}, false);
	tav::gfx::clear({0, 0, 0, 255});
	tav::gfx::draw_9patch(&image, {10, 10}, {20, 12});
	EXPECT_EQ(scene.pixel(10, 10), (RGBA{255, 0, 0, 255}));
	EXPECT_EQ(scene.pixel(29, 21), (RGBA{255, 0, 0, 255}));
	EXPECT_EQ(scene.pixel(12, 10), (RGBA{0, 255, 0, 255}));
	EXPECT_EQ(scene.pixel(27, 11), (RGBA{0, 255, 0, 255}));
	EXPECT_EQ(scene.pixel(10, 19), (RGBA{0, 255, 0, 255}));
	EXPECT_EQ(scene.pixel(12, 12), (RGBA{0, 0, 255, 255}));
	EXPECT_EQ(scene.pixel(27, 19), (RGBA{0, 0, 255, 255}));
	EXPECT_EQ(scene.pixel(30, 10), (RGBA{0, 0, 0, 255}));
}

// A notice's letters are drawn where the pen puts them in the first second of every two; in the
// second the later letters slide to the notice's left edge, over the earlier ones, and back. A
// frame of that second shows the letters piled up, and no whole copy of the text behind them.
TEST(Notifications_GL, a_notices_later_letters_slide_over_the_first_and_back_in_every_second_second)
{
	Notification_Scene scene;
	GL_SCENE_SKIP_IF_NO_DISPLAY(scene);
	fake_now = 10000;
	tav::gfx::reset_fancy_draw();
	tav::gfx::add_notification("ab");
	// "a" inks 3 columns from 128, "b" 5 from 132; the row through both glyphs, columns 128 to 136.
	const struct {
		Uint32 now;
		const char *row;
	} frames[] = {
		{10500, "###.#####"}, // the first second
		{11000, "###.#####"}, // the second begins: every letter still in its place
		{11250, "######..."}, // "b" half way to the edge
		{11500, "#####...."}, // "b" at the left edge, over "a"; its own place empty
		{11750, "######..."}, // on its way back
		{12000, "###.#####"}, // the next period's first second
	};
	for (const auto &f : frames) {
		scene.draw_at(f.now);
		std::string row;
		for (int x = 128; x <= 136; x++)
			row += scene.pixel(x, 8) == RGBA{255, 255, 255, 255} ? '#' : '.';
		EXPECT_EQ(row, f.row) << "at " << f.now;
	}
}
