// Stencil modes in a real window: every operation a mode names reaches the stencil buffer,
// the one that writes zero included.
#include <gtest/gtest.h>

#include <SDL_opengl.h>

#include "gl_window.h"
#include "sprock/gfx.h"
#include "sprock/primitives.h"
#include "sprock/sprock.h"

namespace stencil_gl_test {

using namespace tav::gfx;
using test_support::GL_Window;

namespace {

// The stencil value of one pixel, rows from the top.
int stencil_at(int x, int y)
{
	using Read_Pixels = void(APIENTRY *)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void *);
	auto read_pixels = reinterpret_cast<Read_Pixels>(SDL_GL_GetProcAddress("glReadPixels"));
	unsigned char value = 0xAA;
	read_pixels(x, tav::sprock::real_screen_size.h - 1 - y, 1, 1, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, &value);
	return value;
}

} // namespace

TEST(Stencil_GL, each_operation_of_a_mode_changes_the_stencil_where_drawing_passes)
{
	GL_Window window({64, 32}, {64, 32}, {}, [] { tav::sprock::create_stencil_buffer = true; });
	GL_WINDOW_SKIP_IF_NO_DISPLAY(window);
	struct Case {
		const char *name;
		Stencil_Op op;
		int before, after;
	};
	// The reference value is 9 throughout.
	const Case cases[] = {
		{"keep", STENCILOP_KEEP, 5, 5},
		{"zero", STENCILOP_ZERO, 5, 0},
		{"replace", STENCILOP_REPLACE, 5, 9},
		{"increase, saturating", STENCILOP_INCRSAT, 255, 255},
		{"decrease, saturating", STENCILOP_DECRSAT, 0, 0},
		{"invert", STENCILOP_INVERT, 5, 250},
		{"increase, wrapping", STENCILOP_INCR, 255, 0},
		{"decrease, wrapping", STENCILOP_DECR, 0, 255},
		{"increase", STENCILOP_INCR, 5, 6},
		{"decrease", STENCILOP_DECRSAT, 5, 4},
	};
	enable_stencil(true);
	enable_colour_write(false);
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// Another mode first, so a mode that is not taken shows as that one's result.
		set_stencil_mode(COMPARE_ALWAYS, STENCILOP_KEEP, STENCILOP_KEEP, STENCILOP_REPLACE, 77, 0xFF);
		clear_stencil_buffer(c.before);
		set_stencil_mode(COMPARE_ALWAYS, STENCILOP_KEEP, STENCILOP_KEEP, c.op, 9, 0xFF);
		draw_filled_rectangle(tav::sprock::white, {0, 0}, {32, 32});
		EXPECT_EQ(stencil_at(8, 8), c.after);
		EXPECT_EQ(stencil_at(48, 8), c.before) << "outside the drawing";
	}
	enable_colour_write(true);
	enable_stencil(false);
}

} // namespace stencil_gl_test
