// Presenting a frame: buffer swap, frame-rate count and the mouse cursor.
#include "sprock/gfx.h"
#include "sprock/sprock.h"

namespace tav::gfx {

using namespace internal;

void flip()
{
	// Following a turned display in exclusive full screen (a restart) belongs here, before
	// the overlay; it arrives with the context-loss handling.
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

} // namespace tav::gfx
