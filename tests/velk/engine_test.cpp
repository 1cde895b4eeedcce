// The whole engine under Xvfb: start, loop and end, the corner triangle over a fade, F12 and closing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine_harness.h"
#include "fake_display.h"
#include "harness_map.h"
#include "sprock/gfx.h"
#include "sprock/pixel_font.h"
#include "sprock/sprock.h"
#include "velk/globals.h"
#include "velk/main.h"
#include "velk/omnipresent.h"

using test::push_key;

TEST(Engine_GL, real_loop_runs_until_the_window_closes_and_then_ends_the_engine)
{
	test::Engine_Harness harness;
	RUN_HARNESS_OR_SKIP(harness, 90);
	EXPECT_GE(harness.get_ticks_run(), 90);
	EXPECT_GT(harness.get_frames_drawn(), 0);
	// The engine is gone with its globals, and a second run starts again from nothing.
	EXPECT_EQ(velk::globals, nullptr);
	EXPECT_EQ(velk::get_running_loop(), nullptr);
	test::Engine_Harness again;
	ASSERT_TRUE(again.run(10)) << again.why();
	EXPECT_GE(again.get_ticks_run(), 10);
}

TEST(Engine_GL, frame_shows_the_corner_triangle_over_a_scripted_fade)
{
	test::Engine_Harness harness;
	const SDL_Color blue = {0, 0, 255, 255};
	velk::Ticks fade_start = -1;
	harness.at_tick(30, [&] {
		fade_start = velk::Globals::get_ticks();
		velk::globals->omnipresent_game->start_fade(blue, 0, 1000);
	});
	// A stalled loop may have run the ticks after the fade's start quicker than the fade: wait out
	// its time, so the last frame is drawn after the fade is over.
	harness.at_tick(110, [&] {
		while (velk::Globals::get_ticks() < fade_start + 1100) {
			SDL_Delay(5);
		}
	});
	for (int tick : {20, 60, 120}) {
		harness.capture_after_tick(tick);
	}
	RUN_HARNESS_OR_SKIP(harness, 130);
	ASSERT_GE(fade_start, 0);

	// The fade's strength follows the game clock (a slow machine may run many ticks at once, and
	// take a while over one frame): it lies between its values when the frame began and ended.
	auto strength_at = [&](velk::Ticks clock) { return std::clamp((clock - fade_start) / 1000.0, 0.0, 1.0); };
	for (int tick : {20, 60, 120}) {
		const test::Captured_Frame &frame = harness.frame(tick);
		int low = static_cast<int>(255 * strength_at(frame.clock)) - 2;
		int high = static_cast<int>(255 * strength_at(frame.shown_clock)) + 2;
		SCOPED_TRACE("frame after tick " + std::to_string(frame.tick) + ", drawn from " + std::to_string(frame.clock) +
			" to " + std::to_string(frame.shown_clock) + " ms, fade from " + std::to_string(fade_start) + " ms");
		test_support::RGBA middle = frame.view_pixel(72, 40);
		EXPECT_GE(middle.b, low);
		EXPECT_LE(middle.b, high);
		EXPECT_EQ(middle.r, 0);
		// The half-red triangle in the top-left corner is drawn over the fade.
		test_support::RGBA corner = frame.view_pixel(1, 1);
		EXPECT_NEAR(corner.r, 127, 2);
		EXPECT_GE(corner.b, low / 2 - 1);
		EXPECT_LE(corner.b, high / 2 + 1);
		EXPECT_EQ(frame.view_pixel(11, 11).r, 0) << "past the diagonal";
	}
	EXPECT_EQ(harness.frame(120).view_pixel(72, 40).b, 255) << "a finished fade stays";
}

TEST(Engine_GL, frames_are_held_to_the_rate_of_the_display_the_window_is_on_as_it_changes)
{
	test::Fake_Display display(144);
	test::Engine_Harness harness;
	std::vector<float> rates;
	auto note_rate = [&] { rates.push_back(velk::get_running_loop()->get_display_rate()); };
	harness.at_tick(5, [&] {
		note_rate();
		display.set_refresh_rate(75);
		test::push_window_event(SDL_WINDOWEVENT_DISPLAY_CHANGED);
	});
	harness.at_tick(15, [&] {
		note_rate();
		display.set_refresh_rate(1000);
		test::push_window_event(SDL_WINDOWEVENT_DISPLAY_CHANGED);
	});
	harness.at_tick(25, note_rate);
	RUN_HARNESS_OR_SKIP(harness, 30);
	// The window's display, then the one it was moved to, then one whose rate makes no sense.
	EXPECT_EQ(rates, (std::vector<float>{144, 75, 60}));
}

TEST(Engine_GL, f12_reloads_the_translations_of_the_current_language)
{
	test::Engine_Harness harness;
	std::string before, after;
	harness.at_tick(10, [&] {
		before = velk::translate(1);
		velk::globals->language = "French";
		push_key(SDLK_F12);
	});
	harness.at_tick(30, [&] { after = velk::translate(1); });
	RUN_HARNESS_OR_SKIP(harness, 40);
	EXPECT_EQ(before, "Harness");
	EXPECT_EQ(after, "Harnais");
}

TEST(Engine_GL, start_without_a_main_font_says_so_in_a_message_box_and_fails)
{
	if (!getenv("DISPLAY")) {
		SKIP_OR_FAIL("no display");
	}
	test::Engine_Harness harness;
	harness.make_fonts = false;
	EXPECT_FALSE(harness.run(10));
	EXPECT_EQ(harness.why(), "Fatal Error: data/gfx/fonts/font.ttf not found! Aborting.");
	EXPECT_EQ(velk::globals, nullptr);
}

TEST(Engine_GL, lost_and_found_context_remakes_the_fonts_and_images_and_drawing_goes_on)
{
	test::Engine_Harness harness;
	const SDL_Color green = {0, 255, 0, 255};
	bool lost_cleared = false;
	bool found_remade = false;
	tav::gfx::Pixel_Font *old_bold = nullptr;
	harness.at_tick(20, [&] {
		old_bold = velk::globals->bold_font.get();
		tav::gfx::internal::handle_lost_device(true, false);
		lost_cleared = !velk::globals->bold_font && !velk::globals->work_image && !velk::globals->noise_image &&
			!tav::sprock::font;
		tav::gfx::internal::handle_found_device(true, false);
		found_remade = velk::globals->bold_font && velk::globals->work_image && velk::globals->noise_image &&
			tav::sprock::font;
		velk::globals->omnipresent_game->start_fade(green, 0, 0);
	});
	harness.capture_after_tick(40);
	RUN_HARNESS_OR_SKIP(harness, 200);
	EXPECT_NE(old_bold, nullptr);
	EXPECT_TRUE(lost_cleared);
	EXPECT_TRUE(found_remade);
	const test::Captured_Frame &frame = harness.frame(40);
	EXPECT_EQ(frame.view_pixel(72, 40), (test_support::RGBA{0, 255, 0, 255}));
	EXPECT_NEAR(frame.view_pixel(1, 1).r, 127, 2);
}
