// A real window with the graphics core started in it, for tests that check pixels.
#include "gl_window.h"

#include <SDL_opengl.h>
#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "sprock/error.h"
#include "sprock/gfx.h"
#include "sprock/image.h"
#include "sprock/sprock.h"

// LeakSanitizer's interface exists only in sanitized builds; a plain build has nothing to pause.
#if defined(__SANITIZE_ADDRESS__)
#define FERROWYN_LEAK_CHECKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
// GCC defines __SANITIZE_ADDRESS__, while Clang reports its sanitizers only through __has_feature,
// so both checks are needed.
#define FERROWYN_LEAK_CHECKS 1
#endif
#endif
#ifdef FERROWYN_LEAK_CHECKS
#include <sanitizer/lsan_interface.h>
#endif

namespace test_support {

namespace {

// Allocations made while one lives are not reported as leaks (no-op without the sanitizer).
class Leak_Check_Pause {
public:
#ifdef FERROWYN_LEAK_CHECKS
	// LeakSanitizer's disable and enable calls nest, so each pause ends with its own enable. The
	// deleted copy operations keep one pause from enabling twice.
	Leak_Check_Pause() { __lsan_disable(); }
	~Leak_Check_Pause() { __lsan_enable(); }
#else
	Leak_Check_Pause() {}
#endif
	Leak_Check_Pause(const Leak_Check_Pause &) = delete;
	Leak_Check_Pause &operator=(const Leak_Check_Pause &) = delete;
};

} // namespace

void pin_loaded_libraries()
{
	// RTLD_NOLOAD only takes another reference to a library that is already loaded, and
	// RTLD_NODELETE keeps that library mapped after its last dlclose.
	dl_iterate_phdr(
		[](dl_phdr_info *info, size_t, void *) {
			// The main program's entry has an empty name and is skipped.
			if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0') {
				dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
			}
			// Returning zero continues the walk over every loaded object.
			return 0;
		},
		nullptr);
}

std::ostream &operator<<(std::ostream &out, const RGBA &c)
{
	// The channels are ints, so they print as numbers rather than as characters.
	return out << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

// The pointers point into storage's strings, so storage must outlive the result and keep its size.
// The trailing null gives the conventional argv[argc] == nullptr.
std::vector<char *> make_argv(std::vector<std::string> &storage)
{
	std::vector<char *> argv;
	for (std::string &s : storage) {
		argv.push_back(s.data());
	}
	argv.push_back(nullptr);
	return argv;
}

GL_Window::GL_Window(tav::util::Size<int> window, tav::util::Size<int> virtual_screen,
	std::vector<std::string> extra_args, std::function<void()> before_start)
{
	// The early return leaves started false, so ok() reports this reason and the destructor does
	// nothing.
	if (getenv("DISPLAY") == nullptr) {
		reason = "no DISPLAY: run the GL tests under xvfb-run";
		return;
	}
	tav::sprock::set_default_settings();
	tav::sprock::window_title = "Ferrowyn test";
	args = {"ferrowyn_test"};
	// A size that is not positive leaves out the switches, so the graphics core chooses the size.
	if (window.w > 0 && window.h > 0) {
		args.insert(args.end(), {"+width", std::to_string(window.w), "+height", std::to_string(window.h)});
	}
	args.insert(args.end(), extra_args.begin(), extra_args.end());
	argv = make_argv(args);
	// The count excludes the trailing null.
	tav::sprock::argc = (int)args.size();
	tav::sprock::argv = argv.data();

	int video;
	{
		// SDL's video opens a D-Bus connection that D-Bus never frees.
		Leak_Check_Pause dbus;
		// The pause ends at the closing brace, so only SDL video's own start goes unreported.
		video = SDL_InitSubSystem(SDL_INIT_VIDEO);
	}
	if (video != 0) {
		reason = std::string("SDL video: ") + SDL_GetError();
		return;
	}
	tav::gfx::static_start();
	if (before_start) {
		before_start();
	}
	// A constructor that throws gets no destructor call, so a failed start undoes the static start
	// and SDL video here before it rethrows.
	try {
		tav::gfx::start(virtual_screen.w, virtual_screen.h, true, -1, -1);
	}
	catch (tav::util::Error &e) {
		tav::gfx::static_end();
		SDL_QuitSubSystem(SDL_INIT_VIDEO);
		throw std::runtime_error("graphics start failed: " + e.error_message);
	}
	// This runs after start, so the driver that start loaded is among the pinned libraries.
	pin_loaded_libraries();
	started = true;
}

GL_Window::~GL_Window()
{
	if (!started) {
		return;
	}
	// The back buffer is made the target again in case a test left an image as the target.
	tav::gfx::set_target_backbuffer();
	tav::gfx::end();
	tav::gfx::static_end();
	// A full quit also closes the D-Bus connection SDL's video opens (it would leak).
	SDL_Quit();
	// The platform's argument pointers point into this object's storage, so they are cleared
	// before that storage goes.
	tav::sprock::argc = 0;
	tav::sprock::argv = nullptr;
}

int GL_Window::target_height() const
{
	tav::gfx::Image *target = tav::gfx::get_target_image();
	// With no image as the target, the window's real screen size is the height.
	return target != nullptr ? target->size.h : tav::sprock::real_screen_size.h;
}

std::vector<unsigned char> GL_Window::read(int x, int y, int w, int h) const
{
	return read_target(x, y, w, h);
}

RGBA GL_Window::pixel(int x, int y) const
{
	return target_pixel(x, y);
}

std::vector<unsigned char> read_target(int x, int y, int w, int h)
{
	using Read_Pixels = void(APIENTRY *)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void *);
	// The function is fetched from the current context on every call, so this works for a context
	// started any way.
	auto read_pixels = reinterpret_cast<Read_Pixels>(SDL_GL_GetProcAddress("glReadPixels"));
	if (read_pixels == nullptr) {
		throw std::runtime_error("glReadPixels is missing");
	}
	tav::gfx::Image *target = tav::gfx::get_target_image();
	int target_h = target != nullptr ? target->size.h : tav::sprock::real_screen_size.h;
	std::vector<unsigned char> bottom_up((size_t)w * h * 4);
	// OpenGL counts rows from the bottom, so the read starts at target_h - y - h: in an 81-high
	// target, y 10 and h 5 read GL rows 66 to 70, which are top rows 14 to 10.
	read_pixels(x, target_h - y - h, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bottom_up.data());
	std::vector<unsigned char> rows((size_t)w * h * 4);
	// Row r of the result takes row h - 1 - r of the read, so row 0 becomes the top row.
	for (int r = 0; r < h; r++) {
		std::copy_n(bottom_up.begin() + (size_t)(h - 1 - r) * w * 4, (size_t)w * 4, rows.begin() + (size_t)r * w * 4);
	}
	return rows;
}

