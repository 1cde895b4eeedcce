// Characters who talk: the dialogue files that say which text a character says at which point of
// the story.
#pragma once

#include <string>
#include <vector>

#include "sprock/json.h"
#include "velk/map_entity.h"
#include "velk/step.h"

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

class NPC_Talk_Step;

// A character who says the first line of its dialogue file whose milestones are complete,
// turning to the player while it talks.
class NPC : public Map_Entity {
public:
	// An empty sprite name gives no sprite. The tag is the speaker's English name. Quotes,
	// backslashes and control characters are dropped from the tag and the dialogue name.
	NPC(std::string name, std::string tag, std::string sprite_name, std::string dialogue_name);
	// From an area's save text.
	explicit NPC(tav::util::JSON::Node *node);
	// A talk still open ends without calling back into the deleted character.
	~NPC() override;

	// Reads the dialogue file again.
	void load_dialogue();
	// Says the chosen line: turns to the activator (only while standing or walking), shows the
	// dialogue box and, when it closes, turns back and tells the area. Nothing without a line.
	void activate(Map_Entity *activator) override;
	// The character's members, then the entity's.
	std::string save() override;

	const std::string &get_tag() const { return tag; }
	const std::string &get_dialogue_name() const { return dialogue_name; }
	const std::vector<Dialogue_Line> &get_lines() const { return lines; }
	Direction get_previous_direction() const { return previous_direction; }
	bool get_was_moving() const { return was_moving; }
	bool changed_anim() const { return anim_changed; }

private:
	friend class NPC_Talk_Step;
	// The dialogue box closed.
	void end_talk();

	std::string tag;
	std::string dialogue_name;
	std::vector<Dialogue_Line> lines;
	Direction previous_direction = DIRECTION_NONE;
	bool was_moving = false;
	bool anim_changed = false;
	Step_Handle<NPC_Talk_Step> talk_step;
};

} // namespace velk
