// Tests of the archive tool: pack, list, cat and append, run as a program.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "shell.h"
#include "sprock/error.h"
#include "sprock/qva.h"
#include "sprock/sprock.h"
#include "temp_dir.h"
#include "build_paths.h"

namespace fs = std::filesystem;
using test_support::read_file;
using test_support::shell_quote;
using test_support::Temp_Dir;
using test_support::write_file;

namespace {

// Runs the built qva tool through the shell on a folder of sample files and checks what it writes
// to standard output and standard error and how it exits. Each run sends both streams to files in
// the test's temporary folder and reads them back, so tests compare whole outputs. The samples
// cover a name with a space, an upper-case name, an empty file, binary bytes and a nested file of
// 50000 bytes, and the tests pack them, list them, extract them, append the archive to a copy of
// the tool, and feed in broken inputs.
struct Result {
	int status = -1;
	std::string out;
	std::string err;
};

class QVA_Tool : public ::testing::Test {
protected:
	void SetUp() override
	{
		// Without the built tool every test fails at once instead of running the commands.
		if (!fs::exists(tool))
			FAIL() << "the qva tool is not built: " << tool;
		fs::create_directories(dir / "in/sub/deeper");
		write_file(dir / "in/a.txt", "alpha\n");
		write_file(dir / "in/B.txt", "upper case sorts first");
		write_file(dir / "in/name with space.txt", "spaced");
		write_file(dir / "in/empty", "");
		write_file(dir / "in/sub/inner.bin", binary);
		write_file(dir / "in/sub/deeper/z", std::string(50000, 'z'));
	}

	// Runs the tool (or another program) with the arguments, already quoted.
	Result run(const std::string &arguments, const std::string &program = "")
	{
		std::string command = shell_quote(program.empty() ? tool : program) + " " + arguments + " >" +
		                      shell_quote(dir / "stdout") + " 2>" + shell_quote(dir / "stderr");
		int status = std::system(command.c_str());
		Result result;
		// An exit by signal, or any other abnormal end, is recorded as -1.
		result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
		result.out = read_file(dir / "stdout").value_or("");
		result.err = read_file(dir / "stderr").value_or("");
		return result;
	}

	std::string tool = std::string(test_support::binary_dir()) + "/tools/qva";
	// Twelve bytes including a zero, 0xff and a CR LF, given with an explicit length so the
	// leading zero byte is kept.
	std::string binary = std::string("\0\x01\xff\xfe bytes\r\n", 12);
	Temp_Dir dir;
};

} // namespace

TEST_F(QVA_Tool, PackListCatRoundTrip)
{
	std::string archive = dir / "out.qva";
	Result packed = run("pack " + shell_quote(dir / "in") + " " + shell_quote(archive));
	ASSERT_EQ(packed.status, 0) << packed.err;

	Result listed = run("list " + shell_quote(archive));
	EXPECT_EQ(listed.status, 0) << listed.err;
	// "B.txt" comes before "a.txt" because upper-case letters sort before lower-case ones in byte
	// order.
	EXPECT_EQ(listed.out, "B.txt\na.txt\nempty\nname with space.txt\nsub/deeper/z\nsub/inner.bin\n");

	const std::pair<std::string, std::string> files[] = {
	    {"a.txt", "alpha\n"},      {"name with space.txt", "spaced"},         {"empty", ""},
	    {"sub/inner.bin", binary}, {"sub/deeper/z", std::string(50000, 'z')},
	};
	for (const auto &[name, content] : files) {
		Result cat = run("cat " + shell_quote(archive) + " " + shell_quote(name));
		EXPECT_EQ(cat.status, 0) << name << ": " << cat.err;
		EXPECT_EQ(cat.out, content) << name;
	}

	// The program's own reader takes the archive.
	tav::sprock::set_default_settings();
	// The settings are reset first because load_file reads the global settings block.
	auto qva = tav::util::QVA::load_file(archive);
	EXPECT_TRUE(qva->exists("sub/inner.bin"));

	// The same folder always gives the same bytes.
	ASSERT_EQ(run("pack " + shell_quote(dir / "in") + " " + shell_quote(dir / "again.qva")).status, 0);
	EXPECT_EQ(read_file(archive), read_file(dir / "again.qva"));
	// Packing into the folder itself leaves the archive out of it.
	ASSERT_EQ(run("pack " + shell_quote(dir / "in") + " " + shell_quote(dir / "in/self.qva")).status, 0);
	ASSERT_EQ(run("pack " + shell_quote(dir / "in") + " " + shell_quote(dir / "in/self.qva")).status, 0);
	EXPECT_EQ(run("list " + shell_quote(dir / "in/self.qva")).out, listed.out);
}

