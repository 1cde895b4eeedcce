// The Vampires page: rows and the selected ability's costs.
#include "menus/menu/vampires_gui.h"

#include <string>
#include <utility>
#include <vector>

#include "battle/spells.h"
#include "core/globals.h"
#include "core/instance.h"
#include "menus/widgets/row_lists.h"
#include "menus/widgets/widget.h"
#include "sprock/sprock.h"
#include "velk/globals.h"

namespace {

// There are two cost-caption text ids, and the list shows four rows at a time.
constexpr int text_first_cost = 1498;
constexpr int text_second_cost = 1499;
constexpr int vampire_list_rows = 4;

// Returns an empty list when the game globals or the game instance are missing, which leaves the
// page with no rows.
std::vector<std::string> abilities()
{
	Ferrowyn_Globals *g = game_globals();
	Ferrowyn_Globals::Instance *instance = g ? g->game_instance() : nullptr;
	return instance ? instance->get_vampires() : std::vector<std::string>{};
}

Widget_Label *label(const std::string &text, int padding_left, bool breaks_line)
{
	auto *l = new Widget_Label(text, -1, false);
	l->set_padding_left(padding_left);
	l->set_break_line(breaks_line);
	return l;
}

} // namespace

// Both page arrows are shown. The cost row, with captions beside values, is built before the list
// is added.
Vampires_GUI::Vampires_GUI(int character) : List_Page(character, PAGE_VAMPIRES)
{
	left_arrow = true;
	right_arrow = true;
	auto *row = new Widget(WULX_Widget::FIT_Y, 1.0f);
	row->set_padding_top(3);
	row->set_parent(window);
	auto *captions = new Widget();
	captions->set_break_line(true);
	captions->set_parent(row);
	label(velk::translate(text_first_cost), 3, false)->set_parent(captions);
	label(velk::translate(text_second_cost), 3, true)->set_parent(captions);
	auto *values = new Widget();
	values->set_parent(row);
	first_value = label("", 5, false);
	first_value->set_parent(values);
	second_value = label("", 5, true);
	second_value->set_parent(values);
	add_list(new Widget_Vampire_List(1.0f, list_height(vampire_list_rows)), vampire_list_rows, 0);
	// The captions grow long in some languages, so their values would reach under the caption.
	keep_clear_of_corner(row);
	finish_page();
	set_text();
}

// top and selected are ignored, so the new page opens with its own list position.
Main_Menu_GUI *Vampires_GUI::make_page_for(int other, int, int)
{
	return new Vampires_GUI(other);
}

void Vampires_GUI::set_text()
{
	// Nothing is filled before add_list has created the list.
	if (list == nullptr) {
		return;
	}
	std::vector<std::pair<std::string, std::string>> rows;
	for (const std::string &name : abilities()) {
		// Each row pairs the ability's cost text with its name.
		rows.emplace_back(spells::vampire_cost_text(name), name);
	}
	// Every row is marked disabled through mark_rows.
	const std::vector<bool> disabled(rows.size(), true);
	static_cast<Widget_Vampire_List *>(list)->set_items(std::move(rows));
	mark_rows(disabled, {}, 0);
	show_costs();
}

void Vampires_GUI::update()
{
	// Called every frame, so the two cost labels follow the list selection as it moves.
	show_costs();
	Menu_GUI::update();
}

void Vampires_GUI::show_costs()
{
	// Re-reads the abilities on each call. With no selection, or one past the end of the list, the
	// labels keep their previous text.
	const std::vector<std::string> names = abilities();
	const int selected = list ? list->get_selected() : -1;
	if (selected >= 0 && static_cast<size_t>(selected) < names.size()) {
		const spells::Vampire_Cost cost = spells::vampire_cost(names[static_cast<size_t>(selected)]);
		first_value->set_text(std::to_string(cost.hp));
		second_value->set_text(std::to_string(cost.mp));
	}
}
