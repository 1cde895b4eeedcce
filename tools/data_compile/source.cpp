// Reading asset sources line by line, with errors that point at the line.
#include "source.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace data_compile {

namespace {

// Joins a file and a line into the prefix of an error message, leaving the line out when it is 0:
// ("a.txt", 0) gives "a.txt", and ("a.txt", 12) gives "a.txt:12".
std::string where(const std::string &file, int line)
{
	return line > 0 ? file + ":" + std::to_string(line) : file;
}

// Only spaces and tabs separate words, so any other control character stays inside a word.
bool is_blank(char c)
{
	return c == ' ' || c == '\t';
}

} // namespace

Source_Error::Source_Error(const std::string &file, int line, const std::string &reason)
	: std::runtime_error(where(file, line) + ": " + reason), file(file), line(line), reason(reason)
{
}

std::string read_file(const std::string &path)
{
	// Binary mode passes "\r\n" through unchanged; split_lines removes the '\r' afterwards.
	std::ifstream in(path, std::ios::binary);
	if (!in)
		throw Source_Error(path, 0, "cannot be read");
	std::ostringstream bytes;
	bytes << in.rdbuf();
	// bad() marks a hard read error. An empty file is not an error and gives an empty string.
	if (in.bad())
		throw Source_Error(path, 0, "cannot be read");
	return bytes.str();
}

// Decodes each multi-byte sequence and rejects overlong forms (the code is below `min`, so C0 80
// decodes to 0 and is refused), codes above 0x10FFFF, and surrogates. A stray continuation byte
// (80 to BF) or a lead byte F8 to FF falls through to the final else and is refused.
bool is_utf8(const std::string &text)
{
	size_t i = 0;
	while (i < text.size()) {
		unsigned char c = (unsigned char)text[i];
		int extra;
		unsigned min;
		unsigned code;
		if (c < 0x80) {
			i++;
			continue;
		} else if ((c & 0xE0) == 0xC0) {
			extra = 1, min = 0x80, code = c & 0x1F;
		} else if ((c & 0xF0) == 0xE0) {
			extra = 2, min = 0x800, code = c & 0x0F;
		} else if ((c & 0xF8) == 0xF0) {
			extra = 3, min = 0x10000, code = c & 0x07;
		} else {
			return false;
		}
		// The sequence must fit in the text: with extra 2 at index i, the bytes at i+1 and i+2
		// must exist, so i+2 must be less than the size.
		if (i + extra >= text.size())
			return false;
		for (int k = 1; k <= extra; k++) {
			unsigned char d = (unsigned char)text[i + k];
			if ((d & 0xC0) != 0x80)
				return false;
			code = (code << 6) | (d & 0x3F);
		}
		if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
			return false;
		i += extra + 1;
	}
	return true;
}

// Runs of blanks count as one separator and leading or trailing blanks give no empty words: "
// a\tb " gives {"a", "b"}.
std::vector<std::string> split_words(const std::string &line)
{
	std::vector<std::string> words;
	size_t i = 0;
	while (i < line.size()) {
		while (i < line.size() && is_blank(line[i]))
			i++;
		size_t start = i;
		while (i < line.size() && !is_blank(line[i]))
			i++;
		if (i > start)
			words.push_back(line.substr(start, i - start));
	}
	return words;
}

Source::Source(const std::string &path) : file_path(path)
{
	std::string text = read_file(path);
	if (!is_utf8(text))
		throw Source_Error(path, 0, "is not UTF-8 text");
	split_lines(text);
}

Source::Source(const std::string &path, const std::string &text) : file_path(path)
{
	if (!is_utf8(text))
		throw Source_Error(path, 0, "is not UTF-8 text");
	split_lines(text);
}

// A final '\n' adds no empty last line, because the loop stops once start reaches the size:
// "a\n\nb\n" gives {"a", "", "b"}. Only one trailing '\r' is removed from each line.
void Source::split_lines(const std::string &text)
{
	size_t start = 0;
	while (start < text.size()) {
		size_t end = text.find('\n', start);
		if (end == std::string::npos)
			end = text.size();
		std::string line = text.substr(start, end - start);
		if (!line.empty() && line.back() == '\r')
			line.pop_back();
		lines.push_back(line);
		start = end + 1;
	}
}

// A line counts as a comment only when '#' is its first non-blank character. A '#' later in a
// statement stays part of a word.
void Source::skip_comments()
{
	while (position < lines.size()) {
		const std::string &line = lines[position];
		size_t first = line.find_first_not_of(" \t");
		if (first != std::string::npos && line[first] != '#')
			return;
		position++;
	}
}

bool Source::at_end()
{
	skip_comments();
	return position >= lines.size();
}

