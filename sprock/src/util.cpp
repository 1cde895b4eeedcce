// Utilities: switches, the settings folder, logging, data files and small helpers.
#include "sprock/util.h"

#include <glob.h>
#include <langinfo.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>

#include "sprock/mt19937ar.h"
#include "sprock/qva.h"
#include "sprock/sprock.h"

// Handed to posix_spawnp so the opener runs with this process's environment.
extern char **environ;

namespace tav::util {

namespace {

// ---- module state ----

struct File_Closer {
	// Closes the log stream whenever log_file is reset or destroyed.
	void operator()(FILE *f) const { fclose(f); }
};

// Null when logging is off or the file could not be opened; emit then writes nothing to a file.
std::unique_ptr<FILE, File_Closer> log_file;
// Set to -1 before log_file is reset, so a reader never gets the descriptor of a stream that is
// being closed.
std::atomic<int> log_fd{-1}; // log_file's descriptor, for the crash handler
std::mutex log_mutex; // keeps lines whole when another thread logs
// Used only after set_appdata_dir has set appdata_dir_set; until then get_appdata_dir builds the
// path afresh on every call.
std::string appdata_dir;
bool appdata_dir_set = false;
// Null means printGLerror logs nothing.
std::atomic<GL_Error_Query> gl_error_query{nullptr};

std::string get_game_name()
{
	// This name prefixes log lines and names the settings folder.
	return tav::sprock::game_name.empty() ? "Tavrosk Sprock" : tav::sprock::game_name;
}

// printf into a string of whatever length the output needs.
std::string vformat(const char *fmt, va_list args)
{
	// The first vsnprintf uses up a va_list, so the length is measured on a copy and the original
	// is kept for the real write.
	va_list measure;
	va_copy(measure, args);
	int n = vsnprintf(nullptr, 0, fmt, measure);
	va_end(measure);
	// Covers both empty output and an encoding error, which vsnprintf reports as a negative count.
	if (n <= 0) {
		return std::string();
	}
	std::string s(static_cast<size_t>(n), '\0');
	// Writes n characters plus a NUL into the terminator slot the string already holds, hence
	// size() + 1.
	vsnprintf(s.data(), s.size() + 1, fmt, args);
	return s;
}

// ---- logging ----

struct Level {
	const char *tag;
	int echo_above; // echoed to standard output when error_level exceeds this
	bool to_file;
	bool with_gl_code;
};

// With error_level 1 only ERROR lines echo; with 3, ERROR, INFO, DEBUG and OPENGL echo but VERBOSE
// needs more than 3, and VERBOSE never reaches the file.
constexpr Level error_level_info{"ERROR", 0, true, false};
constexpr Level info_level_info{"INFO", 1, true, false};
constexpr Level debug_level_info{"DEBUG", 2, true, false};
constexpr Level verbose_level_info{"VERBOSE", 3, false, false};
constexpr Level opengl_level_info{"OPENGL", 2, true, true};

// A message is formatted into this many bytes; longer ones are cut, not split.
constexpr size_t log_buffer_size = 5000;

// Moves the end of the text in the log buffer past what a snprintf-style call
// wrote, never beyond the last byte kept for the terminating NUL.
void advance(size_t &used, int written)
{
	// A negative count is a formatting error and moves nothing. With used at 4990 and 30 written,
	// used becomes 4999.
	if (written > 0) {
		used = std::min(used + static_cast<size_t>(written), log_buffer_size - 1);
	}
}

void emit(const Level &level, const char *text, size_t length)
{
	// One lock covers both writes, so a line from another thread cannot land in the middle of this
	// one.
	std::lock_guard lock(log_mutex);
	if (level.to_file && log_file) {
		fwrite(text, 1, length, log_file.get());
	}
	if (tav::sprock::error_level > level.echo_above) {
		fwrite(text, 1, length, stdout);
		fflush(stdout);
	}
}

// The prefix is formatted with the game name as an argument, so a "%" in the
// name is printed as it stands.
void log_message(const Level &level, unsigned int gl_code, const char *fmt, va_list args, const char *suffix)
{
	// used never passes 4999, so each later call gets at least one byte and can always end the
	// text with a NUL. A message that fills the buffer leaves no room for the suffix.
	char buf[log_buffer_size];
	buf[0] = '\0';
	size_t used = 0;
	if (tav::sprock::log_tags) {
		std::string name = get_game_name();
		// OpenGL lines show the error code where other levels show their tag.
		if (level.with_gl_code) {
			advance(used,
			        snprintf(buf, sizeof buf, "%s (OPENGL:%d): ", name.c_str(), static_cast<int>(gl_code)));
		} else {
			advance(used, snprintf(buf, sizeof buf, "%s (%s): ", name.c_str(), level.tag));
		}
	}
	advance(used, vsnprintf(buf + used, sizeof buf - used, fmt, args));
	// Ends the text at used even when vsnprintf failed and left the buffer unspecified.
	buf[used] = '\0';
	advance(used, snprintf(buf + used, sizeof buf - used, "%s", suffix));
	emit(level, buf, used);
}

void log_formatted(const Level &level, const char *fmt, va_list args)
{
	log_message(level, 0, fmt, args, "");
}

// Passes the text through "%s" so that it is never read as a format.
void log_literal(const Level &level, const char *fmt, ...) TAV_PRINTF(2, 3);
void log_literal(const Level &level, const char *fmt, ...)
{
	va_list args;
	va_start(args, fmt);
	log_formatted(level, fmt, args);
	va_end(args);
}

// ---- settings folder ----

std::string home_folder()
{
	// An empty HOME counts as unset.
	const char *home = getenv("HOME");
	if (home && *home) {
		return home;
	}
	// Static so the notice about the fallback is logged once per process. Reached from start, it
	// comes before the log file is opened, so it can only be echoed.
	static bool reported = false;
	std::string fallback;
	long size = sysconf(_SC_GETPW_R_SIZE_MAX);
	// sysconf returns -1 when it has no limit to give; 16384 bytes is then used.
	std::vector<char> buf(size > 0 ? static_cast<size_t>(size) : 16384);
	passwd pw;
	passwd *found = nullptr;
	if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir &&
	    *found->pw_dir) {
		fallback = found->pw_dir;
	} else {
		char cwd[PATH_MAX];
		fallback = getcwd(cwd, sizeof cwd) ? cwd : ".";
	}
	if (!reported) {
		reported = true;
		infomsg("HOME is not set; using %s as the home folder.\n", fallback.c_str());
	}
	return fallback;
}

// ---- data files ----

// The data folder when there is no data source: "data/" beside the executable.
std::string data_folder()
{
	// A path relative to the working directory.
	if (tav::sprock::use_cwd) {
		return "data/";
	}
	// Computed once per process; SDL's string is copied and freed. An empty base gives plain
	// "data/".
	static const std::string base = [] {
		char *path = SDL_GetBasePath();
		if (!path) {
			// No executable folder known: the working directory's data folder.
			return std::string();
		}
		std::string s = path;
		SDL_free(path);
		return s;
	}();
	return base + "data/";
}

// Reads size bytes in pieces of at most 32768; a short piece is a failed read.
std::unique_ptr<unsigned char[]> read_whole(SDL_RWops *file, int size, const std::string &path)
{
	// A size of 0 gives an empty block without any read. For 70000 bytes the pieces are 32768,
	// 32768 and 4464.
	auto block = std::make_unique<unsigned char[]>(static_cast<size_t>(size));
	constexpr int piece = 32768;
	for (int done = 0; done < size;) {
		int want = std::min(piece, size - done);
		if (SDL_RWread(file, block.get() + done, 1, static_cast<size_t>(want)) != static_cast<size_t>(want)) {
			throw LoadError(path);
		}
		done += want;
	}
	return block;
}

// Opens a real file for reading; directories and missing files are not found.
SDL_RWops *open_real_file(const std::string &path, int *size)
{
	struct stat st;
	// stat first so a directory, which fopen could open, is reported as not found.
	if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
		throw FileNotFoundError(path);
	}
	SDL_RWops *file = SDL_RWFromFile(path.c_str(), "rb");
	if (!file) {
		throw FileNotFoundError(path);
	}
	Sint64 length = SDL_RWsize(file);
	// Sizes travel as int, so anything over INT_MAX is refused; the stream is closed before
	// throwing.
	if (length < 0 || length > INT_MAX) {
		SDL_RWclose(file);
		throw LoadError(path);
	}
	if (size) {
		*size = static_cast<int>(length);
	}
	return file;
}

