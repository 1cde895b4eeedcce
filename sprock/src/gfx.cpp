// Graphics start and end: the window, its OpenGL context, the palette, cursor and icon,
// and the display-mode queries.
#include "sprock/gfx.h"

#include <SDL_syswm.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "sprock/error.h"
#include "sprock/gl.h"
#include "sprock/image.h"
#include "sprock/primitives.h"
#include "sprock/shader.h"
#include "sprock/sprock.h"
#include "sprock/util.h"
#include "sprock/vertex_cache.h"

namespace tav::gfx {

namespace internal {
// Shared window and GL state. static_start resets it and end tears it down.
GFX_Context gfx_context;
Core_State core;
} // namespace internal

using namespace internal;

namespace {

// A valued switch: the integer after the first occurrence of name, or fallback.
int int_switch(const char *name, int fallback)
{
	// The switch needs a following argument. For example, "+scale 3" gives 3, and a non-number
	// gives 0 through strtol.
	int i = tav::util::check_args(tav::sprock::argc, tav::sprock::argv, name);
	if (i < 0 || i + 1 >= tav::sprock::argc) {
		return fallback;
	}
	return (int)strtol(tav::sprock::argv[i + 1], nullptr, 10);
}

// A square size does not count as landscape.
bool landscape(Size<int> s)
{
	return s.h < s.w;
}

// A surface that owns a copy of a pixel array turned top row first (the reader gives the
// bottom row first), with the byte order R, G, B, A.
SDL_Surface *surface_from_pixels(const unsigned char *pixels, Size<int> size)
{
	// Each row is copied on its own because the surface pitch can exceed w * 4. Row y takes source
	// row h − 1 − y.
	SDL_Surface *surface = SDL_CreateRGBSurfaceWithFormat(0, size.w, size.h, 32, SDL_PIXELFORMAT_ABGR8888);
	if (surface == nullptr) {
		return nullptr;
	}
	for (int y = 0; y < size.h; y++) {
		memcpy((Uint8 *)surface->pixels + y * surface->pitch, pixels + (size.h - 1 - y) * size.w * 4,
			size.w * 4);
	}
	return surface;
}

SDL_Surface *load_surface(const std::string &filename)
{
	Size<int> size;
	// The unique_ptr frees the reader's array on return, since the surface holds its own copy.
	std::unique_ptr<unsigned char[]> pixels(
		Image_Base::read_tga(filename, size, nullptr, nullptr, nullptr, nullptr, false));
	if (!pixels) {
		return nullptr;
	}
	return surface_from_pixels(pixels.get(), size);
}

void load_cursor()
{
	// The custom cursor is on unless the custom-cursor switch turns it off.
	core.use_custom_cursor = tav::util::bool_arg(true, tav::sprock::argc, tav::sprock::argv, "custom-cursor");
	if (!core.use_custom_cursor) {
		return;
	}
	try {
		core.mouse_cursor_surface = load_surface("gfx/images/ui/mouse_cursor.tga");
	}
	catch (tav::util::Error &e) {
		tav::util::infomsg(e.error_message + "\n");
	}
	if (core.mouse_cursor_surface != nullptr) {
		core.mouse_cursor = SDL_CreateColorCursor(core.mouse_cursor_surface, 0, 0);
	}
	// If either the image or the cursor failed, what was made is freed and the system cursor is
	// used.
	if (core.mouse_cursor == nullptr) {
		if (core.mouse_cursor_surface != nullptr) {
			SDL_FreeSurface(core.mouse_cursor_surface);
			core.mouse_cursor_surface = nullptr;
		}
		core.use_custom_cursor = false;
	}
}

void free_cursor()
{
	if (core.mouse_cursor != nullptr) {
		SDL_FreeCursor(core.mouse_cursor);
		core.mouse_cursor = nullptr;
	}
	if (core.mouse_cursor_surface != nullptr) {
		SDL_FreeSurface(core.mouse_cursor_surface);
		core.mouse_cursor_surface = nullptr;
	}
}

void build_builtin_shaders()
{
	auto *vertex = Shader::load_opengl_vertex_shader(internal::vertex_source_2d(), Shader::HIGH);
	auto *untextured = Shader::load_opengl_fragment_shader(internal::fragment_source_untextured(), Shader::LOW);
	// The default and textured shaders are built on the same vertex stage.
	gfx_context.default_shader = new Shader(vertex, untextured, true, true);
	tav::sprock::default_shader = gfx_context.default_shader;

	auto *textured = Shader::load_opengl_fragment_shader(internal::fragment_source_textured(), Shader::HIGH);
	gfx_context.textured_shader = new Shader(vertex, textured, false, true);

	auto *model_vertex = Shader::load_opengl_vertex_shader(internal::vertex_source_model(), Shader::LOW);
	auto *model_fragment = Shader::load_opengl_fragment_shader(internal::fragment_source_model(), Shader::LOW);
	tav::sprock::model_shader = new Shader(model_vertex, model_fragment, true, true);
}

void delete_builtin_shaders()
{
	// The textured shader shares the default shader's vertex stage: it goes first.
	delete gfx_context.textured_shader;
	gfx_context.textured_shader = nullptr;
	delete gfx_context.default_shader;
	gfx_context.default_shader = nullptr;
	tav::sprock::default_shader = nullptr;
	delete tav::sprock::model_shader;
	tav::sprock::model_shader = nullptr;
	tav::sprock::current_shader = nullptr;
}

} // namespace

void internal::destroy_window()
{
	// The context is deleted before its window.
	if (gfx_context.opengl_context != nullptr) {
		SDL_GL_DeleteContext(gfx_context.opengl_context);
		gfx_context.opengl_context = nullptr;
	}
	if (gfx_context.window != nullptr) {
		SDL_DestroyWindow(gfx_context.window);
		gfx_context.window = nullptr;
	}
	// The error query and the GL function pointers are cleared so nothing calls into the destroyed
	// context.
	tav::util::set_gl_error_query(nullptr);
	clear_gl_functions();
}

namespace {

unsigned int query_gl_error()
{
	// Reports no error while GL functions are not loaded.
	return glGetError_ptr != nullptr ? glGetError_ptr() : GL_NO_ERROR;
}

} // namespace

// ---- lifecycle ----

void static_start()
{
	gfx_context = GFX_Context();
	// end locks this mutex around teardown.
	gfx_context.mutex = SDL_CreateMutex();
	core = Core_State();
	Shader::static_start();
	Vertex_Cache::static_start();
	Image_Base::static_start();
	static_start_modules();
	static_start_primitives();
}

void static_end()
{
	if (gfx_context.mutex != nullptr) {
		SDL_DestroyMutex(gfx_context.mutex);
		gfx_context.mutex = nullptr;
	}
}

bool start(int scaled_w, int scaled_h, bool force_integer_scaling, int window_w, int window_h)
{
	// GL attributes are set before create_window because they take effect when the context is
	// made: GL 2.1, 8-bit colour, and depth 24 and stencil 8 only when asked for.
	tav::sprock::opengl = true;
	core.create_depth_buffer = tav::sprock::create_depth_buffer;
	core.create_stencil_buffer = tav::sprock::create_stencil_buffer;

	SDL_GL_SetAttribute(SDL_GL_RETAINED_BACKING, 0);
	SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
	SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
	SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
	SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
	SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
	SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, core.create_depth_buffer ? 24 : 0);
	SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, core.create_stencil_buffer ? 8 : 0);

	core.scaled_w = -1;
	core.scaled_h = -1;
	core.total_frames = 0;
	core.fps = 0;
	reset_notifications();
	reset_render_state();

	// "+adapter N" overrides the display to use.
	tav::sprock::adapter = int_switch("+adapter", tav::sprock::adapter);

	create_window(scaled_w, scaled_h, force_integer_scaling, window_w, window_h);

	// The shaders need the context that create_window made.
	build_builtin_shaders();
	tav::sprock::current_shader = tav::sprock::default_shader;
	tav::sprock::current_shader->use();

	set_screen_size(tav::sprock::real_screen_size);
	tav::util::infomsg("Window size: %dx%d, scaled size: %dx%d.\n", tav::sprock::real_screen_size.w,
		tav::sprock::real_screen_size.h, tav::sprock::screen_size.w, tav::sprock::screen_size.h);

	// Made after set_screen_size, since it takes the window size.
	recreate_work_image();

	try {
		// A missing or broken palette is only logged.
		load_palette("palette.gpl");
	}
	catch (tav::util::Error &e) {
		tav::util::infomsg(e.error_message + "\n");
	}

	load_cursor();
	set_window_icon();
	SDL_PumpEvents();

	gfx_context.target_image = nullptr;
	// Fonts come last, after the shaders and the palette they depend on.
	load_fonts();

	// inited is set before the stored window limits are applied. Limits with a width of 0 were
	// never set.
	gfx_context.inited = true;
	if (core.minimum_window_size.w > 0) {
		real_set_minimum_window_size(core.minimum_window_size);
	}
	if (core.maximum_window_size.w > 0) {
		real_set_maximum_window_size(core.maximum_window_size);
	}
	// Failures from create_window arrive as exceptions, so a returned value is always true.
	return true;
}

