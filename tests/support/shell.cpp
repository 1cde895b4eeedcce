// Command lines for the tests that run programs through the shell.
#include "shell.h"

namespace test_support {

std::string shell_quote(const std::string &text)
{
	std::string quoted = "'";
	for (char c : text) {
		quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
	}
	return quoted + "'";
}

} // namespace test_support
