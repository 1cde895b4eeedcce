// Switches, the settings folder and logging of the utilities.
#include <sys/stat.h>
#include <unistd.h>

#include <pwd.h>

#include <filesystem>
#include <vector>

#include "skip.h"
#include "sprock/mt19937ar.h"
#include "util_fixture.h"

namespace {

namespace sprock = tav::sprock;
namespace util = tav::util;
using test_support::file_mode;
using test_support::read_file;

// An argument list as the platform gets it: argv[0] is the program, and
// nothing follows argv[argc - 1] (no terminating null entry).
struct Args {
	// Each entry of pointers is the data() of the matching string in strings. strings is not
	// resized after the loop, so the pointers stay valid while the Args lives.
	explicit Args(std::vector<std::string> list) : strings(std::move(list))
	{
		for (auto &s : strings) {
			pointers.push_back(s.data());
		}
	}
	// argc counts only the real entries, with no terminating null, as the platform layout above
	// describes.
	int argc() const { return static_cast<int>(pointers.size()); }
	char **argv() { return pointers.data(); }

	std::vector<std::string> strings;
	std::vector<char *> pointers;
};

// ---- switches ----

struct Bool_Arg_Case {
	std::vector<std::string> args;
	bool default_value;
	bool expected;
};

TEST(Util_Switches, bool_arg_last_sign_wins_and_bare_name_is_ignored)
{
	// Only an exact "+mute" or "-mute" counts, and the last one wins. A bare name, longer or
	// shorter names, and argument 0 are ignored and leave the default.
	const Bool_Arg_Case cases[] = {
	    {{"prog", "+mute", "-mute"}, true, false},
	    {{"prog", "-mute", "+mute"}, false, true},
	    {{"prog"}, true, true},
	    {{"prog"}, false, false},
	    {{"prog", "mute"}, false, false},
	    {{"prog", "mute"}, true, true},
	    {{"prog", "+muted", "+mut"}, false, false},
	    {{"+mute"}, false, false}, // argument 0 is the program
	    {{"prog", "+fullscreen", "-mute", "+fullscreen"}, true, false},
	};
	for (const auto &c : cases) {
		Args args(c.args);
		EXPECT_EQ(util::bool_arg(c.default_value, args.argc(), args.argv(), "mute"), c.expected)
		    << testing::PrintToString(c.args);
	}
	// A null argv or an argc of 0 returns the default without reading any entry.
	EXPECT_TRUE(util::bool_arg(true, 3, nullptr, "mute"));
	Args one({"prog", "+mute"});
	EXPECT_FALSE(util::bool_arg(false, 0, one.argv(), "mute"));
}

TEST(Util_Switches, check_args_finds_the_first_match_after_the_program)
{
	Args args({"+freq", "+freq", "22050", "+freq", "11025"});
	// The search starts at index 1, so the program entry "+freq" is skipped, and index 1 wins even
	// though the entry after it is not a value.
	EXPECT_EQ(util::check_args(args.argc(), args.argv(), "+freq"), 1);
	EXPECT_EQ(util::check_args(args.argc(), args.argv(), "+samples"), -1);

	Args only_program({"+freq"});
	EXPECT_EQ(util::check_args(only_program.argc(), only_program.argv(), "+freq"), -1);
	// A null argv gives -1 whatever argc says.
	EXPECT_EQ(util::check_args(5, nullptr, "+freq"), -1);
}

struct Valued_Case {
	std::vector<std::string> args;
	int expected_int;
	float expected_float;
};

TEST(Util_Switches, valued_switch_reads_the_next_argument_and_never_past_the_end)
{
	// A value that is not a number reads as 0, and int_arg reads "0.75" as 0. An out-of-range
	// integer clamps to 2147483647 while float_arg keeps the full value. A switch in last place
	// has no value and gives the default.
	const Valued_Case cases[] = {
	    {{"prog", "+n", "3"}, 3, 3.0f},
	    {{"prog", "+n", "7", "+n", "9"}, 7, 7.0f}, // first occurrence counts
	    {{"prog", "+n", "abc"}, 0, 0.0f},          // not a number reads as 0
	    {{"prog", "+n", "0.75"}, 0, 0.75f},
	    {{"prog", "+n", "-4"}, -4, -4.0f},
	    {{"prog", "+n", "99999999999"}, 2147483647, 99999999999.0f},
	    {{"prog"}, 42, 4.5f},            // absent: the default
	    {{"prog", "x", "+n"}, 42, 4.5f}, // last, without a value: the default
	};
	for (const auto &c : cases) {
		// A copy with room for exactly argc entries, so reading past it is caught.
		Args args(c.args);
		std::vector<char *> exact(args.pointers.begin(), args.pointers.end());
		EXPECT_EQ(util::int_arg(42, static_cast<int>(exact.size()), exact.data(), "+n"), c.expected_int)
		    << testing::PrintToString(c.args);
		EXPECT_FLOAT_EQ(util::float_arg(4.5f, static_cast<int>(exact.size()), exact.data(), "+n"),
		                c.expected_float)
		    << testing::PrintToString(c.args);
	}
}

TEST_F(Util_Test, start_reads_error_level_from_the_platform_arguments)
{
	Args args({"prog", "+error-level", "3"});
	// start takes its arguments from the globals sprock::argc and sprock::argv, which are set
	// here.
	sprock::argc = args.argc();
	sprock::argv = args.argv();
	util::start();
	EXPECT_EQ(sprock::error_level, 3);

	// With no value after the switch, error_level keeps what it was before, 1.
	Args last({"prog", "+error-level"});
	sprock::error_level = 1;
	sprock::argc = last.argc();
	sprock::argv = last.argv();
	util::start();
	EXPECT_EQ(sprock::error_level, 1);
}

TEST_F(Util_Test, start_seeds_the_random_generator_from_the_clock)
{
	// start seeds with time(nullptr) cast to 32 bits. Reseeding with every second from before to
	// after covers a clock tick during the call, and one of them must reproduce the first draw.
	auto before = static_cast<uint32_t>(time(nullptr));
	util::start();
	uint32_t draw = util::rand();
	auto after = static_cast<uint32_t>(time(nullptr));
	bool seeded_with_the_time = false;
	for (uint32_t t = before; t <= after; t++) {
		util::srand(t);
		seeded_with_the_time |= util::rand() == draw;
	}
	EXPECT_TRUE(seeded_with_the_time);
}

// ---- settings folder ----

TEST_F(Util_Test, settings_folder_is_made_with_mode_0700_at_every_level)
{
	// The folder is HOME/.config/organization/game, and every level created gets mode 0700.
	sprock::organization_name = "Org";
	sprock::game_name = "G";
	std::string dir = util::get_appdata_dir();
	EXPECT_EQ(dir, home.path() + "/.config/Org/G");
	EXPECT_EQ(file_mode(home.path() + "/.config"), 0700);
	EXPECT_EQ(file_mode(home.path() + "/.config/Org"), 0700);
	EXPECT_EQ(file_mode(home.path() + "/.config/Org/G"), 0700);
}

TEST_F(Util_Test, settings_folder_names_without_organisation_or_game)
{
	struct Case {
		std::string organization, game, expected;
	};
	// An empty organization drops that level; an empty game name falls back to a fixed default
	// folder name.
	const Case cases[] = {
	    {"", "G", "/.config/G"},
	    {"Org", "", "/.config/Org/Tavrosk Sprock"},
	    {"", "", "/.config/Tavrosk Sprock"},
	};
	for (const auto &c : cases) {
		sprock::organization_name = c.organization;
		sprock::game_name = c.game;
		std::string dir = util::get_appdata_dir();
		EXPECT_EQ(dir, home.path() + c.expected);
		EXPECT_EQ(file_mode(dir), 0700) << dir;
	}
}

TEST_F(Util_Test, existing_folders_are_left_alone_and_a_removed_one_is_made_again)
{
	// chmod sets 0755 whatever the umask; the existing .config must keep that mode.
	// get_appdata_dir remakes G on the next call after it is removed.
	ASSERT_EQ(::mkdir((home.path() + "/.config").c_str(), 0755), 0);
	chmod((home.path() + "/.config").c_str(), 0755);
	sprock::game_name = "G";
	util::get_appdata_dir();
	EXPECT_EQ(file_mode(home.path() + "/.config"), 0755);
	std::filesystem::remove_all(home.path() + "/.config/G");
	util::get_appdata_dir();
	EXPECT_EQ(file_mode(home.path() + "/.config/G"), 0700);
}

TEST_F(Util_Test, standard_paths)
{
	// With false the path is only computed; with true the folder is also made, with mode 0700. A
	// Path_Type with no case of its own, such as 7, gives HOME itself.
	EXPECT_EQ(util::get_standard_path(util::PATH_DOCUMENTS, false), home.path() + "/Documents");
	EXPECT_EQ(file_mode(home.path() + "/Documents"), -1);
	EXPECT_EQ(util::get_standard_path(util::PATH_DOCUMENTS, true), home.path() + "/Documents");
	EXPECT_EQ(file_mode(home.path() + "/Documents"), 0700);
	EXPECT_EQ(util::get_standard_path(util::PATH_SETTINGS, false), home.path() + "/.config");
	EXPECT_EQ(util::get_standard_path(static_cast<util::Path_Type>(7), false), home.path());
}

TEST_F(Util_Test, set_appdata_dir_makes_every_level_before_a_separator_until_the_next_start)
{
	std::string base = home.path() + "/a/b/c";
	// With create, every component that ends before a '/' is made, so the trailing '/' makes c
	// too. The folder set here holds until start runs again, which returns to the computed
	// default.
	EXPECT_TRUE(util::set_appdata_dir(base + "/", true));
	EXPECT_EQ(util::get_appdata_dir(), base + "/");
	EXPECT_EQ(file_mode(home.path() + "/a"), 0700);
	EXPECT_EQ(file_mode(home.path() + "/a/b"), 0700);
	EXPECT_EQ(file_mode(base), 0700);

	std::string other = home.path() + "/x/y";
	util::set_appdata_dir(other, true);
	EXPECT_EQ(file_mode(home.path() + "/x"), 0700);
	// Without a trailing separator only x is made, and y does not exist.
	EXPECT_EQ(file_mode(other), -1) << "the last component is made only after a separator";

	util::start();
	sprock::game_name = "G";
	EXPECT_EQ(util::get_appdata_dir(), home.path() + "/.config/G");
}

// HOME unset or empty: the password database's home folder stands in.
TEST_F(Util_Test, settings_folder_without_home_does_not_crash)
{
	// With HOME unset or empty, the settings path comes from the password database entry of the
	// current user, read the same way here.
	passwd *pw = getpwuid(getuid());
	ASSERT_NE(pw, nullptr);
	std::string expected = std::string(pw->pw_dir) + "/.config";
	for (const std::optional<std::string> &value :
	     {std::optional<std::string>(), std::optional<std::string>("")}) {
		test_support::Scoped_Env no_home("HOME", value);
		EXPECT_EQ(util::get_standard_path(util::PATH_SETTINGS, false), expected);
	}
}

TEST_F(Util_Test, start_with_logging_and_without_home_writes_the_log_in_the_users_home)
{
	passwd *pw = getpwuid(getuid());
	ASSERT_NE(pw, nullptr);
	std::string config = std::string(pw->pw_dir) + "/.config";
	// This writes in the real home folder, so it is skipped when that folder is not writable.
	// .config is removed afterwards only if it did not exist before.
	if (access(pw->pw_dir, W_OK) != 0) {
		SKIP_OR_FAIL("the user's home folder is not writable");
	}
	bool config_existed = file_mode(config) != -1;
	// The process id makes the organization folder unique, so existing folders and parallel runs
	// are left untouched.
	std::string organization = "ferrowyn-test-" + std::to_string(getpid());
	{
		test_support::Scoped_Env no_home("HOME", std::nullopt);
		sprock::logging = true;
		sprock::organization_name = organization;
		sprock::game_name = "G";
		util::start();
		util::errormsg("x\n");
		util::end();
	}
	// The log is log.txt in the settings folder; it is read only after end has run.
	auto log = read_file(config + "/" + organization + "/G/log.txt");
	std::filesystem::remove_all(config + "/" + organization);
	if (!config_existed) {
		std::filesystem::remove(config);
	}
	ASSERT_TRUE(log.has_value());
	EXPECT_EQ(*log, "G (ERROR): x\n");
}

// ---- logging ----

unsigned int pending_gl_error = 0;
// Returns pending_gl_error as the GL error query, so printGLerror can be exercised without a
// graphics context.
unsigned int fake_gl_error_query()
{
	return pending_gl_error;
}

class Util_Log_Test : public Util_Test {
protected:
	void SetUp() override
	{
		Util_Test::SetUp();
		sprock::organization_name = "Org";
		sprock::game_name = "G";
		sprock::logging = true;
		// start runs again after the names and logging are set, because the log file's folder
		// follows them at start.
		util::start();
		pending_gl_error = 0;
	}

