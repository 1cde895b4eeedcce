// Characters who talk, and their dialogue files.
#include "velk/npc.h"

#include <climits>
#include <cstdlib>

#include "sprock/error.h"
#include "sprock/tokenizer.h"
#include "sprock/util.h"
#include "velk/globals.h"
#include "velk/instance.h"
#include "velk/save.h"

namespace velk {

namespace {

// strtol base 10 held within int; text without digits reads as 0.
int read_int(const std::string &text)
{
	long value = std::strtol(text.c_str(), nullptr, 10);
	if (value > INT_MAX) {
		return INT_MAX;
	}
	if (value < INT_MIN) {
		return INT_MIN;
	}
	return static_cast<int>(value);
}

Dialogue_Line parse_line(std::string line)
{
	Dialogue_Line parsed;
	tav::util::trim(line);
	tav::util::Tokenizer halves(line, '|');
	std::string milestones = halves.next();
	std::string text_id = halves.next();
	tav::util::Tokenizer numbers(milestones, ',');
	for (std::string number = numbers.next(); !number.empty(); number = numbers.next()) {
		parsed.milestones.push_back(read_int(number));
	}
	parsed.text_id = read_int(text_id);
	return parsed;
}

} // namespace

std::vector<Dialogue_Line> parse_dialogue(const std::string &text)
{
	std::vector<Dialogue_Line> lines;
	size_t start = 0;
	while (start < text.size()) {
		size_t end = text.find('\n', start);
		if (end == std::string::npos) {
			end = text.size();
		}
		if (end == start) {
			break;
		}
		lines.push_back(parse_line(text.substr(start, end - start)));
		start = end + 1;
	}
	return lines;
}

std::string dialogue_file_name(const std::string &dialogue_name)
{
	return "text/dialogue/" + dialogue_name + "/English.utf8";
}

std::vector<Dialogue_Line> load_dialogue(const std::string &dialogue_name)
{
	if (!is_safe_data_path(dialogue_name)) {
		if (!dialogue_name.empty()) {
			tav::util::errormsg("Dialogue name \"" + sanitise_save_string(dialogue_name) +
			                    "\" is not a data name.\n");
		}
		return {};
	}
	try {
		return parse_dialogue(tav::util::load_text(dialogue_file_name(dialogue_name)));
	} catch (const tav::util::Error &) {
		return {};
	}
}

int choose_dialogue_line(const std::vector<Dialogue_Line> &lines)
{
	Globals::Instance *instance = globals ? globals->instance.get() : nullptr;
	for (size_t i = 0; i < lines.size(); i++) {
		bool all_complete = true;
		for (int milestone : lines[i].milestones) {
			if (!instance || !instance->is_milestone_complete(milestone)) {
				all_complete = false;
				break;
			}
		}
		if (all_complete) {
			return static_cast<int>(i);
		}
	}
	return -1;
}

} // namespace velk