SDL_RWops *open_from_data_folder(const std::string &name, int *size, bool whole)
{
	std::string path = data_folder() + name;
	int length = 0;
	SDL_RWops *file = open_real_file(path, &length);
	if (size) {
		*size = length;
	}
	// Without a size pointer the caller could not learn the block's length, so a stream is
	// returned instead.
	if (!whole || !size) {
		return file;
	}
	std::unique_ptr<unsigned char[]> block;
	// The stream must be closed on a failed read too, then the error passes on.
	try {
		block = read_whole(file, length, path);
	} catch (...) {
		SDL_RWclose(file);
		throw;
	}
	SDL_RWclose(file);
	// The return value is then the data block, not a stream, and the caller owns it.
	return reinterpret_cast<SDL_RWops *>(block.release());
}

// The data source (tav::sprock::qva) is reached only through these three.
SDL_RWops *open_from_data_source(const std::string &name, int *size, bool whole)
{
	// As with the data folder, whole without a size pointer opens a stream.
	SDL_RWops *file = tav::sprock::qva->open(name, size, whole && size);
	if (!file) {
		throw FileNotFoundError(name);
	}
	return file;
}

void close_through_data_source(SDL_RWops *file)
{
	tav::sprock::qva->close(file);
}

void free_through_data_source(SDL_RWops *file)
{
	tav::sprock::qva->free_data(file);
}