void end()
{
	// inited is cleared first, under the mutex. GL objects are released before destroy_window,
	// because they need the context.
	SDL_LockMutex(gfx_context.mutex);
	gfx_context.inited = false;

	release_tile_sheets();
	if (core.use_custom_cursor) {
		free_cursor();
	}
	destroy_fonts();
	delete gfx_context.work_image;
	gfx_context.work_image = nullptr;
	Vertex_Cache::destroy();
	delete_builtin_shaders();
	destroy_window();

	SDL_UnlockMutex(gfx_context.mutex);
	core.handled_lost = false;
}

// ---- window ----

namespace {

// A window size asked for, each side no larger than the display's (a side of 0 or less, which
// leaves the choice to the start, and an unknown display side stay as they are).
Size<int> fit_to_display(Size<int> window, Size<int> display)
{
	// For example, 2560×1440 on a 1920×1080 display becomes 1920×1080. A side of 0 stays 0.
	auto fit = [](int side, int limit) { return side > 0 && limit > 0 ? std::min(side, limit) : side; };
	return {fit(window.w, display.w), fit(window.h, display.h)};
}

} // namespace

void internal::create_window(int scaled_w, int scaled_h, bool force_integer, int &window_w, int &window_h)
{
	tav::sprock::opengl = true;
	// Tells SDL which display a fullscreen window uses.
	setenv("SDL_VIDEO_FULLSCREEN_HEAD", std::to_string(tav::sprock::adapter).c_str(), 1);

	int argc = tav::sprock::argc;
	char **argv = tav::sprock::argv;
	gfx_context.real_fullscreen = tav::util::bool_arg(false, argc, argv, "fullscreen");
	core.vsync = tav::util::bool_arg(true, argc, argv, "vsync");
	core.show_fps = tav::util::bool_arg(false, argc, argv, "fps");

	// The scale grows until the minimum window size fits. For example, 320×180 at ×2 with a
	// minimum of 800×450 becomes ×3, 960×540.
	int scale = int_switch("+scale", 0);
	if (scale > 0) {
		int asked = scale;
		window_w = scaled_w * scale;
		window_h = scaled_h * scale;
		while ((window_w < core.minimum_window_size.w || window_h < core.minimum_window_size.h) && scaled_w > 0 &&
			scaled_h > 0) {
			scale++;
			window_w += scaled_w;
			window_h += scaled_h;
		}
		if (scale != asked) {
			tav::util::infomsg("Changing scale to %d (%d too small!)\n", scale, asked);
		}
	}
	window_w = int_switch("+width", window_w);
	window_h = int_switch("+height", window_h);
	SDL_Rect display{0, 0, 0, 0};
	if (SDL_GetDisplayBounds(tav::sprock::adapter, &display) == 0) {
		Size<int> fitted = fit_to_display({window_w, window_h}, {display.w, display.h});
		if (fitted != Size<int>(window_w, window_h)) {
			tav::util::infomsg("The display is %dx%d: a window of %dx%d becomes %dx%d.\n", display.w,
			                   display.h, window_w, window_h, fitted.w, fitted.h);
		}
		window_w = fitted.w;
		window_h = fitted.h;
	}

	gfx_context.fullscreen_window = false;
	core.force_integer_scaling = force_integer;

	// A negative side means no size was given.
	bool window_given = window_w >= 0 || window_h >= 0;
	bool choose = false;
	bool fill = false;
	core.scaled_w = scaled_w;
	core.scaled_h = scaled_h;
	// With a positive virtual size, the window is chosen only if none was given. With a window
	// given and no virtual size (both negative), the window's size becomes the virtual size. With
	// neither, the size is chosen: any negative side fills the display, and both negative force
	// fullscreen.
	if (scaled_w > 0 && scaled_h > 0) {
		choose = !window_given;
	}
	else if (window_given) {
		if (scaled_w < 0 && scaled_h < 0) {
			core.scaled_w = window_w;
			core.scaled_h = window_h;
		}
	}
	else {
		choose = true;
		fill = scaled_w < 0 || scaled_h < 0;
		if (scaled_w < 0 && scaled_h < 0) {
			gfx_context.real_fullscreen = true;
		}
	}

	if (choose) {
		SDL_DisplayMode mode;
		Size<int> virtual_size(core.scaled_w, core.scaled_h);
		// If the display mode can't be read, fullscreen is off. Filling falls back to 1280×720,
		// and otherwise the virtual size is scaled to fit the desktop.
		if (My_SDL_GetCurrentDisplayMode(0, &mode) != 0) {
			gfx_context.real_fullscreen = false;
			if (fill) {
				window_w = core.scaled_w = 1280;
				window_h = core.scaled_h = 720;
			}
			else {
				int f = get_max_comfortable_scale(virtual_size);
				window_w = virtual_size.w * f;
				window_h = virtual_size.h * f;
			}
		}
		else {
			if (fill) {
				gfx_context.real_fullscreen = true;
				window_w = core.scaled_w = mode.w;
				window_h = core.scaled_h = mode.h;
			}
			else if (gfx_context.real_fullscreen) {
				window_w = mode.w;
				window_h = mode.h;
			}
			else {
				int f = get_max_comfortable_scale(virtual_size);
				window_w = virtual_size.w * f;
				window_h = virtual_size.h * f;
			}
		}
	}
	// A size the switches or the caller left out entirely would make no window at all.
	if (window_w <= 0 || window_h <= 0) {
		window_w = std::max(window_w, 1);
		window_h = std::max(window_h, 1);
	}

	Uint32 flags = SDL_WINDOW_OPENGL;
	// A window is either fullscreen or resizable, never both.
	flags |= gfx_context.real_fullscreen ? SDL_WINDOW_FULLSCREEN : SDL_WINDOW_RESIZABLE;
	if (tav::sprock::hide_window) {
		flags |= SDL_WINDOW_HIDDEN;
	}

	SDL_DisplayMode desktop;
	bool have_desktop = SDL_GetDesktopDisplayMode(tav::sprock::adapter, &desktop) == 0;
	int x, y;
	if (gfx_context.real_fullscreen) {
		// Only on the first start, the fullscreen window's sides are swapped to match the
		// display's orientation.
		if (!gfx_context.inited && !gfx_context.restarting) {
			SDL_DisplayMode mode;
			if (My_SDL_GetCurrentDisplayMode(0, &mode) == 0 &&
				landscape({mode.w, mode.h}) != landscape({window_w, window_h})) {
				std::swap(window_w, window_h);
			}
		}
		SDL_Rect bounds{0, 0, 0, 0};
		SDL_GetDisplayBounds(tav::sprock::adapter, &bounds);
		x = bounds.x;
		y = bounds.y;
	}
	else {
		x = SDL_WINDOWPOS_CENTERED_DISPLAY(tav::sprock::adapter);
		int desktop_h = have_desktop ? desktop.h : window_h;
		// Centred across, and placed at three quarters of the centring offset down. For example,
		// desktop height 1080 and window 720 give 135.
		y = (int)(((desktop_h - window_h) / 2) * 0.75);
	}

	gfx_context.window =
		SDL_CreateWindow(tav::sprock::window_title.c_str(), x, y, window_w, window_h, flags);
	if (gfx_context.window == nullptr) {
		throw tav::util::Error(std::string("SDL_CreateWindow failed (") + SDL_GetError() + ")");
	}

	SDL_SysWMinfo info;
	SDL_VERSION(&info.version);
	// The X11 display and window are kept only when SDL runs on X11.
	if (SDL_GetWindowWMInfo(gfx_context.window, &info) && info.subsystem == SDL_SYSWM_X11) {
		gfx_context.x_display = info.info.x11.display;
		gfx_context.x_window = info.info.x11.window;
	}
	gfx_context.window_id = SDL_GetWindowID(gfx_context.window);
	// Whatever size was asked for, the frames keep to the display the window came up on.
	read_display_rate();

	gfx_context.opengl_context = SDL_GL_CreateContext(gfx_context.window);
	if (gfx_context.opengl_context == nullptr) {
		std::string why = SDL_GetError();
		tav::util::errormsg("Failed to create OpenGL context! (%s)\n", why.c_str());
		destroy_window();
		// Every later drawing call would go through null pointers.
		throw tav::util::GLError("could not create an OpenGL 2.1 context (" + why + ")");
	}

	std::vector<std::string> missing = load_gl_functions();
	for (auto &name : missing) {
		// glClearDepth can be absent without a log line. required_among picks out the missing
		// functions that are fatal.
		if (name != "glClearDepth") {
			tav::util::debugmsg("%s_ptr=%p\n", name.c_str(), (void *)nullptr);
		}
	}
	std::vector<std::string> required = required_among(missing);
	if (!required.empty()) {
		destroy_window();
		throw tav::util::GLError("the OpenGL driver lacks " + required.front());
	}
	tav::util::set_gl_error_query(query_gl_error);

	clear(tav::sprock::black);
	flip();
	// One black frame is shown before the swap interval is set.
	SDL_GL_SetSwapInterval(core.vsync ? 1 : 0);

	if (!gfx_context.real_fullscreen) {
		// A windowed size is read back from SDL, so real_screen_size holds the size the window
		// actually got.
		SDL_GetWindowSize(gfx_context.window, &window_w, &window_h);
	}

	glEnable_ptr(GL_BLEND);
	// Source colours are expected premultiplied by alpha.
	glBlendFunc_ptr(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
	glEnable_ptr(GL_CULL_FACE);
	// Only clockwise triangles are drawn. Counter-clockwise ones are culled.
	glFrontFace_ptr(GL_CW);
	glCullFace_ptr(GL_BACK);
	core.blending_enabled = true;

	tav::sprock::real_screen_size = Size<int>(window_w, window_h);
}

void internal::set_window_icon()
{
	SDL_Surface *icon = nullptr;
	try {
		icon = load_surface("gfx/images/misc/icon256.tga");
	}
	catch (tav::util::Error &e) {
		tav::util::infomsg(e.error_message + "\n");
		return;
	}
	// The surface is freed straight after being set as the icon.
	if (icon != nullptr) {
		SDL_SetWindowIcon(gfx_context.window, icon);
		SDL_FreeSurface(icon);
	}
}

void internal::recreate_work_image()
{
	delete gfx_context.work_image;
	gfx_context.work_image = nullptr;
	// No image has a size of zero: with none, the screens draw straight to the window.
	if (tav::sprock::real_screen_size.w <= 0 || tav::sprock::real_screen_size.h <= 0) {
		return;
	}
	gfx_context.work_image = new Image(tav::sprock::real_screen_size);
}

// ---- palette and fonts ----

void internal::read_palette(SDL_RWops *file, int size, const std::string &path, SDL_Color *palette)
{
	char line[1000];
	// The first line must start with "GIMP Palette".
	if (tav::util::SDL_fgets(file, line, sizeof line) == nullptr || strncmp(line, "GIMP Palette", 12) != 0) {
		throw tav::util::LoadError("not a GIMP palette: " + path);
	}
	long consumed = (long)strlen(line);
	int line_number = 1;
	int entry = 0;
	// At most 256 entries are read. consumed counts bytes read, so reading stops at the file's
	// size.
	while (consumed < size && entry < 256) {
		if (tav::util::SDL_fgets(file, line, sizeof line) == nullptr) {
			break;
		}
		consumed += (long)strlen(line);
		line_number++;
		const char *p = line;
		while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') {
			p++;
		}
		// Lines whose first non-blank character is '#' are comments.
		if (*p == '#') {
			continue;
		}
		int r, g, b;
		// A value outside a byte would wrap silently into another colour.
		if (sscanf(line, "%d %d %d", &r, &g, &b) == 3 && r >= 0 && r <= 255 && g >= 0 && g <= 255 && b >= 0 &&
			b <= 255) {
			palette[entry++] = SDL_Color{(Uint8)r, (Uint8)g, (Uint8)b, 255};
		}
		else {
			// A bad line is logged and takes no palette entry, so later colours move up.
			tav::util::infomsg("Syntax error on line %d of %s.\n", line_number, path.c_str());
		}
	}
}

