// The game program started by a test as a player starts it.
#include "program_start.h"

#include <spawn.h>

#include "build_paths.h"
#include "gl_window.h"
#include "temp_dir.h"

extern char **environ;

namespace test_support {

namespace {

std::string name_of(const std::string &entry)
{
	return entry.substr(0, entry.find('='));
}

} // namespace

pid_t start_game_program(const Program_Start &start)
{
	// These entries are set for the child in place of inherited ones, with the test's own
	// environment entries after the defaults.
	std::vector<std::string> own = {"HOME=" + start.home, "LANG=C", "ASAN_OPTIONS=detect_leaks=0"};
	own.insert(own.end(), start.environment.begin(), start.environment.end());
	std::vector<std::string> env;
	// Each inherited entry whose name matches one in own is dropped, so appending own afterwards
	// replaces it.
	for (char **e = environ; *e; e++) {
		const std::string entry = *e;
		bool replaced = false;
		for (const std::string &mine : own) {
			replaced = replaced || name_of(mine) == name_of(entry);
		}
		if (!replaced) {
			env.push_back(entry);
		}
	}
	env.insert(env.end(), own.begin(), own.end());
	std::vector<std::string> args = start.argv;
	std::vector<char *> argv = make_argv(args);
	std::vector<char *> envp = make_argv(env);
	// An empty program falls back to the build's game program.
	const std::string program = start.program.empty() ? game_program() : start.program;
	// The child inherits the working folder current at posix_spawn, which is why it is changed
	// before the call.
	Scoped_Cwd cwd(start.working_folder);
	pid_t pid = -1;
	// posix_spawn does no PATH search, so program must be a path; a failed spawn gives -1.
	if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) {
		return -1;
	}
	return pid;
}

} // namespace test_support
