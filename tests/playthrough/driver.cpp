// The playthrough: the real game program started as a player starts it, on the fast clock, played
// by a route file through keys sent to its window, and checked at the route's named points from
// the state the game dumps (never from inside the process).
//
//     playthrough <program> <data folder> <route file>... [--watch] [--start <save text>]
//
// The route files are played one after the other. --watch plays at normal speed (no fast clock)
// so the game can be watched in its window. --start puts a save (its text, as "+decompress-save"
// writes it) into the first slot before the game starts, so a later part of the route can be
// played alone after a few lines that load it. The route's commands are described in
// route/00-commands.txt. When the game stops advancing a
// command for 60 s of game time, a check fails or the game ends, the driver names the route line,
// the area and the leader's tile, asks the game for a frame and saves a screenshot of it beside
// the dump, keeps the temporary home (the dump, the saves, any crash dump) and prints its path,
// and exits with status 1. At the end it fails too when the game's log tells of a script that asked for
// a place it does not declare.
//
// Nothing here waits on the real clock: every wait is on the game's clock or on the dumped
// state. Each key is sent as a press and its release together (the game holds its clock while
// a key is down, so both are taken in one game instant), and the driver waits until the dump
// shows both taken; a press the dump shows the game did not take is sent again.
//
// While the route plays, the driver keeps a copy of the newest autosave of each region the party
// reaches (the first one saved there); the route's check-autosaves loads each copy in turn from
// the title. At the end it prints figures the game measured (never asserted).
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "log_lines.h"
#include "program_window.h"

extern char **environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Game time a command may take before the game counts as stuck.
constexpr long long stuck_after_ms = 60000;
// Real time the game's loop clock may stand still before the game counts as hung (a hang guard
// only: no wait of a working game is measured on the real clock).
constexpr auto hung_after = 5min;
// Game time a battle may take: the late game's enemies stand many turns.
constexpr long long battle_budget_ms = 300000;
// The screen of a party member's command menu in a battle.
const std::string battle_menu = "Battle_Multiple_Choice_GUI";

// The regions whose autosaves the route checks, by the start of their areas' names (the first
// that fits; the captain's quarters are on the ship, the captain's house in the village).
constexpr std::pair<const char *, const char *> regions[] = {
	{"start", "forests"}, {"fiddler", "forests"}, {"forest", "forests"},
	{"captains_quarters", "sea"}, {"riverside", "village"}, {"lumberjacks_dads", "village"},
	{"coros", "village"}, {"moryts", "village"}, {"captains", "village"}, {"womans", "village"},
	{"palace", "village"}, {"hh", "dark_house"}, {"beach", "sea"}, {"below_deck", "sea"},
	{"at_sea", "sea"}, {"boatin", "sea"}, {"desert", "desert"}, {"castle", "castle"},
	{"mountains", "mountains"},
};

std::string region_of(const std::string &area)
{
	for (const auto &[start, region] : regions)
		if (area.rfind(start, 0) == 0)
			return region;
	return "";
}

// The current area of a save text: the first member of its "areas".
std::string saved_area(const std::string &text)
{
	const size_t areas = text.find("\"areas\"");
	const size_t open = areas == std::string::npos ? areas : text.find('"', text.find('{', areas));
	const size_t close = open == std::string::npos ? open : text.find('"', open + 1);
	return close == std::string::npos ? "" : text.substr(open + 1, close - open - 1);
}

using Dump = std::map<std::string, std::string>;

std::optional<std::string> read_text(const fs::path &path)
{
	std::ifstream file(path, std::ios::binary);
	if (!file)
		return std::nullopt;
	std::ostringstream text;
	text << file.rdbuf();
	return text.str();
}

Dump parse_dump(const std::string &text)
{
	Dump dump;
	std::istringstream lines(text);
	std::string line;
	while (std::getline(lines, line)) {
		const size_t colon = line.find(':');
		if (colon == std::string::npos)
			continue;
		std::string value = line.substr(colon + 1);
		if (!value.empty() && value[0] == ' ')
			value.erase(0, 1);
		dump[line.substr(0, colon)] = value;
	}
	return dump;
}

std::vector<std::string> words(const std::string &text)
{
	std::istringstream in(text);
	std::vector<std::string> result;
	for (std::string word; in >> word;)
		result.push_back(word);
	return result;
}

struct Route_Line {
	std::string file;
	int number;
	std::string text;
	std::vector<std::string> words;
};

// Appends the commands of one route file; false when it cannot be read.
bool read_route(const fs::path &path, std::vector<Route_Line> &route)
{
	std::ifstream file(path);
	if (!file)
		return false;
	std::string line;
	for (int number = 1; std::getline(file, line); number++) {
		const size_t hash = line.find('#');
		std::vector<std::string> command = words(hash == std::string::npos ? line : line.substr(0, hash));
		if (!command.empty())
			route.push_back({path.filename().string(), number, line, command});
	}
	return true;
}

class Failure : public std::runtime_error {
public:
	using std::runtime_error::runtime_error;
};

