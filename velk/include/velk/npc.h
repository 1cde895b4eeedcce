// Characters who talk: the dialogue files that say which text a character says at which point of
// the story.
#pragma once

#include <string>
#include <vector>

namespace velk {

// One line of a dialogue file: the text said once every listed milestone is complete.
struct Dialogue_Line {
	std::vector<int> milestones;
	int text_id = 0;

	bool operator==(const Dialogue_Line &) const = default;
};

// The lines of a dialogue file's text. Lines end at line feeds; reading stops at the first empty
// line. Each line is trimmed and split at its first "|" into a comma-separated milestone list
// (which ends at its first empty element) and a text id; a "\" before "|" or "," keeps it from
// splitting. Numbers read like strtol (no digits: 0), held within the range of int. A line of
// white space only has no milestones and text id 0.
std::vector<Dialogue_Line> parse_dialogue(const std::string &text);

// "text/dialogue/<dialogue_name>/English.utf8" (one file serves every language).
std::string dialogue_file_name(const std::string &dialogue_name);

// The lines of a character's dialogue file; none when the name is not a plain data name or the
// file cannot be read.
std::vector<Dialogue_Line> load_dialogue(const std::string &dialogue_name);

// The index of the first line whose milestones are all complete in the saved instance, or -1.
// Milestone numbers outside the instance's list are never complete. Without an instance only
// lines without milestones qualify.
int choose_dialogue_line(const std::vector<Dialogue_Line> &lines);

} // namespace velk