// One read of exactly size bytes; an empty file fails too.
std::unique_ptr<unsigned char[]> read_once(SDL_RWops *file, int size, const std::string &what)
{
	if (size <= 0) {
		throw LoadError(what);
	}
	// One spare byte holds a terminating zero so the data can be read as a C string.
	auto block = std::make_unique<unsigned char[]>(static_cast<size_t>(size) + 1);
	// One item of size bytes: a short file fails as a whole.
	if (SDL_RWread(file, block.get(), static_cast<size_t>(size), 1) != 1) {
		throw LoadError(what);
	}
	block[static_cast<size_t>(size)] = 0;
	return block;
}

// ---- children started by open_with_system ----

std::mutex children_mutex;
// Openers started by open_with_system, kept until they have exited so they can be reaped.
std::vector<pid_t> children;

void reap_children()
{
	std::lock_guard lock(children_mutex);
	// waitpid with WNOHANG returns 0 while the child runs; an exited child or an error (such as a
	// pid already reaped) removes the entry.
	std::erase_if(children, [](pid_t pid) {
		int status;
		return waitpid(pid, &status, WNOHANG) != 0;
	});
}

} // namespace

// ---- lifecycle ----

bool start()
{
	// Forgets any folder set by set_appdata_dir before the log path is built from it.
	appdata_dir_set = false;
	appdata_dir.clear();
	{
		std::lock_guard lock(log_mutex);
		log_fd.store(-1);
		log_file.reset();
	}
	if (tav::sprock::logging) {
		std::string path = get_appdata_dir() + "/log.txt";
		// "e": the log stays out of children such as the desktop opener.
		FILE *f = fopen(path.c_str(), "we");
		if (f != nullptr) {
			// Whole lines reach the file at once: a crash loses none of them.
			setvbuf(f, nullptr, _IOLBF, 0);
		}
		std::lock_guard lock(log_mutex);
		log_file.reset(f);
		// Stored under the lock after the new stream is in place, so the descriptor and the stream
		// match.
		log_fd.store(f != nullptr ? fileno(f) : -1);
	}
	// Read after the log is open, so messages logged before this use the previous level.
	tav::sprock::error_level =
	    int_arg(tav::sprock::error_level, tav::sprock::argc, tav::sprock::argv, "+error-level");
	tav::util::srand(static_cast<uint32_t>(time(nullptr)));
	return true;
}

