// Crash dumps: a child process that faults or aborts writes its call stack and
// ends with exit code 1, leaving the log line behind.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "sprock/crash.h"
#include "util_fixture.h"

namespace {

// A store to the unmapped first page (not null itself, which the sanitizers catch first).
void write_to_the_first_page()
{
	volatile int *nowhere = reinterpret_cast<volatile int *>(std::uintptr_t{64});
	// g++ takes the made-up address for an array of no elements; the bad store is the point.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
	*nowhere = 1;
#pragma GCC diagnostic pop
}

int count_lines(const std::string &text)
{
	int n = 0;
	for (char c : text) {
		n += c == '\n' ? 1 : 0;
	}
	return n;
}

bool ends_with(const std::string &text, const std::string &tail)
{
	return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace

class Crash_DeathTest : public Util_Test {
protected:
	void SetUp() override
	{
		// The child is forked as it stands: no fresh start that would lose this test's HOME.
		GTEST_FLAG_SET(death_test_style, "fast");
		Util_Test::SetUp();
		tav::sprock::game_name = "G";
		tav::sprock::organization_name = "Org";
		tav::sprock::logging = true;
		tav::util::start();
		folder = tav::util::get_appdata_dir();
	}

	// Runs crash in a child with the handler installed; it must end with exit code 1.
	template<typename F>
	void crash_child(F crash)
	{
		EXPECT_EXIT(
			{
				tav::util::start_crashdumps();
				tav::util::infomsg("about to crash\n");
				crash();
			},
			::testing::ExitedWithCode(1), "");
	}

	std::string folder;
};

TEST_F(Crash_DeathTest, a_fault_or_an_abort_writes_the_call_stack_and_the_log_line)
{
	struct Case {
		const char *name;
		void (*crash)();
	};
	const Case cases[] = {
		{"SIGSEGV", write_to_the_first_page},
		{"SIGABRT", [] { std::abort(); }},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		std::remove((folder + "/crashdump.txt").c_str());
		crash_child(c.crash);

		std::optional<std::string> dump = test_support::read_file(folder + "/crashdump.txt");
		ASSERT_TRUE(dump.has_value());
		EXPECT_GE(count_lines(*dump), 2);
		EXPECT_TRUE(ends_with(*dump, "\n"));
		// Frames name the program they come from.
		EXPECT_NE(dump->find("sprock_tests"), std::string::npos) << *dump;

		std::optional<std::string> log = test_support::read_file(folder + "/log.txt");
		ASSERT_TRUE(log.has_value());
		EXPECT_TRUE(ends_with(*log, "about to crash\nG (ERROR): Generating crash dump...\n")) << *log;
	}
}

TEST_F(Crash_DeathTest, a_dump_that_cannot_be_written_is_reported_and_the_exit_code_is_still_one)
{
	// A folder in the dump's place: opening it for writing fails.
	ASSERT_EQ(mkdir((folder + "/crashdump.txt").c_str(), 0700), 0);
	crash_child([] { raise(SIGSEGV); });

	std::optional<std::string> log = test_support::read_file(folder + "/log.txt");
	ASSERT_TRUE(log.has_value());
	EXPECT_TRUE(ends_with(*log, "G (ERROR): Generating crash dump...\nG (ERROR): Couldn't open " + folder +
	                                "/crashdump.txt to write crash dump!\n"))
		<< *log;
}
