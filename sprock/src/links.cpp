// The platform core's, the input module's and the screens' calls into audio,
// graphics and the data source.
#include "links.h"

#include "sprock/audio.h"
#include "sprock/error.h"
#include "sprock/gfx.h"
#include "sprock/image.h"
#include "sprock/mml.h"
#include "sprock/qva.h"
#include "sprock/sprock.h"
#include "sprock/util.h"
#include "wulx3/event.h"

// Last: its macros (None, Status, ...) would clash with the names of the headers above.
#include <X11/Xlib.h>

namespace tav::sprock::links {

using gfx::internal::gfx_context;

// ---- audio ----
void audio_static_start()
{
	audio::static_start();
}

bool audio_start()
{
	return audio::start();
}

void audio_end()
{
	audio::end();
}

// ---- data source and widget sound ----
namespace {
std::string data_problem;
}

std::string data_source_problem()
{
	return data_problem;
}

void make_data_source()
{
	delete_data_source();
	data_problem.clear();
	try {
		try {
			if (qva_pointer_to_data != nullptr) {
				qva = new util::QVA(qva_pointer_to_data, qva_data_size);
			} else if (argv != nullptr && argc > 0 && argv[0] != nullptr) {
				qva = new util::QVA(std::string(argv[0]));
			} else {
				throw util::Error("No command line to find the program's own data.");
			}
		} catch (util::Error &) {
			// An archive in the working directory, else the data folder.
			qva = new util::QVA();
			data_problem = qva->get_archive_problem();
			if (!data_problem.empty()) {
				util::errormsg("%s\n", data_problem.c_str());
			}
		}
	} catch (util::Error &e) {
		util::errormsg("%s\n", e.error_message.c_str());
		data_problem = e.error_message;
		qva = nullptr;
	}
}

void delete_data_source()
{
	delete qva;
	qva = nullptr;
}
void load_widget_sound()
{
	delete_widget_sound();
	try {
		widget_mml = new audio::MML("sfx/widget.mml");
		// Focus moves sound while the game's effects are paused, too.
		widget_mml->set_pause_with_sfx(false);
	} catch (util::Error &e) {
		util::infomsg("%s\n", e.error_message.c_str());
		widget_mml = nullptr;
	}
}

void delete_widget_sound()
{
	delete widget_mml;
	widget_mml = nullptr;
}

void play_widget_sound()
{
	if (widget_mml != nullptr) {
		widget_mml->play(false);
	}
}

// ---- graphics lifecycle ----
void gfx_static_start()
{
	gfx::static_start();
}

void gfx_static_end()
{
	gfx::static_end();
}

bool gfx_start(int scaled_w, int scaled_h, bool force_integer_scaling, int window_w, int window_h)
{
	return gfx::start(scaled_w, scaled_h, force_integer_scaling, window_w, window_h);
}

void gfx_end()
{
	gfx::end();
}

bool gfx_inited()
{
	return gfx_context.inited;
}

int unfreed_images()
{
	return gfx::Image_Base::get_unfreed_count();
}

// ---- graphics on the event path ----
void apply_mouse_cursor()
{
	gfx::set_custom_mouse_cursor();
}

void show_mouse_cursor(bool show)
{
	gfx::show_mouse_cursor(show);
}

bool scale_mouse_event(WULX_Event *event)
{
	// Before the graphics start there is no virtual screen to map onto.
	if (scale <= 0.0f) {
		return false;
	}
	return gfx::internal::scale_mouse_event(event);
}

Uint32 window_id()
{
	return gfx_context.window_id;
}

SDL_Window *window()
{
	return gfx_context.window;
}

unsigned long x_window()
{
	return gfx_context.x_window;
}

bool is_real_fullscreen()
{
	return gfx_context.real_fullscreen;
}

bool is_fullscreen_window()
{
	return gfx_context.fullscreen_window;
}

void set_fullscreen_window(bool on)
{
	gfx_context.fullscreen_window = on;
}

void set_mouse_in_window(bool inside)
{
	gfx_context.mouse_in_window = inside;
}

void resize_window(int w, int h)
{
	// Without a window manager a full-screen request is reported as granted while the window
	// keeps its size: the picture follows the size the window really has on the display. (A
	// minimised window reports no size, and is left to keep its picture.)
	XWindowAttributes attributes;
	if (w > 0 && h > 0 && gfx_context.x_display != nullptr && gfx_context.x_window != 0 &&
	    XGetWindowAttributes(gfx_context.x_display, gfx_context.x_window, &attributes) != 0) {
		w = attributes.width;
		h = attributes.height;
	}
	gfx::resize_window(w, h);
}

void read_display_rate()
{
	gfx::read_display_rate();
}

void clear_and_present(SDL_Color colour)
{
	if (!gfx_context.inited) {
		return;
	}
	gfx::clear(colour);
	gfx::flip();
}

bool work_image_size_differs()
{
	gfx::Image *work = gfx_context.work_image;
	return work != nullptr && !(work->size == real_screen_size);
}

void recreate_work_image()
{
	gfx::internal::recreate_work_image();
}

// ---- graphics for screen transitions ----
void get_matrices(glm::mat4 &modelview, glm::mat4 &proj)
{
	gfx::get_matrices(modelview, proj);
}

void apply_matrices(const glm::mat4 &modelview, const glm::mat4 &proj)
{
	glm::mat4 mv = modelview;
	glm::mat4 p = proj;
	gfx::set_matrices(mv, p);
	gfx::update_projection();
}

void flush_text()
{
	gfx::internal::flush_font_batches();
}

void begin_work_image()
{
	gfx::Image *work = gfx_context.work_image;
	if (work == nullptr) {
		return;
	}
	gfx::set_target_image(work);
	gfx::clear(transparent);
}

void end_work_image(float opacity)
{
	gfx::Image *work = gfx_context.work_image;
	if (work == nullptr) {
		return;
	}
	gfx::set_target_backbuffer();
	glm::mat4 modelview, proj;
	gfx::get_matrices(modelview, proj);
	apply_matrices(glm::mat4(1.0f), proj);
	// Premultiplied: every channel, alpha included, scales with the opacity.
	Uint8 v = static_cast<Uint8>(static_cast<int>(opacity * 255.0f));
	work->draw_tinted({v, v, v, v}, {0.0f, 0.0f});
	apply_matrices(modelview, proj);
}

} // namespace tav::sprock::links
