// Fuzz target: a config.ini, read as the game reads it at start. Whatever the file holds, every
// setting must come out within its range, the file written back must be the 29 lines, and
// reading that file again must give the same settings.
#include <cmath>
#include <cstdlib>
#include <string>

#include "core/launcher.h"
#include "core/settings.h"
#include "fuzz_support.h"

namespace {

void check(bool condition)
{
	if (!condition) {
		std::abort();
	}
}

void check_ranges(const Settings &s)
{
	for (int side : {s.force_screen_size.w, s.force_screen_size.h}) {
		check(side == -1 || (side >= min_window_height && side <= max_window_side));
	}
	for (float volume : {s.sfx_volume, s.music_volume}) {
		check(std::isfinite(volume) && volume >= 0.0f && volume <= 1.0f);
	}
	for (int key : {s.key_b1, s.key_b2, s.key_b3, s.key_b4, s.key_switch, s.key_fs, s.key_l, s.key_r, s.key_u, s.key_d}) {
		check(is_valid_key_code(key));
	}
	for (int button : {s.joy_b1, s.joy_b2, s.joy_b3, s.joy_b4, s.joy_switch}) {
		check(is_valid_pad_button(button));
	}
	check(supported_language(s.language) == s.language);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	fuzz::start();
	Settings s;
	parse_settings(std::string(reinterpret_cast<const char *>(data), size), s);
	check_ranges(s);
	rewrite_args({"ferrowyn"}, s, true);
	check_ranges(s);

	const std::string text = settings_to_text(s);
	size_t lines = 0;
	for (char c : text) {
		lines += c == '\n';
	}
	check(lines == 29);

	Settings again;
	parse_settings(text, again);
	rewrite_args({"ferrowyn"}, again, true);
	check(settings_to_text(again) == text);
	return 0;
}
