// The real program started and asked to quit (as a window manager does when the window closes):
// without config.ini it writes the 29 default lines; a hostile config.ini starts with safe values
// and is written back safe (a switch that would end the program at once is not taken); a damaged save given to the save-file tool ends it with status 1.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "skip.h"
#include "temp_dir.h"
#include "build_paths.h"

extern char **environ;

namespace {

using test_support::read_file;
using test_support::Temp_Dir;
using test_support::write_file;

const char *const default_file =
	"windowed=0\nfullscreen=1\nscreen_w=-1\nscreen_h=-1\nsfx_volume=1.000000\nmusic_volume=1.000000\n"
	"key_b1=13\nkey_b2=27\nkey_b3=101\nkey_b4=1073741882\nkey_switch=44\nkey_fs=102\nkey_l=1073741904\n"
	"key_r=1073741903\nkey_u=1073741906\nkey_d=1073741905\njoy_b1=0\njoy_b2=1\njoy_b3=2\njoy_b4=3\n"
	"joy_switch=5\ntv_safe_mode=0\nhide_onscreen_settings_button=0\nrumble_enabled=1\n"
	"use_onscreen_controller=0\nuse_hires_font=0\nlanguage=English\nextra_args=\nprompt_to_install_desktop=1\n";

// The program with its own home folder, started from the build folder where its data lies.
class Program_GL : public ::testing::Test {
protected:
	void SetUp() override
	{
		if (!std::getenv("DISPLAY")) {
			SKIP_OR_FAIL("no display");
		}
	}

	std::string settings_folder() const { return home / ".config/Tavrosk/Ferrowyn"; }

	pid_t start(const std::vector<std::string> &args)
	{
		std::vector<std::string> env;
		for (char **e = environ; *e; e++) {
			std::string entry = *e;
			if (entry.rfind("HOME=", 0) != 0 && entry.rfind("ASAN_OPTIONS=", 0) != 0 && entry.rfind("LANG=", 0) != 0) {
				env.push_back(entry);
			}
		}
		env.push_back("HOME=" + home.path());
		env.push_back("LANG=C");
		// The GL driver's own allocations at exit are not this test's subject.
		env.push_back("ASAN_OPTIONS=detect_leaks=0");
		std::vector<std::string> argv_strings = {test_support::game_program()};
		argv_strings.insert(argv_strings.end(), args.begin(), args.end());
		std::vector<char *> argv, envp;
		for (auto &s : argv_strings) {
			argv.push_back(s.data());
		}
		argv.push_back(nullptr);
		for (auto &s : env) {
			envp.push_back(s.data());
		}
		envp.push_back(nullptr);
		test_support::Scoped_Cwd cwd(test_support::binary_dir());
		pid_t pid = -1;
		if (posix_spawn(&pid, test_support::game_program(), nullptr, nullptr, argv.data(), envp.data()) != 0) {
			return -1;
		}
		return pid;
	}

	// Waits for the child's end; its exit status, or -1 when it did not end in time (it is then
	// killed) or was ended by a signal.
	static int wait_for(pid_t pid, std::chrono::seconds limit)
	{
		const auto deadline = std::chrono::steady_clock::now() + limit;
		int status = 0;
		while (waitpid(pid, &status, WNOHANG) == 0) {
			if (std::chrono::steady_clock::now() > deadline) {
				kill(pid, SIGKILL);
				waitpid(pid, &status, 0);
				return -1;
			}
			std::this_thread::sleep_for(std::chrono::milliseconds(20));
		}
		return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
	}

	// Starts the program, waits until its window is up, asks it to quit; its exit status.
	int start_and_quit()
	{
		pid_t pid = start({});
		if (pid < 0) {
			return -2;
		}
		const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
		while (std::chrono::steady_clock::now() < deadline) {
			auto log = read_file(settings_folder() + "/log.txt");
			if (log && log->find("Window size:") != std::string::npos) {
				break;
			}
			std::this_thread::sleep_for(std::chrono::milliseconds(50));
		}
		kill(pid, SIGTERM);
		return wait_for(pid, std::chrono::seconds(60));
	}

	Temp_Dir home;
};

TEST_F(Program_GL, AFirstStartAndQuitWritesTheDefaultSettings)
{
	ASSERT_EQ(start_and_quit(), 0);
	EXPECT_EQ(read_file(settings_folder() + "/config.ini"), std::optional<std::string>(default_file));
}

TEST_F(Program_GL, AHostileSettingsFileStartsSafeAndIsWrittenBackSafe)
{
	std::filesystem::create_directories(settings_folder());
	test_support::write_file(settings_folder() + "/config.ini",
		"windowed=1\n\nscreen_w=-7\nscreen_h=20\nsfx_volume=nan\nmusic_volume=-4\nkey_b1=0\n"
		"language=../../../../tmp/x\njoy_b2=400\nextra_args=+dump-images,+adapter,7,+width,640\n");
	ASSERT_EQ(start_and_quit(), 0);
	EXPECT_EQ(read_file(settings_folder() + "/config.ini"),
		std::optional<std::string>(
			"windowed=1\nfullscreen=1\nscreen_w=640\nscreen_h=81\nsfx_volume=1.000000\nmusic_volume=0.000000\n"
			"key_b1=13\nkey_b2=27\nkey_b3=101\nkey_b4=1073741882\nkey_switch=44\nkey_fs=102\nkey_l=1073741904\n"
			"key_r=1073741903\nkey_u=1073741906\nkey_d=1073741905\njoy_b1=0\njoy_b2=1\njoy_b3=2\njoy_b4=3\n"
			"joy_switch=5\ntv_safe_mode=0\nhide_onscreen_settings_button=0\nrumble_enabled=1\n"
			"use_onscreen_controller=0\nuse_hires_font=0\nlanguage=English\nextra_args=+width,640\n"
			"prompt_to_install_desktop=1\n"));
}

struct Tool_Case {
	const char *name;
	std::string input;
	const char *switch_name;
	int expected_status;
	bool output_written;
};

TEST_F(Program_GL, TheSaveToolEndsWithTheStatusOfItsWork)
{
	const Tool_Case cases[] = {
		{"compress", "{\"a\": 1}", "+compress-save", 0, true},
		{"damaged save", std::string("\x04\x00\x00\x00garbage", 11), "+decompress-save", 1, false},
		{"short save", "ab", "+decompress-save", 1, false},
	};
	for (const Tool_Case &c : cases) {
		Temp_Dir dir;
		write_file(dir / "in", c.input);
		pid_t pid = start({c.switch_name, dir / "in", dir / "out"});
		ASSERT_GT(pid, 0);
		EXPECT_EQ(wait_for(pid, std::chrono::seconds(30)), c.expected_status) << c.name;
		EXPECT_EQ(read_file(dir / "out").has_value(), c.output_written) << c.name;
	}
}

} // namespace
