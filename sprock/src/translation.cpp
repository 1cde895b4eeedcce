// One language's texts by number, from a file of "id:text" lines.
#include "sprock/translation.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <utility>
#include <vector>

namespace tav::util {

namespace {

bool is_line_end(char c)
{
	return c == '\r' || c == '\n';
}

} // namespace

Translation::Translation(const std::string &text)
{
	std::vector<std::pair<int, std::string>> lines;
	size_t start = 0;
	while (start < text.size()) {
		size_t newline = text.find('\n', start);
		size_t end = newline == std::string::npos ? text.size() : newline + 1;
		std::string line = text.substr(start, end - start);
		start = end;

		// At most two line-end characters come off, so "a\r\r\n" keeps one CR.
		for (int i = 0; i < 2 && !line.empty() && is_line_end(line.back()); i++) {
			line.pop_back();
		}
		size_t colon = line.find(':');
		if (colon == std::string::npos) {
			continue;
		}
		long id = strtol(line.c_str(), nullptr, 10);
		int key = static_cast<int>(std::clamp<long>(id, INT_MIN, INT_MAX));
		texts[key] = line.substr(colon + 1);
		lines.emplace_back(key, line.substr(colon + 1));
	}
	// A text names the id of its latest line, among the lines a later one
	// with the same id has not replaced.
	for (auto &[id, value] : lines) {
		if (texts[id] == value) {
			ids[value] = id;
		}
	}
}

std::string Translation::translate(int id) const
{
	auto found = texts.find(id);
	return found == texts.end() ? std::string() : found->second;
}

int Translation::get_id(const std::string &text) const
{
	auto found = ids.find(text);
	return found == ids.end() ? -1 : found->second;
}

std::string Translation::get_entire_translation() const
{
	std::string all;
	for (const auto &[id, text] : texts) {
		all += text;
	}
	return all;
}

} // namespace tav::util