	std::string log_path() const { return home.path() + "/.config/Org/G/log.txt"; }
	std::string log_text()
	{
		// Flushes buffered lines so the file read holds every message sent so far.
		util::internal::flush_log_file();
		return read_file(log_path()).value_or("<no log.txt>");
	}
};

TEST_F(Util_Log_Test, lines_carry_the_level_prefix_and_verbose_stays_out_of_the_file)
{
	testing::internal::CaptureStdout();
	util::errormsg("e %d\n", 1);
	util::infomsg("i %d\n", 2);
	util::debugmsg("d %d\n", 3);
	util::verbosemsg("v\n");
	// At the default error level only the error line reaches stdout. The file gets error, info and
	// debug lines but never verbose.
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "G (ERROR): e 1\n");
	EXPECT_EQ(log_text(), "G (ERROR): e 1\nG (INFO): i 2\nG (DEBUG): d 3\n");
	EXPECT_EQ(file_mode(home.path() + "/.config/Org"), 0700);
}

TEST_F(Util_Log_Test, each_level_is_echoed_above_its_error_level)
{
	// 0x502 is 1282 in decimal, the number shown in the OPENGL tag.
	pending_gl_error = 0x502;
	util::set_gl_error_query(fake_gl_error_query);
	struct Level {
		const char *name;
		void (*log)();
		int echoed_above;
		const char *line;
	};
	const Level levels[] = {
	    {"error", [] { util::errormsg("m\n"); }, 0, "G (ERROR): m\n"},
	    {"info", [] { util::infomsg("m\n"); }, 1, "G (INFO): m\n"},
	    {"debug", [] { util::debugmsg("m\n"); }, 2, "G (DEBUG): m\n"},
	    {"verbose", [] { util::verbosemsg("m\n"); }, 3, "G (VERBOSE): m\n"},
	    {"opengl", [] { util::printGLerror("m"); }, 2, "G (OPENGL:1282): m.\n"},
	};
	for (const auto &level : levels) {
		// A message is echoed when error_level is above its threshold: error at 1 and up, info at
		// 2, debug and opengl at 3, verbose at 4. Each kind is logged once at every level from 0
		// to 4, five times in all.
		for (int error_level = 0; error_level <= 4; error_level++) {
			sprock::error_level = error_level;
			testing::internal::CaptureStdout();
			level.log();
			std::string out = testing::internal::GetCapturedStdout();
			EXPECT_EQ(out, error_level > level.echoed_above ? level.line : "")
			    << level.name << " at error level " << error_level;
		}
	}
	// Five of each but verbose reached the file, whatever the error level.
	std::string expected;
	// The file takes every message whatever the error level, except verbose, so it holds five
	// lines of each other kind in order.
	for (const auto &level : levels) {
		if (std::string(level.name) != "verbose") {
			for (int i = 0; i < 5; i++) {
				expected += level.line;
			}
		}
	}
	EXPECT_EQ(log_text(), expected);
}

