// Reading asset sources: lines with numbers, statements split into words, grids of
// characters, and errors that name the file, the line and what is wrong.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace data_compile {

// A malformed source: "<file>:<line>: <reason>" (line 0 when the whole file is meant).
class Source_Error : public std::runtime_error {
public:
	Source_Error(const std::string &file, int line, const std::string &reason);
	std::string file;
	int line;
	std::string reason;
};

// One statement: its words and the line it stands on.
struct Statement {
	int line = 0;
	std::vector<std::string> words;
	// Everything after the first word, with its spacing (for free text).
	std::string rest;
	const std::string &operator[](size_t i) const { return words[i]; }
	size_t size() const { return words.size(); }
};

// A source file read whole. Statements are lines of words; blank lines and lines whose
// first non-blank character is '#' are skipped between statements. Grid rows are taken
// verbatim, so a grid may hold '#'.
class Source {
public:
	// Reads a file; a missing file or bytes that are not UTF-8 text are a Source_Error.
	explicit Source(const std::string &path);
	// A source held in memory (tests and derived sources); `path` names it in errors.
	Source(const std::string &path, const std::string &text);

	const std::string &path() const { return file_path; }
	bool at_end();
	// The next statement; at the end, a Source_Error naming `what_was_expected`.
	Statement next(const std::string &what_was_expected);
	// The next statement if its first word is `keyword`; otherwise nothing is taken.
	bool next_is(const std::string &keyword);
	// `count` lines as they stand, each exactly `width` printable ASCII characters (with
	// width -1, as wide as the first).
	std::vector<std::string> grid(int count, int width, const std::string &what);
	// Lines up to (not including) a line reading `terminator`, as they stand.
	std::vector<std::pair<int, std::string>> block_until(const std::string &terminator);
	// The number of the line the next read starts on (1-based).
	int line_number() const { return (int)position + 1; }

	[[noreturn]] void fail(int line, const std::string &reason) const;

	// Helpers for statement arguments.
	int integer(const Statement &s, size_t index, int min, int max, const std::string &what) const;
	double decimal(const Statement &s, size_t index, double min, double max, const std::string &what) const;
	void expect_words(const Statement &s, size_t min, size_t max, const std::string &form) const;

private:
	void split_lines(const std::string &text);
	void skip_comments();

	std::string file_path;
	std::vector<std::string> lines;
	size_t position = 0;
};

// Reads a whole file as bytes; a Source_Error when it cannot be read.
std::string read_file(const std::string &path);
// True when the bytes are well-formed UTF-8.
bool is_utf8(const std::string &text);
// Splits at blanks (spaces and tabs).
std::vector<std::string> split_words(const std::string &line);

} // namespace data_compile
