// The player's settings file, config.ini: read and checked at start, written whole and atomically.
//
// The file holds one "key=value" line per setting, written in a fixed order. Reading never
// trusts it: every value is range-checked (a value out of range takes its default), blank lines
// and unknown keys are skipped, and only a short list of harmless program switches is taken from
// extra_args. The window mode, window size, volumes, extra switches and the desktop prompt live
// here for the whole run; the bindings are staged here until the globals object exists and are
// written back from the globals.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "sprock/geometry.h"

struct Settings {
	bool force_windowed = false;
	bool force_fullscreen = true;
	tav::util::Size<int> force_screen_size{-1, -1}; // -1: the platform chooses
	float sfx_volume = 1.0f;
	float music_volume = 1.0f;
	int key_b1 = SDLK_RETURN;
	int key_b2 = SDLK_ESCAPE;
	int key_b3 = SDLK_e;
	int key_b4 = SDLK_F1; // opens the settings
	int key_switch = SDLK_COMMA;
	int key_fs = SDLK_f;
	int key_l = SDLK_LEFT;
	int key_r = SDLK_RIGHT;
	int key_u = SDLK_UP;
	int key_d = SDLK_DOWN;
	int joy_b1 = 0;
	int joy_b2 = 1;
	int joy_b3 = 2;
	int joy_b4 = 3;
	int joy_switch = 5;
	bool tv_safe_mode = false;
	bool hide_onscreen_settings_button = false;
	bool rumble_enabled = true;
	bool use_onscreen_controller = false;
	bool use_hires_font = false;
	std::string language = "English";
	// extra_args: window switches (with their values) moved out of cfg_args by the launcher,
	// written back first; then the other accepted switches.
	std::vector<std::string> bak_args;
	std::vector<std::string> cfg_args;
	bool prompt_to_install_desktop = true;
	int joy_index = 0; // read, never written

	// Which lines the file had, for the values whose absence leaves the platform's own default.
	bool has_sfx_volume = false;
	bool has_music_volume = false;
	bool has_joy_index = false;
};

// Limits of the window size a settings file or a switch may ask for.
constexpr int min_window_width = 144;
constexpr int min_window_height = 81;
constexpr int max_window_side = 16384;
// A larger settings file is refused as damaged.
constexpr size_t max_settings_file_size = 64 * 1024;

// Applies the lines of a settings text to settings, checking every value.
void parse_settings(const std::string &text, Settings &settings);
// The whole file text: 29 lines in their fixed order.
std::string settings_to_text(const Settings &settings);

// Reads a settings file into settings (which keeps its values for missing lines); false when
// the file cannot be read or is too large.
bool read_settings_file(const std::string &path, Settings &settings);
// Writes the file through "<path>.tmp", flushed and renamed over path, so the old file stays
// whole when anything fails; false (logged) then.
bool write_settings_file(const std::string &path, const Settings &settings);

// The checks reading applies, also used for the window switches of the command line.
int checked_window_width(long value);
int checked_window_height(long value);
bool is_valid_key_code(long code);
bool is_valid_pad_button(long button);
// One of "English", "French", "Spanish", "Brazilian", else "English".
std::string supported_language(const std::string &name);
// The language to use without a settings file, from the system's lower-case language name.
std::string language_from_system(const std::string &system_language);
// Accepted switches of extra_args, in order, with the values of those that take one (checked);
// every other item and a switch without a valid value are dropped (logged).
std::vector<std::string> accepted_extra_args(const std::vector<std::string> &items);

// ---- the program's settings ----

// The settings of this run: filled with the defaults, then by load_settings.
Settings &settings();
// The settings folder followed by "/config.ini".
std::string cfg_filename();
// Reads config.ini into settings() and sets the platform values it holds (hi-res font, pad
// index, TV-safe border, volumes); false when there is no readable file.
bool load_settings();
// Writes config.ini from the live values: the bindings and flags of the globals when they exist,
// the platform's hi-res font flag, the rest from settings(). False (logged) when it fails.
bool save_settings();
// Sets the TV-safe border (5 % of the window on each side) on or off and recomputes the screen's
// size and projection; the stored setting is left as it is.
void apply_tv_safe_mode(bool on);
