// Command lines for the tests that run programs through the shell.
#pragma once

#include <string>

namespace test_support {

// text in single quotes, as one word of a POSIX shell command line.
std::string shell_quote(const std::string &text);

} // namespace test_support
