// The graphics core in a real window: window sizes and their log lines, the scissor box,
// letter-box bars, blending and render targets with the graphics mutex.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_display.h"
#include "gl_window.h"
#include "sprock/gfx.h"
#include "sprock/gl.h"
#include "sprock/image.h"
#include "sprock/primitives.h"
#include "sprock/sprock.h"

namespace gfx_test {

using namespace tav::gfx;
using test_support::black;
using test_support::GL_Window;
using test_support::red;
using test_support::RGBA;
using test_support::white;

namespace {

// Starts a window with info messages echoed, and keeps what was logged.
struct Logged_Window {
	std::unique_ptr<GL_Window> window;
	std::string log;

	Logged_Window(tav::util::Size<int> size, std::vector<std::string> args, tav::util::Size<int> minimum = {-1, -1})
	{
		testing::internal::CaptureStdout();
		try {
			// The callback sets error level 2 so that info lines reach stdout, and passes the
			// minimum window size. {-1, -1} is the default minimum.
			window = std::make_unique<GL_Window>(size, tav::util::Size<int>(144, 81), args, [minimum] {
				tav::sprock::error_level = 2;
				set_minimum_window_size(minimum);
			});
		}
		catch (...) {
			// GetCapturedStdout also ends the capture, so it must run before rethrowing. Otherwise
			// stdout stays captured for later tests.
			log = testing::internal::GetCapturedStdout();
			throw;
		}
		log = testing::internal::GetCapturedStdout();
	}
};

int thread_try_lock(void *mutex)
{
	// SDL_TryLockMutex returns 0 when it got the lock. The lock is released at once so the probe
	// leaves the mutex as it found it. The result becomes the thread's exit code.
	int result = SDL_TryLockMutex(static_cast<SDL_mutex *>(mutex));
	if (result == 0) {
		SDL_UnlockMutex(static_cast<SDL_mutex *>(mutex));
	}
	return result;
}

// Whether another thread could take the graphics mutex now.
bool mutex_free()
{
	// The probe runs on a new thread because SDL mutexes are recursive. The thread that already
	// holds the lock could take it again and would always read it as free.
	SDL_Thread *thread = SDL_CreateThread(thread_try_lock, "try_lock", internal::gfx_context.mutex);
	// The result starts non-zero, so the mutex reads as free only when the thread reports 0.
	int result = -1;
	SDL_WaitThread(thread, &result);
	return result == 0;
}

} // namespace

TEST(Window_GL, automatic_size_is_the_comfortable_multiple_of_the_virtual_screen)
{
	GL_Window window({-1, -1}, {144, 81});
	GL_WINDOW_SKIP_IF_NO_DISPLAY(window);
	// The test display (Xvfb's screen of 1280 x 1024): seven eighths of it is 1120 x 896, and 7
	// is the largest whole factor of 144 x 81 inside.
	ASSERT_EQ(get_desktop_resolution(), (Size<int>(1280, 1024))) << "run under xvfb-run -s \"-screen 0 1280x1024x24\"";
	// 144 * 7 = 1008 and 81 * 7 = 567.
	EXPECT_EQ(tav::sprock::real_screen_size, (Size<int>(1008, 567)));
	EXPECT_EQ(tav::sprock::screen_size, (Size<int>(144, 81)));
	EXPECT_FLOAT_EQ(tav::sprock::scale, 7.0f);
	int x, y;
	SDL_GetWindowPosition(internal::gfx_context.window, &x, &y);
	EXPECT_EQ(y, 171); // three quarters of the way to the middle: (1024 - 567) / 2 = 228, times 0.75
	EXPECT_TRUE(internal::gfx_context.inited);
	EXPECT_TRUE(tav::sprock::opengl);
	EXPECT_NE(tav::sprock::default_shader, nullptr);
	EXPECT_EQ(tav::sprock::current_shader, tav::sprock::default_shader);
	EXPECT_NE(tav::sprock::model_shader, nullptr);
	ASSERT_NE(internal::gfx_context.work_image, nullptr);
	// The work image is sized to the window, not to the virtual screen.
	EXPECT_EQ(internal::gfx_context.work_image->size, tav::sprock::real_screen_size);
}

TEST(Window_GL, start_logs_the_window_and_virtual_sizes)
{
	// 1152x648 is 144x81 at scale 8.
	Logged_Window started({1152, 648}, {});
	GL_WINDOW_SKIP_IF_NO_DISPLAY(*started.window);
	EXPECT_NE(started.log.find("Window size: 1152x648, scaled size: 144x81."), std::string::npos) << started.log;
}

TEST(Window_GL, a_scale_below_the_minimum_window_grows)
{
	// Scale 2 would give 288x162, which is below the 576x324 minimum. 576/144 = 4, so the scale
	// rises to 4.
	Logged_Window started({-1, -1}, {"+scale", "2"}, {576, 324});
	GL_WINDOW_SKIP_IF_NO_DISPLAY(*started.window);
	EXPECT_NE(started.log.find("Changing scale to 4 (2 too small!)"), std::string::npos) << started.log;
	EXPECT_EQ(tav::sprock::real_screen_size, (Size<int>(576, 324)));
	EXPECT_EQ(tav::sprock::screen_size, (Size<int>(144, 81)));
}

TEST(Window_GL, frames_keep_to_the_rate_of_the_display_the_window_is_on_whatever_size_was_asked)
{
	struct Case {
		const char *start;
		Size<int> window;
		std::vector<std::string> args;
	};
	const Case cases[] = {
		{"a size chosen for the display", {-1, -1}, {}},
		{"a saved window size", {576, 324}, {}},
		// The window comes up on the display there is.
		{"a saved window size on an adapter that is gone", {576, 324}, {"+adapter", "1"}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.start);
		// The display and the window are made per case inside the loop body, so both are gone
		// before the next case starts.
		test::Fake_Display display(144);
		GL_Window window(c.window, {144, 81}, c.args);
		GL_WINDOW_SKIP_IF_NO_DISPLAY(window);
		EXPECT_EQ(tav::sprock::refresh_rate, 144);
	}
}

TEST(Render_State_GL, scissor_box_in_virtual_pixels)
{
	GL_Window window({1280, 720}, {144, 81});
	GL_WINDOW_SKIP_IF_NO_DISPLAY(window);
	ASSERT_FLOAT_EQ(tav::sprock::scale, 8.0f);
	clear({0, 0, 0, 255});
	// The box is given in virtual pixels, and the scale of 8 turns it into window pixels.
	set_scissor(10, 20, 30, 40);
	glClearColor_ptr(1, 0, 0, 1);
	// glClear honours the scissor, so only the box turns red.
	glClear_ptr(GL_COLOR_BUFFER_BIT);
	// The box is x 80..319 and, from the top, y 160..479 (OpenGL's y 240, height 320).
	EXPECT_EQ(window.pixel(80, 160), red);
	EXPECT_EQ(window.pixel(319, 479), red);
	EXPECT_EQ(window.pixel(200, 300), red);
	EXPECT_EQ(window.pixel(79, 300), black);
	EXPECT_EQ(window.pixel(320, 300), black);
	EXPECT_EQ(window.pixel(200, 159), black);
	EXPECT_EQ(window.pixel(200, 480), black);

	// clear() reaches the whole window and leaves the letter-boxed scissor on.
	clear({0, 0, 255, 255});
	EXPECT_EQ(window.pixel(0, 0), (RGBA{0, 0, 255, 255}));
	EXPECT_EQ(window.pixel(1279, 719), (RGBA{0, 0, 255, 255}));
	unset_scissor();
	glClearColor_ptr(0, 1, 0, 1);
	glClear_ptr(GL_COLOR_BUFFER_BIT);
	// Without the scissor, the clear covers the window's centre as well.
	EXPECT_EQ(window.pixel(640, 360), (RGBA{0, 255, 0, 255}));
}

TEST(Render_State_GL, letter_box_bars_stay_black)
{
	// 1000 x 400 is wider than 16:9: the 144 x 81 screen is centred with bars left and right.
	GL_Window window({1000, 400}, {144, 81});
	GL_WINDOW_SKIP_IF_NO_DISPLAY(window);
	ASSERT_EQ(tav::sprock::screen_size, (Size<int>(144, 81)));
	ASSERT_EQ(tav::sprock::screen_offset, (Point<int>(143, 0)));
	clear({0, 0, 0, 255});
	// The rectangle starts off-screen and is larger than the screen. Only the screen area may turn
	// white.
	draw_filled_rectangle(tav::sprock::white, {-50, -50}, {300, 200});
	EXPECT_EQ(window.pixel(142, 200), black);
	EXPECT_EQ(window.pixel(143, 200), white);
	EXPECT_EQ(window.pixel(500, 399), white);
	// The right edge is found from the scale rather than hard-coded. The pixel one past the edge
	// is checked so that rounding of the edge cannot fail the test.
	int right = 143 + (int)(144 * tav::sprock::scale);
	EXPECT_EQ(window.pixel(right - 1, 200), white);
	EXPECT_EQ(window.pixel(right + 1, 200), black);
	EXPECT_EQ(window.pixel(999, 0), black);
}

TEST(Render_State_GL, blending_is_premultiplied_over)
{
	GL_Window window({144, 81}, {144, 81});
	GL_WINDOW_SKIP_IF_NO_DISPLAY(window);
	clear({0, 0, 0, 255});
	draw_filled_rectangle(tav::sprock::white, {0, 0}, {144, 81});
	draw_filled_rectangle({128, 0, 0, 128}, {10, 10}, {10, 10});
	RGBA over = window.pixel(15, 15);
	// {128, 0, 0, 128} is premultiplied half-alpha red. Over white, red is 128 + 255 * (1 -
	// 128/255) = 255, and green and blue are 255 * 127/255 = 127.
	EXPECT_EQ(over.r, 255);
	EXPECT_NEAR(over.g, 127, 1);
	EXPECT_NEAR(over.b, 127, 1);

	enable_blending(false);
	EXPECT_FALSE(is_blending_enabled());
	draw_filled_rectangle({128, 0, 0, 128}, {30, 10}, {10, 10});
	// With blending off, the colour's red, green and blue are written unmixed.
	EXPECT_EQ(window.pixel(35, 15), (RGBA{128, 0, 0, 255}));
	enable_blending(true);

	set_blend_mode(BLEND_ONE, BLEND_ZERO);
	// ONE, ZERO makes the source replace the destination, whatever its alpha.
	draw_filled_rectangle({0, 0, 200, 128}, {50, 10}, {10, 10});
	EXPECT_EQ(window.pixel(55, 15), (RGBA{0, 0, 200, 255}));
}

TEST(Render_Target_GL, drawing_goes_to_the_image_while_the_mutex_is_held)
{
	GL_Window window({144, 81}, {144, 81});
	GL_WINDOW_SKIP_IF_NO_DISPLAY(window);
	clear({0, 0, 0, 255});
	Image a(Size<int>(64, 64));
	Image b(Size<int>(32, 32));
	EXPECT_TRUE(mutex_free());

	// Setting an image as the target takes the graphics mutex from this thread. It is held until
	// the target returns to the back buffer.
	set_target_image(&a);
	EXPECT_EQ(get_target_image(), &a);
	EXPECT_FALSE(mutex_free());
	clear({0, 0, 0, 0});
	draw_filled_rectangle({0, 255, 0, 255}, {0, 0}, {8, 4});
	// Here window.pixel reads from the target image. The rest of the image keeps the transparent
	// clear.
	EXPECT_EQ(window.pixel(0, 0), (RGBA{0, 255, 0, 255}));
	EXPECT_EQ(window.pixel(7, 3), (RGBA{0, 255, 0, 255}));
	EXPECT_EQ(window.pixel(8, 3), (RGBA{0, 0, 0, 0}));
	// On an image the scissor counts image pixels from its top-left.
	set_scissor(0, 0, 16, 16);
	glClearColor_ptr(1, 0, 0, 1);
	glClear_ptr(GL_COLOR_BUFFER_BIT);
	EXPECT_EQ(window.pixel(15, 15), red);
	EXPECT_EQ(window.pixel(16, 15), (RGBA{0, 0, 0, 0}));
	EXPECT_EQ(window.pixel(15, 16), (RGBA{0, 0, 0, 0}));

	// Moving from one image to another keeps the mutex held.
	set_target_image(&b);
	EXPECT_EQ(get_target_image(), &b);
	EXPECT_FALSE(mutex_free());
	set_target_backbuffer();
	EXPECT_EQ(get_target_image(), nullptr);
	EXPECT_TRUE(mutex_free());

	// The window shows the target image's picture the right way up.
	a.draw({0, 0});
	EXPECT_EQ(window.pixel(0, 0), red);
	EXPECT_EQ(window.pixel(15, 15), red);
	EXPECT_EQ(window.pixel(20, 2), black);
}

TEST(Render_Target_GL, a_new_target_leaves_the_bound_one_bound)
{
	GL_Window window({144, 81}, {144, 81});
	GL_WINDOW_SKIP_IF_NO_DISPLAY(window);
	Image a(Size<int>(16, 16));
	set_target_image(&a);
	GLuint bound = bound_fbo;
	// Creating another image while `a` is the target must leave `a`'s framebuffer bound. The clear
	// that follows still reaches `a`.
	Image b(Size<int>(8, 8));
	EXPECT_EQ(bound_fbo, bound);
	clear({0, 0, 255, 255});
	EXPECT_EQ(window.pixel(15, 15), (RGBA{0, 0, 255, 255}));
	// Returning to the back buffer releases the graphics mutex before the window closes.
	set_target_backbuffer();
}

} // namespace gfx_test
