// A shop of one kind of object (items, weapons or armour): a buy page listing the wares with their
// prices and a sell page listing what the party holds of that kind, one party member at a time.
//
// An area script opens a shop with velk::Shop_Step and wares made by make_ware; the area game's
// create_shop makes the Shop_Game, which shows the pages until the last one closes. Left and right
// turn between the buy and the sell page, the swap key shows the other member (weapon and armour
// pages compare that member's attack or defence), and choosing a row asks how many and then for a
// confirmation.
#pragma once

#include <vector>

#include "menus/menu/menu_gui.h"
#include "velk/game.h"
#include "velk/inventory.h"

class Widget_Window;
class Widget_Image;
class Widget_Label;
class Widget_Quantity_List;

// A ware for a shop's list: the object of the type and id, its quantity field holding the price.
velk::Object make_ware(velk::Object_Type type, int id, int price);

// The game in the engine's shop slot while a shop is open.
class Shop_Game : public velk::Game {
public:
	Shop_Game(velk::Object_Type type, std::vector<velk::Object> wares);
	// Shop pages still on the stack are told to close.
	~Shop_Game() override;

	// Opens the first member's buy page.
	bool start() override;
	// False once no screen is left: the area game's pause ends.
	bool run() override;
	void draw() override { velk::Game::draw(); }
	void draw_fore() override { velk::Game::draw_fore(); }

private:
	velk::Object_Type type;
	std::vector<velk::Object> wares;
};

class Shop_GUI : public Menu_GUI {
public:
	// top and selected restore the list's position (-1 and -1 leave its defaults).
	Shop_GUI(int character, int top, int selected, bool buying, velk::Object_Type type,
		std::vector<velk::Object> wares);
	// Hides on-screen button 3 unless another shop page takes over.
	~Shop_GUI() override;

	void handle_event(WULX_Event *event) override;
	void update() override;
	void draw_fore() override;

	// Refreshes the header and rebuilds the list, keeping top and selected when both are >= 0.
	void set_text(int top, int selected);
	// Starts the buy or sell flow for the selected row.
	void confirm();
	void layout();

	bool is_buying() const { return buying; }
	velk::Object_Type get_type() const { return type; }
	// Null once the page has nothing to list.
	Widget_Quantity_List *get_list() const { return list; }
	// The label shown instead of the list when there is nothing to list; null otherwise.
	Widget_Label *get_empty_label() const { return empty_label; }
	Widget_Label *get_value1_label() const { return value1_label; }
	Widget_Label *get_value2_label() const { return value2_label; }
	Widget_Label *get_gold_label() const { return gold_label; }
	// The bag slot of each sell-page row.
	const std::vector<int> &get_row_slots() const { return row_slots; }
	// The page's name, drawn top right.
	std::string page_name() const;

private:
	void build_header(WULX_Widget *window);
	void fill_list(const std::vector<velk::Object> &rows, int top, int selected);
	void show_nothing_to_list();
	void update_comparison();
	// The object of the selected row, null without one.
	const velk::Object *selected_object() const;

	std::vector<int> row_slots;
	bool buying;
	velk::Object_Type type;
	std::vector<velk::Object> wares;
	Widget_Window *window = nullptr;
	Widget_Image *portrait = nullptr;
	Widget_Label *status_label = nullptr;
	Widget_Label *caption1_label = nullptr;
	Widget_Label *caption2_label = nullptr;
	Widget_Label *value1_label = nullptr;
	Widget_Label *value2_label = nullptr;
	Widget_Label *gold_label = nullptr;
	Widget_Quantity_List *list = nullptr;
	Widget_Label *empty_label = nullptr;
};