RGBA target_pixel(int x, int y)
{
	std::vector<unsigned char> p = read_target(x, y, 1, 1);
	return {p[0], p[1], p[2], p[3]};
}

Read_Frame::Read_Frame(int x, int y, int w, int h) : origin{x, y}, size{w, h}, px(read_target(x, y, w, h)) {}

Read_Frame Read_Frame::whole_target()
{
	tav::gfx::Image *target = tav::gfx::get_target_image();
	const tav::util::Size<int> whole = target != nullptr ? target->size : tav::sprock::real_screen_size;
	return Read_Frame(0, 0, whole.w, whole.h);
}

RGBA Read_Frame::at(int x, int y) const
{
	// The coordinates are the target's, so the origin is subtracted; x and y must lie inside the
	// rectangle that was read.
	const size_t i = (static_cast<size_t>(y - origin.y) * size.w + (x - origin.x)) * 4;
	return {px[i], px[i + 1], px[i + 2], px[i + 3]};
}

bool Read_Frame::differs(int x, int y, RGBA colour) const
{
	const RGBA c = at(x, y);
	// Alpha is ignored, so only red, green and blue can make a pixel differ.
	return c.r != colour.r || c.g != colour.g || c.b != colour.b;
}

int Read_Frame::count_differing(tav::util::Rectangle<int> r, RGBA colour) const
{
	int n = 0;
	// The rectangle r must lie inside the rectangle that was read.
	for (int y = r.y; y < r.y + r.h; y++)
		for (int x = r.x; x < r.x + r.w; x++)
			n += differs(x, y, colour) ? 1 : 0;
	return n;
}

tav::util::Rectangle<int> Read_Frame::differing_box(RGBA colour) const
{
	// The box starts inverted, with left past the right edge and right before the left edge, so
	// the first differing pixel sets all four bounds.
	int left = origin.x + size.w, top = origin.y + size.h, right = origin.x - 1, bottom = origin.y - 1;
	for (int y = origin.y; y < origin.y + size.h; y++)
		for (int x = origin.x; x < origin.x + size.w; x++)
			if (differs(x, y, colour)) {
				left = std::min(left, x);
				right = std::max(right, x);
				top = std::min(top, y);
				bottom = std::max(bottom, y);
			}
	// If right is still less than left, no pixel differed, and the result is an empty box at the
	// origin.
	if (right < left)
		return {origin.x, origin.y, 0, 0};
	// The bounds are inclusive, so differing pixels at x 3 and x 7 give a width of 5.
	return {left, top, right - left + 1, bottom - top + 1};
}

} // namespace test_support
