// Presenting a frame: drawing the screen stack, following a turned display, the frame-rate
// overlay, the buffer swap, the frame-rate count and the mouse cursor.
#include <functional>
#include <string>
#include <vector>

#include "sprock/gfx.h"
#include "sprock/gui.h"
#include "sprock/sprock.h"

namespace tav::gfx {

using namespace internal;

namespace {

// Installs an argument list as the platform's for the life of the object, then puts the old
// one back (also when a restart throws).
class Scoped_Arguments {
public:
	explicit Scoped_Arguments(std::vector<std::string> args) : strings(std::move(args))
	{
		for (std::string &s : strings) {
			pointers.push_back(s.data());
		}
		pointers.push_back(nullptr);
		old_argc = tav::sprock::argc;
		old_argv = tav::sprock::argv;
		tav::sprock::argc = (int)strings.size();
		tav::sprock::argv = pointers.data();
	}
	~Scoped_Arguments()
	{
		tav::sprock::argc = old_argc;
		tav::sprock::argv = old_argv;
	}
	Scoped_Arguments(const Scoped_Arguments &) = delete;
	Scoped_Arguments &operator=(const Scoped_Arguments &) = delete;

private:
	std::vector<std::string> strings;
	std::vector<char *> pointers;
	int old_argc;
	char **old_argv;
};

// In exclusive full screen, a display turned (or otherwise changed) since the last frame
// restarts the graphics at the size the display now asks for.
void follow_display()
{
	if (!gfx_context.real_fullscreen || gfx_context.restarting || gfx_context.window == nullptr) {
		return;
	}
	if ((SDL_GetWindowFlags(gfx_context.window) & SDL_WINDOW_INPUT_FOCUS) == 0) {
		return;
	}
	SDL_DisplayMode mode;
	if (My_SDL_GetCurrentDisplayMode(0, &mode) != 0) {
		return;
	}
	Size<int> now(mode.w, mode.h);
	Size<int> wanted;
	if (display_restart_size(now, core.last_screen_mode, tav::sprock::real_screen_size, get_supported_video_modes,
			wanted)) {
		std::vector<std::string> args;
		for (int i = 0; i < tav::sprock::argc && tav::sprock::argv != nullptr; i++) {
			args.emplace_back(tav::sprock::argv[i] != nullptr ? tav::sprock::argv[i] : "");
		}
		Scoped_Arguments scoped(restart_arguments(args, wanted));
		restart(core.scaled_w, core.scaled_h, core.force_integer_scaling, wanted.w, wanted.h);
	}
	core.last_screen_mode = now;
}

} // namespace

bool internal::display_restart_size(Size<int> mode, Size<int> last_mode, Size<int> window,
	const std::function<std::vector<Size<int>>()> &supported, Size<int> &wanted)
{
	// The first frame only learns the mode; an unchanged mode needs nothing.
	if (last_mode.w <= 0 || mode == last_mode) {
		return false;
	}
	wanted = turned_display_size(mode, window, supported());
	return !(wanted == window);
}

void flip()
{
	follow_display();
	if (!gfx_context.restarting) {
		if (core.show_fps) {
			draw_fps_counter(core.fps);
		}
		flush_font_batches();
	}

	if (gfx_context.window != nullptr) {
		SDL_GL_SwapWindow(gfx_context.window);
	}

	Uint32 now = SDL_GetTicks();
	if (core.total_frames == 0) {
		core.fps_start = now;
	}
	core.total_frames++;
	if (core.total_frames > 100) {
		Uint32 elapsed = now - core.fps_start;
		// A whole second's worth of frames in no measurable time: keep the last rate.
		if (elapsed > 0) {
			core.fps = (int)((float)core.total_frames / ((float)elapsed / 1000.0f));
		}
		core.total_frames = 0;
		core.fps_start = now;
	}

	set_custom_mouse_cursor();
}

void draw_guis()
{
	std::vector<tav::gui::GUI *> &guis = tav::sprock::guis;
	if (guis.empty()) {
		return;
	}
	for (size_t i = tav::sprock::first_drawn_screen(); i < guis.size(); i++) {
		tav::gui::GUI *screen = guis[i];
		if (screen == nullptr) {
			continue;
		}
		// Text the screen below left in a font batch lands under this one.
		flush_font_batches();
		screen->pre_draw();
		screen->draw_back();
		screen->draw();
		screen->draw_fore();
	}
}

} // namespace tav::gfx
