// Cuts a text into pieces at one delimiter; a delimiter after a backslash does not cut.
#include "sprock/tokenizer.h"

namespace tav::util {

Tokenizer::Tokenizer(std::string text, char delimiter, bool merge_runs)
    : text(std::move(text)), delimiter(delimiter), merge_runs(merge_runs)
{
}

std::string Tokenizer::next()
{
	if (merge_runs) {
		// A run of delimiters is one separator: no empty pieces come from it.
		while (offset < text.size() && text[offset] == delimiter &&
		       (offset == 0 || text[offset - 1] != '\\')) {
			offset++;
		}
	}
	if (offset >= text.size()) {
		return std::string();
	}
	size_t found = text.find(delimiter, offset);
	while (found != std::string::npos && found > 0 && text[found - 1] == '\\') {
		found = text.find(delimiter, found + 1);
	}
	std::string piece;
	if (found == std::string::npos) {
		piece = text.substr(offset);
		offset = text.size();
	} else {
		piece = text.substr(offset, found - offset);
		offset = found + 1;
	}
	return piece;
}

} // namespace tav::util
