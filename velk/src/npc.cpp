// Characters who talk, and their dialogue files.
#include "velk/npc.h"

#include <climits>
#include <cstdlib>

#include "sprock/error.h"
#include "sprock/sprite.h"
#include "sprock/tokenizer.h"
#include "sprock/util.h"
#include "velk/area.h"
#include "velk/area_game.h"
#include "velk/chest.h"
#include "velk/generic_callback_step.h"
#include "velk/globals.h"
#include "velk/instance.h"
#include "velk/save.h"
#include "velk/system.h"
#include "velk/task.h"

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

// Splits one line of the form "milestones|text id", where the milestones are a comma list:
// "3,7|42" gives milestones {3, 7} and text id 42.
Dialogue_Line parse_line(std::string line)
{
	Dialogue_Line parsed;
	tav::util::trim(line);
	tav::util::Tokenizer halves(line, '|');
	std::string milestones = halves.next();
	std::string text_id = halves.next();
	tav::util::Tokenizer numbers(milestones, ',');
	// Reading milestones stops at the first empty token, so nothing after an empty field is read.
	for (std::string number = numbers.next(); !number.empty(); number = numbers.next()) {
		parsed.milestones.push_back(read_int(number));
	}
	parsed.text_id = read_int(text_id);
	return parsed;
}

} // namespace

// Splits the text at newlines and parses each line in order, so a line's index in the result is
// its position in the file. A last line without a newline is still read.
std::vector<Dialogue_Line> parse_dialogue(const std::string &text)
{
	std::vector<Dialogue_Line> lines;
	size_t start = 0;
	while (start < text.size()) {
		size_t end = text.find('\n', start);
		if (end == std::string::npos) {
			end = text.size();
		}
		// A blank line ends the list: "1|2\n\n3|4" yields only the first line.
		if (end == start) {
			break;
		}
		lines.push_back(parse_line(text.substr(start, end - start)));
		start = end + 1;
	}
	return lines;
}

// Only the English text is read, from one folder per dialogue name.
std::string dialogue_file_name(const std::string &dialogue_name)
{
	return "text/dialogue/" + dialogue_name + "/English.utf8";
}

// A name that is not a data path is refused before any file is opened. An empty name is refused
// silently; any other bad name is reported with its quotes and control characters stripped. A
// missing or unreadable file gives no lines, so the character has nothing to say.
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

// Returns the index of the first line whose milestones are all complete, so file order is priority
// order. A line with no milestones always matches, and without a game instance only such lines can
// match. -1 means no line fits.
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

// The step that waits for a character's dialogue box. The character and the step know each
// other until either goes, so a character deleted during its talk is never called back.
class NPC_Talk_Step : public Generic_Callback_Step {
public:
	// Registers talk_ended with this step as its data.
	NPC_Talk_Step(NPC *npc, Task *task)
	    : Generic_Callback_Step(&NPC_Talk_Step::talk_ended, this, task), npc(npc)
	{
	}
	// Empties the character's handle so it does not go on naming a deleted step.
	~NPC_Talk_Step() override
	{
		if (npc) {
			npc->talk_step = {};
		}
	}

	// The character being talked to. It is null once the character is deleted or the talk has
	// ended.
	NPC *npc;

private:
	// Detaches both sides before end_talk runs, so neither a later call nor either destructor
	// finds anything left to clear.
	static void talk_ended(void *data)
	{
		auto *step = static_cast<NPC_Talk_Step *>(data);
		NPC *talker = step->npc;
		step->npc = nullptr;
		if (talker) {
			talker->talk_step = {};
			talker->end_talk();
		}
	}
};

// The tag and dialogue name lose quotes, backslashes and control characters because save() writes
// both into the save text unescaped.
NPC::NPC(std::string name, std::string tag, std::string sprite_name, std::string dialogue_name)
    : Map_Entity(std::move(name)), tag(sanitise_save_string(tag)),
      dialogue_name(sanitise_save_string(dialogue_name))
{
	set_sprite(new_named_sprite(sprite_name));
	load_dialogue();
}

