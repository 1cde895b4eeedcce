// The engine demo's globals: the title screen, dialogue boxes and yes/no questions the
// engine asks the game for, drawn plainly with the main font.
#pragma once

#include <string>

#include "velk/globals.h"

namespace demo {

class Title_GUI;

class Demo_Globals : public velk::Globals {
public:
	Demo_Globals();

	bool add_title_gui() override;
	void do_dialogue(std::string tag, std::string text, velk::Dialogue_Type type, velk::Dialogue_Position position,
		velk::Step *monitor) override;
	bool dialogue_active(velk::Game *game, bool only_started) override;
	void add_yes_no_gui(std::string text, bool back_cancels, bool yes_selected, void (*callback)(void *),
		void *data) override;
	bool can_walk() override;
	bool title_gui_is_top() override;

	// The title screen's choice: leave the title for a new game. False when the demo has
	// nothing to play yet.
	bool start_new_game();
	// The title screen's Continue: the game saved in the slot file, the party where it stood.
	// False (with a message) when there is no saved game or it cannot be read.
	bool continue_game();
	// The title screen's other choice: the program ends once the title has closed.
	void choose_quit() { quit_chosen = true; }

private:
	Title_GUI *title = nullptr;
	bool quit_chosen = false;
};

// The demo's one save slot, in the settings folder.
std::string save_slot_path();

// Demo texts in text/<language>.utf8.
constexpr int text_load_failed = 9007;
constexpr int text_saved = 9008;
constexpr int text_not_saved = 9009;

// Palette entries with fixed roles (gfx/palettes/palette.gpl).
SDL_Color palette_colour(int index);
constexpr int text_white = 20;
constexpr int window_ink = 24;
constexpr int outline_black = 27;
constexpr int night = 8;
constexpr int gold = 11;
constexpr int jade = 14;

} // namespace demo