void load_palette(std::string name)
{
	std::string path = "gfx/palettes/" + name;
	int size = 0;
	SDL_RWops *file = tav::util::open_file(path, &size);
	try {
		read_palette(file, size, path, tav::sprock::palette);
	}
	catch (...) {
		// The file is closed on both the error and the normal path.
		tav::util::close_file(file);
		throw;
	}
	tav::util::close_file(file);
}

void load_fonts()
{
	std::string name = tav::sprock::use_hires_font ? "hfont" : "font";
	try {
		Font *font = make_main_font(name);
		if (font != nullptr) {
			// A null result keeps the previous font.
			tav::sprock::font = font;
		}
	}
	catch (tav::util::Error &e) {
		tav::util::infomsg(e.error_message + "\n");
	}
}

void destroy_fonts()
{
	delete_main_font();
	tav::sprock::font = nullptr;
}

// ---- display queries ----

namespace {

Display_Mode_Query display_mode_query = SDL_GetCurrentDisplayMode;

} // namespace

void internal::set_display_mode_query(Display_Mode_Query query)
{
	// Passing null restores SDL's own query.
	display_mode_query = query != nullptr ? query : SDL_GetCurrentDisplayMode;
}

int internal::My_SDL_GetCurrentDisplayMode(int, SDL_DisplayMode *mode)
{
	// The display index argument is ignored. The chosen adapter is always used.
	return display_mode_query(tav::sprock::adapter, mode);
}