// Save keys are looked up with their quotes, and a missing key keeps the default. The dialogue is
// read again from its file because the save does not store it.
NPC::NPC(tav::util::JSON::Node *node) : Map_Entity(node)
{
	if (node) {
		if (tav::util::JSON::Node *child = node->find("\"tag\"")) {
			tag = sanitise_save_string(tav::util::trim_quotes(child->value));
		}
		if (tav::util::JSON::Node *child = node->find("\"dialogue_name\"")) {
			dialogue_name = sanitise_save_string(tav::util::trim_quotes(child->value));
		}
	}
	load_dialogue();
}

// Tells a talk still in progress that this character is gone, so the end of that talk reaches
// nothing here.
NPC::~NPC()
{
	if (NPC_Talk_Step *step = talk_step.get()) {
		step->npc = nullptr;
	}
}

void NPC::load_dialogue()
{
	lines = velk::load_dialogue(dialogue_name);
}

// Does nothing without globals or when no line fits. Otherwise it turns to face the activator if
// standing or walking, then shows the chosen line.
void NPC::activate(Map_Entity *activator)
{
	if (!globals) {
		return;
	}
	int chosen = choose_dialogue_line(lines);
	if (chosen < 0) {
		return;
	}
	// A character without a sprite has no animation to turn with: it talks as it stands.
	std::string animation = get_sprite() ? get_sprite()->get_animation() : std::string();
	// Only animations starting with "stand" or "walk" are turned. anim_changed records whether
	// end_talk must restore the direction.
	anim_changed = animation.rfind("stand", 0) == 0 || animation.rfind("walk", 0) == 0;
	if (anim_changed) {
		was_moving = is_moving();
		previous_direction = get_direction();
		// The x difference wins over y: an activator at (3,5) talking to a character at (5,2)
		// makes it face west. With equal positions the current direction is kept.
		Direction facing = get_direction();
		if (activator) {
			tav::util::Point<int> mine = get_position();
			tav::util::Point<int> theirs = activator->get_position();
			if (theirs.x < mine.x) {
				facing = DIRECTION_WEST;
			} else if (theirs.x > mine.x) {
				facing = DIRECTION_EAST;
			} else if (theirs.y < mine.y) {
				facing = DIRECTION_NORTH;
			} else if (theirs.y > mine.y) {
				facing = DIRECTION_SOUTH;
			}
		}
		if (facing != DIRECTION_NONE) {
			set_direction(facing, true, false);
		}
	}

	NPC_Talk_Step *step = nullptr;
	if (Area_Game *game = globals->area_game) {
		// An earlier talk that never ended is detached so its end cannot call end_talk on this
		// character again.
		if (NPC_Talk_Step *old = talk_step.get()) {
			old->npc = nullptr;
		}
		// The talk gets its own system and task, pushed onto the area game's systems, so the step
		// waits in the game loop while this character keeps only a handle.
		auto *system = new System(game);
		auto *task = new Task(system);
		step = new NPC_Talk_Step(this, task);
		task->get_steps().push_back(step);
		system->get_tasks().push_back(task);
		game->get_systems().push_back(system);
		talk_step = Step::handle_of(step);
	}
	// step stays null when there is no area game, so no step calls end_talk for this dialogue.
	std::string speaker = translate_english(tag) + globals->tag_end();
	globals->do_dialogue(speaker, translate(lines[static_cast<size_t>(chosen)].text_id), DIALOGUE_SPEECH,
	                     DIALOGUE_AUTO, step);
}

// Runs when the talk step ends. Restores the facing and movement saved in activate, then tells the
// current area the dialogue is done.
void NPC::end_talk()
{
	if (!globals || !globals->area_game) {
		return;
	}
	if (anim_changed) {
		set_direction(previous_direction, true, was_moving);
	}
	if (Area *area = globals->area_game->get_current_area()) {
		area->dialogue_done(this);
	}
}

// The fields go in unescaped. Both constructors have already stripped them of quotes, backslashes
// and control characters.
std::string NPC::save()
{
	return "\"type\": \"npc\",\"tag\": \"" + tag + "\",\"dialogue_name\": \"" + dialogue_name + "\"," +
	       Map_Entity::save();
}

} // namespace velk