TEST_F(QVA_Tool, ProgramWithAppendedArchiveFindsItsData)
{
	std::string archive = dir / "data.qva";
	std::string game = dir / "game";
	ASSERT_EQ(run("pack " + shell_quote(dir / "in") + " " + shell_quote(archive)).status, 0);
	// A copy of the tool serves as the program, so the appended data sits behind real code that
	// still runs.
	fs::copy_file(tool, game);
	auto size_before = fs::file_size(game);
	Result appended = run("append " + shell_quote(game) + " " + shell_quote(archive));
	ASSERT_EQ(appended.status, 0) << appended.err;
	// The file grows by the archive plus the four-byte count.
	EXPECT_EQ(fs::file_size(game), size_before + fs::file_size(archive) + 4);

	// The program still runs, and reads the archive behind its own code.
	Result cat = run("cat " + shell_quote(game) + " a.txt +error-level 2", game);
	EXPECT_EQ(cat.status, 0) << cat.err;
	EXPECT_NE(cat.out.find("Using EXE data.\n"), std::string::npos) << cat.out;
	EXPECT_NE(cat.out.find("alpha\n"), std::string::npos) << cat.out;
	Result listed = run("list " + shell_quote(game), game);
	EXPECT_EQ(listed.out, "B.txt\na.txt\nempty\nname with space.txt\nsub/deeper/z\nsub/inner.bin\n");
}

TEST_F(QVA_Tool, ErrorsGoToStandardErrorWithNonZeroExit)
{
	write_file(dir / "corrupt.qva", "QVA2");
	write_file(dir / "plain.txt", "hello");
	write_file(dir / "program", "not a program with an archive");
	std::string long_name(200, 'n');
	// Four nested folders of 200-character names plus a 200-character file give a name of 5 × 200
	// + 4 = 1004 characters inside the archive.
	std::string deep = dir / "long";
	for (int i = 0; i < 4; i++)
		deep += "/" + long_name;
	fs::create_directories(deep);
	write_file(deep + "/" + long_name, "x");
	struct Case {
		std::string arguments;
		int status;
		std::string error;
	};
	// clang-format off
	const Case cases[] = {
		{"", 2, "usage: qva pack DIR OUT.qva"},
		{"pack", 2, "usage:"},
		{"unpack x y", 2, "usage:"},
		{"pack " + shell_quote(dir / "missing") + " " + shell_quote(dir / "o.qva"), 1, "is not a folder"},
		{"pack " + shell_quote(dir / "long") + " " + shell_quote(dir / "o.qva"), 1,
		 "name too long for an archive"},
		{"list " + shell_quote(dir / "missing.qva"), 1, "File not found: " + (dir / "missing.qva")},
		{"list " + shell_quote(dir / "corrupt.qva"), 1, "Invalid QVA: corrupt header"},
		{"list " + shell_quote(dir / "plain.txt"), 1,
		 "not an archive (QVA magic is unknown! (0x68656c6c)) and no "
		 "archive appended (No data in executable!)"},
		{"cat " + shell_quote(dir / "corrupt.qva") + " a.txt", 1, "Invalid QVA: corrupt header"},
		{"append " + shell_quote(dir / "program") + " " + shell_quote(dir / "corrupt.qva"), 1,
		 "Invalid QVA: corrupt header"},
		{"append " + shell_quote(dir / "missing") + " " + shell_quote(dir / "corrupt.qva"), 1,
		 "Invalid QVA: corrupt header"},
	};
	// clang-format on
	for (const Case &c : cases) {
		Result result = run(c.arguments);
		EXPECT_EQ(result.status, c.status) << c.arguments;
		EXPECT_NE(result.err.find(c.error), std::string::npos) << c.arguments << ": " << result.err;
		EXPECT_EQ(result.out, "") << c.arguments;
	}
	// Neither the failed pack nor the failed append left a changed file behind.
	EXPECT_FALSE(fs::exists(dir / "o.qva"));
	EXPECT_EQ(read_file(dir / "program"), "not a program with an archive");

	ASSERT_EQ(run("pack " + shell_quote(dir / "in") + " " + shell_quote(dir / "ok.qva")).status, 0);
	Result missing_entry = run("cat " + shell_quote(dir / "ok.qva") + " nothing");
	EXPECT_EQ(missing_entry.status, 1);
	EXPECT_NE(missing_entry.err.find("has no entry nothing"), std::string::npos) << missing_entry.err;
	// With a valid archive the missing program is the reported problem; above, with a corrupt
	// archive, the archive error came first, so the archive is checked before the program.
	Result missing_program =
	    run("append " + shell_quote(dir / "missing") + " " + shell_quote(dir / "ok.qva"));
	EXPECT_EQ(missing_program.status, 1);
	EXPECT_NE(missing_program.err.find("is not a file"), std::string::npos) << missing_program.err;
}
