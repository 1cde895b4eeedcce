// Frames a second and CPU per thread of the real game at rest: on the title, standing in the first
// area of a new game and at a battle's command menu. A measured run, not a test: it starts the
// program on the display it is given (run it under Xvfb), drives it there with keys and reads its
// state dump, then samples the frames drawn and each thread's CPU time from /proc for a while.
//
//   bench_frame_rate <program> <working folder> [seconds] [width height]
#include <X11/keysym.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "program_start.h"
#include "program_state.h"
#include "program_window.h"
#include "temp_dir.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Values = test_support::Program_State::Values;

// CPU time so far of each thread of the process, by the thread's name, in clock ticks.
std::map<std::string, long long> thread_times(pid_t pid)
{
	std::map<std::string, long long> times;
	const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
	std::error_code error;
	for (const auto &task : std::filesystem::directory_iterator(tasks, error)) {
		std::string name = test_support::read_file(task.path() / "comm").value_or("");
		while (!name.empty() && name.back() == '\n') {
			name.pop_back();
		}
		// The fields after the name in parentheses; utime and stime are the 14th and 15th of all.
		const std::string stat = test_support::read_file(task.path() / "stat").value_or("");
		const size_t close = stat.rfind(')');
		if (close == std::string::npos) {
			continue;
		}
		std::istringstream fields(stat.substr(close + 2));
		std::string field;
		long long utime = 0, stime = 0;
		for (int i = 3; i <= 15 && fields >> field; i++) {
			if (i == 14) {
				utime = std::atoll(field.c_str());
			}
			else if (i == 15) {
				stime = std::atoll(field.c_str());
			}
		}
		times[name] += utime + stime;
	}
	return times;
}

// The game started as the program tests start it, with its state dump, in a home folder of its own,
// ended at the end.
class Program {
public:
	Program(const std::string &program, const std::string &folder, const std::vector<std::string> &switches)
	{
		std::vector<std::string> argv{program};
		argv.insert(argv.end(), switches.begin(), switches.end());
		argv.insert(argv.end(), {"+state-dump", home / "state.txt"});
		pid = test_support::start_game_program(
			{.argv = argv, .home = home.path(), .working_folder = folder, .program = program});
		if (pid < 0) {
			std::fprintf(stderr, "%s could not be started\n", program.c_str());
		}
	}

	~Program()
	{
		if (pid > 0) {
			kill(pid, SIGTERM);
			waitpid(pid, nullptr, 0);
		}
	}

	Program(const Program &) = delete;
	Program &operator=(const Program &) = delete;

	Values values() const { return state.read(); }

	test_support::Temp_Dir home;
	pid_t pid = -1;
	test_support::Program_State state{home / "state.txt", pid};
};

struct Figures {
	double frames_per_second = 0;
	double cpu_percent = 0; // of one core, all threads
	std::map<std::string, double> thread_percent;
};

Figures measure(const Program &program, std::chrono::seconds span)
{
	std::this_thread::sleep_for(2s); // let whatever came in settle
	const long long frames_before = test_support::Program_State::number(program.values(), "frames");
	const auto times_before = thread_times(program.pid);
	const auto began = Clock::now();
	std::this_thread::sleep_for(span);
	const long long frames_after = test_support::Program_State::number(program.values(), "frames");
	const auto times_after = thread_times(program.pid);
	const double seconds = std::chrono::duration<double>(Clock::now() - began).count();
	const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
	Figures figures;
	figures.frames_per_second = static_cast<double>(frames_after - frames_before) / seconds;
	for (const auto &[name, ticks] : times_after) {
		const auto before = times_before.find(name);
		const long long used = ticks - (before == times_before.end() ? 0 : before->second);
		const double percent = 100.0 * static_cast<double>(used) / tick / seconds;
		figures.thread_percent[name] = percent;
		figures.cpu_percent += percent;
	}
	return figures;
}

void report(const char *scene, const Figures &f)
{
	std::printf("%-22s %6.1f frames/s  CPU %5.1f %% of a core:", scene, f.frames_per_second, f.cpu_percent);
	for (const auto &[name, percent] : f.thread_percent) {
		if (percent >= 0.5) {
			std::printf("  %s %.1f", name.c_str(), percent);
		}
	}
	std::printf("\n");
	std::fflush(stdout);
}

// A new game from the title, past the opening's lines, the leader standing still.
bool stand_in_first_area(const Program &program, test_support::Program_Window &window)
{
	using test_support::Program_State;
	if (!program.state.wait_for_screen("Title_GUI")) {
		return false;
	}
	window.send(test_support::key(XK_Return));
	if (!program.state.wait_for([](const Values &v) { return Program_State::value(v, "area") == "start"; })) {
		return false;
	}
	for (int page = 0; page < 40; page++) {
		std::this_thread::sleep_for(1s);
		const Values v = program.values();
		if (Program_State::value(v, "dialogue") == "-" && Program_State::value(v, "moving") == "0") {
			return true;
		}
		window.send(test_support::key(XK_Return));
	}
	return false;
}

// A battle whose first member chooses its command.
bool at_command_menu(const Program &program)
{
	return program.state.wait_for([](const Values &v) {
		std::istringstream fields(test_support::Program_State::value(v, "battle_turn"));
		std::string name, hp, acting, action;
		fields >> name >> hp >> acting >> action;
		return acting == "1" && action == "0";
	});
}

} // namespace

int main(int argc, char **argv)
{
	if (argc < 3) {
		std::fprintf(stderr, "usage: %s <program> <working folder> [seconds] [width height]\n", argv[0]);
		return 2;
	}
	const std::string program_path = std::filesystem::absolute(argv[1]);
	const std::string folder = argv[2];
	const std::chrono::seconds span(argc > 3 ? std::atoi(argv[3]) : 10);
	const std::string width = argc > 5 ? argv[4] : "1280";
	const std::string height = argc > 5 ? argv[5] : "720";
	const std::vector<std::string> window_switches = {"+windowed", "+width", width, "+height", height};

	bool all_measured = true;
	{
		Program program(program_path, folder, window_switches);
		test_support::Program_Window window;
		if (window.wait_to_find(program.pid) && program.state.wait_for_screen("Title_GUI")) {
			report("title", measure(program, span));
		}
		else {
			all_measured = false;
			std::fprintf(stderr, "the title did not come\n");
		}
		if (stand_in_first_area(program, window)) {
			report("standing in an area", measure(program, span));
		}
		else {
			all_measured = false;
			std::fprintf(stderr, "the first area did not come to rest\n");
		}
	}
	{
		std::vector<std::string> switches = window_switches;
		switches.insert(switches.end(), {"+encounter", "Battle_2Goos"});
		Program program(program_path, folder, switches);
		if (at_command_menu(program)) {
			report("battle's command menu", measure(program, span));
		}
		else {
			all_measured = false;
			std::fprintf(stderr, "the battle's command menu did not come\n");
		}
	}
	return all_measured ? 0 : 1;
}