Statement Source::next(const std::string &what_was_expected)
{
	if (at_end())
		fail((int)lines.size(), "the file ends where " + what_was_expected + " should follow");
	Statement s;
	// The line number is 1-based and is taken before position moves on.
	s.line = (int)position + 1;
	const std::string &line = lines[position++];
	s.words = split_words(line);
	// first cannot be npos here, because skip_comments stopped on a line that has a non-blank
	// character.
	size_t first = line.find_first_not_of(" \t");
	size_t after = line.find_first_of(" \t", first);
	if (after != std::string::npos) {
		size_t rest = line.find_first_not_of(" \t", after);
		if (rest != std::string::npos) {
			// rest comes from the raw line, so its inner spacing is kept and only trailing blanks
			// are cut: "say  hi  there " gives "hi  there". A one-word line leaves rest empty.
			s.rest = line.substr(rest);
			while (!s.rest.empty() && is_blank(s.rest.back()))
				s.rest.pop_back();
		}
	}
	return s;
}

bool Source::next_is(const std::string &keyword)
{
	// Nothing is consumed; the caller still has to call next() to take the statement.
	if (at_end())
		return false;
	std::vector<std::string> words = split_words(lines[position]);
	return !words.empty() && words[0] == keyword;
}

std::vector<std::string> Source::grid(int count, int width, const std::string &what)
{
	std::vector<std::string> rows;
	// Rows are read raw, with no comment skipping. An empty row passes the character check and
	// fails only if the width differs. With width -1, a first row "ab.c" fixes the width at 4 for
	// every later row.
	for (int r = 0; r < count; r++) {
		if (position >= lines.size())
			fail((int)lines.size(), what + " has " + std::to_string(r) + " rows, " + std::to_string(count) +
			                            " expected");
		int number = (int)position + 1;
		const std::string &row = lines[position++];
		for (char c : row) {
			if ((unsigned char)c < 33 || (unsigned char)c > 126)
				fail(number, what + ": only printable ASCII characters other than blanks may draw a grid");
		}
		if (width < 0)
			width = (int)row.size();
		if ((int)row.size() != width)
			fail(number, what + ": a row of " + std::to_string(row.size()) + " characters, " +
			                 std::to_string(width) + " expected");
		rows.push_back(row);
	}
	return rows;
}

std::vector<std::pair<int, std::string>> Source::block_until(const std::string &terminator)
{
	std::vector<std::pair<int, std::string>> block;
	int start = (int)position;
	while (position < lines.size()) {
		const std::string &line = lines[position];
		std::vector<std::string> words = split_words(line);
		position++;
		// A terminator with blanks around it, such as "  end ", still closes the block. Comment
		// lines are kept as block lines.
		if (words.size() == 1 && words[0] == terminator)
			return block;
		// position has already moved on, so the stored number is the 1-based line number.
		block.emplace_back((int)position, line);
	}
	fail(start, "no \"" + terminator + "\" closes this block");
}

void Source::fail(int line, const std::string &reason) const
{
	throw Source_Error(file_path, line, reason);
}

int Source::integer(const Statement &s, size_t index, int min, int max, const std::string &what) const
{
	if (index >= s.size())
		fail(s.line, what + " is missing");
	const std::string &word = s[index];
	errno = 0;
	char *end = nullptr;
	// Base 10 only. A trailing character ("12x") fails the end check, a leading "+" is accepted,
	// and values that do not fit in a long set ERANGE.
	long value = std::strtol(word.c_str(), &end, 10);
	if (word.empty() || *end != '\0' || errno == ERANGE)
		fail(s.line, what + " must be a whole number, not \"" + word + "\"");
	// The range is checked while the value is still a long, so the narrowing cast below stays
	// within min and max.
	if (value < min || value > max)
		fail(s.line, what + " must lie between " + std::to_string(min) + " and " + std::to_string(max) +
		                 ", not " + word);
	return (int)value;
}

double Source::decimal(const Statement &s, size_t index, double min, double max, const std::string &what) const
{
	if (index >= s.size())
		fail(s.line, what + " is missing");
	const std::string &word = s[index];
	errno = 0;
	char *end = nullptr;
	double value = std::strtod(word.c_str(), &end);
	// strtod also accepts exponent forms such as "1e3". isfinite refuses "inf" and "nan".
	if (word.empty() || *end != '\0' || errno == ERANGE || !std::isfinite(value))
		fail(s.line, what + " must be a number, not \"" + word + "\"");
	if (value < min || value > max) {
		char range[64];
		std::snprintf(range, sizeof range, "%g and %g", min, max);
		fail(s.line, what + " must lie between " + range + ", not " + word);
	}
	return value;
}

void Source::expect_words(const Statement &s, size_t min, size_t max, const std::string &form) const
{
	// The counts include the keyword itself: "size 8 8" has 3 words.
	if (s.size() < min || s.size() > max)
		fail(s.line, "expected \"" + form + "\"");
}

} // namespace data_compile
