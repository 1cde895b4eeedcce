// The program's argument list as the platform reads it: the command line with the window
// settings and the accepted switches of config.ini added. The video settings screen rebuilds it
// when the window mode changes.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/settings.h"

// Moves the window switches of settings.cfg_args (with their values) to settings.bak_args,
// taking their effect on the window settings, and returns the new list: the process's own
// arguments (with keep false, without their window switches), the five window arguments (when
// keep is false or the command line has no window switch), then cfg_args.
std::vector<std::string> rewrite_args(const std::vector<std::string> &own_args, Settings &settings, bool keep);

// Keeps the process's own argument count and vector for every rewrite (once, from main).
void keep_original_args(int argc, char **argv);
// Builds the list from the kept arguments and settings() and makes it the platform's argc/argv.
void set_sprock_args(bool keep);
// Gives the platform back the process's own argc/argv and frees the rewritten list.
void delete_sprock_args();

// The game's language when there is no config.ini: from the system, one of the four.
std::string fallback_language();

// The settings of this run before the engine starts: the defaults, then config.ini; without a
// readable file the language comes from the system and the music plays at 0.8. False then.
bool prepare_settings();
// Copies the staged bindings and flags to their live places in the platform and the globals
// (once the globals object exists), and the language name.
void apply_staged_settings();

// Runs body and returns its status; any exception that escapes it is logged as
// "Fatal error: <text>", shown in the message box "Fatal Error", and gives status 1.
int run_guarded(const std::function<int()> &body);