int internal::usable_refresh_rate(int hz)
{
	// Only 20–500 Hz counts. For example, 60 stays 60, and 0 or 1000 become 0.
	return hz >= 20 && hz <= 500 ? hz : 0;
}

void read_display_rate()
{
	// The window may sit on another display than the adapter asked for: moved there, or the
	// adapter is gone.
	int display = tav::sprock::adapter;
	if (gfx_context.window != nullptr) {
		display = SDL_GetWindowDisplayIndex(gfx_context.window);
	}
	SDL_DisplayMode mode;
	// An unknown display or a failed query gives a rate of 0.
	bool known = display >= 0 && display_mode_query(display, &mode) == 0;
	tav::sprock::refresh_rate = known ? usable_refresh_rate(mode.refresh_rate) : 0;
}

std::vector<Size<int>> internal::distinct_video_modes(const std::vector<Size<int>> &modes,
	const Size<int> *reference)
{
	std::vector<Size<int>> result;
	for (Size<int> m : modes) {
		if (reference != nullptr) {
			bool mode_portrait = m.h > m.w, mode_landscape = m.w > m.h;
			bool ref_portrait = reference->h > reference->w, ref_landscape = reference->w > reference->h;
			// Each mode is turned to the reference's orientation, and square modes stay as they
			// are. Duplicates are then dropped, keeping the first. For example, with a portrait
			// reference, 1920×1080 and 1080×1920 both become 1080×1920 and appear once.
			if ((mode_portrait && ref_landscape) || (mode_landscape && ref_portrait)) {
				std::swap(m.w, m.h);
			}
		}
		if (std::find(result.begin(), result.end(), m) == result.end()) {
			result.push_back(m);
		}
	}
	return result;
}

