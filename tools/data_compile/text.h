// Translation files ("<id>:<text>" lines) and character dialogue files ("milestones|id"
// lines): strict checks, so that what the engine reads leniently is exactly what was meant.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "source.h"

namespace data_compile {

// One language's texts by id, as checked.
struct Translation_File {
	std::string path;
	std::map<int, std::string> texts;
	std::map<int, int> lines; // id -> line number
};

// Checks one translation file: every line is "<id>:<text>", a comment ('#', no ':') or
// blank; ids are unique; colour codes are "|" and two hex digits.
Translation_File check_translation(const std::string &path, const std::string &bytes);

// Checks the languages against English: the same ids, and in each text the same printf
// conversions (in any order); a text that English has under two ids must read the same
// under both in every language, since names are found by their English text.
void check_languages(const Translation_File &english, const std::vector<Translation_File> &others);

// The printf conversions of a text ("d", "s", ...), in order; "%%" is none.
std::vector<std::string> printf_conversions(const std::string &text);

// One line of a dialogue file.
struct Dialogue_Line {
	int line = 0;
	std::vector<int> milestones;
	int text_id = 0;
};

// Checks a dialogue file: lines "m,m,...|id" or "|id", no blank line before the end, the
// last line without milestones, every id present in English.
std::vector<Dialogue_Line> check_dialogue(const std::string &path, const std::string &bytes,
	const Translation_File &english);

// Checks a GIMP palette as the engine reads it: "GIMP Palette", then comments and exactly
// 256 lines "R G B [name]". Returns the colours.
struct Colour {
	int r = 0, g = 0, b = 0;
};
std::vector<Colour> check_palette(const std::string &path, const std::string &bytes);

} // namespace data_compile
