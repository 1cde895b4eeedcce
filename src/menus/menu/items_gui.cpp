// The Items page: rows, use on the member, the floating result.
#include "menus/menu/items_gui.h"

#include "core/general.h"
#include "core/globals.h"
#include "core/items.h"
#include "core/texts.h"
#include "menus/menu/page_rows.h"
#include "menus/widgets/quantity_list.h"
#include "menus/widgets/widget.h"
#include "sprock/font.h"
#include "sprock/notifications.h"
#include "sprock/sprock.h"
#include "velk/globals.h"
#include "velk/instance.h"
#include "velk/special_number_step.h"
#include "velk/task.h"

namespace {

// The inventory of the running game instance; null when globals or the instance are missing.
velk::Inventory *party_inventory()
{
	return velk::globals && velk::globals->instance ? &velk::globals->instance->inventory : nullptr;
}

} // namespace

// make_hp_mp_page builds the header, list and layout; set_text then fills them and restores the
// swapped-from position.
Items_GUI::Items_GUI(int character, int top, int selected) : List_Page(character, PAGE_ITEMS)
{
	make_hp_mp_page(header_list_rows);
	set_text(top, selected);
}

Main_Menu_GUI *Items_GUI::make_page_for(int other, int top, int selected)
{
	return new Items_GUI(other, top, selected);
}

// Rows come from the inventory's items; some may be disabled, none are highlighted.
void Items_GUI::set_text(int top, int selected)
{
	set_status();
	set_hp_mp();
	if (list == nullptr) {
		return;
	}
	velk::Inventory *inventory = party_inventory();
	const std::vector<Object_Row> rows = inventory ? item_page_rows(inventory->get_all()) : std::vector<Object_Row>{};
	std::vector<std::pair<int, std::string>> items;
	std::vector<std::string> descriptions;
	std::vector<bool> disabled;
	row_slots.clear();
	for (const Object_Row &row : rows) {
		items.emplace_back(row.quantity, translate_name(row.name));
		descriptions.push_back(row.description);
		disabled.push_back(row.disabled);
		row_slots.push_back(row.slot);
	}
	auto *quantities = static_cast<Widget_Quantity_List *>(list);
	quantities->set_items(std::move(items));
	quantities->set_descriptions(std::move(descriptions));
	mark_rows(disabled, {}, text_no_items);
	restore_position(top, selected);
}

void Items_GUI::update()
{
	if (list != nullptr) {
		maybe_show_third_button_help();
		const int row = list->pressed();
		// Presses beyond the mapped rows are ignored.
		if (row >= 0 && static_cast<size_t>(row) < row_slots.size()) {
			use_row(row);
		}
	}
	Menu_GUI::update();
}

void Items_GUI::use_row(int row)
{
	Ferrowyn_Globals *g = game_globals();
	velk::Inventory *inventory = party_inventory();
	velk::Base_Stats *target = member_base();
	// Without globals, inventory or the member's stats nothing is used.
	if (g == nullptr || inventory == nullptr || target == nullptr) {
		return;
	}
	const int slot = row_slots[static_cast<size_t>(row)];
	const int id = inventory->get_all()[static_cast<size_t>(slot)].id;
	// Checked before the use, since using the item changes the target's stats.
	const bool takes_effect = item_takes_effect(id, *target);
	// A message the item opens (a scroll teaching a spell) darkens the page behind it.
	g->set_darken_screen_on_next_dialogue(true);
	// amount is what the use reports; it feeds the floating number.
	const int amount = inventory->use(slot, target);
	// Reset right after, so only a dialogue opened by this use is darkened.
	g->set_darken_screen_on_next_dialogue(false);
	show_use_number(amount, id);
	if (!takes_effect) {
		// The item is spent all the same: the player is told so.
		tav::gfx::add_notification(velk::translate(text_item_had_no_effect));
	}
	// Rebuilds because the slot may have emptied and the member's status, HP and MP may have
	// changed.
	set_text(-1, -1);
}

// Just right of the status text: the portrait's right edge plus the status width plus one tile,
// shifted by the page offset; portrait at x 4 and 16 wide, status 30 wide, tile 16 gives x 66 plus
// offset.
tav::util::Point<int> Items_GUI::use_number_position() const
{
	// Without a portrait or status label the number starts at the origin.
	if (portrait == nullptr || status_label == nullptr) {
		return {0, 0};
	}
	const int status_width =
		tav::sprock::font ? tav::sprock::font->get_text_width(status_label->get_text(), true) : 0;
	const tav::util::Point<float> offset = get_offset();
	return {static_cast<int>(portrait->get_x() + portrait->get_width() + status_width + tav::sprock::tile_size + offset.x),
		static_cast<int>(portrait->get_y() + offset.y)};
}

void Items_GUI::show_use_number(int amount, int item_id)
{
	SDL_Color colour, shadow;
	std::string text;
	get_use_item_info(amount, item_id, colour, shadow, text);
	velk::Game *menu = velk::globals ? velk::globals->menu_game : nullptr;
	// A fully transparent colour and shadow means there is nothing to show; without the menu game
	// there is nowhere to show it.
	if ((colour.a == 0 && shadow.a == 0) || menu == nullptr) {
		return;
	}
	// The number runs as a step of a new task in the menu game, rising from use_number_position.
	velk::Task *task = new_task_in(menu);
	task->get_steps().push_back(new velk::Special_Number_Step(colour, shadow, text, use_number_position(),
		velk::Special_Number_Step::MOVEMENT_RISE, task, true));
}
