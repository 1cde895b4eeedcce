// A real window with the graphics core started in it, for tests that check pixels.
//
// Use it from a test suite whose name ends in "_GL" (CTest then labels it "gl" and it runs
// under Xvfb with Mesa's software OpenGL):
//
//     TEST(Image_GL, draws_scaled) {
//         test_support::GL_Window window({1584, 891}, {144, 81});  // window, virtual screen
//         GL_WINDOW_SKIP_IF_NO_DISPLAY(window);
//         tav::gfx::clear({0, 0, 0, 255});
//         ... draw ...
//         EXPECT_EQ(window.pixel(5, 5), (test_support::RGBA{255, 0, 0, 255}));
//     }
//
// The constructor resets the settings block, starts SDL video and the graphics core
// (static_start, start) with "+width"/"+height" so the window has exactly the asked size;
// the destructor ends both. pixel() and read() read the current render target (the window's
// back buffer, or an image made the target) with glReadPixels, which the platform's function
// table leaves out on purpose: the fixture fetches it itself. Coordinates count rows from the
// top, like every drawing call.
#pragma once

#include <SDL.h>

#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "skip.h"
#include "sprock/geometry.h"

namespace test_support {

struct RGBA {
	int r = 0, g = 0, b = 0, a = 0;
	bool operator==(const RGBA &o) const = default;
};
std::ostream &operator<<(std::ostream &out, const RGBA &c);

// Opaque colours as a pixel reads back...
inline constexpr RGBA black{0, 0, 0, 255};
inline constexpr RGBA white{255, 255, 255, 255};
inline constexpr RGBA red{255, 0, 0, 255};
inline constexpr RGBA green{0, 255, 0, 255};
inline constexpr RGBA blue{0, 0, 255, 255};
inline constexpr RGBA yellow{255, 255, 0, 255};
// ...and as the drawing calls take them.
inline constexpr SDL_Color white_colour{255, 255, 255, 255};
inline constexpr SDL_Color red_colour{255, 0, 0, 255};
inline constexpr SDL_Color blue_colour{0, 0, 255, 255};

class GL_Window {
public:
	// A window size of (-1, -1) lets the graphics core choose. extra_args are appended to
	// the platform's argument list (e.g. "+scale", "2"); before_start runs after the settings
	// block is reset and before the graphics start (to set error_level, limits, ...).
	GL_Window(tav::util::Size<int> window, tav::util::Size<int> virtual_screen,
		std::vector<std::string> extra_args = {}, std::function<void()> before_start = {});
	~GL_Window();
	GL_Window(const GL_Window &) = delete;
	GL_Window &operator=(const GL_Window &) = delete;

	// False when no display was reachable (no DISPLAY, SDL video failed); why() says why.
	bool ok() const { return started; }
	const std::string &why() const { return reason; }

	// One pixel of the current target, x from the left and y from the top.
	RGBA pixel(int x, int y) const;
	// A rectangle of the current target, rows from the top, 4 bytes R, G, B, A per pixel.
	std::vector<unsigned char> read(int x, int y, int w, int h) const;
	// The height of the current target (the window, or the target image).
	int target_height() const;

private:
	bool started = false;
	std::string reason;
	std::vector<std::string> args;
	std::vector<char *> argv;
};

// A rectangle of the current render target of whatever context is current (for tests that
// start the graphics some other way), rows from the top, 4 bytes R, G, B, A per pixel.
std::vector<unsigned char> read_target(int x, int y, int w, int h);
RGBA target_pixel(int x, int y);

// A rectangle of the current render target read back (the window's back buffer, or an image made the
// target), rows from the top, and which of its pixels differ from a colour (the one a frame was cleared
// to, say). Coordinates are the target's.
class Read_Frame {
public:
	Read_Frame(int x, int y, int w, int h);
	// The whole target.
	static Read_Frame whole_target();

	RGBA at(int x, int y) const;
	bool differs(int x, int y, RGBA colour) const;
	// The pixels of a rectangle of it that differ from colour.
	int count_differing(tav::util::Rectangle<int> r, RGBA colour) const;
	int count_differing(RGBA colour) const { return count_differing(rectangle(), colour); }
	// The smallest rectangle holding every pixel that differs from colour; 0 wide and high when none does.
	tav::util::Rectangle<int> differing_box(RGBA colour) const;
	tav::util::Rectangle<int> rectangle() const { return {origin, size}; }

private:
	tav::util::Point<int> origin;
	tav::util::Size<int> size;
	std::vector<unsigned char> px;
};

// Keeps every library loaded now (the OpenGL driver among them) in memory after SDL lets
// go of it, so a leak report at exit can still name the driver (and lsan.supp match it).
void pin_loaded_libraries();

// The platform's argument list made from strings (argv[0] is a program name).
std::vector<char *> make_argv(std::vector<std::string> &storage);

} // namespace test_support

// Skips the test when there is no display at all (a failure where skips are failures, see
// skip.h); a display that is there but gives no window fails the test.
#define GL_WINDOW_SKIP_IF_NO_DISPLAY(window)                                                                   \
	do {                                                                                                       \
		if (!(window).ok()) {                                                                                  \
			if (getenv("DISPLAY") == nullptr) {                                                                \
				SKIP_OR_FAIL((window).why());                                                                  \
			}                                                                                                  \
			GTEST_FAIL() << "no window: " << (window).why();                                                   \
		}                                                                                                      \
	} while (0)
