// The rewritten argument list of the platform and the language chosen without config.ini.
#include "core/launcher.h"

#include <cstdlib>

#include "core/globals.h"
#include "sprock/gui.h"
#include "sprock/sprock.h"
#include "sprock/util.h"
#include "velk/globals.h"

namespace {

// Only these two switches stand alone; the three in is_valued_window_switch each take the next
// argument as their value.
bool is_window_flag(const std::string &arg)
{
	return arg == "+windowed" || arg == "+fullscreen";
}

bool is_valued_window_switch(const std::string &arg)
{
	return arg == "+width" || arg == "+height" || arg == "+scale";
}

// Takes the window switches out of cfg_args into bak_args; a switch without a value is dropped.
void move_window_switches(Settings &s)
{
	std::vector<std::string> rest;
	for (size_t i = 0; i < s.cfg_args.size(); i++) {
		const std::string &arg = s.cfg_args[i];
		if (is_window_flag(arg)) {
			(arg == "+windowed" ? s.force_windowed : s.force_fullscreen) = true;
			s.bak_args.push_back(arg);
		}
		else if (is_valued_window_switch(arg)) {
			// A valued switch given as the last argument has no value, so it goes to neither list
			// and the scan ends.
			if (i + 1 >= s.cfg_args.size()) {
				break;
			}
			const std::string &value = s.cfg_args[++i];
			// Text that is not a number reads as 0. Only -1 skips the width and height checks.
			// "+scale" moves to bak_args with its value but changes no setting here.
			long number = std::strtol(value.c_str(), nullptr, 10);
			if (arg == "+width") {
				s.force_screen_size.w = number == -1 ? -1 : checked_window_width(number);
			}
			else if (arg == "+height") {
				s.force_screen_size.h = number == -1 ? -1 : checked_window_height(number);
			}
			s.bak_args.push_back(arg);
			s.bak_args.push_back(value);
		}
		else {
			rest.push_back(arg);
		}
	}
	// cfg_args now holds only the other arguments, so a second call finds nothing to move.
	s.cfg_args = std::move(rest);
}

struct Argument_List {
	int orig_argc = 0;
	char **orig_argv = nullptr;
	std::vector<std::string> strings;
	std::vector<char *> pointers; // into strings, ended by a null entry
};

// A single list for the whole process, kept alive so the platform's argv stays valid after
// set_sprock_args returns.
Argument_List &arguments()
{
	static Argument_List list;
	return list;
}

} // namespace

std::vector<std::string> rewrite_args(const std::vector<std::string> &own_args, Settings &settings, bool keep)
{
	move_window_switches(settings);

	// Index 0, the program name, is never counted. For example, "game +width 800 +windowed" counts
	// 3.
	int window_switches = 0;
	std::vector<std::string> own_without_window;
	for (size_t i = 0; i < own_args.size(); i++) {
		const std::string &arg = own_args[i];
		if (i > 0 && is_window_flag(arg)) {
			window_switches++;
		}
		else if (i > 0 && is_valued_window_switch(arg)) {
			window_switches += 2;
			i++; // its value (none when it is the last argument)
		}
		else {
			own_without_window.push_back(arg);
		}
	}

	// With keep, the command line stays whole and its own window switches win, so the five from
	// settings are added only when it has none. Without keep, its switches are stripped and the
	// settings' five replace them.
	std::vector<std::string> list = keep ? own_args : own_without_window;
	if (!keep || window_switches == 0) {
		list.push_back(settings.force_windowed ? "+windowed" : "+fullscreen");
		list.push_back("+width");
		list.push_back(std::to_string(settings.force_screen_size.w));
		list.push_back("+height");
		list.push_back(std::to_string(settings.force_screen_size.h));
	}
	// The accepted config.ini switches come last, after everything from the command line.
	list.insert(list.end(), settings.cfg_args.begin(), settings.cfg_args.end());
	return list;
}

