// String, number, time and system helpers of the utilities.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <thread>

#include "util_fixture.h"

namespace {

namespace util = tav::util;
using test_support::file_mode;
using test_support::read_file;
using test_support::Scoped_Env;
using test_support::write_file;

TEST(Util_Strings, numbers_and_printf)
{
	EXPECT_EQ(util::itos(0), "0");
	EXPECT_EQ(util::itos(-42), "-42");
	// INT_MIN must come out with every digit.
	EXPECT_EQ(util::itos(INT_MIN), "-2147483648");
	EXPECT_EQ(util::string_printf("%s=%03d", "hp", 7), "hp=007");
	EXPECT_EQ(util::string_printf("%s", ""), "");
	// Save text is built with this: nothing may be cut.
	std::string long_name(3000, 'a');
	// The 3000-byte argument must appear whole; no length cap may cut the result.
	EXPECT_EQ(util::string_printf("{ \"filename\": \"%s\" }", long_name.c_str()),
	          "{ \"filename\": \"" + long_name + "\" }");
}

TEST(Util_Strings, case_conversion_leaves_bytes_above_127_alone)
{
	// Only ASCII letters change; the bytes of ö and Ö are above 127 and stay as they are.
	EXPECT_EQ(util::uppercase("Hello, wörld 1"), "HELLO, WöRLD 1");
	EXPECT_EQ(util::lowercase("Hello, WÖRLD 1"), "hello, wÖrld 1");
	EXPECT_EQ(util::uppercase(""), "");
}

TEST(Util_Strings, escape_and_unescape)
{
	struct Case {
		std::string text;
		char c;
		std::string escaped;
	};
	// escape_string puts a backslash before each occurrence of c. unescape_string drops each
	// backslash and keeps the byte after it, so every case round-trips.
	const Case cases[] = {
	    {"a,b,c", ',', "a\\,b\\,c"}, {"", ',', ""},         {"no commas", ',', "no commas"},
	    {",,", ',', "\\,\\,"},       {"a:b", ':', "a\\:b"},
	};
	for (const auto &c : cases) {
		EXPECT_EQ(util::escape_string(c.text, c.c), c.escaped) << c.text;
		EXPECT_EQ(util::unescape_string(c.escaped), c.text) << c.escaped;
	}
	EXPECT_EQ(util::unescape_string("a\\\\b"), "ab") << "a doubled backslash disappears entirely";
}

TEST(Util_Strings, trims_work_in_place)
{
	struct Case {
		std::string text, left, right, both;
	};
	const Case cases[] = {
	    {"   ", "", "", ""},
	    {"", "", "", ""},
	    {" \t a b \r\n", "a b \r\n", " \t a b", "a b"},
	    {"x", "x", "x", "x"},
	};
	for (const auto &c : cases) {
		std::string l = c.text, r = c.text, b = c.text;
		// ltrim returns a reference to its own argument, changed in place. Tabs, carriage returns
		// and line feeds count as whitespace, and an all-space string becomes empty.
		EXPECT_EQ(&util::ltrim(l), &l);
		util::rtrim(r);
		util::trim(b);
		EXPECT_EQ(l, c.left);
		EXPECT_EQ(r, c.right);
		EXPECT_EQ(b, c.both);
	}
}

TEST(Util_System, language_from_LANG)
{
	struct Case {
		const char *lang;
		const char *language;
	};
	// The language follows the lowercase two-letter code before any '_'. For pt, only a full "BR"
	// region gives brazilian, so "pt" and "pt_B" are portuguese. Uppercase codes, "C", and unknown
	// or empty values give english.
	const Case cases[] = {
	    {"de_DE.UTF-8", "german"},
	    {"fr_CA", "french"},
	    {"nl_BE.UTF-8", "dutch"},
	    {"el_GR", "greek"},
	    {"it_IT", "italian"},
	    {"pl_PL", "polish"},
	    {"pt_BR.UTF-8", "brazilian"},
	    {"pt_PT.UTF-8", "portuguese"},
	    {"pt", "portuguese"},
	    {"pt_B", "portuguese"},
	    {"ru_RU", "russian"},
	    {"es_ES", "spanish"},
	    {"ko_KR", "korean"},
	    {"en_GB.UTF-8", "english"},
	    {"x", "english"},
	    {"", "english"},
	    {"C", "english"},
	    {"DE_de", "english"},
	};
	for (const auto &c : cases) {
		Scoped_Env lang("LANG", c.lang);
		EXPECT_EQ(util::get_system_language(), c.language) << c.lang;
	}
	Scoped_Env no_lang("LANG", std::nullopt);
	// With LANG unset a non-empty name still comes back.
	EXPECT_FALSE(util::get_system_language_linux().empty());
}

TEST(Util_System, mkdir_and_file_date)
{
	test_support::Temp_Dir dir;
	// util::mkdir makes the folder with mode 0700 and returns 0; a second call on the existing
	// folder returns nonzero.
	EXPECT_EQ(util::mkdir(dir / "new"), 0);
	EXPECT_EQ(file_mode(dir / "new"), 0700);
	EXPECT_NE(util::mkdir(dir / "new"), 0);

	write_file(dir / "f", "x");
	long long now = util::utc_secs();
	// file_date gives the modification time in seconds, within 5 of utc_secs right after writing;
	// a missing file gives -1.
	EXPECT_NEAR(static_cast<double>(util::file_date(dir / "f")), static_cast<double>(now), 5.0);
	EXPECT_EQ(util::file_date(dir / "missing"), -1);
	EXPECT_NEAR(static_cast<double>(util::utc_secs()), static_cast<double>(time(nullptr)), 1.0);
}

TEST(Util_System, achievements_are_stubs)
{
	// Both achievement calls return false whatever the argument.
	EXPECT_FALSE(util::achieve(reinterpret_cast<void *>(3)));
	EXPECT_FALSE(util::achieve(nullptr));
	EXPECT_FALSE(util::show_achievements());
}

TEST(Util_System, touchscreen_probe_follows_the_kernel_module_and_is_kept)
{
	struct stat st;
	// The answer must match whether the hid_multitouch module folder exists, and a second call
	// must give the same answer.
	bool present = stat("/sys/module/hid_multitouch", &st) == 0;
	EXPECT_EQ(util::system_has_touchscreen(), present);
	EXPECT_EQ(util::system_has_touchscreen(), present);
}

// A stand-in "xdg-open" first on PATH records its arguments.
class Util_Opener_Test : public Util_Test {
protected:
	void SetUp() override
	{
		Util_Test::SetUp();
		// The script writes each argument in brackets to a temporary file, then renames it to
		// xdg-open.args, so the reader never sees a half-written list. chmod 0700 makes it
		// executable.
		write_file(bin / "xdg-open",
		           "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done > \"$0.args.tmp\"\n"
		           "mv \"$0.args.tmp\" \"$0.args\"\n");
		chmod((bin / "xdg-open").c_str(), 0700);
	}

