// The in-game menu's pages and what they share: the page order with its captions and hotkeys (in
// every language, the letter coloured in the caption), the moves between neighbouring pages, the
// character swap, the settings button, on-screen buttons 3 and 4 and the page window.
//
// Every page derives from Main_Menu_GUI and says which page it is; the moves, hotkeys and swap are
// handled here from the tables below, so a page only adds its own widgets and reactions.
#pragma once

#include <string>

#include "menus/menu/menu_gui.h"

class Widget_Window;

// The page order, left to right.
enum Menu_Page {
	PAGE_NONE = -1,
	PAGE_MAP = 0,
	PAGE_PROGRESS,
	PAGE_STATS,
	PAGE_ITEMS,
	PAGE_SPELLS,
	PAGE_WEAPONS,
	PAGE_ARMOUR,
	PAGE_VAMPIRES,
	PAGE_DISCARD,
	NUM_MENU_PAGES
};

// ---- the tables, open to tests ----
// "Map", "Progress", ... ; "" for PAGE_NONE or anything else.
std::string menu_name(int page);
// The caption's text id.
int menu_caption_id(int page);
// The page's hotkey letter before translation (a lower-case key code).
int menu_hotkey(int page);
// The letter used in the language ("French", "Spanish", "Brazilian" replace some).
int translated_hotkey(const std::string &language, int letter);
// The page left or right of page, skipping Spells without spells in the party and Vampires without
// a vampire ability; PAGE_NONE at either end.
int menu_neighbour(int page, bool left, bool party_has_spells, bool has_vampires);
// Whether the page can be opened now (Spells and Vampires need something to show).
bool menu_page_available(int page, bool party_has_spells, bool has_vampires);
// Pages made for one member that have a version for the other (the swap key works on them).
bool menu_page_swaps(int page);

// Live game facts the tables take.
bool party_has_spells();
bool instance_has_vampires();

class Main_Menu_GUI;
// A new page of the kind for the member (the list pages start at their first row).
Main_Menu_GUI *make_menu_page(int page, int character);

class Main_Menu_GUI : public Menu_GUI {
public:
	Main_Menu_GUI(int character, int page);
	// Closing the menu (no change pending) hides on-screen buttons 3 and 4.
	~Main_Menu_GUI() override;

	// Ignored while a dialogue is open; then the swap, the moves, the hotkeys, the settings
	// button, and the frame's keys.
	void handle_event(WULX_Event *event) override;
	// Shows on-screen button 4 again once the settings opened from here have closed.
	void update_background() override;
	// The caption (top right) and the settings button.
	void draw_fore() override;

	int get_page() const { return page; }
	// The caption with its hotkey letter coloured.
	std::string get_caption() const;
	static int get_translated_hotkey(int letter);
	// Marks the first letter of text equal to the key's name: "|14" before, "|0E" on it, "|14" after.
	// A key bound to an action marks nothing.
	static std::string add_hotkey(std::string text, int key);
	// True when hotkey is no bound key and key equals it.
	static bool is_key(int key, int hotkey);
	// True when to lies left of from in the page order (a screen that is no page counts as -1).
	static bool is_left(const Main_Menu_GUI *from, const Main_Menu_GUI *to);
	// The settings button: shown, where, and whether a pointer at (x, y) hits it.
	static bool settings_button_shown();
	// Where the settings button is drawn (an empty box without its image).
	static tav::util::Rectangle<int> settings_button_box();
	static bool settings_button_hit(float x, float y);
	// Once per saved game, on a list page: a message naming the third button, which shows a row's
	// description. Nothing while a change is pending.
	void maybe_show_third_button_help();
	// The message's text for the way the player plays now (pad, on-screen controller or keys).
	static std::string third_button_help_text();

protected:
	bool shows_swap_hint() const override;
	// The other member's version of this page (list pages pass their scroll position).
	virtual Main_Menu_GUI *make_swap_page();
	// The page window: 94 % of the screen, centred; the layout is made on it by finish_layout.
	Widget_Window *make_page_window();
	void finish_layout(Widget_Window *window);

	int page;

private:
	bool handle_swap(WULX_Event *event);
	bool handle_move(WULX_Event *event);
	bool handle_hotkey(WULX_Event *event);
	void draw_caption();
	void draw_settings_button();

	bool settings_seen = false;
};