TEST_F(Util_Log_Test, a_message_is_cut_at_4999_bytes_not_split)
{
	std::string long_text(6000, 'x');
	util::infomsg("%s\n", long_text.c_str());
	util::infomsg("next\n");
	std::string prefix = "G (INFO): ";
	// The formatted line, prefix included, is cut to 4999 bytes. The rest and the line feed are
	// dropped, so the next message runs on. "G (INFO): " is 10 bytes, leaving 4989 x's.
	std::string expected = prefix + std::string(4999 - prefix.size(), 'x') + "G (INFO): next\n";
	EXPECT_EQ(log_text(), expected);
}

TEST_F(Util_Log_Test, a_message_of_exactly_4999_bytes_is_kept_whole)
{
	std::string prefix = "G (DEBUG): ";
	// The 11-byte prefix plus 4987 y's plus the line feed make exactly 4999 bytes, the longest
	// line kept whole.
	std::string body(4999 - prefix.size() - 1, 'y');
	util::debugmsg("%s\n", body.c_str());
	EXPECT_EQ(log_text(), prefix + body + "\n");
}

TEST_F(Util_Log_Test, a_percent_in_the_game_name_or_in_a_one_string_message_is_printed_as_it_stands)
{
	// The game name enters the prefix as text, not as a format, and the one-string overloads print
	// the message literally. The first call still formats "%d" with 5, and the verbose line stays
	// out of the file as always.
	sprock::game_name = "G%s%d%n";
	sprock::error_level = 0;
	util::errormsg("a %d\n", 5);
	util::errormsg(std::string("100% %s %n done\n"));
	util::infomsg(std::string("%d%%\n"));
	util::debugmsg(std::string("%s\n"));
	util::verbosemsg(std::string("%n\n"));
	EXPECT_EQ(log_text(), "G%s%d%n (ERROR): a 5\n"
	                      "G%s%d%n (ERROR): 100% %s %n done\n"
	                      "G%s%d%n (INFO): %d%%\n"
	                      "G%s%d%n (DEBUG): %s\n");
}

