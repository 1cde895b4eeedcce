// The virtual screen's size, scale and bars for a window size, the mapping of pointer
// positions back onto it, and the display queries' pure parts.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "sprock/gfx.h"
#include "sprock/gl.h"
#include "sprock/sprock.h"
#include "wulx3/event.h"

namespace gfx_screen_test {

using namespace tav::gfx;
using tav::util::Point;
using tav::util::Size;

namespace {

// The first fields are inputs to layout_screen, and the rest are its expected results. `scissor`
// holds x, y, width and height in window pixels.
struct Layout_Case {
	const char *name;
	Size<int> window;
	bool integer = true;
	float border = 0.0f;
	bool dpad = false;
	Size<int> screen;
	float scale;
	Point<int> offset;
	int scissor[4];
	bool dpad_below = false;
};

// Every row requests 144x81. For example, full_hd: 1920/12 = 160 and 1080/12 = 90, so the screen
// grows to 160x90 at scale 12. In tv_safe_border, 5% of 1920x1080 gives the 96x54 offset. The
// remaining 1728x972 box is 144x81 at scale 12. In two_by_one, 161x90 at 12 is 1932 wide, leaving
// (2160 - 1932) / 2 = 114 on each side.
const Layout_Case layout_cases[] = {
	{"full_hd", {1920, 1080}, true, 0, false, {160, 90}, 12, {0, 0}, {0, 0, 1920, 1080}},
	{"hd", {1280, 720}, true, 0, false, {160, 90}, 8, {0, 0}, {0, 0, 1280, 720}},
	{"comfortable_window", {1584, 891}, true, 0, false, {144, 81}, 11, {0, 0}, {0, 0, 1584, 891}},
	{"laptop", {1366, 768}, true, 0, false, {144, 81}, 1367.0f / 144, {0, 0}, {0, 0, 1366, 768}},
	{"four_by_three", {1024, 768}, true, 0, false, {144, 108}, 1025.0f / 144, {0, 0}, {0, 0, 1024, 768}},
	{"five_by_four", {1280, 1024}, true, 0, false, {144, 108}, 1281.0f / 144, {0, 31}, {0, 31, 1280, 960}},
	{"ultrawide", {2560, 1080}, true, 0, false, {144, 81}, 1081.0f / 81, {319, 0}, {319, 0, 1921, 1080}},
	{"sixteen_by_ten", {1920, 1200}, true, 0, false, {160, 100}, 12, {0, 0}, {0, 0, 1920, 1200}},
	{"two_by_one", {2160, 1080}, true, 0, false, {161, 90}, 12, {114, 0}, {114, 0, 1932, 1080}},
	{"free_factor", {1920, 1080}, false, 0, false, {144, 81}, 1921.0f / 144, {0, 0}, {0, 0, 1920, 1080}},
	{"window_is_request", {144, 81}, true, 0, false, {144, 81}, 1, {0, 0}, {0, 0, 144, 81}},
	{"tv_safe_border", {1920, 1080}, true, 0.05f, false, {144, 81}, 12, {96, 54}, {96, 54, 1728, 972}},
	{"room_below", {640, 960}, true, 0, true, {144, 108}, 641.0f / 144, {0, 119}, {0, 119, 640, 480}, true},
};

class Screen_Layout_Table : public testing::TestWithParam<Layout_Case> {};

} // namespace

TEST_P(Screen_Layout_Table, matches_the_expected_screen)
{
	const Layout_Case &c = GetParam();
	internal::Screen_Request request;
	request.window = c.window;
	// The requested virtual size is the same for every row, so only the table varies.
	request.requested = {144, 81};
	request.force_integer_scaling = c.integer;
	request.black_bar_percent = c.border;
	request.allow_dpad_below = c.dpad;
	internal::Screen_Layout got = internal::layout_screen(request);
	EXPECT_EQ(got.screen_size, c.screen);
	// The scale is a float, often a fraction such as 1367/144, so it is compared with a tolerance.
	EXPECT_NEAR(got.scale, c.scale, 1e-5);
	EXPECT_EQ(got.offset, c.offset);
	EXPECT_EQ(got.scissor_x, c.scissor[0]);
	EXPECT_EQ(got.scissor_y, c.scissor[1]);
	EXPECT_EQ(got.scissor_w, c.scissor[2]);
	EXPECT_EQ(got.scissor_h, c.scissor[3]);
	EXPECT_EQ(got.dpad_below, c.dpad_below);
}

// The lambda turns each row's name into its test name, so names must be unique and made only of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Windows, Screen_Layout_Table, testing::ValuesIn(layout_cases),
	[](const testing::TestParamInfo<Layout_Case> &info) { return std::string(info.param.name); });