	std::optional<std::string> wait_for_args()
	{
		// Polls up to 500 times at 10 ms, about five seconds, since the opener runs in a child
		// process.
		for (int i = 0; i < 500; i++) {
			if (auto args = read_file(bin / "xdg-open.args")) {
				return args;
			}
			std::this_thread::sleep_for(std::chrono::milliseconds(10));
		}
		return std::nullopt;
	}

	test_support::Temp_Dir bin;
	Scoped_Env path{"PATH", bin.path() + ":/usr/bin:/bin"};
};

TEST_F(Util_Opener_Test, the_path_is_one_argument_and_no_shell_reads_it)
{
	// The path holds a space, ';', $(...) and backticks. It must arrive as one bracketed argument,
	// and the absent pwned file shows no shell ran the embedded touch.
	std::string path = "/tmp/a b; touch " + (bin / "pwned") + " $(id) `x`.html";
	int pid = util::open_with_system(path);
	ASSERT_GT(pid, 0);
	auto args = wait_for_args();
	ASSERT_TRUE(args.has_value());
	EXPECT_EQ(*args, "[" + path + "]");
	EXPECT_EQ(file_mode(bin / "pwned"), -1);
}

TEST_F(Util_Opener_Test, finished_children_are_reaped)
{
	int pid = util::open_url("https://example.org/");
	ASSERT_GT(pid, 0);
	ASSERT_TRUE(wait_for_args().has_value());
	EXPECT_EQ(*read_file(bin / "xdg-open.args"), "[https://example.org/]");
	// Let the child finish, then the utilities' end collects it.
	for (int i = 0; i < 500; i++) {
		// Waits until /proc shows the child in state Z after the closing parenthesis of its name,
		// so end has a finished child to collect. Afterwards waitpid fails with ECHILD because the
		// child was already reaped.
		std::string state = read_file("/proc/" + std::to_string(pid) + "/stat").value_or("");
		if (state.find(") Z") != std::string::npos) {
			break;
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
	}
	util::end();
	errno = 0;
	EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), -1);
	EXPECT_EQ(errno, ECHILD) << "the child was left as a zombie";
}

TEST_F(Util_Opener_Test, no_opener_on_the_path_gives_minus_one)
{
	test_support::Temp_Dir empty;
	Scoped_Env no_opener("PATH", empty.path());
	// With only an empty folder on PATH no opener is found, and -1 comes back.
	EXPECT_EQ(util::open_with_system("/tmp/x.html"), -1);
}

} // namespace
