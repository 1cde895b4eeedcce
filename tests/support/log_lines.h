// The game's log as tests read it: the lines that report one kind of fault. Header only, for the
// programs that drive the game from outside too.
#pragma once

#include <string>
#include <vector>

namespace test_support {

// What the game logs when a script asks its area's table for a place that world/script_places.cpp
// does not declare (the data build checks only the declared names against the tables).
inline constexpr const char *undeclared_place_words = "which world/script_places.cpp does not declare";

// The lines of the log holding the words.
inline std::vector<std::string> log_lines_holding(const std::string &log, const std::string &words)
{
	std::vector<std::string> lines;
	for (size_t start = 0; start < log.size();) {
		size_t end = log.find('\n', start);
		if (end == std::string::npos)
			end = log.size();
		const std::string line = log.substr(start, end - start);
		if (line.find(words) != std::string::npos)
			lines.push_back(line);
		start = end + 1;
	}
	return lines;
}

} // namespace test_support