void end()
{
	{
		std::lock_guard lock(log_mutex);
		log_fd.store(-1);
		log_file.reset();
	}
	reap_children();
}

// ---- command-line switches ----

int check_args(int argc, char **argv, const std::string &name)
{
	// argv[0] is the program name and is skipped; the first match wins.
	if (!argv || argc <= 1) {
		return -1;
	}
	for (int i = 1; i < argc; i++) {
		if (argv[i] && name == argv[i]) {
			return i;
		}
	}
	return -1;
}

bool bool_arg(bool default_value, int argc, char **argv, const std::string &name)
{
	if (!argv || argc <= 0) {
		return default_value;
	}
	bool value = default_value;
	// Every occurrence is read and the last one wins: "+sound -sound" gives false for "sound".
	for (int i = 1; i < argc; i++) {
		if (!argv[i]) {
			continue;
		}
		const char *arg = argv[i];
		if ((arg[0] == '+' || arg[0] == '-') && name == arg + 1) {
			value = arg[0] == '+';
		}
	}
	return value;
}

int int_arg(int default_value, int argc, char **argv, const std::string &name)
{
	int i = check_args(argc, argv, name);
	if (i < 0 || i + 1 >= argc || !argv[i + 1]) {
		return default_value;
	}
	// A value that is not a number gives 0; out-of-range values clamp, so "+error-level
	// 99999999999" gives INT_MAX.
	long value = strtol(argv[i + 1], nullptr, 10);
	return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
}

float float_arg(float default_value, int argc, char **argv, const std::string &name)
{
	int i = check_args(argc, argv, name);
	if (i < 0 || i + 1 >= argc || !argv[i + 1]) {
		return default_value;
	}
	// As with int_arg, a value that is not a number gives 0.
	return strtof(argv[i + 1], nullptr);
}

// ---- settings folder ----

std::string get_standard_path(Path_Type type, bool create)
{
	std::string home = home_folder();
	std::string path = home;
	// Any other type returns the home folder itself.
	if (type == PATH_DOCUMENTS) {
		path += "/Documents";
	} else if (type == PATH_SETTINGS) {
		path += "/.config";
	}
	if (create) {
		// mkdir fails harmlessly when the folder exists; its result is not checked.
		mkdir(home);
		mkdir(path);
	}
	return path;
}

std::string get_appdata_dir()
{
	if (appdata_dir_set) {
		return appdata_dir;
	}
	// The folders are created again on each call; only set_appdata_dir stores a path.
	std::string path = get_standard_path(PATH_SETTINGS, true);
	if (!tav::sprock::organization_name.empty()) {
		path += "/" + tav::sprock::organization_name;
		mkdir(path);
	}
	path += "/" + get_game_name();
	mkdir(path);
	return path;
}

bool set_appdata_dir(const std::string &path, bool create)
{
	if (create) {
		// Creates each prefix ending just before a separator; starting at 1 skips an empty prefix
		// for a leading "/". For "/a/b/c" it creates "/a" and "/a/b" but not "/a/b/c".
		for (size_t i = 1; i < path.size(); i++) {
			if (path[i] == '/' || path[i] == '\\') {
				mkdir(path.substr(0, i));
			}
		}
	}
	appdata_dir = path;
	appdata_dir_set = true;
	return true;
}

