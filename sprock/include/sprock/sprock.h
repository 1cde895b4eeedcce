// The platform's settings block: global settings and shared state that every
// platform module, the engine and the game read and write; and the platform's
// lifecycle (static start, start of all modules, end).
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "sprock/geometry.h"

class WULX_Event;

namespace tav::gui { class GUI; }
namespace tav::gfx { class Font; class Shader; }
namespace tav::audio { class MML; }
namespace tav::util { class QVA; }

namespace tav::sprock {

// ---- the settings block (defaults set by static_start) ----
extern std::vector<tav::gui::GUI *> guis;
extern int argc;
extern char **argv;
extern std::string window_title;
extern std::string organization_name;
extern std::string game_name;
extern SDL_Color black;
extern SDL_Color white;
extern SDL_Color magenta;
extern SDL_Color transparent;
extern bool opengl;
extern int fullscreen_key;
extern bool convert_xbox_dpad_to_arrows;
extern bool convert_directions_to_focus_events;
extern int key_l, key_r, key_u, key_d;
extern int xbox_l, xbox_r, xbox_u, xbox_d;
extern bool ignore_hat_diagonals;
extern bool mouse_button_repeats;
extern int mouse_button_repeat_max_movement;
extern float joystick_activate_threshold;
extern float joystick_deactivate_threshold;
extern int joy_index;
extern bool create_depth_buffer;
extern bool create_stencil_buffer;
extern float black_bar_percent;
extern float z_add;
extern void (*user_render)();
extern int refresh_rate;
extern bool hide_window;
extern bool use_hires_font;
extern int adapter;
extern tav::gfx::Font *font;
extern tav::audio::MML *music;
extern tav::audio::MML *widget_mml;
extern float music_volume;
extern float sfx_volume;
extern int samplerate;
extern bool dpad_below;
extern bool allow_dpad_below;
extern bool dpad_enabled;
extern tav::util::QVA *qva;
extern unsigned char *qva_pointer_to_data;
extern int qva_data_size;
extern int qva_extra_bytes_after_exe_data;
extern bool use_cwd;
extern int notification_duration;
extern int notification_fade_duration;
extern int timer_event_id;
extern bool logging;
extern bool log_tags;
extern int error_level;
extern int logic_rate;
extern tav::util::Size<int> screen_size;
extern tav::util::Size<int> real_screen_size;
extern tav::util::Point<int> screen_offset;
extern float scale;
extern int tile_size;
extern tav::gfx::Shader *default_shader;
extern tav::gfx::Shader *current_shader;
extern tav::gfx::Shader *model_shader;
extern SDL_Color palette[256];

// Gives the settings block its defaults; once per process, before anything reads it.
// (The platform core's static start calls this first.)
void set_default_settings();

// ---- lifecycle ----
// Process start: audio static start, graphics static start, then static_start.
bool static_start_all(int sdl_init_flags = 0);
// Resets the settings block, empties the event queue and the screen stack and
// initialises SDL (flags 0: timer, audio, video, joystick and haptic). Throws
// tav::util::Error "SDL_Init failed: <SDL's error>." when SDL cannot start.
bool static_start(int sdl_init_flags = 0);
// Process end: graphics static end, then SDL_Quit.
void static_end();
// Starts utilities, audio, the core, graphics (with these five arguments:
// virtual width and height, whole scale factors, window width and height, -1
// for a chosen size) and input. Throws tav::util::Error when graphics or input
// cannot start, after ending what had started.
bool start_all(int scaled_w, int scaled_h, bool force_integer_scaling, int window_w, int window_h);
// The timer event, the data source, the widget sound and the event records.
bool start();
// Ends input, graphics, the core, audio and utilities, in that order.
void end_all();
// Deletes every screen left on the stack, the widget sound and the data source.
void end();

// ---- the event path ----
// Converts an SDL event into the platform's current widget event and hands it
// to the input devices and the top screen. Never null; the record is
// overwritten by the next delivery, so a caller that keeps it copies it.
WULX_Event *handle_event(SDL_Event *event);
// Queues a copy; pushed events come back, in order, through pop_pushed_event.
void push_event(WULX_Event event);
// The oldest pushed event, delivered like an SDL one; null when none waits.
WULX_Event *pop_pushed_event();
// True when an equal event waits among the pushed events or the first 100 of
// SDL's queue.
bool event_in_queue(WULX_Event event);
// The index in guis of the lowest screen drawn: the top one when it covers the
// whole screen (nothing below it is drawn), else 0.
size_t first_drawn_screen();
// One logic tick of the input devices and the screen stack; screens whose
// closing transition has ended are deleted, the drawn ones move their opening on. False when it did nothing: while
// the window changes to or from full screen, and for good after SDL_QUIT.
bool update();
// The SDL event filter: every event is kept.
int event_filter(void *userdata, SDL_Event *event);

// ---- the platform clock ----
// Milliseconds since SDL started; input repeats and screen transitions read it.
Uint32 get_ticks();

namespace internal {
// Copies event into the current record and delivers it like an SDL event.
WULX_Event *handle_wulx_event(WULX_Event *event);

// Replaces the platform clock (null restores SDL's), so tests can drive time.
using Tick_Source = Uint32 (*)();
void set_tick_source(Tick_Source source);

// Longest wait for the resize that follows a full-screen toggle; after it the
// logic ticks run again even if no resize came.
constexpr Uint32 fullscreen_change_timeout = 1000;
bool is_waiting_for_fullscreen_change();
bool is_quitting();
} // namespace internal

} // namespace tav::sprock
