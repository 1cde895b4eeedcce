// Tests of tools/model_convert, run as a program: .X text in, the library's own vqm bytes out.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>

#include "model_test_support.h"
#include "shell.h"
#include "build_paths.h"

namespace model_test {

using tav::gfx::Model;
using test_support::shell_quote;

namespace {

namespace fs = std::filesystem;

// status is the tool's exit code, or -1 when the process did not exit normally, for example when
// killed by a signal; err holds what it wrote to standard error.
struct Tool_Result {
	int status = -1;
	std::string err;
};

class Model_Convert : public testing::Test {
protected:
	void SetUp() override
	{
		Model::static_start();
		if (!fs::exists(tool)) {
			// A fatal failure in SetUp makes gtest skip the test body, so no test runs against a
			// missing binary.
			FAIL() << "model_convert is not built: " << tool;
		}
	}
	void TearDown() override { Model::static_start(); }

	// The caller must shell-quote each path in arguments, because they are pasted into the command
	// as they are.
	Tool_Result run(const std::string &arguments)
	{
		// Standard output is thrown away and standard error goes to a file in the temporary
		// folder, which is read back after the tool exits.
		std::string command =
		    shell_quote(tool) + " " + arguments + " >/dev/null 2>" + shell_quote(dir.file("stderr"));
		int status = std::system(command.c_str());
		return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_file(dir.file("stderr"))};
	}

	const std::string tool = std::string(test_support::binary_dir()) + "/tools/model_convert";
	const std::string fixture = std::string(test_support::test_data_dir()) + "/models/waving_quad.x";
	Temp_Dir dir;
	Without_Textures no_textures;
};

} // namespace

TEST_F(Model_Convert, WritesTheLibrarysOwnVqm)
{
	const std::string out = dir.file("quad.vqm");
	Tool_Result result = run(shell_quote(fixture) + " " + shell_quote(out));
	EXPECT_EQ(result.status, 0) << result.err;

	// The expected bytes come from the library's own save_binary_model on the same fixture, so the
	// tool's output must match byte for byte.
	Model model(fixture, true);
	ASSERT_TRUE(model.save_binary_model(dir.file("expected.vqm")));
	EXPECT_EQ(read_file(out), read_file(dir.file("expected.vqm")));
	Model back(out, true);
	expect_same_model(model, back);
}

TEST_F(Model_Convert, BadInputFailsWithTheReasonAndWritesNothing)
{
	const std::string out = dir.file("bad.vqm");
	Tool_Result result =
	    run(shell_quote(std::string(test_support::test_data_dir()) + "/models/skin_weight_beyond_mesh.x") +
	        " " + shell_quote(out));
	// A load error gives status 1, and the output file must not be created.
	EXPECT_EQ(result.status, 1);
	EXPECT_THAT(result.err, testing::HasSubstr("SkinWeights position index 1000000 is out of range on line 116"));
	EXPECT_FALSE(fs::exists(out));

	result = run(shell_quote(dir.file("missing.x")) + " " + shell_quote(out));
	EXPECT_EQ(result.status, 1);
	EXPECT_THAT(result.err, testing::HasSubstr("not found"));
}

TEST_F(Model_Convert, UnwritableOutputFails)
{
	Tool_Result result = run(shell_quote(fixture) + " " + shell_quote(dir.file("no/such/folder/out.vqm")));
	EXPECT_EQ(result.status, 1);
	EXPECT_THAT(result.err, testing::HasSubstr("cannot write"));
}

TEST_F(Model_Convert, WrongArgumentsShowTheUsage)
{
	// A single argument is too few.
	Tool_Result result = run(shell_quote(fixture));
	EXPECT_EQ(result.status, 2);
	EXPECT_THAT(result.err, testing::HasSubstr("usage: model_convert IN.x OUT.vqm"));
}

} // namespace model_test
