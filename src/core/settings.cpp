// config.ini: reading with checks, writing through a temporary file, the TV-safe border.
#include "core/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <optional>

#include "sprock/gfx.h"
#include "sprock/sprock.h"
#include "sprock/tokenizer.h"
#include "sprock/util.h"
#include "core/globals.h"
#include "velk/globals.h"

namespace {

// Strips the same six whitespace characters from both ends, so a Windows line's trailing \r never
// reaches a key or a value; text that is only whitespace gives an empty string.
std::string trimmed(const std::string &s)
{
	size_t begin = s.find_first_not_of(" \t\r\n\v\f");
	if (begin == std::string::npos) {
		return std::string();
	}
	size_t end = s.find_last_not_of(" \t\r\n\v\f");
	return s.substr(begin, end - begin + 1);
}

// The whole value as a decimal integer; nothing when it is no number (empty, words, or a
// number followed by other text). A number too long for a long reads as its nearest end.
std::optional<long> whole_integer(const std::string &value)
{
	if (value.empty()) {
		return std::nullopt;
	}
	char *end = nullptr;
	long number = std::strtol(value.c_str(), &end, 10);
	// An end pointer still at the start means no digits were read ("abc", "-"); one short of the
	// terminator means trailing text ("12px"). Both give nothing, so the caller falls back to the
	// key's default.
	if (end == value.c_str() || *end != '\0') {
		return std::nullopt;
	}
	return number;
}

// The value as an integer; the key's default when it is no number.
long integer_or(const std::string &value, long fallback)
{
	return whole_integer(value).value_or(fallback);
}

// Not 0 gives true; text that is no number gives the key's default.
bool nonzero(const std::string &value, bool fallback)
{
	// Any number but 0 counts: "2" gives true here, while exactly_one gives false for it.
	return integer_or(value, fallback ? 1 : 0) != 0;
}

// Only 1 gives true; text that is no number gives the key's default.
bool exactly_one(const std::string &value, bool fallback)
{
	// Only the number 1 is true: "2" or "-1" gives false, unlike nonzero.
	return integer_or(value, fallback ? 1 : 0) == 1;
}

// A volume from 0 to 1; the default for text that is no finite number.
float checked_volume(const std::string &value, float fallback)
{
	char *end = nullptr;
	double v = std::strtod(value.c_str(), &end);
	// strtod also reads "inf" and "nan", which isfinite turns away. In-range values pass unchanged
	// and the rest are clamped: "1.5" becomes 1, "-3" becomes 0.
	if (value.empty() || *end != '\0' || !std::isfinite(v)) {
		return fallback;
	}
	return static_cast<float>(std::clamp(v, 0.0, 1.0));
}

int checked_key(const std::string &value, int fallback)
{
	// A code that is no number becomes the default first, and a number that fails the check (0,
	// -5) also gives the default.
	long code = integer_or(value, fallback);
	return is_valid_key_code(code) ? static_cast<int>(code) : fallback;
}

int checked_button(const std::string &value, int fallback)
{
	long button = integer_or(value, fallback);
	return is_valid_pad_button(button) ? static_cast<int>(button) : fallback;
}

using Reader = std::function<void(Settings &, const std::string &)>;

// Every numeric key reads text that is no number as its value here.
const Settings defaults;

const std::map<std::string, Reader> &readers()
{
	// Built once on first use. Each line of the file is applied in turn, so a key repeated in the
	// file takes its last value, except extra_args, which adds to cfg_args.
	static const std::map<std::string, Reader> table = {
		{"windowed",
			[](Settings &s, const std::string &v) {
				s.force_windowed = nonzero(v, defaults.force_windowed);
			}},
		{"fullscreen",
			[](Settings &s, const std::string &v) {
				s.force_fullscreen = nonzero(v, defaults.force_fullscreen);
			}},
		{"screen_w",
			[](Settings &s, const std::string &v) {
				// "screen_w=abc" gives the default -1, which the check keeps as -1; "screen_w=100"
				// is raised to 144.
				s.force_screen_size.w = checked_window_width(integer_or(v, defaults.force_screen_size.w));
			}},
		{"screen_h",
			[](Settings &s, const std::string &v) {
				s.force_screen_size.h = checked_window_height(integer_or(v, defaults.force_screen_size.h));
			}},
		{"sfx_volume",
			[](Settings &s, const std::string &v) {
				s.sfx_volume = checked_volume(v, defaults.sfx_volume);
				// The flag is set even when the value fell back to its default, because the line
				// was present.
				s.has_sfx_volume = true;
			}},
		{"music_volume",
			[](Settings &s, const std::string &v) {
				s.music_volume = checked_volume(v, defaults.music_volume);
				s.has_music_volume = true;
			}},
		{"key_b1", [](Settings &s, const std::string &v) { s.key_b1 = checked_key(v, defaults.key_b1); }},
		{"key_b2", [](Settings &s, const std::string &v) { s.key_b2 = checked_key(v, defaults.key_b2); }},
		{"key_b3", [](Settings &s, const std::string &v) { s.key_b3 = checked_key(v, defaults.key_b3); }},
		{"key_b4", [](Settings &s, const std::string &v) { s.key_b4 = checked_key(v, defaults.key_b4); }},
		{"key_switch",
			[](Settings &s, const std::string &v) { s.key_switch = checked_key(v, defaults.key_switch); }},
		{"key_fs", [](Settings &s, const std::string &v) { s.key_fs = checked_key(v, defaults.key_fs); }},
		{"key_l", [](Settings &s, const std::string &v) { s.key_l = checked_key(v, defaults.key_l); }},
		{"key_r", [](Settings &s, const std::string &v) { s.key_r = checked_key(v, defaults.key_r); }},
		{"key_u", [](Settings &s, const std::string &v) { s.key_u = checked_key(v, defaults.key_u); }},
		{"key_d", [](Settings &s, const std::string &v) { s.key_d = checked_key(v, defaults.key_d); }},
		{"joy_b1", [](Settings &s, const std::string &v) { s.joy_b1 = checked_button(v, defaults.joy_b1); }},
		{"joy_b2", [](Settings &s, const std::string &v) { s.joy_b2 = checked_button(v, defaults.joy_b2); }},
		{"joy_b3", [](Settings &s, const std::string &v) { s.joy_b3 = checked_button(v, defaults.joy_b3); }},
		{"joy_b4", [](Settings &s, const std::string &v) { s.joy_b4 = checked_button(v, defaults.joy_b4); }},
		{"joy_switch",
			[](Settings &s, const std::string &v) { s.joy_switch = checked_button(v, defaults.joy_switch); }},
		{"tv_safe_mode",
			[](Settings &s, const std::string &v) {
				s.tv_safe_mode = exactly_one(v, defaults.tv_safe_mode);
			}},
		{"hide_onscreen_settings_button",
			[](Settings &s, const std::string &v) {
				s.hide_onscreen_settings_button = exactly_one(v, defaults.hide_onscreen_settings_button);
			}},
		{"rumble_enabled",
			[](Settings &s, const std::string &v) {
				s.rumble_enabled = exactly_one(v, defaults.rumble_enabled);
			}},
		{"use_onscreen_controller",
			[](Settings &s, const std::string &v) {
				s.use_onscreen_controller = exactly_one(v, defaults.use_onscreen_controller);
			}},
		{"use_hires_font",
			[](Settings &s, const std::string &v) {
				s.use_hires_font = exactly_one(v, defaults.use_hires_font);
			}},
		{"language", [](Settings &s, const std::string &v) { s.language = supported_language(v); }},
		{"extra_args",
			[](Settings &s, const std::string &v) {
				std::vector<std::string> items;
				tav::util::Tokenizer tokens(v, ',');
				// Reading stops at the first empty string that next() returns.
				for (std::string item = tokens.next(); !item.empty(); item = tokens.next()) {
					items.push_back(item);
				}
				// Items are appended, so a second extra_args line adds to the switches of the
				// first instead of replacing them.
				for (const std::string &item : accepted_extra_args(items)) {
					s.cfg_args.push_back(item);
				}
			}},
		{"prompt_to_install_desktop",
			[](Settings &s, const std::string &v) {
				s.prompt_to_install_desktop = nonzero(v, defaults.prompt_to_install_desktop);
			}},
		{"joy_index",
			[](Settings &s, const std::string &v) {
				long index = integer_or(v, defaults.joy_index);
				// Only 0 to 63 is kept and anything else becomes 0 ("70" gives 0). Text that is no
				// number takes the default first.
				s.joy_index = index >= 0 && index < 64 ? static_cast<int>(index) : 0;
				s.has_joy_index = true;
			}},
	};
	return table;
}

// Switches accepted from extra_args; the window switches and the scale take a number.
const std::map<std::string, std::function<long(long)>> &valued_switches()
{
	// -1 passes unchanged, meaning the platform chooses. Other values go through the window
	// checks, so a width of "0" becomes -1 and "50" becomes 144. The scale is clamped, so 0
	// becomes 1 and 100 becomes 64.
	static const std::map<std::string, std::function<long(long)>> table = {
		{"+width", [](long v) -> long { return v == -1 ? -1 : checked_window_width(v); }},
		{"+height", [](long v) -> long { return v == -1 ? -1 : checked_window_height(v); }},
		{"+scale", [](long v) -> long { return std::clamp(v, 1L, 64L); }},
	};
	return table;
}

bool is_plain_switch(const std::string &item)
{
	// These switches take no value; accepted_extra_args drops any item not listed here or in
	// valued_switches.
	static const char *const names[] = {"+windowed", "+fullscreen", "+vsync", "-vsync", "+fps", "-fps", "+mute",
		"-mute"};
	return std::any_of(std::begin(names), std::end(names), [&](const char *n) { return item == n; });
}

bool is_number(const std::string &text)
{
	// At most 9 characters, an optional leading minus, then only digits. "-1" and "800" pass; "-",
	// "8e2" and "1234567890" fail, so the value that strtol later reads always fits in a long.
	if (text.empty() || text.size() > 9) {
		return false;
	}
	size_t start = text[0] == '-' ? 1 : 0;
	return start < text.size() &&
		std::all_of(text.begin() + start, text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string joined(const std::vector<std::string> &a, const std::vector<std::string> &b)
{
	std::string text;
	// bak_args come first, then cfg_args, with commas only between items: {"+width","800"} and
	// {"+mute"} give "+width,800,+mute".
	for (const auto *list : {&a, &b}) {
		for (const std::string &item : *list) {
			if (!text.empty()) {
				text += ",";
			}
			text += item;
		}
	}
	return text;
}

bool write_all(int fd, const std::string &text)
{
	size_t done = 0;
	while (done < text.size()) {
		// write may take fewer bytes than asked, so the loop resumes at done. EINTR is retried. A
		// result of 0 with bytes still left counts as failure, so the loop cannot spin forever.
		ssize_t n = ::write(fd, text.data() + done, text.size() - done);
		if (n < 0 && errno == EINTR) {
			continue;
		}
		if (n <= 0) {
			return false;
		}
		done += static_cast<size_t>(n);
	}
	return true;
}

} // namespace

int checked_window_width(long value)
{
	// Zero or a negative value becomes -1, meaning the platform chooses; any other value is
	// clamped, so 100 becomes 144 and 20000 becomes 16384.
	if (value <= 0) {
		return -1;
	}
	return static_cast<int>(std::clamp<long>(value, min_window_width, max_window_side));
}

int checked_window_height(long value)
{
	if (value <= 0) {
		return -1;
	}
	return static_cast<int>(std::clamp<long>(value, min_window_height, max_window_side));
}

bool is_valid_key_code(long code)
{
	if (code <= 0) {
		return false;
	}
	// SDL keycodes of keys without a character are their scancode with SDLK_SCANCODE_MASK set;
	// with the mask removed, the scancode must fall inside SDL's scancode range.
	if (code & SDLK_SCANCODE_MASK) {
		long scancode = code & ~static_cast<long>(SDLK_SCANCODE_MASK);
		return scancode > 0 && scancode < SDL_NUM_SCANCODES;
	}
	return code <= 0x10FFFF; // a character key is its Unicode code point
}

bool is_valid_pad_button(long button)
{
	// SDL game controller buttons are numbered from 0 up to, but not including,
	// SDL_CONTROLLER_BUTTON_MAX.
	return button >= 0 && button < SDL_CONTROLLER_BUTTON_MAX;
}

std::string supported_language(const std::string &name)
{
	// The comparison is exact and case-sensitive: "French" is kept, while "english" or "French "
	// falls back to "English".
	for (const char *language : {"English", "French", "Spanish", "Brazilian"}) {
		if (name == language) {
			return name;
		}
	}
	return "English";
}

std::string language_from_system(const std::string &system_language)
{
	// System names map to capitalised names, and those then pass through supported_language.
	// "brazilian" gives "Brazilian", "german" gives "German" and so "English", and an unknown name
	// gives an empty string and so "English".
	static const std::map<std::string, std::string> names = {
		{"german", "German"}, {"french", "French"}, {"dutch", "Dutch"}, {"greek", "Greek"},
		{"italian", "Italian"}, {"polish", "Polish"}, {"portuguese", "Portuguese"}, {"russian", "Russian"},
		{"spanish", "Spanish"}, {"korean", "Korean"}, {"english", "English"}, {"brazilian", "Brazilian"},
	};
	auto found = names.find(system_language);
	return supported_language(found == names.end() ? std::string() : found->second);
}

std::vector<std::string> accepted_extra_args(const std::vector<std::string> &items)
{
	std::vector<std::string> accepted;
	for (size_t i = 0; i < items.size(); i++) {
		const std::string &item = items[i];
		auto valued = valued_switches().find(item);
		if (valued != valued_switches().end()) {
			// The value must be the very next item; i++ consumes it. Without a number, the next
			// item is checked on its own in the next pass, so "+width,abc" logs twice.
			if (i + 1 < items.size() && is_number(items[i + 1])) {
				accepted.push_back(item);
				// The checked value is stored, not the text as given: "+height,5" is kept as
				// "+height","81".
				accepted.push_back(std::to_string(valued->second(std::strtol(items[i + 1].c_str(), nullptr, 10))));
				i++;
			}
			else {
				tav::util::errormsg("config.ini: %s without a number is ignored.\n", item.c_str());
			}
		}
		else if (is_plain_switch(item)) {
			accepted.push_back(item);
		}
		else {
			tav::util::errormsg("config.ini: the switch \"%s\" is not accepted there.\n", item.c_str());
		}
	}
	return accepted;
}

void parse_settings(const std::string &text, Settings &settings)
{
	size_t start = 0;
	// Lines split at '\n'. A last line without a newline runs to the end of the text, and start =
	// end + 1 then passes the size and ends the loop.
	while (start < text.size()) {
		size_t end = text.find('\n', start);
		if (end == std::string::npos) {
			end = text.size();
		}
		std::string line = text.substr(start, end - start);
		start = end + 1;
		// The split is at the first '=', so a value may itself contain '='. Lines without one are
		// skipped, and so are keys that readers() does not know.
		size_t equals = line.find('=');
		if (equals == std::string::npos) {
			continue; // blank lines and lines without a value
		}
		auto reader = readers().find(trimmed(line.substr(0, equals)));
		if (reader != readers().end()) {
			reader->second(settings, trimmed(line.substr(equals + 1)));
		}
	}
}

std::string settings_to_text(const Settings &s)
{
	std::string text;
	// number takes an int, so the bool fields are written as 0 or 1.
	auto line = [&](const char *key, const std::string &value) { text += std::string(key) + "=" + value + "\n"; };
	auto number = [&](const char *key, int value) { line(key, std::to_string(value)); };
	auto decimal = [&](const char *key, float value) {
		char buffer[64];
		// %f writes six decimals, so 0.5 becomes "0.500000", which checked_volume reads back
		// unchanged.
		std::snprintf(buffer, sizeof buffer, "%f", static_cast<double>(value));
		line(key, buffer);
	};
	// The order is fixed. joy_index and the has_ flags are never written.
	number("windowed", s.force_windowed);
	number("fullscreen", s.force_fullscreen);
	number("screen_w", s.force_screen_size.w);
	number("screen_h", s.force_screen_size.h);
	decimal("sfx_volume", s.sfx_volume);
	decimal("music_volume", s.music_volume);
	number("key_b1", s.key_b1);
	number("key_b2", s.key_b2);
	number("key_b3", s.key_b3);
	number("key_b4", s.key_b4);
	number("key_switch", s.key_switch);
	number("key_fs", s.key_fs);
	number("key_l", s.key_l);
	number("key_r", s.key_r);
	number("key_u", s.key_u);
	number("key_d", s.key_d);
	number("joy_b1", s.joy_b1);
	number("joy_b2", s.joy_b2);
	number("joy_b3", s.joy_b3);
	number("joy_b4", s.joy_b4);
	number("joy_switch", s.joy_switch);
	number("tv_safe_mode", s.tv_safe_mode);
	number("hide_onscreen_settings_button", s.hide_onscreen_settings_button);
	number("rumble_enabled", s.rumble_enabled);
	number("use_onscreen_controller", s.use_onscreen_controller);
	number("use_hires_font", s.use_hires_font);
	line("language", s.language);
	line("extra_args", joined(s.bak_args, s.cfg_args));
	number("prompt_to_install_desktop", s.prompt_to_install_desktop);
	return text;
}

bool read_settings_file(const std::string &path, Settings &settings)
{
	// A missing file returns false without a message, which is the normal case before the first
	// save.
	int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
	if (fd < 0) {
		return false;
	}
	struct stat info;
	// Only a regular file is read, and one whose size already exceeds the limit is refused before
	// any read.
	bool regular = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
	std::string text;
	bool ok = regular && static_cast<unsigned long long>(info.st_size) <= max_settings_file_size;
	char buffer[4096];
	while (ok) {
		ssize_t n = ::read(fd, buffer, sizeof buffer);
		if (n < 0 && errno == EINTR) {
			continue;
		}
		// The limit is checked again while reading, since the file may grow after fstat; no more
		// than 65536 bytes are kept.
		if (n < 0 || text.size() + static_cast<size_t>(std::max<ssize_t>(n, 0)) > max_settings_file_size) {
			ok = false;
		}
		else if (n == 0) {
			break;
		}
		else {
			text.append(buffer, static_cast<size_t>(n));
		}
	}
	::close(fd);
	if (!ok) {
		tav::util::errormsg("%s cannot be read or is too large; the default settings are used.\n", path.c_str());
		return false;
	}
	parse_settings(text, settings);
	return true;
}

bool write_settings_file(const std::string &path, const Settings &settings)
{
	// The temporary file sits beside the target, so the rename replaces it within the same folder.
	// O_TRUNC clears a temporary file left by an earlier failed write.
	const std::string temporary = path + ".tmp";
	int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
	if (fd < 0) {
		tav::util::errormsg("Cannot write %s: %s\n", temporary.c_str(), std::strerror(errno));
		return false;
	}
	// fsync runs before the rename, so the new contents are on disk before the name points at
	// them; a failed close also counts.
	bool ok = write_all(fd, settings_to_text(settings)) && ::fsync(fd) == 0;
	ok = ::close(fd) == 0 && ok;
	// On any failure the temporary file is removed and the old config.ini is left as it was.
	if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0) {
		tav::util::errormsg("Cannot write %s: %s\n", path.c_str(), std::strerror(errno));
		::unlink(temporary.c_str());
		return false;
	}
	return true;
}

// ---- the program's settings ----

Settings &settings()
{
	// Built with Settings' defaults on the first call; every later call returns the same object.
	static Settings the_settings;
	return the_settings;
}

std::string cfg_filename()
{
	return tav::util::get_appdata_dir() + "/config.ini";
}

bool load_settings()
{
	Settings &s = settings();
	// Without a readable file, settings() keeps its defaults and no platform value is touched.
	if (!read_settings_file(cfg_filename(), s)) {
		return false;
	}
	// Volumes are set only when their line was present; otherwise the platform keeps its own
	// default.
	if (s.has_sfx_volume) {
		tav::sprock::sfx_volume = s.sfx_volume;
	}
	if (s.has_music_volume) {
		// Music plays at 80 % of the stored volume: 1.0 gives 0.8, 0.5 gives 0.4.
		tav::sprock::music_volume = 0.8f * s.music_volume;
	}
	if (s.has_joy_index) {
		tav::sprock::joy_index = s.joy_index;
	}
	tav::sprock::use_hires_font = s.use_hires_font;
	// This only turns the border on; a file with the border off leaves the platform's value as it
	// is.
	if (s.tv_safe_mode) {
		tav::sprock::black_bar_percent = 0.05f;
	}
	return true;
}

namespace {

// The settings as they are live now: the engine's bindings and flags when the globals exist.
Settings live_settings()
{
	// Starts from a copy of settings(), so the window, volumes, extra switches, desktop prompt and
	// joy_index come from there. Live values are laid over it only where the globals exist;
	// without them, the staged bindings are written back unchanged.
	Settings s = settings();
	s.use_hires_font = tav::sprock::use_hires_font;
	s.key_fs = tav::sprock::fullscreen_key;
	if (velk::Globals *g = velk::globals) {
		s.key_b1 = g->key_b1;
		s.key_b2 = g->key_b2;
		s.key_b3 = g->key_b3;
		s.key_switch = g->key_switch;
		s.key_l = g->key_l;
		s.key_r = g->key_r;
		s.key_u = g->key_u;
		s.key_d = g->key_d;
		s.joy_b1 = g->joy_b1;
		s.joy_b2 = g->joy_b2;
		s.joy_b3 = g->joy_b3;
		s.joy_b4 = g->joy_b4;
		s.joy_switch = g->joy_switch;
		s.rumble_enabled = g->rumble_enabled;
		s.use_onscreen_controller = g->use_onscreen_controller;
		// Passed through supported_language, so an unsupported language is never written.
		s.language = supported_language(g->language);
	}
	// key_b4, the TV-safe flag and the settings-button flag are taken from the game's own globals.
	if (Ferrowyn_Globals *game = game_globals()) {
		s.key_b4 = game->key_b4;
		s.tv_safe_mode = game->tv_safe_mode;
		s.hide_onscreen_settings_button = game->hide_onscreen_settings_button;
	}
	return s;
}

} // namespace

bool save_settings()
{
	// The file is always rebuilt from live_settings(), never from settings() alone.
	return write_settings_file(cfg_filename(), live_settings());
}

void apply_tv_safe_mode(bool on)
{
	// 0.05 is a 5 % border; settings().tv_safe_mode is left untouched, so saving takes the flag
	// from the game globals.
	tav::sprock::black_bar_percent = on ? 0.05f : 0.0f;
	tav::gfx::set_screen_size(tav::sprock::real_screen_size);
	tav::gfx::set_default_projection(tav::sprock::real_screen_size, tav::sprock::screen_offset, tav::sprock::scale);
	tav::gfx::update_projection();
}
