// Checks of translation files, dialogue files and the palette.
#include "text.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>

namespace data_compile {

namespace {

// The engine reads a line in pieces of at most this many bytes.
const size_t max_line_bytes = 4998;

// Splits the text the same way Source does, but refuses any '\r' instead of removing it. A final
// '\n' adds no empty line.
std::vector<std::string> text_lines(const std::string &path, const std::string &bytes)
{
	if (!is_utf8(bytes))
		throw Source_Error(path, 0, "is not UTF-8 text");
	std::vector<std::string> lines;
	size_t start = 0;
	while (start < bytes.size()) {
		size_t end = bytes.find('\n', start);
		if (end == std::string::npos)
			end = bytes.size();
		lines.push_back(bytes.substr(start, end - start));
		start = end + 1;
	}
	for (size_t i = 0; i < lines.size(); i++) {
		if (lines[i].find('\r') != std::string::npos)
			throw Source_Error(path, (int)i + 1, "carriage return: write the file with LF line ends");
	}
	return lines;
}

// Accepts digits only: an empty string, signs and blanks all fail.
bool all_digits(const std::string &s)
{
	return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// With nine digits at most, the value is at most 999999999, which fits in an int, so stoi cannot
// go out of range. Leading zeros are allowed: "007" gives 7.
int to_id(const std::string &digits, const std::string &path, int line)
{
	if (digits.size() > 9)
		throw Source_Error(path, line, "the number " + digits + " is too large");
	return std::stoi(digits);
}

// Every '|' must be followed by two hex digits: "|ffRed" passes, while "|g1" or a '|' near the end
// fails. Skipping the two digits stops them from being read as text.
void check_colour_codes(const std::string &text, const std::string &path, int line)
{
	for (size_t i = 0; i < text.size(); i++) {
		if (text[i] != '|')
			continue;
		if (i + 2 >= text.size() || !std::isxdigit((unsigned char)text[i + 1]) ||
			!std::isxdigit((unsigned char)text[i + 2]))
			throw Source_Error(path, line, "\"|\" must be followed by two hexadecimal digits (a colour)");
		i += 2;
	}
}

} // namespace

// Returns, for each conversion, its length modifier plus its letter, with flags, width and
// precision dropped, and skips "%%". "%-5.2ld and %s" gives {"ld", "s"}, and a '%' at the very end
// gives "". "%5d" and "%d" therefore compare equal.
std::vector<std::string> printf_conversions(const std::string &text)
{
	std::vector<std::string> found;
	for (size_t i = 0; i < text.size(); i++) {
		if (text[i] != '%')
			continue;
		size_t j = i + 1;
		if (j < text.size() && text[j] == '%') {
			i = j;
			continue;
		}
		while (j < text.size() && std::strchr("-+ #0", text[j]) != nullptr)
			j++;
		while (j < text.size() && (std::isdigit((unsigned char)text[j]) || text[j] == '.'))
			j++;
		size_t length_start = j;
		while (j < text.size() && std::strchr("hlLqjzt", text[j]) != nullptr)
			j++;
		std::string conversion = text.substr(length_start, j - length_start);
		if (j < text.size())
			conversion += text[j];
		found.push_back(conversion);
		i = j;
	}
	return found;
}

Translation_File check_translation(const std::string &path, const std::string &bytes)
{
	Translation_File file;
	file.path = path;
	std::vector<std::string> lines = text_lines(path, bytes);
	for (size_t i = 0; i < lines.size(); i++) {
		int number = (int)i + 1;
		const std::string &line = lines[i];
		if (line.find_first_not_of(" \t") == std::string::npos)
			continue;
		// Only a '#' in the first byte makes a comment. " #x" goes on to the id parse and fails
		// there.
		if (line[0] == '#') {
			// The engine takes any line with a colon as a text (a comment would become text 0).
			if (line.find(':') != std::string::npos)
				throw Source_Error(path, number, "a comment must not hold a colon");
			continue;
		}
		size_t colon = line.find(':');
		// The id must be digits only, directly before the first colon: "12:Hi" passes, while "
		// 12:Hi" fails. The text after the colon is kept as it stands, leading blanks included.
		if (colon == std::string::npos || !all_digits(line.substr(0, colon)))
			throw Source_Error(path, number, "expected \"<id>:<text>\"");
		// The limit counts the whole line, including the id and the colon.
		if (line.size() > max_line_bytes)
			throw Source_Error(path, number, "longer than the " + std::to_string(max_line_bytes) +
			                                     " bytes the game reads in one piece");
		int id = to_id(line.substr(0, colon), path, number);
		std::string text = line.substr(colon + 1);
		if (text.empty())
			throw Source_Error(path, number, "text " + std::to_string(id) + " is empty");
		if (text.back() == ' ' || text.back() == '\t')
			throw Source_Error(path, number, "text " + std::to_string(id) + " ends in blanks");
		auto earlier = file.lines.find(id);
		if (earlier != file.lines.end())
			throw Source_Error(path, number,
				"text " + std::to_string(id) + " is already given on line " + std::to_string(earlier->second));
		check_colour_codes(text, path, number);
		file.texts[id] = text;
		file.lines[id] = number;
	}
	// A file made only of comments and blank lines is refused.
	if (file.texts.empty())
		throw Source_Error(path, 0, "holds no text");
	return file;
}

// Each other language passes three checks in turn: every English id is present; every id it holds
// exists in English with the same conversions; and texts that English shares stay shared. The
// conversions are sorted, so a translation may reorder them: "%s %d" matches "%d %s".
void check_languages(const Translation_File &english, const std::vector<Translation_File> &others)
{
	// English texts under more than one id: names are found by text, so they must agree.
	std::map<std::string, std::vector<int>> ids_of_text;
	for (const auto &[id, text] : english.texts)
		ids_of_text[text].push_back(id);

	for (const Translation_File &other : others) {
		for (const auto &[id, text] : english.texts) {
			if (other.texts.find(id) == other.texts.end())
				throw Source_Error(other.path, 0, "text " + std::to_string(id) + " is missing (" +
				                                      english.path + ":" + std::to_string(english.lines.at(id)) + ")");
		}
		for (const auto &[id, text] : other.texts) {
			int line = other.lines.at(id);
			auto in_english = english.texts.find(id);
			if (in_english == english.texts.end())
				throw Source_Error(other.path, line, "text " + std::to_string(id) + " is not in English");
			std::vector<std::string> ours = printf_conversions(text);
			std::vector<std::string> theirs = printf_conversions(in_english->second);
			std::sort(ours.begin(), ours.end());
			std::sort(theirs.begin(), theirs.end());
			if (ours != theirs)
				throw Source_Error(other.path, line, "text " + std::to_string(id) +
				                                         " must hold the same % conversions as in English");
		}
		for (const auto &[text, ids] : ids_of_text) {
			for (size_t k = 1; k < ids.size(); k++) {
				// ids[k] and ids[0] are English ids, and the first loop has already required every
				// English id to be present here, so at() finds them.
				if (other.texts.at(ids[k]) != other.texts.at(ids[0]))
					throw Source_Error(other.path, other.lines.at(ids[k]),
						"English gives texts " + std::to_string(ids[0]) + " and " + std::to_string(ids[k]) +
							" the same words, so they must read the same here");
			}
		}
	}
}

// Each line has the form "<milestones>|<id>": "3,12|40" gives milestones {3, 12} and text 40,
// while "|40" has no milestones.
std::vector<Dialogue_Line> check_dialogue(const std::string &path, const std::string &bytes,
	const Translation_File &english)
{
	std::vector<std::string> lines = text_lines(path, bytes);
	std::vector<Dialogue_Line> result;
	for (size_t i = 0; i < lines.size(); i++) {
		int number = (int)i + 1;
		const std::string &line = lines[i];
		// text_lines drops a final '\n', so this rejects only empty lines that stand inside the
		// file.
		if (line.empty())
			throw Source_Error(path, number, "an empty line ends the dialogue: nothing after it is read");
		size_t bar = line.find('|');
		if (bar == std::string::npos)
			throw Source_Error(path, number, "expected \"<milestone>,...|<text id>\" or \"|<text id>\"");
		Dialogue_Line entry;
		entry.line = number;
		std::string conditions = line.substr(0, bar);
		std::string id = line.substr(bar + 1);
		// The split is made at the first '|', so a second '|' makes the id non-numeric and it is
		// refused.
		if (!all_digits(id))
			throw Source_Error(path, number, "the text id after \"|\" must be a number");
		entry.text_id = to_id(id, path, number);
		if (!conditions.empty()) {
			size_t start = 0;
			while (true) {
				size_t comma = conditions.find(',', start);
				std::string milestone = conditions.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
				// Empty pieces, as in "3,,12" or "3,", fail all_digits.
				if (!all_digits(milestone))
					throw Source_Error(path, number, "milestones are numbers separated by single commas");
				entry.milestones.push_back(to_id(milestone, path, number));
				if (comma == std::string::npos)
					break;
				start = comma + 1;
			}
		}
		if (english.texts.find(entry.text_id) == english.texts.end())
			throw Source_Error(path, number, "text " + std::to_string(entry.text_id) + " is not in " + english.path);
		result.push_back(entry);
	}
	if (result.empty())
		throw Source_Error(path, 0, "holds no line");
	if (!result.back().milestones.empty())
		throw Source_Error(path, result.back().line,
			"the last line must have no milestones, so the character always has something to say");
	return result;
}

std::vector<Colour> check_palette(const std::string &path, const std::string &bytes)
{
	std::vector<std::string> lines = text_lines(path, bytes);
	// The first line must match exactly, with no trailing blanks.
	if (lines.empty() || lines[0] != "GIMP Palette")
		throw Source_Error(path, 1, "the first line must read \"GIMP Palette\"");
	std::vector<Colour> colours;
	for (size_t i = 1; i < lines.size(); i++) {
		int number = (int)i + 1;
		std::vector<std::string> words = split_words(lines[i]);
		// A line is a comment when its first word starts with '#'. A blank line has no words and
		// is refused by the next check.
		if (!words.empty() && words[0][0] == '#')
			continue;
		if (words.size() < 3)
			throw Source_Error(path, number, "expected a comment or \"<red> <green> <blue> [name]\"");
		int channel[3];
		for (int k = 0; k < 3; k++) {
			// The size is checked before stoi, so "0255" is refused even though its value is 255.
			// Words after the third, such as a colour name, are ignored.
			if (!all_digits(words[k]) || words[k].size() > 3 || std::stoi(words[k]) > 255)
				throw Source_Error(path, number, "colour values are numbers from 0 to 255");
			channel[k] = std::stoi(words[k]);
		}
		// The check comes before the push, so the 257th colour is reported on its own line.
		if (colours.size() == 256)
			throw Source_Error(path, number, "more than 256 colours");
		colours.push_back({channel[0], channel[1], channel[2]});
	}
	// The palette must hold exactly 256 colours; fewer are reported against the whole file.
	if (colours.size() != 256)
		throw Source_Error(path, 0, "holds " + std::to_string(colours.size()) + " colours, 256 expected");
	return colours;
}

} // namespace data_compile
