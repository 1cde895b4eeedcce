// What the Weapons and Armour pages share: the party's weapons (or armour) with the member's worn
// piece highlighted and the only copy worn by the other member disabled; a chosen piece is put on
// (the worn one taken off), and the header compares the member's total with the selected piece's.
#pragma once

#include "menus/menu/list_page.h"
#include "velk/inventory.h"

class Equipment_Page : public List_Page {
public:
	void update() override;
	// Refreshes the header (status, worn piece) and the rows from the live game.
	void set_text(int top, int selected);

protected:
	Equipment_Page(int character, int top, int selected, int page, velk::Object_Type type);

private:
	int worn_id() const;
	// Puts the piece on, or takes it off when it is the worn one.
	void wear(int id);
	void show_comparison();

	velk::Object_Type type;
};
