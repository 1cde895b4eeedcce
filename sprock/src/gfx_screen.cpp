// The virtual screen: its size and scale in the window, letter-boxing, the default
// matrices and the mapping of pointer positions back onto it.
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

#include "sprock/gfx.h"
#include "sprock/gl.h"
#include "sprock/shader.h"
#include "sprock/sprock.h"
#include "wulx3/event.h"

namespace tav::gfx {

using namespace internal;

// Fits the requested virtual screen into the window and returns its size, scale, offset and
// scissor rectangle, touching no global state. Example with integer scaling: for a 1920x1080
// window, 480x270 requested and no bars, s is 4, both sides divide by 4, and the candidate 480x270
// lies within 75 to 125 percent of the request, so the result is scale 4, size 480x270 and offset
// (0,0).
internal::Screen_Layout internal::layout_screen(const Screen_Request &r)
{
	Screen_Layout out;
	int W = r.window.w, H = r.window.h;
	int vw = r.requested.w, vh = r.requested.h;
	int w, h;
	float scale;

	if (W == vw && H == vh) {
		w = W;
		h = H;
		scale = 1.0f;
	}
	else {
		// The window less black_bar_percent of it on each side; the screen must fit in this area.
		int Wb = (int)((1.0f - 2.0f * r.black_bar_percent) * (float)W);
		int Hb = (int)((1.0f - 2.0f * r.black_bar_percent) * (float)H);

		bool whole = false;
		Size<int> candidate;
		// Takes the larger of the factors s and s-1 that divides both Wb and Hb, so the screen
		// fills that area exactly. The result is kept only if each side stays within 0.75 to 1.25
		// times the request.
		if (r.force_integer_scaling && vw > 0 && vh > 0) {
			int s = std::min(Wb / vw, Hb / vh);
			int f = 0;
			if (s >= 1 && Wb % s == 0 && Hb % s == 0) {
				f = s;
			}
			else if (s - 1 >= 1 && Wb % (s - 1) == 0 && Hb % (s - 1) == 0) {
				f = s - 1;
			}
			if (f >= 1) {
				candidate = {Wb / f, Hb / f};
				float rx = (float)candidate.w / (float)vw;
				float ry = (float)candidate.h / (float)vh;
				if (rx >= 0.75f && rx <= 1.25f && ry >= 0.75f && ry <= 1.25f) {
					whole = true;
					scale = (float)f;
				}
			}
		}
		if (!whole) {
			// Fractional scale, with the +1 letting the scaled screen reach the last pixel.
			// Example: a 1000x600 window with 320x180 requested and no bars gives min(1001/320,
			// 601/180) = 3.128125.
			scale = std::min((float)(Wb + 1) / (float)vw, (float)(Hb + 1) / (float)vh);
		}

		// The scale cancels, so a is the aspect of the reduced window. Outside the allowed range,
		// one side is cut to the limit and the other side gets bars.
		float a = ((float)Wb / scale) / ((float)Hb / scale);
		if (a > r.max_aspect_ratio) {
			h = (int)((float)Hb / scale);
			w = (int)((float)Hb / scale * r.max_aspect_ratio);
		}
		else if (a < r.min_aspect_ratio) {
			w = (int)((float)Wb / scale);
			h = (int)((float)Wb / scale / r.min_aspect_ratio);
		}
		else if (whole) {
			w = candidate.w;
			h = candidate.h;
		}
		else {
			w = (int)((float)Wb / scale);
			h = (int)((float)Hb / scale);
		}
		// Where the truncated size leaves a whole window pixel uncovered, one more virtual pixel
		// is added. In the 3.128125 example, 319x191 becomes 320x192.
		if ((float)Wb - (float)w * scale >= 1.0f) {
			w++;
		}
		if ((float)Hb - (float)h * scale >= 1.0f) {
			h++;
		}
	}

	// The screen is centred. In the example the remainder is -1, and integer division gives 0.
	int x = (int)((float)W - (float)w * scale) / 2;
	int y;
	// When a region 1.5 times as tall fits, the screen is centred as if it were that tall, which
	// leaves space below it.
	if (r.allow_dpad_below && 1.5f * (float)h * scale < (float)H) {
		out.dpad_below = true;
		y = (int)((float)H - 1.5f * (float)h * scale) / 2;
	}
	else {
		out.dpad_below = false;
		y = (int)((float)H - (float)h * scale) / 2;
	}
	// An offset smaller than one scaled pixel is dropped, so the screen sits at the edge.
	if ((float)x < scale) {
		x = 0;
	}
	if ((float)y < scale) {
		y = 0;
	}

	out.screen_size = {w, h};
	out.scale = scale;
	out.offset = {x, y};
	out.scissor_x = x;
	out.scissor_y = y;
	// Clamped because the scaled screen can overhang the window by less than a pixel.
	out.scissor_w = std::min(W, (int)((float)w * scale));
	out.scissor_h = std::min(H, (int)((float)h * scale));
	return out;
}

void set_screen_size(Size<int> window_size)
{
	// A minimised window reports no size: keep the screen as it was.
	if (window_size.w <= 0 || window_size.h <= 0) {
		return;
	}
	Screen_Request request;
	request.window = window_size;
	request.requested = {core.scaled_w, core.scaled_h};
	request.force_integer_scaling = core.force_integer_scaling;
	request.min_aspect_ratio = core.min_aspect_ratio;
	request.max_aspect_ratio = core.max_aspect_ratio;
	request.black_bar_percent = tav::sprock::black_bar_percent;
	request.allow_dpad_below = tav::sprock::allow_dpad_below;
	// With no virtual size asked for, the window size is used, which gives scale 1.
	if (request.requested.w <= 0 || request.requested.h <= 0) {
		request.requested = window_size;
	}
	Screen_Layout layout = layout_screen(request);

	tav::sprock::screen_size = layout.screen_size;
	tav::sprock::scale = layout.scale;
	tav::sprock::screen_offset = layout.offset;
	tav::sprock::dpad_below = layout.dpad_below;
	core.scissor_x = layout.scissor_x;
	core.scissor_y = layout.scissor_y;
	core.scissor_w = layout.scissor_w;
	core.scissor_h = layout.scissor_h;

	if (tav::sprock::opengl && glViewport_ptr != nullptr) {
		// The viewport covers the whole window; only the scissor keeps drawing off the bars.
		glViewport_ptr(0, 0, window_size.w, window_size.h);
		real_set_scissor(core.scissor_x, core.scissor_y, core.scissor_w, core.scissor_h);
	}

	set_default_projection(tav::sprock::real_screen_size, tav::sprock::screen_offset, tav::sprock::scale);
	update_projection();

	// Screens are resized only when the virtual size really changes.
	if (!(tav::sprock::screen_size == core.last_gui_size)) {
		core.last_gui_size = tav::sprock::screen_size;
		resize_screens(tav::sprock::screen_size);
	}
}

// Maps a virtual point p to the window pixel offset + scale*p, with y growing downwards because
// the ortho top is 0.
void set_default_projection(Size<int> size, Point<int> offset, float scale)
{
	glm::mat4 mv = glm::translate(glm::mat4(1.0f), glm::vec3((float)offset.x, (float)offset.y, 0.0f));
	core.modelview = glm::scale(mv, glm::vec3(scale, scale, scale));
	core.proj = glm::ortho(0.0f, (float)size.w, (float)size.h, 0.0f, -1.0f, 1.0f);
}

// Sends the stored matrices to the current shader. It is needed after set_matrices or a shader
// change, because those only touch core.
void update_projection()
{
	if (!tav::sprock::opengl || tav::sprock::current_shader == nullptr) {
		return;
	}
	tav::sprock::current_shader->set_matrix("modelview", core.modelview);
	tav::sprock::current_shader->set_matrix("proj", core.proj);
}

void get_matrices(glm::mat4 &modelview, glm::mat4 &proj)
{
	modelview = core.modelview;
	proj = core.proj;
}

void set_matrices(glm::mat4 &modelview, glm::mat4 &proj)
{
	core.modelview = modelview;
	core.proj = proj;
}

// Turns a pointer position into virtual screen units and returns true when it falls outside the
// screen. The input is in window pixels, or in 0..1 of the window when normalised. Example: offset
// (80,0), scale 4 and x 100 give 5.
bool internal::scale_mouse_position(float &x, float &y, bool &normalised)
{
	if (normalised) {
		x *= (float)tav::sprock::real_screen_size.w;
		y *= (float)tav::sprock::real_screen_size.h;
		// Cleared so that a second call does not multiply again.
		normalised = false;
	}
	x = (x - (float)tav::sprock::screen_offset.x) / tav::sprock::scale;
	y = (y - (float)tav::sprock::screen_offset.y) / tav::sprock::scale;
	return x < 0.0f || x >= (float)tav::sprock::screen_size.w || y < 0.0f ||
		y >= (float)tav::sprock::screen_size.h;
}

bool internal::scale_mouse_event(WULX_Event *event)
{
	// Other events are left unchanged and count as inside.
	if (event->type != WULX_MOUSE_DOWN && event->type != WULX_MOUSE_UP && event->type != WULX_MOUSE_AXIS) {
		return false;
	}
	return scale_mouse_position(event->mouse.x, event->mouse.y, event->mouse.normalised);
}

} // namespace tav::gfx