std::vector<Size<int>> get_supported_video_modes()
{
	Size<int> reference;
	bool have_reference = false;
	// A fullscreen window is its own reference. Otherwise the display's current mode is used.
	if ((gfx_context.inited || gfx_context.restarting) && gfx_context.real_fullscreen) {
		reference = tav::sprock::real_screen_size;
		have_reference = true;
	}
	else {
		SDL_DisplayMode mode;
		if (My_SDL_GetCurrentDisplayMode(0, &mode) == 0) {
			reference = {mode.w, mode.h};
			have_reference = true;
		}
	}
	std::vector<Size<int>> modes;
	int n = SDL_GetNumDisplayModes(tav::sprock::adapter);
	for (int i = 0; i < n; i++) {
		SDL_DisplayMode mode;
		if (SDL_GetDisplayMode(tav::sprock::adapter, i, &mode) == 0) {
			modes.push_back({mode.w, mode.h});
		}
	}
	return distinct_video_modes(modes, have_reference ? &reference : nullptr);
}

Size<int> get_desktop_resolution()
{
	SDL_DisplayMode mode;
	if (SDL_GetDesktopDisplayMode(tav::sprock::adapter, &mode) != 0) {
		// An unknown desktop gives 0×0, which leads comfortable_scale to 1.
		return {0, 0};
	}
	return {mode.w, mode.h};
}

