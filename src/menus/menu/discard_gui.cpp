// The Discard page: rows, the number chooser and the removal.
#include "menus/menu/discard_gui.h"

#include <algorithm>
#include <memory>

#include "core/general.h"
#include "core/globals.h"
#include "core/texts.h"
#include "menus/battle_lists.h"
#include "menus/dialogs.h"
#include "menus/menu/page_rows.h"
#include "menus/widgets/quantity_list.h"
#include "sprock/util.h"
#include "sprock/sprock.h"
#include "velk/globals.h"
#include "velk/instance.h"

namespace {

// Text id of the chooser's question, passed through velk::translate.
constexpr int text_how_many = 1500;
// The list shows five rows and, through list_padding_top, sits padded five below what stands above
// it.
constexpr int discard_list_rows = 5;
constexpr int list_padding_top = 5;

} // namespace

// Only the left arrow is shown; the list is kept clear of the caption and the settings button
// before layout, then filled.
Discard_GUI::Discard_GUI(int character) : List_Page(character, PAGE_DISCARD)
{
	left_arrow = true;
	right_arrow = false;
	add_list(new Widget_Quantity_List(1.0f, list_height(discard_list_rows)), discard_list_rows,
		list_padding_top);
	// Must come before finish_page, so the layout and the bar check see the final paddings.
	keep_clear_of_corner(list);
	finish_page();
	set_text();
}

Main_Menu_GUI *Discard_GUI::make_page_for(int other, int, int)
{
	return new Discard_GUI(other);
}

void Discard_GUI::set_text()
{
	// Once an empty inventory has replaced the list with the no-items label, there is nothing to
	// refill.
	if (list == nullptr) {
		return;
	}
	velk::Globals::Instance *game = saved_game();
	const std::vector<Object_Row> rows =
		game ? discard_page_rows(game->inventory.get_all(), game->players) : std::vector<Object_Row>{};
	std::vector<std::pair<int, std::string>> items;
	std::vector<std::string> descriptions;
	std::vector<bool> highlighted;
	// row_slots maps each shown row back to its inventory slot, so a press finds the right slot
	// even where rows skip slots.
	row_slots.clear();
	for (const Object_Row &row : rows) {
		items.emplace_back(row.quantity, translate_name(row.name));
		descriptions.push_back(row.description);
		highlighted.push_back(row.highlighted);
		row_slots.push_back(row.slot);
	}
	auto *quantities = static_cast<Widget_Quantity_List *>(list);
	quantities->set_items(std::move(items));
	quantities->set_descriptions(std::move(descriptions));
	// No row is disabled here; with zero rows mark_rows swaps the list for the no-items label.
	mark_rows({}, highlighted, text_no_items);
}

void Discard_GUI::update()
{
	if (list != nullptr) {
		maybe_show_third_button_help();
		const int row = list->pressed();
		velk::Globals::Instance *game = saved_game();
		// A press outside the mapped rows, or with no saved game, is ignored.
		if (row >= 0 && static_cast<size_t>(row) < row_slots.size() && game != nullptr) {
			const int slot = row_slots[static_cast<size_t>(row)];
			const int quantity = game->inventory.get_all()[static_cast<size_t>(slot)].quantity;
			auto data = std::make_unique<Discard_Data>(Discard_Data{this, slot});
			// The chooser gets quantity + 1 values so that 0 through all held can be picked: 3
			// held gives 0, 1, 2 or 3.
			auto *chooser = new Get_Number_GUI(velk::translate(text_how_many), quantity + 1, 0, discard_callback,
				data.get());
			// Ownership moves to the chooser after data.get() was handed over, so the pointer
			// stays valid for the callback and is freed with the chooser whether or not it
			// answers.
			chooser->own_callback_data(std::move(data));
			tav::sprock::guis.push_back(chooser);
		}
	}
	Menu_GUI::update();
}

void Discard_GUI::discard_callback(void *record)
{
	const auto *result = static_cast<const Number_Result *>(record);
	const auto *data = static_cast<const Discard_Data *>(result->callback_data);
	velk::Globals::Instance *game = saved_game();
	// 0 and -1 keep everything; missing data or no saved game also does nothing.
	if (result->number <= 0 || data == nullptr || game == nullptr) {
		return;
	}
	// The slot is checked against the inventory's size before removal; a bad slot is reported and
	// nothing is removed.
	if (data->slot < 0 || data->slot >= velk::Inventory::num_slots) {
		tav::util::errormsg("Discard from slot %d, which does not exist.\n", data->slot);
		return;
	}
	game->inventory.remove(data->slot, result->number);
	// The page that pushed the chooser rebuilds its rows, so new counts and emptied slots show.
	data->page->set_text();
}
