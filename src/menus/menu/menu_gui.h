// The paged menu frame: the screen every page of the in-game menu (and the shop's pages) is built on.
//
// A page shows one party member. The frame draws the gradient behind the page, slides to a
// neighbouring page or swaps two cards for the other member (250 ms on the game clock, then the new
// page replaces this one on the stack), draws the bottom bar (blinking page arrows, the swap hint
// with both mini portraits) and turns clicks on the bar into the left, swap and right keys. The back
// binding leaves the menu; the settings key opens the settings.
#pragma once

#include <string>

#include "sprock/geometry.h"
#include "sprock/gui.h"
#include "velk/clock.h"

namespace velk {
class Player_Stats;
}

// How far a change has run at game-clock time now: 0 at start, 1 after 250 ms (may exceed 1).
float menu_change_progress(velk::Ticks start, velk::Ticks now);

// Where a page's caption (the engine's bold font, top right) is drawn on the screen.
tav::util::Rectangle<int> menu_caption_box(const std::string &caption);

class Menu_GUI : public tav::gui::GUI {
public:
	static constexpr int change_ms = 250;

	explicit Menu_GUI(int character);
	// Pages requested but never pushed are deleted here.
	~Menu_GUI() override;

	void handle_event(WULX_Event *event) override;
	void update() override;
	void draw() override;
	void draw_fore() override;
	void resize(tav::util::Size<int> new_size) override;

	// Hands over to the other member's page (ownership passes to the frame), with the widget sound.
	void set_next_character_gui(Menu_GUI *gui, bool left);
	// Hands over to another page: it slides in from the left when left is true.
	void set_next_gui(Menu_GUI *gui, bool left);
	// True while a slide or a swap runs.
	bool change_pending() const { return next_gui != nullptr || next_character_gui != nullptr; }
	Menu_GUI *get_next_gui() const { return next_gui; }
	Menu_GUI *get_next_character_gui() const { return next_character_gui; }
	bool is_exit_requested() const { return exit_requested; }
	// This page has pushed its successor (the menu goes on without it).
	bool was_handed_over() const { return handed_over; }

	// Where the page's tree is drawn on the screen.
	tav::util::Point<float> get_offset() const;
	// The name of the swap key (or pad button), followed by a space.
	std::string get_char_swap_text() const;
	int get_character() const { return character; }
	velk::Player_Stats *get_stats() const { return stats; }
	// The bar row's y, where the arrows and the swap hint are drawn.
	static int bar_line_y();
	// Where the bar's left or right page arrow is drawn (an empty box without the arrow image).
	static tav::util::Rectangle<int> arrow_box(bool left);
	// Where the swap hint (the swap key's name and both mini portraits) is drawn.
	tav::util::Rectangle<int> swap_hint_box() const;

	// Pages say which of the two page arrows the bar shows.
	bool left_arrow = true;
	bool right_arrow = true;

protected:
	// Pages on which the bar shows no swap hint (they have no other member's version).
	virtual bool shows_swap_hint() const { return true; }
	// Back asked for: closes the menu unless a change is pending. Always consumed.
	void request_back();
	// The settings key in this game (the game's own binding, F1 by default).
	static int settings_key();

	int character;
	velk::Player_Stats *stats = nullptr;

private:
	// Pointer events in page coordinates; true when a click on the bar was turned into a key.
	bool click_on_bar(WULX_Event *event);
	void draw_tree(tav::gui::GUI *page, float x, float y, float scale, bool darkened);
	void draw_swap(velk::Ticks now, float ox, float oy);
	void draw_slide(velk::Ticks now, float ox, float oy);
	void draw_arrows();
	void draw_swap_hint();

	Menu_GUI *next_character_gui = nullptr; // owned until pushed
	bool next_character_left = false;
	velk::Ticks next_character_start = 0;
	Menu_GUI *next_gui = nullptr; // owned until pushed
	bool next_gui_left = false;
	velk::Ticks next_gui_start = 0;
	bool exit_requested = false;
	bool handed_over = false;
};