int internal::comfortable_scale(Size<int> desktop, Size<int> size)
{
	if (size.w <= 0 || size.h <= 0) {
		return 1;
	}
	// 87.5% of the desktop. For example, 1920×1080 with 320×180 gives 1680 / 320 = 5 and 945 / 180
	// = 5, so the scale is 5.
	int w = (int)(desktop.w * 0.875);
	int h = (int)(desktop.h * 0.875);
	// A desktop smaller than the virtual screen still gets a window of factor 1.
	return std::max(1, std::min(w / size.w, h / size.h));
}

int get_max_comfortable_scale(Size<int> size)
{
	return comfortable_scale(get_desktop_resolution(), size);
}

// ---- cursor, limits, flags ----

void show_mouse_cursor(bool show)
{
	core.mouse_cursor_shown = show;
}

void set_custom_mouse_cursor()
{
	// Nothing changes before start or while the mouse is outside the window.
	if (!gfx_context.inited || !gfx_context.mouse_in_window) {
		return;
	}
	if (!core.mouse_cursor_shown) {
		SDL_ShowCursor(0);
		return;
	}
	SDL_ShowCursor(1);
	if (core.use_custom_cursor && core.mouse_cursor != nullptr) {
		SDL_SetCursor(core.mouse_cursor);
	}
}

