// The platform's settings block: global settings and shared state that every
// platform module, the engine and the game read and write; and the platform's
// lifecycle (static start, start of all modules, end).
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "sprock/geometry.h"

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

} // namespace tav::sprock
