// The skip helper the window and data-dependent tests use: a skip where a run may lack
// something, a failure where the run promises everything is there.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "skip.h"
#include "temp_dir.h"

namespace {

void needs_the_shared_folder()
{
	SKIP_OR_FAIL("no shared test data");
}

} // namespace

TEST(Skip_Policy, a_missing_requirement_skips_unless_the_run_requires_everything)
{
	struct Case {
		std::optional<std::string> require;
		testing::TestPartResult::Type outcome;
	};
	const Case cases[] = {
		{std::nullopt, testing::TestPartResult::kSkip},
		{"", testing::TestPartResult::kSkip},
		{"0", testing::TestPartResult::kSkip},
		{"1", testing::TestPartResult::kFatalFailure},
		{"yes", testing::TestPartResult::kFatalFailure},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.require.value_or("(unset)"));
		test_support::Scoped_Env require("FERROWYN_REQUIRE_DISPLAY", c.require);
		testing::TestPartResultArray results;
		{
			testing::ScopedFakeTestPartResultReporter capture(
				testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
			needs_the_shared_folder();
		}
		ASSERT_EQ(results.size(), 1);
		EXPECT_EQ(results.GetTestPartResult(0).type(), c.outcome);
		EXPECT_NE(std::string(results.GetTestPartResult(0).message()).find("no shared test data"), std::string::npos);
	}
}