class Playthrough {
public:
	Playthrough(std::string program, fs::path data, bool watch) : program(std::move(program)), data(std::move(data)), watch(watch)
	{
		home = fs::temp_directory_path() / ("ferrowyn-playthrough-" + std::to_string(getpid()));
		fs::create_directories(home);
		dump_path = home / "state.txt";
	}
	~Playthrough()
	{
		if (pid > 0) {
			kill(pid, SIGKILL);
			waitpid(pid, nullptr, 0);
		}
		std::error_code ignored;
		if (!keep_home)
			fs::remove_all(home, ignored);
	}

	// After any failure: the temporary home stays for a person to look into.
	std::string keep_home_folder()
	{
		keep_home = true;
		return home.string();
	}

	// Writes the save text into the first slot through the game program's own save tool.
	void place_save(const fs::path &save_text)
	{
		fs::create_directories(save_folder());
		if (!save_tool("+compress-save", fs::absolute(save_text), save_folder() / "save1.dat"))
			throw Failure("the save " + save_text.string() + " cannot be put into the first slot");
	}

	void start()
	{
		std::vector<std::string> env;
		for (char **e = environ; *e; e++) {
			const std::string entry = *e;
			if (entry.rfind("HOME=", 0) != 0 && entry.rfind("ASAN_OPTIONS=", 0) != 0)
				env.push_back(entry);
		}
		env.push_back("HOME=" + home.string());
		env.push_back("ASAN_OPTIONS=detect_leaks=0");
		// The log tells of faults a route cannot see (a script asking for a place it does not declare).
		std::vector<std::string> args = {
			program, "+windowed", "+strong-party", "+state-dump", dump_path.string(), "+logging"};
		if (!watch) {
			// A frame in a thousand loop iterations shows the game going on; the game draws the
			// frames its screens need to come in, and one more for a failure's screenshot.
			args.push_back("+fast-clock");
			args.push_back("1000");
		}
		std::vector<char *> argv, envp;
		for (std::string &a : args)
			argv.push_back(a.data());
		argv.push_back(nullptr);
		for (std::string &e : env)
			envp.push_back(e.data());
		envp.push_back(nullptr);
		const fs::path before = fs::current_path();
		fs::current_path(data);
		started_at = Clock::now();
		const int failed = posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data());
		fs::current_path(before);
		if (failed)
			throw Failure("the game program " + program + " cannot be started");
	}

	void run(const std::vector<Route_Line> &route)
	{
		for (const Route_Line &line : route) {
			current = &line;
			// Only a step right after the step onto an exit is the way out.
			if (line.words[0] != "step")
				last_step_reached_exit = false;
			command(line.words);
		}
		current = nullptr;
		check_log();
	}

	// Every scene on the route has asked its area's table only for places its script declares.
	void check_log()
	{
		const std::string log = read_text(save_folder() / "log.txt").value_or("");
		const std::vector<std::string> asks = test_support::log_lines_holding(log, test_support::undeclared_place_words);
		if (!asks.empty())
			throw Failure("the game logged " + std::to_string(asks.size()) + " place(s) asked for undeclared, first: " +
				asks.front());
	}

	// The figures a player's machine cares about.
	void report_figures()
	{
		std::printf("playthrough figures (measured, not asserted):\n");
		if (first_title_ms >= 0)
			std::printf("  start to the title screen: %lld ms\n", first_title_ms);
		const std::vector<std::string> ticks = words(value("ticks")), saves = words(value("saves")),
		                               loads = words(value("loads"));
		if (ticks.size() == 3)
			std::printf("  logic of one tick (drawing excluded): mean %s ms, worst %s ms over %s ticks\n",
				ticks[1].c_str(), ticks[2].c_str(), ticks[0].c_str());
		if (saves.size() == 2)
			std::printf("  longest save: %s ms of %s saves\n", saves[1].c_str(), saves[0].c_str());
		if (loads.size() == 2)
			std::printf("  longest load: %s ms of %s loads\n", loads[1].c_str(), loads[0].c_str());
		if (auto status = read_text("/proc/" + std::to_string(pid) + "/status")) {
			std::istringstream lines(*status);
			for (std::string line; std::getline(lines, line);)
				if (line.rfind("VmHWM:", 0) == 0)
					std::printf("  peak resident memory: %s kB\n", words(line.substr(6))[0].c_str());
		}
		std::printf("  battles fought: %d\n", battles_fought);
		std::printf("  frames drawn: %s\n", value("frames").c_str());
		std::printf("  game time played: %s ms in %lld ms\n", dump["time"].c_str(),
			static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started_at).count()));
	}

	// The failure's message: the route line, where the party is, and the screenshot.
	std::string where(const std::string &what)
	{
		keep_home = true;
		const fs::path shot = home / "failure.ppm";
		const bool shot_taken = screenshot(shot);
		std::string message = what;
		if (current)
			message += "\n  at " + current->file + " line " + std::to_string(current->number) + ": " + current->text;
		message += "\n  area " + value("area") + ", leader's tile " + value("tile") + ", screen " + value("screen") +
		           ", battle " + value("battle") + " (coming " + value("battle_coming") + ", turn " +
		           value("battle_turn") + ", waits " + value("battle_waits") + "), row " + value("row") +
		           ", dialogue " + value("dialogue") + " (paged " + value("dialogue_paged") + ")";
		message += shot_taken ? "\n  screenshot: " + shot.string() : "\n  (no screenshot)";
		message += "\n  last state: " + dump_path.string();
		return message;
	}

