// Cuts a text into pieces at one delimiter; a delimiter after a backslash does not cut.
#pragma once

#include <string>

namespace tav::util {

class Tokenizer {
public:
	Tokenizer(std::string text, char delimiter, bool merge_runs = false);

	// The next piece; the empty string for an empty piece and at the end.
	std::string next();

private:
	std::string text;
	char delimiter;
	bool merge_runs;
	size_t offset = 0;
};

} // namespace tav::util
