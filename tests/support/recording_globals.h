// Engine globals for tests: answers the game's hooks and records what the engine asked of them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "velk/globals.h"

namespace test {

class Recording_Globals : public velk::Globals {
public:
	struct Dialogue {
		std::string tag;
		std::string text;
		velk::Dialogue_Type type;
		velk::Dialogue_Position position;
		velk::Step *monitor;
	};
	struct Question {
		std::string text;
		bool back_cancels;
		bool yes_selected;
		void (*callback)(void *);
		void *data;
	};

	bool add_title_gui() override;
	void do_dialogue(std::string tag, std::string text, velk::Dialogue_Type type, velk::Dialogue_Position position,
		velk::Step *monitor) override;
	bool dialogue_active(velk::Game *game, bool only_started) override;
	void add_yes_no_gui(std::string text, bool back_cancels, bool yes_selected, void (*callback)(void *),
		void *data) override;
	bool can_walk() override { return walkable; }
	bool title_gui_is_top() override { return title_on_top; }
	void loop() override { loops++; }

	// A saved-game instance of a new game, as the title screen makes one.
	void start_new_game();
	// Answers the last question asked, as its screen would.
	void answer_question(bool yes, bool cancelled = false);

	// What add_title_gui returns; the number of times it was asked.
	bool title_available = true;
	int title_requests = 0;
	bool walkable = false;
	bool title_on_top = false;
	int loops = 0;
	std::vector<Dialogue> dialogues;
	// Called with each dialogue after it is recorded (to show it, for instance); none by default.
	std::function<void(const Dialogue &)> on_dialogue;
	std::vector<Question> questions;
};

// Makes a Recording_Globals the engine's globals for the life of the object.
class Globals_Scope {
public:
	Globals_Scope();
	~Globals_Scope();
	Globals_Scope(const Globals_Scope &) = delete;
	Globals_Scope &operator=(const Globals_Scope &) = delete;

	Recording_Globals &operator*() { return *globals; }
	Recording_Globals *operator->() { return globals; }

private:
	Recording_Globals *globals;
};

} // namespace test
