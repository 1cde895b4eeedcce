// Keeping the GPU side alive across changes of the window: the lost- and found-device
// handling, window resizes, full restarts of window and context, and the animation tick.
#include <algorithm>
#include <exception>

#include "sprock/gfx.h"
#include "sprock/gl.h"
#include "sprock/image.h"
#include "sprock/model.h"
#include "sprock/shader.h"
#include "sprock/sprite.h"
#include "sprock/sprock.h"
#include "sprock/tilemap.h"
#include "sprock/util.h"
#include "sprock/vertex_cache.h"

namespace tav::gfx {

using namespace internal;

namespace {

struct Device_Hooks {
	void (*lost)(bool full);
	void (*found)(bool full);
};
std::vector<Device_Hooks> device_hooks;

// What the tile sheets were before the loss, so that finding the device rebuilds what
// there was: nothing when no map had loaded sheets yet.
bool sheets_were_loaded = false;
bool sheets_were_from_filesystem = false;

void with_mutex(void (*change)())
{
	if (gfx_context.mutex != nullptr) {
		SDL_LockMutex(gfx_context.mutex);
	}
	change();
	if (gfx_context.mutex != nullptr) {
		SDL_UnlockMutex(gfx_context.mutex);
	}
}

} // namespace

void update_animations()
{
	Tilemap::update_all();
	Sprite::update_all();
	Model::update_all();
}

void add_device_hooks(void (*lost)(bool full), void (*found)(bool full))
{
	device_hooks.push_back({lost, found});
}

void remove_device_hooks(void (*lost)(bool full), void (*found)(bool full))
{
	std::erase_if(device_hooks, [&](const Device_Hooks &h) { return h.lost == lost && h.found == found; });
}

void internal::handle_lost_device(bool full, bool flag)
{
	if (core.handled_lost) {
		return;
	}
	if (core.lost_device_callback != nullptr) {
		core.lost_device_callback();
	}
	screens_lost_device();

	sheets_were_loaded = !sheets.empty();
	sheets_were_from_filesystem = !Tilemap::sheets_padded();
	Tilemap::release_sheets();

	delete gfx_context.work_image;
	gfx_context.work_image = nullptr;

	if (full || !tav::sprock::opengl) {
		Image_Base::release_all(flag);
		Shader::release_all(flag);
	}
	for (const Device_Hooks &hooks : device_hooks) {
		if (hooks.lost != nullptr) {
			hooks.lost(full);
		}
	}
	Vertex_Cache::instance()->reset();
	core.handled_lost = true;
}

void internal::handle_found_device(bool full, bool flag)
{
	if (full || !tav::sprock::opengl) {
		Shader::reload_all(flag);
		tav::sprock::current_shader = tav::sprock::default_shader;
		if (tav::sprock::current_shader != nullptr) {
			tav::sprock::current_shader->use();
		}
		Image_Base::reload_all(flag);
	}
	for (const Device_Hooks &hooks : device_hooks) {
		if (hooks.found != nullptr) {
			hooks.found(full);
		}
	}
	set_screen_size(tav::sprock::real_screen_size);

	if (sheets_were_loaded && sheets.empty()) {
		// A sheet that cannot be read again leaves the maps blank rather than ending the game.
		try {
			Tilemap::reload_sheets(sheets_were_from_filesystem);
		}
		catch (tav::util::Error &e) {
			tav::util::errormsg("Rebuilding the tile sheets failed: %s\n", e.error_message.c_str());
		}
	}
	recreate_work_image();

	screens_found_device();
	if (core.found_device_callback != nullptr) {
		core.found_device_callback();
	}
	core.handled_lost = false;
}

void resize_window(int w, int h)
{
	tav::util::infomsg("Resizing window (%dx%d)...\n", w, h);
	// A minimised window reports no size: there is nothing to rebuild at that size, so the
	// screen, the work image and the screens stay as they were until the window has a size again.
	if (w <= 0 || h <= 0) {
		return;
	}
	tav::sprock::real_screen_size = Size<int>(w, h);
	handle_lost_device(false, false);
	handle_found_device(false, false);
}

bool restart(int scaled_w, int scaled_h, bool force_integer, int window_w, int window_h)
{
	with_mutex([] {
		gfx_context.inited = false;
		gfx_context.restarting = true;
	});
	try {
		handle_lost_device(true, false);
		destroy_window();
		create_window(scaled_w, scaled_h, force_integer, window_w, window_h);
		if (core.minimum_window_size.w > 0) {
			real_set_minimum_window_size(core.minimum_window_size);
		}
		if (core.maximum_window_size.w > 0) {
			real_set_maximum_window_size(core.maximum_window_size);
		}
		if (core.press_and_hold_state >= 0) {
			core.press_and_hold_state = core.press_and_hold_state ? 1 : 0;
		}
		glViewport_ptr(0, 0, window_w, window_h);
		clear(tav::sprock::black);
		flip();
		SDL_Delay(100);
		handle_found_device(true, false);
		set_window_icon();
		SDL_PumpEvents();
	}
	catch (...) {
		// Not restarting any more: the error goes on to the fatal path with the graphics down.
		with_mutex([] { gfx_context.restarting = false; });
		throw;
	}
	core.last_screen_mode = {-1, -1};
	with_mutex([] {
		gfx_context.inited = true;
		gfx_context.restarting = false;
	});
	return true;
}

// ---- following a turned display ----

Size<int> internal::turned_display_size(Size<int> mode, Size<int> window, const std::vector<Size<int>> &supported)
{
	bool mode_landscape = mode.h < mode.w;
	bool window_landscape = window.h < window.w;
	if (mode_landscape != window_landscape &&
		std::find(supported.begin(), supported.end(), window) != supported.end()) {
		return {window.h, window.w};
	}
	return mode;
}

std::vector<std::string> internal::restart_arguments(const std::vector<std::string> &args, Size<int> size)
{
	std::vector<std::string> out;
	for (size_t i = 0; i < args.size(); i++) {
		if (i > 0 && (args[i] == "+width" || args[i] == "+height")) {
			i++; // and its value
			continue;
		}
		out.push_back(args[i]);
	}
	out.insert(out.end(), {"+width", std::to_string(size.w), "+height", std::to_string(size.h), "+fullscreen"});
	return out;
}

} // namespace tav::gfx