// ---- logging ----

#define TAV_LOG_FORMATTED(level)                                                                             \
	va_list args;                                                                                            \
	va_start(args, fmt);                                                                                     \
	log_formatted((level), fmt, args);                                                                       \
	va_end(args)

void errormsg(const char *fmt, ...)
{
	TAV_LOG_FORMATTED(error_level_info);
}
void infomsg(const char *fmt, ...)
{
	TAV_LOG_FORMATTED(info_level_info);
}
void debugmsg(const char *fmt, ...)
{
	TAV_LOG_FORMATTED(debug_level_info);
}
void verbosemsg(const char *fmt, ...)
{
	TAV_LOG_FORMATTED(verbose_level_info);
}

#undef TAV_LOG_FORMATTED

void errormsg(const std::string &text)
{
	log_literal(error_level_info, "%s", text.c_str());
}
void infomsg(const std::string &text)
{
	log_literal(info_level_info, "%s", text.c_str());
}
void debugmsg(const std::string &text)
{
	log_literal(debug_level_info, "%s", text.c_str());
}
void verbosemsg(const std::string &text)
{
	log_literal(verbose_level_info, "%s", text.c_str());
}

void printGLerror(const char *fmt, ...)
{
	// No query installed or a code of 0 means nothing is logged.
	GL_Error_Query query = gl_error_query.load();
	if (!query) {
		return;
	}
	unsigned int code = query();
	if (code == 0) {
		return;
	}
	va_list args;
	va_start(args, fmt);
	// The suffix ends OpenGL lines with a full stop and newline.
	log_message(opengl_level_info, code, fmt, args, ".\n");
	va_end(args);
}

void set_gl_error_query(GL_Error_Query query)
{
	gl_error_query.store(query);
}

namespace internal {

void close_log_file()
{
	// The descriptor is cleared before the stream is closed.
	log_fd.store(-1);
	log_file.reset();
}

int log_file_descriptor()
{
	// -1 whenever no log file is open.
	return log_fd.load();
}

void flush_log_file()
{
	std::lock_guard lock(log_mutex);
	if (log_file) {
		fflush(log_file.get());
	}
}

} // namespace internal

// ---- data files ----

bool is_safe_data_name(const std::string &name)
{
	// Empty and absolute names are refused.
	if (name.empty() || name[0] == '/') {
		return false;
	}
	size_t start = 0;
	// Splits at each "/" and refuses a component that is exactly "..". "a/../b" is refused; "a..b"
	// and "a//b" pass. The <= lets a trailing "/" produce an empty last component.
	while (start <= name.size()) {
		size_t end = name.find('/', start);
		if (end == std::string::npos) {
			end = name.size();
		}
		if (name.compare(start, end - start, "..") == 0) {
			return false;
		}
		start = end + 1;
	}
	return true;
}

SDL_RWops *open_file(const std::string &name, int *size, bool whole)
{
	if (!is_safe_data_name(name)) {
		throw LoadError(name + " (a data file name must be a relative path inside the data folder)");
	}
	// A data source, when set, takes every lookup; the data folder is used only without one.
	if (tav::sprock::qva) {
		return open_from_data_source(name, size, whole);
	}
	return open_from_data_folder(name, size, whole);
}

void close_file(SDL_RWops *file)
{
	if (!file) {
		return;
	}
	if (tav::sprock::qva) {
		close_through_data_source(file);
	} else {
		SDL_RWclose(file);
	}
}

void free_data(SDL_RWops *file)
{
	// Nothing is done without a data source.
	if (file && tav::sprock::qva) {
		free_through_data_source(file);
	}
}

std::string load_text(const std::string &name)
{
	int size = 0;
	Data_File file(open_file(name, &size));
	auto block = read_once(file.get(), size, name);
	// The string stops at the first NUL byte in the file.
	return std::string(reinterpret_cast<const char *>(block.get()));
}

