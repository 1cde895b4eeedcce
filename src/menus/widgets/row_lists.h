// The lists that only change what a row shows: vampire abilities with their costs, save-game
// summaries, control bindings and spell targets with small portraits.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "menus/widgets/list.h"

namespace tav::gfx {
class Image;
}

// Rows of an ability name after its cost text.
class Widget_Vampire_List : public Widget_List {
public:
	Widget_Vampire_List(int w, int h) : Widget_List(w, h) {}
	Widget_Vampire_List(float w, float h) : Widget_List(w, h) {}
	Widget_Vampire_List(int w, float h) : Widget_List(w, h) {}
	Widget_Vampire_List(float w, int h) : Widget_List(w, h) {}

	// Pairs of cost text and English ability name; the names are shown translated.
	void set_items(std::vector<std::pair<std::string, std::string>> rows);
	void draw_row(int index, SDL_Color text_colour, SDL_Color shadow_colour, int y) override;

private:
	std::vector<std::string> cost_texts;
	int cost_width = 1;
};

// Save-slot rows: a summary text with the members' portraits and numbers, or the empty or
// damaged slot's text. Drawn on its own panel, without a scroll bar.
class Widget_Save_Game_List : public Widget_List {
public:
	// The numbers of a row: (-1, any) an empty slot, (any, -2) a damaged one, (n, -3) a save
	// made before the second member joined.
	static constexpr int empty_slot = -1;
	static constexpr int corrupt_slot = -2;
	static constexpr int no_member = -3;

	Widget_Save_Game_List(int w, int h) : Widget_List(w, h) { show_scrollbar = false; }
	Widget_Save_Game_List(float w, float h) : Widget_List(w, h) { show_scrollbar = false; }
	Widget_Save_Game_List(int w, float h) : Widget_List(w, h) { show_scrollbar = false; }
	Widget_Save_Game_List(float w, int h) : Widget_List(w, h) { show_scrollbar = false; }

	void set_items(std::vector<std::string> rows, std::vector<std::pair<int, int>> numbers);
	void draw() override;
	void draw_row(int index, SDL_Color text_colour, SDL_Color shadow_colour, int y) override;

private:
	std::vector<std::pair<int, int>> numbers;
};

// Rows of an action's name and its binding, right-aligned.
class Widget_Controls_List : public Widget_List {
public:
	Widget_Controls_List(int w, int h) : Widget_List(w, h) {}
	Widget_Controls_List(float w, float h) : Widget_List(w, h) {}
	Widget_Controls_List(int w, float h) : Widget_List(w, h) {}
	Widget_Controls_List(float w, int h) : Widget_List(w, h) {}

	// English action names (shown translated) and the binding texts.
	void set_items(std::vector<std::string> names, std::vector<std::string> bindings);
	// The binding text a row shows.
	std::string get_binding(int index) const { return bindings.at(static_cast<size_t>(index)); }
	void draw_row(int index, SDL_Color text_colour, SDL_Color shadow_colour, int y) override;

private:
	std::vector<std::string> bindings;
};

// Party members to aim a spell at, each with a small portrait; any other row (the whole party)
// shows both portraits.
class Widget_Spell_Target_List : public Widget_List {
public:
	Widget_Spell_Target_List(float w, int h);
	void draw_row(int index, SDL_Color text_colour, SDL_Color shadow_colour, int y) override;

private:
	// Member name (current language) to portrait; the images belong to the game's globals.
	std::map<std::string, tav::gfx::Image *> portraits;
};
