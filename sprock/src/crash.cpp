// Crash dumps: the SIGSEGV and SIGABRT handler.
//
// The handler runs in signal context, possibly inside malloc or with the log's
// lock held, so it uses only async-signal-safe calls: write, open, close,
// backtrace_symbols_fd and _exit. Paths and texts are prepared at start, and
// backtrace is called once there so that its library is already loaded.
#include "sprock/crash.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "sprock/sprock.h"
#include "sprock/util.h"

namespace tav::util {

namespace {

constexpr int max_frames = 1000;
constexpr size_t text_size = 4096;

// Texts the handler writes, made at start: NUL-terminated, cut to fit.
char dump_path[text_size];
char log_line[text_size];
char open_failed_line[text_size];
void *frames[max_frames];

// An alternate stack, so that a stack overflow still gets its dump.
alignas(16) char signal_stack[64 * 1024];

void copy_text(char *dest, const std::string &text)
{
	size_t n = std::min(text.size(), text_size - 1);
	std::memcpy(dest, text.data(), n);
	dest[n] = '\0';
}

void write_all(int fd, const char *text)
{
	size_t left = std::strlen(text);
	while (left > 0) {
		ssize_t n = write(fd, text, left);
		if (n <= 0) {
			return;
		}
		text += n;
		left -= static_cast<size_t>(n);
	}
}

// Writes a log line the way the error log does: to log.txt and, above error
// level 0, to standard output.
void log_error_line(const char *line)
{
	int fd = internal::log_file_descriptor();
	if (fd >= 0) {
		write_all(fd, line);
	}
	if (tav::sprock::error_level > 0) {
		write_all(STDOUT_FILENO, line);
	}
}

void unhandled_exception(int)
{
	log_error_line(log_line);
	int fd = open(dump_path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
	if (fd < 0) {
		log_error_line(open_failed_line);
	} else {
		int n = backtrace(frames, max_frames);
		backtrace_symbols_fd(frames, n, fd);
		close(fd);
	}
	// log.txt is line-buffered, so every whole line already reached the file.
	_exit(1);
}

std::string log_prefix()
{
	if (!tav::sprock::log_tags) {
		return "";
	}
	std::string name = tav::sprock::game_name.empty() ? "Tavrosk Sprock" : tav::sprock::game_name;
	return name + " (ERROR): ";
}

} // namespace

void start_crashdumps()
{
	std::string path = get_appdata_dir() + "/crashdump.txt";
	copy_text(dump_path, path);
	copy_text(log_line, log_prefix() + "Generating crash dump...\n");
	copy_text(open_failed_line, log_prefix() + "Couldn't open " + path + " to write crash dump!\n");
	backtrace(frames, 1);

	stack_t stack{};
	stack.ss_sp = signal_stack;
	stack.ss_size = sizeof signal_stack;
	sigaltstack(&stack, nullptr);

	struct sigaction action{};
	action.sa_handler = unhandled_exception;
	sigemptyset(&action.sa_mask);
	// A second fault inside the handler ends the process the default way.
	action.sa_flags = SA_ONSTACK | SA_RESETHAND;
	sigaction(SIGSEGV, &action, nullptr);
	sigaction(SIGABRT, &action, nullptr);
}

void end_crashdumps() {}

} // namespace tav::util
