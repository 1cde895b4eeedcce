// The platform core's, the input module's and the screens' calls into audio,
// graphics and the data source, gathered in one file so that each call has one
// place where it meets the module that answers it.
#pragma once

#include <SDL.h>

#include <string>

#include <glm/glm.hpp>

class WULX_Event;

namespace tav::sprock::links {

// ---- audio ----
void audio_static_start();
bool audio_start();
void audio_end();

// ---- data source and widget sound ----
// Sets tav::sprock::qva from the archive in memory, the archive appended to
// the executable or the searching source; logs and leaves it null when none opens.
void make_data_source();
// Why the data archive could not be used ("" when the data was found).
std::string data_source_problem();
// Deletes tav::sprock::qva and sets it to null.
void delete_data_source();
// Loads tav::sprock::widget_mml (logs and leaves it null when it cannot).
void load_widget_sound();
void delete_widget_sound();
// Plays the widget sound once when it is loaded.
void play_widget_sound();

// ---- graphics lifecycle ----
void gfx_static_start();
void gfx_static_end();
bool gfx_start(int scaled_w, int scaled_h, bool force_integer_scaling, int window_w, int window_h);
void gfx_end();
bool gfx_inited();
// Images made and not yet freed.
int unfreed_images();

// ---- graphics on the event path ----
void apply_mouse_cursor();
void show_mouse_cursor(bool show);
// Maps a pointer event onto the virtual screen; true when it lies outside it.
bool scale_mouse_event(WULX_Event *event);
Uint32 window_id();
SDL_Window *window();
unsigned long x_window();
bool is_real_fullscreen();
bool is_fullscreen_window();
void set_fullscreen_window(bool on);
void set_mouse_in_window(bool inside);
void resize_window(int w, int h);
// Reads the refresh rate of the display the window is on into tav::sprock::refresh_rate.
void read_display_rate();
// Clears the window to colour and presents it.
void clear_and_present(SDL_Color colour);
bool work_image_size_differs();
void recreate_work_image();

// ---- graphics for screen transitions ----
void get_matrices(glm::mat4 &modelview, glm::mat4 &proj);
// Sets the matrices and hands them to the current shader.
void apply_matrices(const glm::mat4 &modelview, const glm::mat4 &proj);
// Flushes text batches drawn so far.
void flush_text();
// Sends drawing to the work image, cleared to transparent.
void begin_work_image();
// Sends drawing back to the window and draws the work image over it with all
// four channels multiplied by opacity (premultiplied alpha).
void end_work_image(float opacity);

} // namespace tav::sprock::links
