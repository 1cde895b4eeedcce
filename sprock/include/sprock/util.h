// Utilities: command-line switches, the settings folder, logging, data files,
// stream, string, time and system helpers.
#pragma once

#include <SDL.h>

#include <cstdarg>
#include <string>
#include <vector>

#include "sprock/error.h"
#include "sprock/geometry.h"

#define TAV_PRINTF(fmt_index, first_arg) __attribute__((format(printf, fmt_index, first_arg)))

namespace tav::util {

// ---- module lifecycle ----
bool start();
void end();

// ---- command-line switches ----
// Index of the first argument from 1 on that equals name; -1 when none.
int check_args(int argc, char **argv, const std::string &name);
// "+name" turns a boolean switch on, "-name" off; the last one counts.
bool bool_arg(bool default_value, int argc, char **argv, const std::string &name);

// ---- settings folder ----
enum Path_Type {
	PATH_DOCUMENTS = 1,
	PATH_SETTINGS = 2,
};
std::string get_standard_path(Path_Type type, bool create);
std::string get_appdata_dir();
bool set_appdata_dir(const std::string &path, bool create);

// ---- logging ----
void errormsg(const char *fmt, ...) TAV_PRINTF(1, 2);
void infomsg(const char *fmt, ...) TAV_PRINTF(1, 2);
void debugmsg(const char *fmt, ...) TAV_PRINTF(1, 2);
void verbosemsg(const char *fmt, ...) TAV_PRINTF(1, 2);
// The one-string forms log their text literally: a "%" is never a directive.
void errormsg(const std::string &text);
void infomsg(const std::string &text);
void debugmsg(const std::string &text);
void verbosemsg(const std::string &text);
void printGLerror(const char *fmt, ...) TAV_PRINTF(1, 2);

namespace internal {
void close_log_file();
void flush_log_file();
} // namespace internal

// ---- data files ----
SDL_RWops *open_file(const std::string &name, int *size = nullptr, bool whole = false);
void close_file(SDL_RWops *file);
void free_data(SDL_RWops *file);
std::string load_text(const std::string &name);
unsigned char *slurp_file(const std::string &name, int *size = nullptr);
unsigned char *slurp_file_from_filesystem(const std::string &path, int *size = nullptr);

// The paths matched by one glob pattern, handed out one by one.
class List_Directory {
public:
	explicit List_Directory(const std::string &pattern);
	~List_Directory();
	List_Directory(const List_Directory &) = delete;
	List_Directory &operator=(const List_Directory &) = delete;

	// The next path; the empty string once the list is exhausted.
	std::string next();

private:
	std::vector<std::string> paths;
	int index = -1;
};

// ---- stream helpers ----
int SDL_fgetc(SDL_RWops *file);
int SDL_fputc(int c, SDL_RWops *file);
char *SDL_fgets(SDL_RWops *file, char *buf, size_t n);
int SDL_fputs(const char *text, SDL_RWops *file);
int SDL_fprintf(SDL_RWops *file, const char *fmt, ...) TAV_PRINTF(2, 3);

// ---- strings and numbers ----
std::string itos(int value);
std::string string_printf(const char *fmt, ...) TAV_PRINTF(1, 2);
std::string uppercase(std::string s);
std::string lowercase(std::string s);
std::string escape_string(const std::string &s, char c);
std::string unescape_string(const std::string &s);
std::string &ltrim(std::string &s);
std::string &rtrim(std::string &s);
std::string &trim(std::string &s);

// ---- files, time and system ----
int mkdir(const std::string &path);
long long file_date(const std::string &path);
long long utc_secs();
int open_with_system(const std::string &path);
int open_url(const std::string &url);
std::string get_system_language();
std::string get_system_language_linux();
bool system_has_touchscreen();
bool achieve(void *id);
bool show_achievements();

} // namespace tav::util
