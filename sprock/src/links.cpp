// The platform core's, the input module's and the screens' calls into audio,
// graphics and the data source.
//
// SEAM: graphics is being built beside the core. Until it lands, its calls
// here do nothing (a start succeeds, a query gives "nothing there"), so the
// core, input and the screens run and are tested on their own; each body is
// replaced by the real call when graphics arrives.
#include "links.h"

#include "sprock/audio.h"
#include "sprock/error.h"
#include "sprock/mml.h"
#include "sprock/qva.h"
#include "sprock/sprock.h"
#include "sprock/util.h"
#include "wulx3/event.h"

namespace tav::sprock::links {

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
void make_data_source()
{
	delete_data_source();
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
		}
	} catch (util::Error &e) {
		util::infomsg("%s\n", e.error_message.c_str());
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
void gfx_static_start() {}
void gfx_static_end() {}
bool gfx_start(int, int, bool, int, int) { return true; }
void gfx_end() {}
bool gfx_inited() { return false; }
int unfreed_images() { return 0; }

// ---- graphics on the event path ----
void apply_mouse_cursor() {}
void show_mouse_cursor(bool) {}

bool scale_mouse_event(WULX_Event *event)
{
	if (event->type != WULX_MOUSE_DOWN && event->type != WULX_MOUSE_UP && event->type != WULX_MOUSE_AXIS) {
		return false;
	}
	if (event->mouse.normalised) {
		event->mouse.x *= static_cast<float>(real_screen_size.w);
		event->mouse.y *= static_cast<float>(real_screen_size.h);
		event->mouse.normalised = false;
	}
	float s = scale > 0.0f ? scale : 1.0f;
	event->mouse.x = (event->mouse.x - static_cast<float>(screen_offset.x)) / s;
	event->mouse.y = (event->mouse.y - static_cast<float>(screen_offset.y)) / s;
	return event->mouse.x < 0.0f || event->mouse.y < 0.0f || event->mouse.x >= static_cast<float>(screen_size.w) ||
	       event->mouse.y >= static_cast<float>(screen_size.h);
}

Uint32 window_id() { return 0; }
SDL_Window *window() { return nullptr; }
unsigned long x_window() { return 0; }
bool is_real_fullscreen() { return false; }
bool is_fullscreen_window() { return false; }
void set_fullscreen_window(bool) {}
void set_mouse_in_window(bool) {}
void resize_window(int w, int h) { real_screen_size = {w, h}; }
void clear_and_present(SDL_Color) {}
bool work_image_size_differs() { return false; }
void recreate_work_image() {}

// ---- graphics for screen transitions ----
namespace {
glm::mat4 current_modelview{1.0f};
glm::mat4 current_proj{1.0f};
} // namespace

void get_matrices(glm::mat4 &modelview, glm::mat4 &proj)
{
	modelview = current_modelview;
	proj = current_proj;
}

void apply_matrices(const glm::mat4 &modelview, const glm::mat4 &proj)
{
	current_modelview = modelview;
	current_proj = proj;
}

void flush_text() {}
void begin_work_image() {}
void end_work_image(float) {}

} // namespace tav::sprock::links