TEST_F(Util_Log_Test, without_tags_lines_have_no_prefix)
{
	// With log_tags off the "name (LEVEL): " prefix is dropped; printGLerror still adds "." and a
	// line feed.
	sprock::log_tags = false;
	pending_gl_error = 7;
	util::set_gl_error_query(fake_gl_error_query);
	util::errormsg("plain %s\n", "text");
	util::printGLerror("gl");
	EXPECT_EQ(log_text(), "plain text\ngl.\n");
}

TEST_F(Util_Log_Test, printGLerror_logs_only_a_pending_error)
{
	// Nothing is logged while no query is set, or while the query returns 0. Only the 0x500 (1280)
	// call is written, with its arguments formatted.
	util::printGLerror("before the graphics start");
	util::set_gl_error_query(fake_gl_error_query);
	util::printGLerror("no error");
	pending_gl_error = 0x500;
	util::printGLerror("glDrawArrays %s", "failed");
	util::set_gl_error_query(nullptr);
	util::printGLerror("after the context is gone");
	EXPECT_EQ(log_text(), "G (OPENGL:1280): glDrawArrays failed.\n");
}

TEST_F(Util_Log_Test, log_is_replaced_on_start_and_messages_outside_start_and_end_reach_stdout_only)
{
	// After end, messages go to stdout only, and the file keeps the first run. The next start
	// empties log.txt, so the first run's line is gone.
	util::errormsg("first run\n");
	util::end();
	testing::internal::CaptureStdout();
	util::errormsg("after end\n");
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "G (ERROR): after end\n");
	EXPECT_EQ(log_text(), "G (ERROR): first run\n");

	util::start();
	util::errormsg("second run\n");
	EXPECT_EQ(log_text(), "G (ERROR): second run\n");
}

