// The one way a test may skip: something it needs is missing from the machine (no display at
// all, no shared test data). Where the run promises everything is there (scripts/test sets
// FERROWYN_REQUIRE_DISPLAY, and always runs under Xvfb), the skip is a failure instead, so a
// broken Xvfb or a missing folder cannot leave the run green.
#pragma once

#include <gtest/gtest.h>

namespace test_support {

// True when FERROWYN_REQUIRE_DISPLAY is set to anything but "" or "0".
bool skips_are_failures();

} // namespace test_support

// Skips the test with the reason, or fails it when skips are failures. Returns from the test
// function either way, like GTEST_SKIP.
#define SKIP_OR_FAIL(reason)                                                                                   \
	do {                                                                                                       \
		if (test_support::skips_are_failures()) {                                                              \
			GTEST_FAIL() << "required but missing: " << reason;                                                \
		}                                                                                                      \
		GTEST_SKIP() << reason;                                                                                \
	} while (0)