private:
	fs::path save_folder() const { return home / ".config" / "Tavrosk" / "Ferrowyn"; }

	// Runs the game program's save tool ("+compress-save" or "+decompress-save") on two files.
	bool save_tool(const std::string &mode, const fs::path &from, const fs::path &to)
	{
		std::vector<std::string> args = {program, mode, from.string(), to.string()};
		std::vector<char *> argv;
		for (std::string &a : args)
			argv.push_back(a.data());
		argv.push_back(nullptr);
		pid_t tool = -1;
		int status = 0;
		return posix_spawn(&tool, program.c_str(), nullptr, nullptr, argv.data(), environ) == 0 &&
		       waitpid(tool, &status, 0) == tool && WIFEXITED(status) && WEXITSTATUS(status) == 0;
	}

	// Asks the game for a frame (it draws only what it needs) and saves the display once it is
	// drawn; a game that has gone or stands still is given a moment.
	bool screenshot(const fs::path &shot)
	{
		if (pid <= 0 || !window.find(pid))
			return false;
		const long long frames = std::atoll(value("frames").c_str());
		const long long from = game_time();
		kill(pid, SIGUSR1);
		for (int polls = 0; polls < 400; polls++) {
			std::this_thread::sleep_for(5ms);
			if (auto text = read_text(dump_path))
				dump = parse_dump(*text);
			if (std::atoll(value("frames").c_str()) > frames || game_time() - from > 1000)
				break;
		}
		return window.screenshot(shot.string());
	}

	std::string value(const std::string &key) { return dump.count(key) ? dump[key] : "?"; }
	// The loop's clock: game time, which also runs on while the quit question holds the game
	// still (older programs dump game time alone).
	long long game_time() { return std::atoll(value(dump.count("loop_time") ? "loop_time" : "time").c_str()); }

	// Reads the dump anew; false when the game has gone.
	bool refresh()
	{
		int status = 0;
		if (pid > 0 && waitpid(pid, &status, WNOHANG) == pid) {
			pid = -1;
			if (auto text = read_text(dump_path))
				dump = parse_dump(*text);
			throw Failure(where(WIFSIGNALED(status) ? "the game ended on signal " + std::to_string(WTERMSIG(status))
			                                        : "the game ended with status " + std::to_string(WEXITSTATUS(status))));
		}
		if (auto text = read_text(dump_path))
			dump = parse_dump(*text);
		if (first_title_ms < 0 && value("screen") == "Title_GUI")
			first_title_ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started_at).count();
		if (keeping_autosaves)
			keep_autosave();
		return true;
	}

	// ---- the autosave of each region ----

	struct Kept_Autosave {
		std::string region;
		std::string area; // where it was saved
		fs::path file;
	};

	// Keeps a copy of the newest autosave when it is new and was made in a region that has no
	// copy yet. Only the party's region is looked at, so the save tool runs only when it may pay.
	void keep_autosave()
	{
		const std::string region = region_of(value("area"));
		if (region.empty() || has_autosave_of(region))
			return;
		const fs::path newest = save_folder() / "auto1.dat";
		std::error_code error;
		const auto written = fs::last_write_time(newest, error);
		if (error || written == last_autosave_seen)
			return;
		const fs::path folder = home / "kept-autosaves";
		fs::create_directories(folder);
		const fs::path copy = folder / (region + ".dat"), text = folder / (region + ".json");
		// The autosave thread replaces auto1.dat whole (or rotates it away): a copy is whole or fails.
		if (!fs::copy_file(newest, copy, fs::copy_options::overwrite_existing, error) || error)
			return;
		last_autosave_seen = written;
		const std::string area = save_tool("+decompress-save", copy, text) ? saved_area(read_text(text).value_or("")) : "";
		if (region_of(area) == region)
			kept_autosaves.push_back({region, area, copy});
	}

	bool has_autosave_of(const std::string &region) const
	{
		for (const Kept_Autosave &kept : kept_autosaves)
			if (kept.region == region)
				return true;
		return false;
	}

	// Back to the title through the game's own quit: the menu, its progress page, Quit, and yes
	// to the question (whose answer starts on no).
	void quit_to_title()
	{
		if (value("screen") == "Title_GUI")
			return;
		wait_until(
			[&] {
				return value("area") != "-" && at_rest() && value("dialogue") == "-" && value("battle") == "-" &&
				       value("screen") == "-";
			},
			"the party at rest, with no screen, to quit");
		press_until(key("Escape"), [&] { return value("screen") != "-"; }, "the menu to open");
		press_until(key("p"), [&] { return value("screen") == "Progress_GUI"; }, "the progress page");
		tap_and_settle(key("Down"));
		tap_and_settle(key("Down"));
		press_until(key("Return"), [&] { return value("screen") == "Yes_No_GUI"; }, "the quit question");
		tap_and_settle(key("Left"));
		press_until(key("Return"), [&] { return value("screen") == "Title_GUI"; }, "the title after quitting");
	}

	// Loads each kept autosave from the title through a save slot, checks it stands in the area
	// it was saved in with the party at rest, and quits to the title again.
	void check_autosaves()
	{
		keeping_autosaves = false;
		if (kept_autosaves.empty())
			throw Failure(where("no autosave was kept on the way"));
		refresh();
		quit_to_title();
		const fs::path slot = save_folder() / "save5.dat";
		for (const Kept_Autosave &kept : kept_autosaves) {
			std::error_code error;
			if (!fs::copy_file(kept.file, slot, fs::copy_options::overwrite_existing, error) || error)
				throw Failure(where("the autosave of " + kept.region + " cannot be put into the fifth slot"));
			load_slot(5);
			wait_until([&] { return value("area") != "-" && at_rest() && value("screen") == "-"; },
				"the autosave of " + kept.region + " to load");
			if (value("area") != kept.area)
				throw Failure(where("the autosave of " + kept.region + " was saved in " + kept.area + " but loads in " +
				                    value("area")));
			std::printf("playthrough: the autosave of %s loads in %s\n", kept.region.c_str(), kept.area.c_str());
			confirm(500); // a box the area may show on entering
			quit_to_title();
		}
	}

	// From the title: Load, the slot (counted from 1), and yes to loading it.
	void load_slot(int number)
	{
		wait_until([&] { return value("screen") == "Title_GUI"; }, "the title");
		tap_and_settle(key("Right"));
		press_until(key("Return"), [&] { return value("screen") == "Save_Slot_GUI"; }, "the save slots");
		// Down until the dump shows the slot selected (the slots take no press while they slide in).
		const std::string slot = std::to_string(number);
		press_until(key("Down"), [&] { return value("screen") == "Save_Slot_GUI" && value("row") == slot; },
			"the slot " + slot + " selected");
		press_until(key("Return"), [&] { return value("screen") == "Yes_No_GUI"; }, "the question to load");
		press_until(key("Return"), [&] { return value("area") != "-"; }, "the slot to load");
	}

	// The loop's clock, which runs on even while the quit question holds game time still.
	long long loop_time() { return std::atoll(value("loop_time").c_str()); }

	// Waits until done() holds, failing once the game has run 60 s of game time (or limit_ms)
	// without it, or when its loop clock has stood still for hung_after (a hang). With progress,
	// the time is counted from the last change of what it reads (a scene that pages box after box
	// for minutes moves on; a page that stands still for a minute does not).
	void wait_until(const std::function<bool()> &done, const std::string &what, long long limit_ms = stuck_after_ms,
		const std::function<std::string()> &progress = nullptr)
	{
		refresh();
		long long from = game_time();
		std::string progressed = progress ? progress() : "";
		long long last_loop_time = loop_time();
		auto loop_moved_at = Clock::now();
		while (true) {
			refresh();
			if (done())
				return;
			if (progress && progress() != progressed) {
				progressed = progress();
				from = game_time();
			}
			if (game_time() - from > limit_ms)
				throw Failure(where("the game stopped advancing: " + what));
			if (loop_time() != last_loop_time) {
				last_loop_time = loop_time();
				loop_moved_at = Clock::now();
			}
			else if (Clock::now() - loop_moved_at > hung_after)
				throw Failure(where("the game hangs (its clock stands still): " + what));
			std::this_thread::sleep_for(5ms);
		}
	}

	void wait_game_ms(long long ms)
	{
		refresh();
		const long long until = game_time() + ms;
		wait_until([&] { return game_time() >= until; }, "time passing");
	}

	KeySym key(const std::string &name)
	{
		const KeySym sym = XStringToKeysym(name.c_str());
		if (sym == NoSymbol)
			throw Failure(where("no key is named " + name));
		return sym;
	}

	struct Key_Counts {
		long long presses = 0, not_taken = 0;
		int held = 0;
	};
	// The dump's "keys" line.
	Key_Counts key_counts()
	{
		Key_Counts counts;
		std::istringstream(value("keys")) >> counts.presses >> counts.not_taken >> counts.held;
		return counts;
	}

	// One press and its release, sent together; waits until the game has taken both off its
	// queue. True when the game could take the press. The caller has just read the dump it decided
	// to press on: the press is counted from that same dump (read anew here, it could show a state
	// the decision never saw, such as a battle that began meanwhile).
	bool press_once(KeySym sym)
	{
		if (!window.find(pid))
			throw Failure(where("the game has no window"));
		const Key_Counts before = key_counts();
		window.press(sym);
		window.release(sym);
		wait_until(
			[&] {
				const Key_Counts now = key_counts();
				return now.presses > before.presses && now.held == 0;
			},
			"the game to take a key");
		return key_counts().not_taken == before.not_taken;
	}

	// A press given when the screen on top has come in (a screen still coming in or going takes
	// no keys), and again only when the dump shows the game did not take it.
	void tap(KeySym sym, bool when_settled = true)
	{
		wait_until([&] { return (!when_settled || value("screen_ready") != "0") && press_once(sym); },
			"the game to take " + std::string(XKeysymToString(sym)));
	}

	// A tap, then 0.3 s of game time.
	void tap_and_settle(KeySym sym)
	{
		tap(sym);
		wait_game_ms(300);
	}

	// Taps the key until done() holds: a press the game did not take again as soon as the screen
	// on top takes presses; one it took again only when the screens have stood still for a
	// second of game time since, with done() still false (the route asks for another press).
	// While screens come and go after a tap, it is not given again: a second tap would reach the
	// next screen.
	void press_until(KeySym sym, const std::function<bool()> &done, const std::string &what)
	{
		long long still_since = -1;
		bool tapped = false;
		std::string screens;
		wait_until(
			[&] {
				if (done())
					return true;
				const std::string now = value("screen") + " " + value("screen_ready");
				if (now != screens || value("screen_ready") == "0") {
					screens = now;
					still_since = game_time();
				}
				if (value("screen_ready") != "0" && (!tapped || game_time() - still_since >= 1000)) {
					tapped = press_once(sym);
					refresh();
					if (done())
						return true;
					screens = value("screen") + " " + value("screen_ready");
					still_since = game_time();
				}
				return false;
			},
			what);
	}

	bool at_rest() { return value("moving") == "0" && value("tile") != "-"; }
	std::string tile_xy()
	{
		const std::vector<std::string> t = words(value("tile"));
		return t.size() >= 2 ? t[0] + " " + t[1] : "-";
	}

	void step(const std::string &way, int count)
	{
		const std::map<std::string, std::string> keys = {{"n", "Up"}, {"e", "Right"}, {"s", "Down"}, {"w", "Left"}};
		if (!keys.count(way))
			throw Failure(where("a step goes n, e, s or w"));
		for (int i = 0; i < count; i++) {
			// The step before reached an exit (an edge, a door), which leads out at once: this
			// step is the way out, and a press would reach the next area as a step of its own.
			if (last_step_reached_exit) {
				last_step_reached_exit = false;
				const std::string left = exit_area;
				wait_until([&] { return value("area") != left && value("area_change") == "0"; }, "the next area");
				last_step_tile = tile_xy();
				last_step_area = value("area");
				continue;
			}
			wait_until([&] { return at_rest() && value("dialogue") == "-"; }, "the leader standing still");
			// A new area still fading in takes no step yet.
			wait_until([&] { return value("area_change") == "0" && at_rest() && value("dialogue") == "-"; },
				"the area to come in");
			const std::string from = tile_xy();
			const std::string area = value("area");
			// Where the last step ended: a scene may have moved the party since, but a walk on
			// its own (a direction the game still took as held) would put the route's later
			// steps off by a tile, so it is noted where it happened.
			if (area == last_step_area && from != last_step_tile && current)
				std::fprintf(stderr, "playthrough: note: the leader moved from %s to %s in %s since the last step (before %s line %d)\n",
					last_step_tile.c_str(), from.c_str(), area.c_str(), current->file.c_str(), current->number);
			// A press the game did not take (a scene held the party) is given again once the
			// leader stands with no box showing; one it took that did not go (someone stood in
			// the way) once half a second of game time has shown it, as a player would press
			// again. A random battle may start on the new tile: it is fought (on its own clock,
			// as a battle of the late game takes longer than the step's minute), then the walk
			// goes on. The dump names the battle as coming from the step that made it, while its
			// wipe still covers the map: no press is given then, or it would reach the battle
			// (an Up on the first member's command menu opens the party's statistics).
			bool taken = false;
			long long taken_at = 0;
			for (bool fought = true; fought;) {
				fought = false;
				wait_until(
					[&] {
						if (battle_in_play_or_coming()) {
							fought = true;
							return true;
						}
						const bool moved = tile_xy() != from || value("area") != area;
						const bool blocked = taken && game_time() - taken_at >= 500;
						if ((!taken || blocked) && !moved && at_rest() && value("dialogue") == "-" &&
						    value("area_change") == "0") {
							taken = press_once(key(keys.at(way)));
							taken_at = game_time();
						}
						return moved && at_rest();
					},
					"a step " + way + " from " + from);
				if (fought) {
					wait_until([&] { return value("battle") != "-" || value("battle_coming") != "1"; },
						"the battle to come in behind its wipe");
					if (value("battle") != "-")
						fight_to_the_end();
					// A battle that began before the step went took the press.
					taken = tile_xy() != from || value("area") != area;
				}
			}
			last_step_tile = tile_xy();
			last_step_area = value("area");
			// Named with the arrival on the exit, in the same dump; a dump read late (the game
			// runs on while the driver sleeps) may show the next area in already.
			last_step_reached_exit = value("area_change") == "1" || value("area") != area;
			exit_area = area;
		}
	}

	// Confirms boxes until none has shown for quiet_ms of game time (a scene walks between them).
	// A long scene may page box after box for minutes: only a page that stands still fails.
	void confirm(long long quiet_ms)
	{
		long long quiet_since = -1;
		wait_until(
			[&] {
				if (value("dialogue") != "-") {
					quiet_since = -1;
					tap(key("Return"));
					wait_game_ms(250);
					return false;
				}
				if (quiet_since < 0)
					quiet_since = game_time();
				return game_time() - quiet_since >= quiet_ms;
			},
			"the boxes closing", stuck_after_ms, [&] { return page_shown(); });
	}

	// The box showing and how far it is paged: changes with each page turned.
	std::string page_shown() { return value("dialogue_paged") + " " + value("dialogue"); }

	// Reads the boxes of the scene before the battle, then fights it through its command menu:
	// the first command on the first target, turn after turn, until the battle has gone; a boss
	// with much to take may be given longer than a minute of game time for it.
	void fight(long long limit_ms)
	{
		read_until_battle();
		fight_to_the_end(limit_ms);
	}

	// The scene before a battle may still have boxes to read.
	void read_until_battle()
	{
		wait_until(
			[&] {
				if (value("battle") != "-")
					return true;
				if (value("dialogue") != "-") {
					tap(key("Return"));
					wait_game_ms(250);
				}
				return false;
			},
			"a battle", stuck_after_ms, [&] { return page_shown(); });
	}

	// The battle fought turn after turn until it has gone; then the talk that may follow a won
	// battle is read. A lost battle (the title screen again, or a boss's question whether to
	// fight again) fails the playthrough here.
	void fight_to_the_end(long long limit_ms = battle_budget_ms)
	{
		fight_while([] { return false; }, "the battle ending", limit_ms);
		refresh();
		if (value("screen") == "Title_GUI" || value("screen") == "Yes_No_GUI")
			throw Failure(where("the party lost the battle"));
		battles_fought++;
		// The party may talk about the battle just won.
		confirm(1500);
	}

	// Turn after turn, until the battle has gone or stop() holds: the first command on the
	// first target, or the route's tactic at each party member's command menu.
	void fight_while(const std::function<bool()> &stop, const std::string &what, long long limit_ms = battle_budget_ms)
	{
		stuck_since = -1;
		wait_until(
			[&] {
				if (value("battle") == "-" || stop())
					return true;
				// Read from every dump: any other state seen in between starts the count anew.
				const bool stuck = stuck_outside_the_tactic();
				// Over, its messages read, and leaving: a tap now would reach what comes next (a
				// question after the battle), as a step of the route's own.
				if (battle_leaving())
					return false;
				if (tactic.empty()) {
					tap(key("Return"));
					wait_game_ms(300);
				}
				else if (value("screen") == battle_menu) {
					// A menu still coming in, or going after the last member's choice, waits.
					if (value("screen_ready") == "1")
						keys_at_command_menu(tactic);
				}
				else if (value("dialogue") != "-") {
					tap(key("Return"));
					wait_game_ms(250);
				}
				else if (stuck) {
					const std::vector<std::string> turn = words(value("battle_turn"));
					throw Failure(where("the tactic's keys left " + turn[0] + " " + action_name(turn[3]) +
					                    ", which the tactic never answers (battle_turn " +
					                    value("battle_turn") + ")"));
				}
				return false;
			},
			what, limit_ms);
	}

	// The dump's "battle_waits" names the battle done: it needs no key any more.
	bool battle_leaving()
	{
		const std::vector<std::string> waits = words(value("battle_waits"));
		return waits.size() == 4 && waits[3] == "1";
	}

	// A battle in play, or made by the last step and coming in behind its wipe.
	bool battle_in_play_or_coming() { return value("battle") != "-" || value("battle_coming") == "1"; }

	// A party member whose turn has begun standing still away from the command menu, with no box
	// showing: the tactic's keys (or a press meant for the map) chose something only further keys
	// answer, such as a target, a list or the party's statistics. Whatever a command carries out
	// (a walk up and back, a defence, a run) changes well within the quarter minute.
	bool stuck_outside_the_tactic()
	{
		const std::vector<std::string> turn = words(value("battle_turn"));
		// <name> <hp> <acting> <action>; "-" for an enemy's action.
		const bool member_acting = turn.size() == 4 && turn[2] == "1" && turn[3] != "-";
		if (tactic.empty() || !member_acting || value("screen") == battle_menu || value("dialogue") != "-") {
			stuck_since = -1;
			return false;
		}
		// The turn's number tells this turn from the member's next one in the same state.
		const std::string state = value("battle_turns") + " " + turn[0] + " " + turn[3] + " " + value("screen") +
		                          " " + value("row");
		if (stuck_since < 0 || state != stuck_state) {
			stuck_state = state;
			stuck_since = game_time();
		}
		return game_time() - stuck_since >= 15000;
	}

	// The dump's party member action, as a failure names it.
	static std::string action_name(const std::string &action)
	{
		static const std::map<std::string, std::string> names = {{"-1", "before its first command"},
			{"0", "choosing with no command menu"},
			{"1", "choosing the target of an attack"}, {"2", "choosing an item or its target"},
			{"3", "choosing a spell or its targets"}, {"4", "choosing an ability or its targets"},
			{"5", "defending"}, {"6", "running away"}, {"7", "browsing the party's statistics"}};
		return names.count(action) ? names.at(action) : "with action " + action;
	}

	bool command_menu_ready() { return value("screen") == battle_menu && value("screen_ready") == "1"; }

	// The keys of a tactic or a turn at a party member's command menu, which the dump just read
	// shows on top and taking presses. Up to the key that chooses (Return), each key is sent only
	// with the menu on top, taking presses, on the row the keys before led to, and what it did is
	// read from the dump that shows it taken (written once the menu had handled it): an arrow
	// moves the row by one or leaves it on the first or last row. The menu answers the choosing
	// key on its next tick, so the next dump shows it answered. A key the menu did not take is
	// sent again; a menu that went or a row that moved otherwise fails here. Keys after the choice
	// (a list's row, a target) are each tapped once the screen on top takes presses.
	void keys_at_command_menu(const std::vector<std::string> &keys)
	{
		if (!command_menu_ready())
			throw Failure(where("the command menu is not ready for the keys " + rest(keys, 0)));
		int row = std::atoi(value("row").c_str());
		size_t next = 0;
		for (; next < keys.size(); next++) {
			const std::string &name = keys[next];
			const KeySym sym = key(name);
			const std::string what =
			    name + " (key " + std::to_string(next + 1) + " of " + rest(keys, 0) + ")";
			wait_until(
				[&] {
					if (value("screen") != battle_menu)
						throw Failure(where("the command menu went before " + what));
					if (value("screen_ready") != "1")
						return false;
					if (value("row") != std::to_string(row))
						throw Failure(where("the command menu shows row " + value("row") +
						                    " where the keys before " + what + " left row " +
						                    std::to_string(row)));
					return press_once(sym);
				},
				"the command menu to take " + what);
			if (name == "Return") {
				const long long taken_at = loop_time();
				wait_until([&] { return loop_time() > taken_at; }, "the command menu to answer " + what);
				next++;
				break;
			}
			// The dump that shows the press taken was written after the menu had handled it.
			const int moved = std::atoi(value("row").c_str()) - row;
			const int way = name == "Down" ? 1 : name == "Up" ? -1 : 0;
			if (!command_menu_ready() || (moved != way && moved != 0))
				throw Failure(where("the command menu took " + what + " from row " + std::to_string(row) +
				                    " to screen " + value("screen") + " (ready " + value("screen_ready") +
				                    "), row " + value("row")));
			row += moved;
		}
		for (; next < keys.size(); next++)
			tap_and_settle(key(keys[next]));
	}

	// Waits for a party member's command menu in the battle, reading the boxes before it, then
	// taps the keys.
	void turn(const std::vector<std::string> &keys)
	{
		wait_until(
			[&] {
				if (value("battle") == "-")
					throw Failure(where("the battle ended before the party's turn"));
				if (command_menu_ready())
					return true;
				if (value("dialogue") != "-" && value("screen") != battle_menu) {
					tap(key("Return"));
					wait_game_ms(250);
				}
				return false;
			},
			"a party member's command menu", battle_budget_ms);
		keys_at_command_menu(keys);
	}

	bool field_is(const std::string &field, const std::string &expected)
	{
		// "!value": anything but the value.
		if (expected.size() > 1 && expected[0] == '!')
			return !field_is(field, expected.substr(1));
		// "~word": the field holds the word among its words.
		if (expected.size() > 1 && expected[0] == '~')
			return (" " + value(field) + " ").find(" " + expected.substr(1) + " ") != std::string::npos;
		if (field == "tile")
			return tile_xy() == expected;
		if (field == "milestone")
			return (" " + value("milestones") + " ").find(" " + expected + " ") != std::string::npos;
		return value(field) == expected;
	}

	static std::string rest(const std::vector<std::string> &w, size_t from)
	{
		std::string joined;
		for (size_t i = from; i < w.size(); i++)
			joined += (i > from ? " " : "") + w[i];
		return joined;
	}

	void command(const std::vector<std::string> &w)
	{
		const std::string &name = w[0];
		if (name == "key" && w.size() >= 2) {
			const int times = w.size() >= 3 ? std::atoi(w[2].c_str()) : 1;
			for (int i = 0; i < times; i++)
				tap_and_settle(key(w[1]));
		}
		else if (name == "tap" && w.size() >= 2) {
			// For a screen that stops the game's clock (the quit question): the loop's clock, which
			// runs on meanwhile.
			tap(key(w[1]));
			const long long until = loop_time() + (w.size() >= 3 ? std::atoll(w[2].c_str()) : 500);
			wait_until([&] { return loop_time() >= until; }, "the loop's clock passing");
		}
		else if (name == "press-until" && w.size() >= 4) {
			// A key pressed again every second of game time until the state reads so (a screen
			// that is still coming in may not take the first press).
			const std::string expected = rest(w, 3);
			press_until(key(w[1]), [&] { return field_is(w[2], expected); }, w[2] + " to be " + expected + " after " + w[1]);
		}
		else if (name == "step" && w.size() >= 2) {
			step(w[1], w.size() >= 3 ? std::atoi(w[2].c_str()) : 1);
		}
		else if (name == "confirm") {
			confirm(w.size() >= 2 ? std::atoll(w[1].c_str()) : 500);
		}
		else if (name == "fight") {
			fight(w.size() >= 2 ? std::atoll(w[1].c_str()) * 1000 : battle_budget_ms);
		}
		else if (name == "fight-until" && w.size() >= 3) {
			const std::string expected = rest(w, 2);
			read_until_battle();
			fight_while([&] { return field_is(w[1], expected); }, w[1] + " to be " + expected + " in the battle");
			if (!field_is(w[1], expected))
				throw Failure(where("the battle ended before " + w[1] + " was " + expected));
		}
		else if (name == "tactic") {
			tactic.assign(w.begin() + 1, w.end());
			for (const std::string &name : tactic)
				key(name);
		}
		else if (name == "turn" && w.size() >= 2) {
			turn(std::vector<std::string>(w.begin() + 1, w.end()));
		}
		else if (name == "wait" && w.size() >= 3) {
			const std::string expected = rest(w, 2);
			wait_until([&] { return field_is(w[1], expected); }, w[1] + " to be " + expected);
		}
		else if (name == "wait-up-to" && w.size() >= 4) {
			const long long budget = std::atoll(w[1].c_str());
			if (budget <= 0)
				throw Failure(where("wait-up-to takes a positive number of milliseconds"));
			const std::string expected = rest(w, 3);
			wait_until([&] { return field_is(w[2], expected); }, w[2] + " to be " + expected, budget);
		}
		else if (name == "expect" && w.size() >= 3) {
			refresh();
			const std::string expected = rest(w, 2);
			if (!field_is(w[1], expected))
				throw Failure(where("expected " + w[1] + " " + expected + ", found " + value(w[1] == "milestone" ? "milestones" : w[1])));
		}
		else if (name == "pause" && w.size() >= 2) {
			wait_game_ms(std::atoll(w[1].c_str()));
		}
		else if (name == "check-autosaves") {
			check_autosaves();
		}
		else {
			throw Failure(where("the route has no command like this"));
		}
	}

	std::string program;
	fs::path data;
	bool watch;
	fs::path home;
	fs::path dump_path;
	bool keep_home = false;
	pid_t pid = -1;
	Clock::time_point started_at;
	long long first_title_ms = -1;
	int battles_fought = 0;
	// The keys a party member taps at its command menu; none: the first command on the first target.
	std::vector<std::string> tactic;
	bool keeping_autosaves = true;
	std::vector<Kept_Autosave> kept_autosaves;
	fs::file_time_type last_autosave_seen;
	test_support::Program_Window window;
	std::string last_step_tile, last_step_area;
	// The area the last step started in: the one an exit it reached leads out of.
	std::string exit_area;
	bool last_step_reached_exit = false;
	// A party member's turn standing still away from the command menu: since when, and as what.
	long long stuck_since = -1;
	std::string stuck_state;
	Dump dump;
	const Route_Line *current = nullptr;
};

} // namespace