TEST_F(Util_Log_Test, without_logging_no_log_file_is_made)
{
	util::end();
	std::filesystem::remove(log_path());
	// With logging off, start makes no log.txt even though a message is sent.
	sprock::logging = false;
	util::start();
	util::errormsg("e\n");
	util::end();
	EXPECT_EQ(file_mode(log_path()), -1);
}

TEST_F(Util_Log_Test, a_log_file_that_cannot_be_opened_leaves_logging_on_stdout)
{
	const std::string folder = home.path() + "/.config/Org/G";
	struct Case {
		const char *name;
		void (*block)(const std::string &folder);
		void (*unblock)(const std::string &folder);
	};
	// Both ways keep log.txt from being opened. start must still return true, messages still reach
	// stdout, and no regular log.txt appears. The check inside the loop skips a way that did not
	// take effect, such as a read-only folder for root.
	const Case cases[] = {
		// Stops every user, root included.
		{"a folder where the log file goes",
			[](const std::string &f) { std::filesystem::create_directory(f + "/log.txt"); },
			[](const std::string &f) { std::filesystem::remove(f + "/log.txt"); }},
		// Stops every user but root, who writes there anyway (the case above covers root).
		{"a read-only settings folder", [](const std::string &f) { chmod(f.c_str(), 0500); },
			[](const std::string &f) { chmod(f.c_str(), 0700); }},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// The log is closed and removed before blocking, so start must open a new file. Unblocking
		// after end restores the folder for the next case and for TearDown.
		util::end();
		std::filesystem::remove(log_path());
		c.block(folder);
		if (std::filesystem::is_directory(log_path()) || access(folder.c_str(), W_OK) != 0) {
			EXPECT_TRUE(util::start());
			testing::internal::CaptureStdout();
			util::errormsg("still shown\n");
			EXPECT_EQ(testing::internal::GetCapturedStdout(), "G (ERROR): still shown\n");
			EXPECT_FALSE(std::filesystem::is_regular_file(log_path()));
		}
		util::end();
		c.unblock(folder);
	}
}

} // namespace
