// Whether a missing display or missing test data skips a test or fails it.
#include "skip.h"

#include <cstdlib>
#include <cstring>

namespace test_support {

bool skips_are_failures()
{
	const char *value = getenv("FERROWYN_REQUIRE_DISPLAY");
	return value != nullptr && value[0] != '\0' && strcmp(value, "0") != 0;
}

} // namespace test_support
