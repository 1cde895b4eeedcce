// The state a real program started with +state-dump writes (the screen on top and whether it takes
// presses, the game's and the loop's clocks, ...), read back by a test that waits on it instead of
// on the wall clock, so a loaded machine that runs the program slowly changes nothing but the wait.
#pragma once

#include <sys/types.h>

#include <functional>
#include <map>
#include <string>
#include <utility>

namespace test_support {

class Program_State {
public:
	using Values = std::map<std::string, std::string>;

	// The program `pid` writes its dump to `path`.
	Program_State(std::string path, const pid_t &pid) : path(std::move(path)), pid(pid) {}

	// The last dump, a value by key (empty before the first dump).
	Values read() const;
	static std::string value(const Values &values, const std::string &key);
	// The key's value as a number, -1 when it is missing.
	static long long number(const Values &values, const std::string &key);

	// Whether the program has ended (it is not reaped: its exit status stays for the test).
	bool ended() const;
	// Waits until the dump satisfies done; false after a minute (a hung program) or as soon as
	// the program has ended.
	bool wait_for(const std::function<bool(const Values &)> &done) const;
	// The screen is on top and takes presses (not coming in or going out).
	bool wait_for_screen(const std::string &screen) const;
	// The game clock has run on ms past the last dump and the screen on top takes presses: a key
	// sent before has been taken, however slowly the program runs. (A dump is written at most
	// once a loop iteration and ten times a second of the loop's clock, so one 300 ms later comes
	// iterations later.)
	bool wait_game_ms(long long ms) const;

private:
	std::string path;
	const pid_t &pid;
};

} // namespace test_support
