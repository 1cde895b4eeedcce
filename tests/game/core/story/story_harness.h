// The story steps in the whole engine: a small map whose party is drawn with the game's sprites,
// the game's saved instance, item table and English texts, dialogue boxes shown as the game shows
// them, and a script of beats that presses keys through SDL's queue.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/instance.h"
#include "engine_harness.h"
#include "harness_map.h"
#include "velk/area_game.h"

namespace story_test {

// Party members are sailors wearing their own sprite ("Wren" wears "wren"), as on the game's
// ship; stored entities of the game's kinds come back as those kinds.
class Story_Area_Game : public test::Square_Area_Game {
public:
	velk::Map_Entity *create_player(const std::string &name) override;
	velk::Map_Entity *create_entity(const std::string &type, tav::util::JSON::Node *node) override;
};

// Copies built data (files or folders, relative to the data root) into the harness's data folder.
void copy_built_data(const std::vector<std::string> &paths);

// From a harness action: the game on the rows with the party, the game's saved instance in place
// of the harness's, the item table, the English texts and every dialogue shown as a real box.
Story_Area_Game *start_story_game(test::Engine_Harness &harness, const std::vector<std::string> &rows,
	const std::vector<test::Party_Member> &party);

Ferrowyn_Globals::Instance *instance();

// One beat of a scripted run, named in the list of beats run: once ready() holds, act() runs and the next
// beat begins.
struct Named_Beat {
	std::string name;
	std::function<bool()> ready;
	std::function<void()> act;
};

// Runs the beats in order from the first loop iterations on, at least a few ticks apart; the
// window closes after the last one or after ticks logic ticks. The names of the beats run.
std::vector<std::string> run_beats(test::Engine_Harness &harness, std::vector<Named_Beat> beats, std::int64_t ticks);

// Waits until the question's answers show (paging its box with the action key), then picks the
// answer with the down and action keys.
Named_Beat answer(int choice);
// Reads every box that opens (the action key) until done() holds; a question that comes up is
// answered with the given answer and counted in *questions (may be null).
Named_Beat read_boxes_until(std::string name, std::function<bool()> done, int answer_to_questions = 0,
	int *questions = nullptr);
// A beat that acts at once.
Named_Beat act(std::string name, std::function<void()> action);

// The ticks run so far.
std::int64_t now();
// Whether a dialogue box runs in the area game.
bool box_open();

// Whether a question waits for its answer.
bool question_waiting();
// The built English text of the id, read from the data file.
std::string english(int id);

// The texts of every box seen open in the area game during the last run_beats, in the order they
// opened (a box the question steps show too).
const std::vector<std::string> &boxes_seen();

// The texts of the dialogues the game showed so far.
std::vector<std::string> shown_texts();

} // namespace story_test
