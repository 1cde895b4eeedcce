// The graphics core: the window and its OpenGL context, the palette, display queries,
// the scaled virtual screen with its matrices, and the render state and targets.
#pragma once

#include <SDL.h>

#include <functional>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "sprock/geometry.h"

typedef struct _XDisplay Display;
class WULX_Event;

namespace tav::gfx {

class Image;
class Shader;
class Font;

using tav::util::Point;
using tav::util::Size;

namespace internal {

// The graphics context record: one instance, gfx_context.
struct GFX_Context {
	bool inited = false;
	bool real_fullscreen = false;
	bool fullscreen_window = false;
	Image *target_image = nullptr;
	Image *work_image = nullptr;
	SDL_Window *window = nullptr;
	Uint32 window_id = 0;
	bool restarting = false;
	SDL_GLContext opengl_context = nullptr;
	SDL_mutex *mutex = nullptr;
	bool mouse_in_window = true;
	Shader *textured_shader = nullptr;
	Shader *default_shader = nullptr;
	Display *x_display = nullptr;
	unsigned long x_window = 0;
};

extern GFX_Context gfx_context;

// The rest of the graphics core's state, shared by its source files.
struct Core_State {
	bool vsync = true;
	bool show_fps = false;
	int scaled_w = -1, scaled_h = -1;
	bool force_integer_scaling = true;
	Size<int> minimum_window_size{-1, -1};
	Size<int> maximum_window_size{-1, -1};
	float min_aspect_ratio = 4.0f / 3.0f;
	float max_aspect_ratio = 16.0f / 9.0f;
	bool mouse_cursor_shown = true;
	bool use_custom_cursor = false;
	SDL_Cursor *mouse_cursor = nullptr;
	SDL_Surface *mouse_cursor_surface = nullptr;
	int press_and_hold_state = -1;
	bool create_depth_buffer = false;
	bool create_stencil_buffer = false;
	Size<int> last_screen_mode{-1, -1};
	Size<int> last_gui_size{-1, -1};
	void (*lost_device_callback)() = nullptr;
	void (*found_device_callback)() = nullptr;
	bool handled_lost = false;
	bool blending_enabled = true;
	// The virtual screen: default scissor (window pixels, top-left origin) and matrices.
	int scissor_x = 0, scissor_y = 0, scissor_w = 0, scissor_h = 0;
	glm::mat4 modelview{1.0f};
	glm::mat4 proj{1.0f};
	// Remembered render state.
	bool depth_write_enabled = false;
	bool two_sided_stencil = false;
	// Frame counting (presentation).
	int total_frames = 0;
	Uint32 fps_start = 0;
	int fps = 0;
};

extern Core_State core;

// Makes the window and its context (the size chosen comes back in window_w, window_h).
void create_window(int scaled_w, int scaled_h, bool force_integer_scaling, int &window_w, int &window_h);
// Deletes the context and destroys the window.
void destroy_window();
void set_window_icon();

// Seams to the modules built on the core: fonts, sprites, tile maps, models and the screen
// stack. They live in gfx_modules.cpp, which those modules fill in; until then each does
// nothing (make_main_font gives null), so the core starts and draws on its own.
void static_start_modules();
tav::gfx::Font *make_main_font(const std::string &name);
void delete_main_font();
void release_tile_sheets();
void reload_tile_sheets();
void flush_font_batches();
void draw_fps_counter(int fps);
void reset_notifications();
void resize_screens(Size<int> size);
// lost_device() and found_device() on every screen of tav::sprock::guis, bottom first.
void screens_lost_device();
void screens_found_device();

int My_SDL_GetCurrentDisplayMode(int ignored, SDL_DisplayMode *mode);

// SDL's query of a display's current mode (SDL_GetCurrentDisplayMode), through which every reading
// of a display's mode goes; a test puts a display of its own in its place, null puts SDL's back.
using Display_Mode_Query = int (*)(int display, SDL_DisplayMode *mode);
void set_display_mode_query(Display_Mode_Query query);
// A display's refresh rate as frames may be paced by it: a rate outside 20 to 500 Hz (0 from a
// display that does not say, or a driver's nonsense) is unknown, 0.
int usable_refresh_rate(int hz);

// The lost- and found-device handling; `full` also releases and rebuilds textures and
// programs. A second loss before the finding does nothing.
void handle_lost_device(bool full, bool flag);
void handle_found_device(bool full, bool flag);
// The size a turned display asks for: the mode's, or the window's turned when the mode's
// orientation differs and the window's size is a supported mode.
Size<int> turned_display_size(Size<int> mode, Size<int> window, const std::vector<Size<int>> &supported);
// Whether a frame in exclusive full screen that finds the display in `mode` (the last frame
// found `last_mode`, (-1, -1) when unknown) must restart the graphics, and at which size:
// only when the mode changed and asks for another size than the window's.
bool display_restart_size(Size<int> mode, Size<int> last_mode, Size<int> window,
	const std::function<std::vector<Size<int>>()> &supported, Size<int> &wanted);
// The arguments for a restart at a new full-screen size: `args` without "+width" and
// "+height" and their values, then "+width" w "+height" h "+fullscreen".
std::vector<std::string> restart_arguments(const std::vector<std::string> &args, Size<int> size);

// Deletes the work image and makes a new one of the window size.
void recreate_work_image();

// Reads a GIMP palette from an open stream of `size` bytes into `palette`; `path` names the
// file in messages. Throws LoadError when the first line is wrong.
void read_palette(SDL_RWops *file, int size, const std::string &path, SDL_Color *palette);

// The distinct sizes of `modes`, each turned to the orientation of `reference` when one is given.
std::vector<Size<int>> distinct_video_modes(const std::vector<Size<int>> &modes, const Size<int> *reference);

// The largest whole factor by which `size` fits in 87.5 % of `desktop`; at least 1.
int comfortable_scale(Size<int> desktop, Size<int> size);

// The virtual screen for one window size (pure: no settings read or written).
struct Screen_Request {
	Size<int> window;
	Size<int> requested;
	bool force_integer_scaling = true;
	float min_aspect_ratio = 4.0f / 3.0f;
	float max_aspect_ratio = 16.0f / 9.0f;
	float black_bar_percent = 0.0f;
	bool allow_dpad_below = false;
};
struct Screen_Layout {
	Size<int> screen_size;
	float scale = 1.0f;
	Point<int> offset;
	bool dpad_below = false;
	int scissor_x = 0, scissor_y = 0, scissor_w = 0, scissor_h = 0;
};
Screen_Layout layout_screen(const Screen_Request &request);

// Maps a window position (or a normalised touch position) onto the virtual screen with the
// current scale and offset; true when it lies outside the virtual screen.
bool scale_mouse_position(float &x, float &y, bool &normalised);

// The same for a mouse down, up or motion event (touches included); false for any other
// event. True means the point lies outside the virtual screen.
bool scale_mouse_event(WULX_Event *event);

} // namespace internal

// ---- lifecycle ----
void static_start();
void static_end();
bool start(int scaled_w, int scaled_h, bool force_integer_scaling, int window_w, int window_h);
void end();

// ---- palette, fonts ----
void load_palette(std::string name);
void load_fonts();
void destroy_fonts();

// ---- display and window ----
std::vector<Size<int>> get_supported_video_modes();
Size<int> get_desktop_resolution();
int get_max_comfortable_scale(Size<int> size);
void show_mouse_cursor(bool show);
void set_custom_mouse_cursor();
void set_minimum_window_size(Size<int> size);
void set_maximum_window_size(Size<int> size);
void real_set_minimum_window_size(Size<int> size);
void real_set_maximum_window_size(Size<int> size);
void set_min_aspect_ratio(float ratio);
void set_max_aspect_ratio(float ratio);
// Sets tav::sprock::refresh_rate to the rate of the display the window is on (of the adapter
// before there is a window), 0 when it is unknown; the window's creation and every event that
// may move it to another display or change the display's mode read it again.
void read_display_rate();
bool is_fullscreen();
bool is_real_fullscreen();
bool is_fullscreen_window();
void enable_press_and_hold(bool enable);
void register_lost_device_callbacks(void (*lost)(), void (*found)());

// ---- presentation and context loss ----
// Presents the frame (with the frame-rate counter under "fps"); in exclusive full screen a
// turned display restarts the graphics at the new size.
void flip();
// Draws the screen stack: only the top screen when it covers the whole screen.
void draw_guis();
// One logic tick of the tile, sprite and model animation clocks.
void update_animations();
// A window resize: the size-dependent objects (tile sheets, work image) are rebuilt;
// textures and programs survive with the context.
void resize_window(int w, int h);
// Rebuilds the window and its context; every texture, program and sheet is released before
// and rebuilt after. Passes on the errors of window creation and shader building.
bool restart(int scaled_w, int scaled_h, bool force_integer_scaling, int window_w, int window_h);
// A module with GPU objects of its own: `lost` runs after textures and programs are
// released, `found` after they are rebuilt (full: the context itself was remade).
void add_device_hooks(void (*lost)(bool full), void (*found)(bool full));
void remove_device_hooks(void (*lost)(bool full), void (*found)(bool full));

// ---- virtual screen and matrices ----
void set_screen_size(Size<int> window_size);
void set_default_projection(Size<int> size, Point<int> offset, float scale);
void update_projection();
void get_matrices(glm::mat4 &modelview, glm::mat4 &proj);
void set_matrices(glm::mat4 &modelview, glm::mat4 &proj);

// ---- render state ----
enum Compare_Func {
	COMPARE_NEVER = 1,
	COMPARE_LESS,
	COMPARE_EQUAL,
	COMPARE_LESSEQUAL,
	COMPARE_GREATER,
	COMPARE_NOTEQUAL,
	COMPARE_GREATEREQUAL,
	COMPARE_ALWAYS,
};

enum Stencil_Op {
	STENCILOP_KEEP = 1,
	STENCILOP_ZERO,
	STENCILOP_REPLACE,
	STENCILOP_INCRSAT,
	STENCILOP_DECRSAT,
	STENCILOP_INVERT,
	STENCILOP_INCR,
	STENCILOP_DECR,
};

enum Faces {
	NO_FACE = 0,
	FRONT_FACE,
	BACK_FACE,
};

enum Blend_Mode {
	BLEND_ZERO = 0,
	BLEND_ONE,
	BLEND_SRCCOLOR,
	BLEND_INVSRCCOLOR,
	BLEND_SRCALPHA,
	BLEND_INVSRCALPHA,
};

void set_scissor(int x, int y, int w, int h);
void unset_scissor();
void enable_depth_test(bool enable);
void enable_depth_write(bool enable);
void set_depth_mode(Compare_Func func);
void enable_stencil(bool enable);
void enable_two_sided_stencil(bool enable);
void set_stencil_mode(Compare_Func func, Stencil_Op fail, Stencil_Op zfail, Stencil_Op pass, int reference,
	int mask);
void set_stencil_mode_backfaces(Compare_Func func, Stencil_Op fail, Stencil_Op zfail, Stencil_Op pass,
	int reference, int mask);
void set_cull_mode(Faces faces);
void enable_blending(bool enable);
bool is_blending_enabled();
void set_blend_mode(Blend_Mode source, Blend_Mode destination);
void enable_colour_write(bool enable);
void clear(SDL_Color colour);
void clear_depth_buffer(float depth);
void clear_stencil_buffer(int value);
void clear_buffers();
void set_target_image(Image *image);
void set_target_backbuffer();
Image *get_target_image();

namespace internal {
// What stencil_op_to_gl gives for a value outside the enumeration (GL_ZERO is 0, a valid operation).
constexpr unsigned invalid_stencil_op = 0xFFFFFFFFu;
// The OpenGL constants of the enumerations; 0 for a compare function outside them,
// invalid_stencil_op for a stencil operation outside them.
unsigned compare_func_to_gl(Compare_Func func);
unsigned stencil_op_to_gl(Stencil_Op op);
unsigned blend_mode_to_gl(Blend_Mode mode);
// Resets the remembered depth and stencil flags (graphics start).
void reset_render_state();
// Scissor test on with a rectangle in target pixels, top-left origin.
void real_set_scissor(int x, int y, int w, int h);
} // namespace internal

} // namespace tav::gfx
