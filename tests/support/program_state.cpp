/*
 * Reads back the "key: value" lines that a started program writes to its dump file and waits on
 * them. read parses the file into a map each time it is called. value and number are static, so
 * one read can be queried many times. wait_for polls read every 20 ms until a condition holds, the
 * program ends or a minute passes. wait_for_screen and wait_game_ms are conditions built on it.
 * The pid is held by reference, so ended sees whatever value the caller's variable has at the time
 * of the call.
 */
#include "program_state.h"

#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "temp_dir.h"

namespace test_support {

using namespace std::chrono_literals;

Program_State::Values Program_State::read() const
{
	Values values;
	// A missing or unreadable dump reads as no values.
	std::istringstream lines(read_file(path).value_or(""));
	for (std::string line; std::getline(lines, line);) {
		// Lines without ": " are skipped, and a repeated key keeps its last value.
		const size_t colon = line.find(": ");
		if (colon != std::string::npos)
			values[line.substr(0, colon)] = line.substr(colon + 2);
	}
	return values;
}

std::string Program_State::value(const Values &values, const std::string &key)
{
	auto it = values.find(key);
	return it == values.end() ? "" : it->second;
}

long long Program_State::number(const Values &values, const std::string &key)
{
	const std::string text = value(values, key);
	// atoll gives 0 for text that is not a number.
	return text.empty() ? -1 : std::atoll(text.c_str());
}

bool Program_State::ended() const
{
	if (pid <= 0)
		return true;
	siginfo_t info{};
	// WNOHANG returns at once, with si_pid left zero while the child runs; WNOWAIT leaves an
	// exited child waitable.
	return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

bool Program_State::wait_for(const std::function<bool(const Values &)> &done) const
{
	// done is tested before ended, so a final dump that satisfies it still counts after the
	// program exits.
	const auto deadline = std::chrono::steady_clock::now() + 60s;
	while (std::chrono::steady_clock::now() < deadline) {
		if (done(read()))
			return true;
		if (ended())
			return false;
		std::this_thread::sleep_for(20ms);
	}
	return false;
}

bool Program_State::wait_for_screen(const std::string &screen) const
{
	return wait_for([&](const Values &values) {
		return value(values, "screen") == screen && value(values, "screen_ready") == "1";
	});
}

bool Program_State::wait_game_ms(long long ms) const
{
	// The baseline comes from the dump at call time. For example, time 5000, loop_time 900 and ms
	// 200 wait for time >= 5200 and loop_time >= 1200.
	const Values before = read();
	const long long since = number(before, "time");
	const long long loop_since = number(before, "loop_time");
	return wait_for([&](const Values &values) {
		return number(values, "time") >= since + ms && number(values, "loop_time") >= loop_since + 300 &&
			   value(values, "screen_ready") == "1";
	});
}

} // namespace test_support