unsigned char *slurp_file(const std::string &name, int *size)
{
	int length = 0;
	Data_File file(open_file(name, &length));
	// The array was allocated with new[], so the caller must free it with delete[]; the size
	// reported excludes the added zero.
	auto block = read_once(file.get(), length, name);
	if (size) {
		*size = length;
	}
	return block.release();
}

unsigned char *slurp_file_from_filesystem(const std::string &path, int *size)
{
	int length = 0;
	// A real path, not checked by is_safe_data_name and never read through the data source.
	std::unique_ptr<SDL_RWops, int (*)(SDL_RWops *)> file(open_real_file(path, &length), SDL_RWclose);
	auto block = read_once(file.get(), length, path);
	if (size) {
		*size = length;
	}
	return block.release();
}

List_Directory::List_Directory(const std::string &pattern)
{
	glob_t result{};
	// glob returns nonzero when nothing matches, leaving the list empty; globfree runs either way.
	if (glob(pattern.c_str(), 0, nullptr, &result) == 0) {
		for (size_t i = 0; i < result.gl_pathc; i++) {
			paths.emplace_back(result.gl_pathv[i]);
		}
	}
	globfree(&result);
	// An index of -1 marks a list that is empty or used up.
	index = paths.empty() ? -1 : 0;
}

List_Directory::~List_Directory() = default;

std::string List_Directory::next()
{
	if (index < 0) {
		return std::string();
	}
	std::string path = paths[static_cast<size_t>(index)];
	index++;
	// After the last path next returns empty strings.
	if (static_cast<size_t>(index) >= paths.size()) {
		index = -1;
	}
	return path;
}

// ---- stream helpers ----

int SDL_fgetc(SDL_RWops *file)
{
	unsigned char c;
	// -1 at end of stream or on error; otherwise a byte from 0 to 255, so a 0xff byte is not
	// confused with the end.
	if (SDL_RWread(file, &c, 1, 1) != 1) {
		return -1;
	}
	return c;
}

int SDL_fputc(int c, SDL_RWops *file)
{
	unsigned char byte = static_cast<unsigned char>(c);
	// Returns 1, not the byte written, on success.
	return SDL_RWwrite(file, &byte, 1, 1) == 1 ? 1 : -1;
}

char *SDL_fgets(SDL_RWops *file, char *buf, size_t n)
{
	if (n == 0) {
		return nullptr;
	}
	size_t used = 0;
	// Keeps the newline and leaves room for the NUL; with n of 1 nothing is read and null is
	// returned.
	while (used + 1 < n) {
		int c = SDL_fgetc(file);
		if (c < 0) {
			break;
		}
		buf[used++] = static_cast<char>(c);
		if (c == '\n') {
			break;
		}
	}
	buf[used] = '\0';
	return used == 0 ? nullptr : buf;
}

int SDL_fputs(const char *text, SDL_RWops *file)
{
	size_t length = strlen(text);
	return SDL_RWwrite(file, text, 1, length) == length ? 0 : -1;
}

int SDL_fprintf(SDL_RWops *file, const char *fmt, ...)
{
	va_list args;
	va_start(args, fmt);
	std::string text = vformat(fmt, args);
	va_end(args);
	// Returns the number of bytes written.
	return static_cast<int>(SDL_RWwrite(file, text.data(), 1, text.size()));
}

// ---- strings and numbers ----

std::string itos(int value)
{
	return std::to_string(value);
}

std::string string_printf(const char *fmt, ...)
{
	va_list args;
	va_start(args, fmt);
	std::string text = vformat(fmt, args);
	va_end(args);
	return text;
}

std::string uppercase(std::string s)
{
	for (char &c : s) {
		unsigned char u = static_cast<unsigned char>(c);
		// Only ASCII bytes change, so the bytes of UTF-8 sequences are left as they are.
		if (u < 128) {
			c = static_cast<char>(toupper(u));
		}
	}
	return s;
}