void keep_original_args(int argc, char **argv)
{
	arguments().orig_argc = argc;
	arguments().orig_argv = argv;
}

void set_sprock_args(bool keep)
{
	Argument_List &a = arguments();
	// This needs keep_original_args first; before that the range is empty.
	std::vector<std::string> own(a.orig_argv, a.orig_argv + a.orig_argc);
	a.strings = rewrite_args(own, settings(), keep);
	a.pointers.clear();
	for (std::string &s : a.strings) {
		// The pointers are taken only after strings is final, because a later change to strings
		// could move the text they point into.
		a.pointers.push_back(s.data());
	}
	a.pointers.push_back(nullptr);
	// The count leaves out the ending null entry.
	tav::sprock::argc = static_cast<int>(a.strings.size());
	tav::sprock::argv = a.pointers.data();
}

void delete_sprock_args()
{
	Argument_List &a = arguments();
	// The platform is pointed back at the process's own arguments before the rewritten ones are
	// freed, so it never holds pointers into cleared strings.
	tav::sprock::argc = a.orig_argc;
	tav::sprock::argv = a.orig_argv;
	a.pointers.clear();
	a.strings.clear();
}

std::string fallback_language()
{
	return language_from_system(tav::util::get_system_language());
}

bool prepare_settings()
{
	// The settings start from the defaults, so nothing from an earlier call carries over.
	settings() = Settings();
	bool loaded = load_settings();
	if (!loaded) {
		settings().language = fallback_language();
		// The 0.8 scaling is applied only when no file was read.
		tav::sprock::music_volume = 0.8f * settings().music_volume;
	}
	// The platform has no fullscreen key of its own; it would be written back as 0.
	tav::sprock::fullscreen_key = settings().key_fs;
	return loaded;
}

void apply_staged_settings()
{
	const Settings &s = settings();
	tav::sprock::key_l = s.key_l;
	tav::sprock::key_r = s.key_r;
	tav::sprock::key_u = s.key_u;
	tav::sprock::key_d = s.key_d;
	tav::sprock::fullscreen_key = s.key_fs;
	// The platform's keys are set even before the globals exist; everything below waits for them.
	velk::Globals *g = velk::globals;
	if (!g) {
		return;
	}
	g->key_b1 = s.key_b1;
	g->key_b2 = s.key_b2;
	g->key_b3 = s.key_b3;
	g->key_switch = s.key_switch;
	g->key_l = s.key_l;
	g->key_r = s.key_r;
	g->key_u = s.key_u;
	g->key_d = s.key_d;
	g->joy_b1 = s.joy_b1;
	g->joy_b2 = s.joy_b2;
	g->joy_b3 = s.joy_b3;
	g->joy_b4 = s.joy_b4;
	g->joy_switch = s.joy_switch;
	g->rumble_enabled = s.rumble_enabled;
	g->use_onscreen_controller = s.use_onscreen_controller;
	g->language = s.language;
	// Game-specific fields are copied only when the game's own globals exist.
	if (Ferrowyn_Globals *game = game_globals()) {
		game->key_b4 = s.key_b4;
		game->tv_safe_mode = s.tv_safe_mode;
		game->hide_onscreen_settings_button = s.hide_onscreen_settings_button;
	}
}

namespace {

// Logs the message, shows it in a box, and gives the exit status 1.
int fatal_error(const std::string &message)
{
	tav::util::errormsg("Fatal error: %s\n", message.c_str());
	tav::gui::popup("Fatal Error", message, tav::gui::OK);
	return 1;
}

} // namespace

int run_guarded(const std::function<int()> &body)
{
	// The most specific exception type is caught first. Anything that is not an exception is
	// reported as "Unknown error".
	try {
		return body();
	}
	catch (const tav::util::Error &e) {
		return fatal_error(e.error_message);
	}
	catch (const std::exception &e) {
		return fatal_error(e.what());
	}
	catch (...) {
		return fatal_error("Unknown error");
	}
}