TEST(Screen_Layout, a_minimised_window_keeps_the_screen)
{
	tav::sprock::set_default_settings();
	static_start();
	// The requested size is set directly before set_screen_size reads it.
	internal::core.scaled_w = 144;
	internal::core.scaled_h = 81;
	tav::sprock::real_screen_size = {1280, 720};
	set_screen_size({1280, 720});
	// A 1280x720 window gives 160x90 at scale 8, as in the hd row.
	ASSERT_EQ(tav::sprock::screen_size, (Size<int>(160, 90)));
	// A zero window size, as when minimised, must leave the previous screen size and scale in
	// place.
	set_screen_size({0, 0});
	EXPECT_EQ(tav::sprock::screen_size, (Size<int>(160, 90)));
	EXPECT_FLOAT_EQ(tav::sprock::scale, 8.0f);
	static_end();
}

TEST(Screen_Layout, default_matrices_put_virtual_pixels_on_window_pixels)
{
	static_start();
	// The arguments are the window size {1280, 720}, the offset {10, 20} and the scale 8.
	set_default_projection({1280, 720}, {10, 20}, 8.0f);
	glm::mat4 modelview, proj;
	get_matrices(modelview, proj);
	// The modelview scales virtual pixels by 8 and adds the offset. So (3, 4) lands at (34, 52),
	// and z is scaled by 8 too.
	glm::vec4 window = modelview * glm::vec4(3, 4, 1, 1);
	EXPECT_FLOAT_EQ(window.x, 10 + 8 * 3);
	EXPECT_FLOAT_EQ(window.y, 20 + 8 * 4);
	EXPECT_FLOAT_EQ(window.z, 8);
	glm::vec4 clip = proj * glm::vec4(0, 0, 0, 1);
	// The projection maps window pixels to clip space with y flipped. The top-left (0, 0) goes to
	// (-1, 1) and (1280, 720) goes to (1, -1).
	EXPECT_FLOAT_EQ(clip.x, -1);
	EXPECT_FLOAT_EQ(clip.y, 1);
	clip = proj * glm::vec4(1280, 720, 0.5f, 1);
	EXPECT_FLOAT_EQ(clip.x, 1);
	EXPECT_FLOAT_EQ(clip.y, -1);
	EXPECT_FLOAT_EQ(clip.z, -0.5f);
	static_end();
}

TEST(Screen_Layout, pointer_positions_map_onto_the_virtual_screen)
{
	tav::sprock::set_default_settings();
	tav::sprock::screen_size = {160, 90};
	tav::sprock::real_screen_size = {1280, 720};
	tav::sprock::scale = 8;
	tav::sprock::screen_offset = {0, 0};

	float x = 1000, y = 500;
	bool normalised = false;
	// Positions are window pixels minus the offset, divided by the scale. So 1000/8 = 125 and
	// 500/8 = 62.5. A false result means the point is on the screen.
	EXPECT_FALSE(internal::scale_mouse_position(x, y, normalised));
	EXPECT_FLOAT_EQ(x, 125);
	EXPECT_FLOAT_EQ(y, 62.5f);

	x = 0.5f;
	y = 0.5f;
	normalised = true;
	// Normalised input is first multiplied by the window size: 0.5 * 1280 / 8 = 80 and 0.5 * 720 /
	// 8 = 45. The flag is then cleared.
	EXPECT_FALSE(internal::scale_mouse_position(x, y, normalised));
	EXPECT_FLOAT_EQ(x, 80);
	EXPECT_FLOAT_EQ(y, 45);
	EXPECT_FALSE(normalised);

	// A click in the bar of a 2560 x 1080 window.
	tav::sprock::screen_size = {144, 81};
	tav::sprock::real_screen_size = {2560, 1080};
	tav::sprock::scale = 1081.0f / 81;
	tav::sprock::screen_offset = {319, 0};
	x = 100;
	y = 500;
	// The point x = 100 lies left of the 319-pixel bar, so the mapped x is negative and the call
	// returns true.
	EXPECT_TRUE(internal::scale_mouse_position(x, y, normalised));
	EXPECT_LT(x, 0);

	WULX_Event touch;
	touch.type = WULX_MOUSE_DOWN;
	touch.mouse.x = 0.5f;
	touch.mouse.y = 0.5f;
	touch.mouse.normalised = true;
	EXPECT_FALSE(internal::scale_mouse_event(&touch));
	EXPECT_FALSE(touch.mouse.normalised);
	// Half of 2560 is 1280. Subtracting the 319 offset and dividing by the scale gives the
	// expected virtual x.
	EXPECT_NEAR(touch.mouse.x, (1280 - 319) / (1081.0f / 81), 1e-3);
	WULX_Event key;
	key.type = WULX_KEY_DOWN;
	key.mouse.x = -5;
	// A key event is not a pointer event, so its mouse fields are left as they were.
	EXPECT_FALSE(internal::scale_mouse_event(&key));
	EXPECT_FLOAT_EQ(key.mouse.x, -5);
}

