// Save files: slot names, play time text, the autosave rotation on its thread, and a process
// killed at random moments while it saves, after which every save on disk still reads.
#include "core/saves.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <cstdlib>
#include <random>
#include <thread>

#include "temp_dir.h"
#include "velk/save.h"

namespace {

using test_support::read_file;
using test_support::Temp_Dir;
using test_support::write_file;

TEST(Saves, FileNamesOfSlotsAndAutosaves)
{
	Temp_Dir home;
	test_support::Scoped_Env home_env("HOME", home.path());
	const std::string dir = save_dir();
	EXPECT_EQ(dir.rfind(home.path(), 0), 0u);
	EXPECT_EQ(save_filename(0, "save"), dir + "/save1.dat");
	EXPECT_EQ(save_filename(4, "save"), dir + "/save5.dat");
	EXPECT_EQ(save_filename(0, "auto"), dir + "/auto1.dat");
}

TEST(Saves, PlayTimeShowsMinutesHoursAndDays)
{
	const std::pair<int, const char *> cases[] = {
		{0, "0m"},
		{59, "0m"},
		{60 * 7, "7m"},
		{3599, "59m"},
		{3600, "1:00"},
		{3 * 3600 + 7 * 60 + 59, "3:07"},
		{86399, "23:59"},
		{86400, "1:00:00"},
		{90061, "1:01:01"},
		{12 * 86400 + 23 * 3600 + 5 * 60, "12:23:05"},
		{-5, "0m"},
	};
	for (const auto &[seconds, expected] : cases) {
		EXPECT_EQ(play_time_to_string(seconds), expected) << seconds;
	}
}

// The "n" member of a save file's text; throws as the game's loader does for a damaged file.
int counter_of(const std::string &path)
{
	auto json = velk::load_savegame(path);
	tav::util::JSON::Node *n = json->get_root()->find("\"n\"");
	return n ? std::atoi(n->value.c_str()) : -1;
}

// A save text with a counter, padded with letters that compress poorly so a file takes a while
// to write.
std::string save_text(int n, size_t padding = 0)
{
	std::mt19937 generator(static_cast<unsigned>(n));
	std::string pad(padding, 'a');
	for (char &c : pad) {
		c = static_cast<char>('a' + generator() % 26);
	}
	return "{\"n\": " + std::to_string(n) + ",\"pad\": \"" + pad + "\"}";
}

std::string autosave_path(const Temp_Dir &dir, int n)
{
	return dir / ("auto" + std::to_string(n) + ".dat");
}

TEST(Autosave_Thread, AnAutosaveShiftsTheOthersAndDropsTheOldest)
{
	Temp_Dir dir;
	for (int n = 1; n <= 5; n++) {
		write_file(autosave_path(dir, n), std::to_string(n));
	}
	Autosave_Thread thread;
	thread.request(save_text(6), dir.path(), true);
	EXPECT_EQ(counter_of(autosave_path(dir, 1)), 6);
	EXPECT_EQ(read_file(autosave_path(dir, 2)), std::optional<std::string>("1"));
	EXPECT_EQ(read_file(autosave_path(dir, 3)), std::optional<std::string>("2"));
	EXPECT_EQ(read_file(autosave_path(dir, 4)), std::optional<std::string>("3"));
	EXPECT_EQ(read_file(autosave_path(dir, 5)), std::optional<std::string>("4"));
	EXPECT_FALSE(read_file(autosave_path(dir, 6)).has_value());
}

TEST(Autosave_Thread, SixAutosavesKeepTheFiveNewest)
{
	Temp_Dir dir;
	Autosave_Thread thread;
	thread.request(save_text(1), dir.path(), true);
	EXPECT_EQ(counter_of(autosave_path(dir, 1)), 1);
	EXPECT_FALSE(read_file(autosave_path(dir, 2)).has_value());
	for (int n = 2; n <= 6; n++) {
		thread.request(save_text(n), dir.path(), true);
	}
	for (int slot = 1; slot <= 5; slot++) {
		EXPECT_EQ(counter_of(autosave_path(dir, slot)), 7 - slot) << slot;
	}
	EXPECT_FALSE(read_file(autosave_path(dir, 6)).has_value());
	EXPECT_EQ(thread.completed(), 6u);
}

// The names of this process's threads, as a debugger or top shows them.
std::vector<std::string> thread_names()
{
	std::vector<std::string> names;
	for (const auto &task : std::filesystem::directory_iterator("/proc/self/task")) {
		auto comm = read_file(task.path().string() + "/comm");
		if (comm) {
			names.push_back(comm->substr(0, comm->find('\n')));
		}
	}
	return names;
}

TEST(Autosave_Thread, TheThreadIsNamedAndGoneOnceEnded)
{
	auto count = [] {
		auto names = thread_names();
		return std::count(names.begin(), names.end(), "autosave_thread");
	};
	EXPECT_EQ(count(), 0);
	{
		Autosave_Thread thread;
		EXPECT_EQ(count(), 1);
	}
	EXPECT_EQ(count(), 0);
}

TEST(Autosave_Thread, TheNewestRequestIsWrittenBeforeTheThreadEnds)
{
	Temp_Dir dir;
	{
		Autosave_Thread thread;
		for (int n = 1; n <= 20; n++) {
			thread.request(save_text(n, 20000), dir.path(), false);
		}
	}
	// The newest first; the rotated ones (requests may have been passed over) each older than the one before.
	EXPECT_EQ(counter_of(autosave_path(dir, 1)), 20);
	int newer = 20;
	for (int slot = 2; slot <= 5 && read_file(autosave_path(dir, slot)).has_value(); slot++) {
		const int counter = counter_of(autosave_path(dir, slot));
		EXPECT_GE(counter, 1) << slot;
		EXPECT_LT(counter, newer) << slot;
		newer = counter;
	}
}

TEST(Autosave_Thread, TextThatIsNoSaveLeavesTheOthersReadable)
{
	Temp_Dir dir;
	Autosave_Thread thread;
	thread.request(save_text(1), dir.path(), true);
	thread.request("{\"n\": ", dir.path(), true);
	EXPECT_FALSE(read_file(autosave_path(dir, 1)).has_value());
	EXPECT_EQ(counter_of(autosave_path(dir, 2)), 1);
	EXPECT_EQ(thread.completed(), 2u);
}

// A child that saves without end, manual saves and autosaves with growing counters from first;
// it writes a byte to progress after each pair of saves.
[[noreturn]] void save_forever(const std::string &dir, int first, int progress)
{
	Autosave_Thread thread;
	const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
	for (int n = first; std::chrono::steady_clock::now() < give_up; n++) {
		thread.request(save_text(n, 50000), dir, true);
		velk::save(save_text(n, 50000), dir + "/save1.dat");
		if (::write(progress, "x", 1) != 1) {
			break;
		}
	}
	_exit(0);
}

bool exists(const std::string &path)
{
	return ::access(path.c_str(), F_OK) == 0;
}

TEST(Autosave_Thread, KillingTheProcessWhileItSavesLeavesEverySaveReadable)
{
	Temp_Dir dir;
	std::mt19937 generator(20261214);
	for (int round = 0; round < 12; round++) {
		const int first = (round + 1) * 100000;
		int progress[2];
		ASSERT_EQ(pipe(progress), 0);
		pid_t child = fork();
		ASSERT_GE(child, 0);
		if (child == 0) {
			::close(progress[0]);
			save_forever(dir.path(), first, progress[1]);
		}
		::close(progress[1]);
		// Once the child has saved once, kill it at a random moment of its next saves.
		char byte = 0;
		EXPECT_EQ(::read(progress[0], &byte, 1), 1);
		std::this_thread::sleep_for(std::chrono::microseconds(generator() % 150000));
		kill(child, SIGKILL);
		::close(progress[0]);
		int status = 0;
		waitpid(child, &status, 0);
		ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round;

		int newer = INT32_MAX;
		int found = 0;
		for (int slot = 1; slot <= 5; slot++) {
			const std::string path = autosave_path(dir, slot);
			if (!exists(path)) {
				continue;
			}
			int n = -1;
			EXPECT_NO_THROW(n = counter_of(path)) << "round " << round << " auto" << slot;
			EXPECT_LT(n, newer) << "round " << round << ": auto" << slot << " is not older than the one before";
			newer = n;
			found++;
		}
		EXPECT_GE(found, 1) << "round " << round;
		ASSERT_TRUE(exists(dir / "save1.dat"));
		EXPECT_NO_THROW(counter_of(dir / "save1.dat")) << "round " << round;
	}
}

} // namespace