void set_minimum_window_size(Size<int> size)
{
	// The size is stored so start can apply it later, and applied now if the window is up.
	core.minimum_window_size = size;
	if (gfx_context.inited) {
		real_set_minimum_window_size(size);
	}
}

void set_maximum_window_size(Size<int> size)
{
	core.maximum_window_size = size;
	if (gfx_context.inited) {
		real_set_maximum_window_size(size);
	}
}

void real_set_minimum_window_size(Size<int> size)
{
	if (gfx_context.window != nullptr) {
		SDL_SetWindowMinimumSize(gfx_context.window, size.w, size.h);
	}
}

void real_set_maximum_window_size(Size<int> size)
{
	if (gfx_context.window != nullptr) {
		SDL_SetWindowMaximumSize(gfx_context.window, size.w, size.h);
	}
}

void set_min_aspect_ratio(float ratio)
{
	core.min_aspect_ratio = ratio;
}

void set_max_aspect_ratio(float ratio)
{
	core.max_aspect_ratio = ratio;
}

bool is_fullscreen()
{
	return gfx_context.real_fullscreen || gfx_context.fullscreen_window;
}

bool is_real_fullscreen()
{
	return gfx_context.real_fullscreen;
}

bool is_fullscreen_window()
{
	return gfx_context.fullscreen_window;
}

void enable_press_and_hold(bool enable)
{
	// Stored as 1 or 0.
	core.press_and_hold_state = enable ? 1 : 0;
}

void register_lost_device_callbacks(void (*lost)(), void (*found)())
{
	core.lost_device_callback = lost;
	core.found_device_callback = found;
}

} // namespace tav::gfx