int main(int argc, char **argv)
{
	std::vector<std::string> route_files;
	std::optional<fs::path> start_save;
	bool watch = false;
	for (int i = 3; i < argc; i++) {
		const std::string arg = argv[i];
		if (arg == "--watch")
			watch = true;
		else if (arg == "--start" && i + 1 < argc)
			start_save = argv[++i];
		else
			route_files.push_back(arg);
	}
	if (argc < 4 || route_files.empty()) {
		std::fprintf(stderr, "usage: playthrough <program> <data folder> <route file>... [--watch] [--start <save text>]\n");
		return 2;
	}
	std::vector<Route_Line> route;
	for (const std::string &file : route_files)
		if (!read_route(file, route)) {
			std::fprintf(stderr, "playthrough: the route file %s cannot be read\n", file.c_str());
			return 2;
		}
	if (route.empty()) {
		std::fprintf(stderr, "playthrough: the route has no commands\n");
		return 2;
	}
	Playthrough playthrough(fs::absolute(argv[1]).string(), argv[2], watch);
	try {
		if (start_save)
			playthrough.place_save(*start_save);
		playthrough.start();
		playthrough.run(route);
		playthrough.report_figures();
	}
	catch (const Failure &failure) {
		std::fprintf(stderr, "playthrough failed: %s\n  the run's home (dump, saves, crash dumps) is kept: %s\n",
			failure.what(), playthrough.keep_home_folder().c_str());
		return 1;
	}
	std::printf("playthrough: the route was played to its end\n");
	return 0;
}