std::string lowercase(std::string s)
{
	for (char &c : s) {
		unsigned char u = static_cast<unsigned char>(c);
		if (u < 128) {
			c = static_cast<char>(tolower(u));
		}
	}
	return s;
}

std::string escape_string(const std::string &s, char c)
{
	std::string out;
	out.reserve(s.size());
	for (char ch : s) {
		if (ch == c) {
			out += '\\';
		}
		out += ch;
	}
	return out;
}

std::string unescape_string(const std::string &s)
{
	std::string out;
	out.reserve(s.size());
	for (char ch : s) {
		// Every backslash is dropped, so a backslash escaped with escape_string(s, '\\') becomes
		// two and then vanishes entirely.
		if (ch != '\\') {
			out += ch;
		}
	}
	return out;
}

namespace {
bool is_space(char c)
{
	// The cast keeps bytes above 127 from reaching isspace as negative values.
	return isspace(static_cast<unsigned char>(c)) != 0;
}
} // namespace

std::string &ltrim(std::string &s)
{
	s.erase(s.begin(), std::find_if_not(s.begin(), s.end(), is_space));
	return s;
}

std::string &rtrim(std::string &s)
{
	s.erase(std::find_if_not(s.rbegin(), s.rend(), is_space).base(), s.end());
	return s;
}

std::string &trim(std::string &s)
{
	return ltrim(rtrim(s));
}

// ---- files, time and system ----

int mkdir(const std::string &path)
{
	// 0700: only the owner may read, write or enter.
	return ::mkdir(path.c_str(), 0700);
}

long long file_date(const std::string &path)
{
	struct stat st;
	if (stat(path.c_str(), &st) != 0) {
		return -1;
	}
	// st_ctime is the time of the last status change; -1 when stat fails.
	return static_cast<long long>(st.st_ctime);
}

long long utc_secs()
{
	timeval tv;
	gettimeofday(&tv, nullptr);
	return static_cast<long long>(tv.tv_sec);
}

int open_with_system(const std::string &path)
{
	// Each call first reaps openers that have exited.
	reap_children();
	std::string program = "xdg-open";
	char *child_argv[] = {program.data(), const_cast<char *>(path.c_str()), nullptr};
	pid_t pid;
	// posix_spawnp searches PATH for the program; the child is not waited for here.
	if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, child_argv, environ) != 0) {
		return -1;
	}
	std::lock_guard lock(children_mutex);
	children.push_back(pid);
	return static_cast<int>(pid);
}

int open_url(const std::string &url)
{
	return open_with_system(url);
}

std::string get_system_language()
{
	return get_system_language_linux();
}

std::string get_system_language_linux()
{
	// Only LANG's first two letters matter, except for "pt_BR": "de_DE.UTF-8" gives "german", and
	// an unset LANG or "C" gives "english".
	const char *lang = getenv("LANG");
	if (!lang) {
		lang = nl_langinfo(_NL_IDENTIFICATION_LANGUAGE);
	}
	std::string value = lang ? lang : "";
	std::string start = value.substr(0, 2);
	static const std::pair<const char *, const char *> by_code[] = {
	    {"de", "german"}, {"fr", "french"},  {"nl", "dutch"},   {"el", "greek"},  {"it", "italian"},
	    {"pl", "polish"}, {"ru", "russian"}, {"es", "spanish"}, {"ko", "korean"},
	};
	if (start == "pt") {
		return value.compare(0, 5, "pt_BR") == 0 ? "brazilian" : "portuguese";
	}
	for (const auto &[code, language] : by_code) {
		if (start == code) {
			return language;
		}
	}
	return "english";
}

bool system_has_touchscreen()
{
	// Checked once per process.
	static const bool has_touchscreen = [] {
		struct stat st;
		return stat("/sys/module/hid_multitouch", &st) == 0;
	}();
	return has_touchscreen;
}

bool achieve(void *)
{
	return false;
}

bool show_achievements()
{
	return false;
}

} // namespace tav::util