TEST(Display_Queries, comfortable_scale_fits_seven_eighths_of_the_desktop)
{
	// Seven eighths of 1920x1080 is 1680x945. Both 1680/144 and 945/81 are about 11.7, so the
	// whole factor is 11.
	EXPECT_EQ(internal::comfortable_scale({1920, 1080}, {144, 81}), 11);
	// Seven eighths of 1280x1024 is 1120x896. Here the width limits the factor: 1120/144 is about
	// 7.8.
	EXPECT_EQ(internal::comfortable_scale({1280, 1024}, {144, 81}), 7);
	// A desktop too small for the virtual screen still gives a window.
	EXPECT_EQ(internal::comfortable_scale({150, 90}, {144, 81}), 1);
	EXPECT_EQ(internal::comfortable_scale({0, 0}, {144, 81}), 1);
}

TEST(Display_Queries, video_modes_are_listed_once_in_the_current_orientation)
{
	std::vector<Size<int>> modes = {{1920, 1080}, {1080, 1920}, {1280, 720}, {1024, 1024}, {1280, 720}};
	Size<int> landscape(1920, 1080);
	// Each mode is turned to the orientation of the given size, and then repeats are dropped in
	// first-seen order. With a landscape size, 1080x1920 turns into 1920x1080 and disappears as a
	// repeat. Square modes are left as they are.
	std::vector<Size<int>> got = internal::distinct_video_modes(modes, &landscape);
	std::vector<Size<int>> expected = {{1920, 1080}, {1280, 720}, {1024, 1024}};
	EXPECT_EQ(got, expected);

	Size<int> portrait(1080, 1920);
	got = internal::distinct_video_modes(modes, &portrait);
	expected = {{1080, 1920}, {720, 1280}, {1024, 1024}};
	EXPECT_EQ(got, expected);

	// Without a current size, nothing is turned and only exact repeats are removed.
	got = internal::distinct_video_modes(modes, nullptr);
	expected = {{1920, 1080}, {1080, 1920}, {1280, 720}, {1024, 1024}};
	EXPECT_EQ(got, expected);
}

TEST(Render_State, enumerations_map_to_the_opengl_constants)
{
	EXPECT_EQ(internal::compare_func_to_gl(COMPARE_NEVER), (unsigned)GL_NEVER);
	EXPECT_EQ(internal::compare_func_to_gl(COMPARE_LESSEQUAL), (unsigned)GL_LEQUAL);
	EXPECT_EQ(internal::compare_func_to_gl(COMPARE_ALWAYS), (unsigned)GL_ALWAYS);
	// An out-of-range compare function gives 0.
	EXPECT_EQ(internal::compare_func_to_gl((Compare_Func)9), 0u);
	EXPECT_EQ(internal::stencil_op_to_gl(STENCILOP_INCRSAT), (unsigned)GL_INCR);
	EXPECT_EQ(internal::stencil_op_to_gl(STENCILOP_INCR), (unsigned)GL_INCR_WRAP);
	EXPECT_EQ(internal::stencil_op_to_gl(STENCILOP_DECR), (unsigned)GL_DECR_WRAP);
	// STENCILOP_ZERO maps to 0 because GL_ZERO is 0. Unknown stencil operations map to all ones,
	// which keeps them distinct from ZERO.
	EXPECT_EQ(internal::stencil_op_to_gl(STENCILOP_ZERO), 0u); // GL_ZERO
	EXPECT_EQ(internal::stencil_op_to_gl((Stencil_Op)0), 0xFFFFFFFFu);
	EXPECT_EQ(internal::stencil_op_to_gl((Stencil_Op)9), 0xFFFFFFFFu);
	EXPECT_EQ(internal::blend_mode_to_gl(BLEND_ZERO), (unsigned)GL_ZERO);
	EXPECT_EQ(internal::blend_mode_to_gl(BLEND_INVSRCALPHA), (unsigned)GL_ONE_MINUS_SRC_ALPHA);
}

TEST(Render_State, blending_flag_is_remembered_before_the_graphics_start)
{
	tav::sprock::set_default_settings();
	static_start();
	// Before the graphics start, blending reads as enabled, and the flag can still be changed and
	// read back.
	EXPECT_TRUE(is_blending_enabled());
	enable_blending(false);
	EXPECT_FALSE(is_blending_enabled());
	// Nothing else reaches OpenGL before the start.
	set_scissor(1, 2, 3, 4);
	clear({1, 2, 3, 4});
	clear_buffers();
	static_end();
}

} // namespace gfx_screen_test
