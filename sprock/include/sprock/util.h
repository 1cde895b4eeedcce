// Utilities: command-line switches, the settings folder, logging, data files,
// stream, string, time and system helpers.
#pragma once

#include <SDL.h>

#include <cstdarg>
#include <memory>
#include <string>
#include <vector>

#include "sprock/error.h"
#include "sprock/geometry.h"

#define TAV_PRINTF(fmt_index, first_arg) __attribute__((format(printf, fmt_index, first_arg)))

namespace tav::util {

// ---- module lifecycle ----
// Opens log.txt in the settings folder when tav::sprock::logging is set, reads
// "+error-level" from tav::sprock::argc/argv and seeds the random generator.
// Forgets a folder given to set_appdata_dir before it.
bool start();
// Closes log.txt.
void end();

// ---- command-line switches ----
// Switches are read from the platform's own argument list (tav::sprock::argc,
// argv); argument 0 is the program and never a switch.

// Index of the first argument from 1 on that equals name; -1 when none.
int check_args(int argc, char **argv, const std::string &name);
// "+name" turns a boolean switch on, "-name" off; the last one counts.
bool bool_arg(bool default_value, int argc, char **argv, const std::string &name);
// A valued switch "+name value": the value after the first occurrence of name,
// read as base-10 text (text that is not a number reads as 0). The default
// when the switch is absent or is the last argument (nothing is read past argc).
int int_arg(int default_value, int argc, char **argv, const std::string &name);
float float_arg(float default_value, int argc, char **argv, const std::string &name);

// ---- settings folder ----
// A fixed underlying type: a value outside the list is still a value, handled as unknown.
enum Path_Type : int {
	PATH_DOCUMENTS = 1,
	PATH_SETTINGS = 2,
};
// HOME followed by "/Documents" or "/.config"; with create, HOME and the
// full path are made as folders with mode 0700. When HOME is unset or empty,
// the user's home folder from the password database stands in, else the
// working directory.
std::string get_standard_path(Path_Type type, bool create);
// ~/.config[/organization_name]/game_name, every level made with mode 0700 on
// each call; no trailing "/". A folder set with set_appdata_dir wins.
std::string get_appdata_dir();
// Makes path the settings folder until the next start. With create, makes
// every prefix of path that ends before a "/" or "\\" (mode 0700).
bool set_appdata_dir(const std::string &path, bool create);

// ---- logging ----
// One message per call, at most 4999 bytes including the prefix
// "<game name> (LEVEL): " (left out while tav::sprock::log_tags is clear).
// Every level but verbose goes to log.txt when it is open; a level is echoed
// to standard output when tav::sprock::error_level exceeds 0 (error),
// 1 (info), 2 (debug and OpenGL) or 3 (verbose). Callers end lines with "\n".
void errormsg(const char *fmt, ...) TAV_PRINTF(1, 2);
void infomsg(const char *fmt, ...) TAV_PRINTF(1, 2);
void debugmsg(const char *fmt, ...) TAV_PRINTF(1, 2);
void verbosemsg(const char *fmt, ...) TAV_PRINTF(1, 2);
// The one-string forms log their text literally: a "%" is never a directive.
void errormsg(const std::string &text);
void infomsg(const std::string &text);
void debugmsg(const std::string &text);
void verbosemsg(const std::string &text);

// When OpenGL reports an error, logs "<game name> (OPENGL:<code>): " followed
// by the formatted text, a full stop and a line end. Does nothing while no
// error query is set (before the graphics start) or when there is no error.
void printGLerror(const char *fmt, ...) TAV_PRINTF(1, 2);

// Returns OpenGL's pending error code (glGetError; 0 is GL_NO_ERROR). The
// graphics start sets it once its function table is loaded and clears it
// (nullptr) when the context goes away, so this module does not depend on
// graphics.
using GL_Error_Query = unsigned int (*)();
void set_gl_error_query(GL_Error_Query query);

namespace internal {
// Closes log.txt; for the crash handler. Takes no lock.
void close_log_file();
void flush_log_file();
// The file descriptor of log.txt, or -1 when it is not open; the crash
// handler writes its line there (log.txt is line-buffered, so it lands after
// every whole line logged before).
int log_file_descriptor();
} // namespace internal

// ---- data files ----
// Data files are named by relative paths with "/" separators. They come from
// the data source tav::sprock::qva when there is one, else from the folder
// "data/" beside the executable ("data/" of the working directory when
// tav::sprock::use_cwd is set). A name that is absolute or has a ".." part
// would leave the data folder and is refused with a LoadError.

// Without whole: an open stream; *size (when given) gets the file's size.
// With whole and a size pointer: the file's bytes in a block made with
// new unsigned char[], cast to SDL_RWops*; the caller releases it with
// delete[]. Throws FileNotFoundError (full path, or the name for the data
// source) when the file cannot be opened, LoadError when it cannot be read.
SDL_RWops *open_file(const std::string &name, int *size = nullptr, bool whole = false);
// Closes a stream from open_file (through the data source when there is one).
void close_file(SDL_RWops *file);
// Releases what the data source keeps for a stream from open_file that the
// caller has closed itself with SDL_RWclose; nothing to do without one.
void free_data(SDL_RWops *file);
// The whole data file as text, up to its first NUL byte. LoadError when it
// cannot be read whole (an empty file included).
std::string load_text(const std::string &name);
// The whole data file as bytes in a new[] array owned by the caller.
unsigned char *slurp_file(const std::string &name, int *size = nullptr);
// The same for a real file path (no data source, no data folder).
unsigned char *slurp_file_from_filesystem(const std::string &path, int *size = nullptr);
// True when name stays inside the data folder: not empty, not absolute and
// without a ".." part.
bool is_safe_data_name(const std::string &name);

// Closes a data stream through close_file: std::unique_ptr<SDL_RWops, Data_File_Closer>.
struct Data_File_Closer {
	void operator()(SDL_RWops *file) const { close_file(file); }
};
using Data_File = std::unique_ptr<SDL_RWops, Data_File_Closer>;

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
// The next byte (0 to 255); -1 at the end or on error.
int SDL_fgetc(SDL_RWops *file);
// Writes the low byte of c; 1 on success, -1 on failure.
int SDL_fputc(int c, SDL_RWops *file);
// Reads until a line feed (kept) or n - 1 bytes and NUL-terminates buf;
// null when no byte could be read.
char *SDL_fgets(SDL_RWops *file, char *buf, size_t n);
// 0 on success, -1 when not every byte was written.
int SDL_fputs(const char *text, SDL_RWops *file);
// Formats and writes the whole text; returns the number of bytes written.
int SDL_fprintf(SDL_RWops *file, const char *fmt, ...) TAV_PRINTF(2, 3);

// ---- strings and numbers ----
std::string itos(int value);
// printf into a string of whatever length the output needs.
std::string string_printf(const char *fmt, ...) TAV_PRINTF(1, 2);
std::string uppercase(std::string s);
std::string lowercase(std::string s);
// A backslash before every c.
std::string escape_string(const std::string &s, char c);
// Every backslash removed (a doubled one disappears entirely).
std::string unescape_string(const std::string &s);
std::string &ltrim(std::string &s);
std::string &rtrim(std::string &s);
std::string &trim(std::string &s);

// ---- files, time and system ----
// One folder, mode 0700; the result of the system call.
int mkdir(const std::string &path);
// The last status change of the file (stat's st_ctime); -1 when it cannot be examined.
long long file_date(const std::string &path);
long long utc_secs();
// Starts "xdg-open" with path as its one argument (no shell) and returns the
// child's process id, or -1; does not wait. Finished children are reaped.
int open_with_system(const std::string &path);
int open_url(const std::string &url);
// "english", "german", "brazilian", ... from LANG.
std::string get_system_language();
std::string get_system_language_linux();
bool system_has_touchscreen();
bool achieve(void *id);
bool show_achievements();

} // namespace tav::util
