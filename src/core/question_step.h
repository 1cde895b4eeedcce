// A question: a dialogue box at the top, then a small list of answers below it; the waiting step
// is told once the player has picked one and reads it with get_choice().
#pragma once

#include <string>
#include <vector>

#include "velk/globals.h"
#include "velk/step.h"

class Dialogue_Step;

class Question_Step : public velk::Step {
public:
	Question_Step(std::vector<std::string> choices, velk::Task *task);
	~Question_Step() override;

	// True until an answer was chosen.
	bool run() override;
	// The box has shown its last page: the answer list opens below it.
	void done_signal(velk::Step *step) override;

	// The chosen answer's index, -1 before.
	int get_choice() const { return choice; }
	// Chooses as the answer list would: closes the box and tells the waiting steps.
	void set_choice(int index);

private:
	int choice = -1;
	std::vector<std::string> choices;
	velk::Step_Handle<Dialogue_Step> dialogue;
	bool done = false;
};

// The answers of a yes-or-no question (text ids), and the two translated, Yes first.
constexpr int text_yes = 1729;
constexpr int text_no = 1730;
std::vector<std::string> yes_no_answers();

// Asks in the battle game when one exists, else in the area game; monitor (may be null) is told
// once an answer was picked.
void do_question(std::string tag, std::string text, velk::Dialogue_Type type, std::vector<std::string> choices,
	velk::Step *monitor);
