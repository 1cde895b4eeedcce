// The Weapons and Armour pages' rows, equipping and comparison label.
#include "menus/menu/equipment_page.h"

#include "core/general.h"
#include "core/globals.h"
#include "menus/menu/page_rows.h"
#include "menus/shop_rules.h"
#include "menus/widgets/quantity_list.h"
#include "menus/widgets/widget.h"
#include "sprock/sprock.h"
#include "velk/globals.h"
#include "velk/instance.h"
#include "velk/stats.h"

namespace {

// Text ids for the header's two captions and the empty-list message, one set per object type.
struct Texts {
	int worn_caption;
	int total_caption;
	int empty;
};

constexpr Texts weapon_texts = {1492, 1347, 1494};
constexpr Texts armour_texts = {1495, 1496, 1497};

// Any type other than weapon gets the armour texts.
const Texts &texts_for(velk::Object_Type type)
{
	return type == velk::OBJECT_WEAPON ? weapon_texts : armour_texts;
}

// The translated name of the object with that id and type; empty when the object interface is not
// up or the object has no name.
std::string object_name(velk::Object_Type type, int id)
{
	if (velk::globals == nullptr || velk::globals->object_interface == nullptr) {
		return "";
	}
	const std::string name = velk::globals->object_interface->make_object(type, id, 1).name;
	return name.empty() ? "" : translate_name(name);
}

} // namespace

// Captions come from the type; the list fills header_list_rows under the header, and the first
// fill restores the position carried over from a swap.
Equipment_Page::Equipment_Page(int character, int top, int selected, int page, velk::Object_Type type)
	: List_Page(character, page), type(type)
{
	left_arrow = true;
	right_arrow = true;
	make_header(texts_for(type).worn_caption, texts_for(type).total_caption);
	add_list(new Widget_Quantity_List(1.0f, list_height(header_list_rows)), header_list_rows, 0);
	finish_page();
	set_text(top, selected);
}

// Id of the piece the page's member wears; 0 without stats.
int Equipment_Page::worn_id() const
{
	if (stats == nullptr) {
		return 0;
	}
	return type == velk::OBJECT_WEAPON ? stats->weapon.id : stats->armour.id;
}

void Equipment_Page::set_text(int top, int selected)
{
	set_status();
	first_value->set_text(object_name(type, worn_id()));
	// With the list replaced by the empty label, only the comparison is refreshed.
	if (list == nullptr) {
		show_comparison();
		return;
	}
	velk::Globals::Instance *game = saved_game();
	const std::vector<Object_Row> rows = game
		? equipment_page_rows(type, game->inventory.get_all(), game->players, character)
		: std::vector<Object_Row>{};
	std::vector<std::pair<int, std::string>> items;
	std::vector<std::string> descriptions;
	std::vector<bool> disabled, highlighted;
	row_slots.clear();
	for (const Object_Row &row : rows) {
		items.emplace_back(row.quantity, translate_name(row.name));
		descriptions.push_back(row.description);
		disabled.push_back(row.disabled);
		highlighted.push_back(row.highlighted);
		row_slots.push_back(row.slot);
	}
	auto *quantities = static_cast<Widget_Quantity_List *>(list);
	quantities->set_items(std::move(items));
	quantities->set_descriptions(std::move(descriptions));
	mark_rows(disabled, highlighted, texts_for(type).empty);
	// restore_position ignores -1, so after a wear the list stays where mark_rows clamped it.
	restore_position(top, selected);
	show_comparison();
}

void Equipment_Page::wear(int id)
{
	if (stats == nullptr) {
		return;
	}
	// Choosing the worn piece takes it off: default-constructed stats replace it.
	const bool off = id == worn_id();
	if (type == velk::OBJECT_WEAPON) {
		stats->weapon = off ? velk::Weapon_Stats() : velk::Weapon_Stats(id);
	}
	else {
		stats->armour = off ? velk::Armour_Stats() : velk::Armour_Stats(id);
	}
	// Rebuilds with -1, -1, since the worn highlight and the disabled rows may have changed.
	set_text(-1, -1);
}

void Equipment_Page::show_comparison()
{
	// current is the member's total now; a selected row whose piece differs from the worn one
	// shows it against the total that piece would give.
	const int current = stats ? equipped_total(*stats, type) : 0;
	velk::Globals::Instance *game = saved_game();
	const int selected = list ? list->get_selected() : -1;
	if (list != nullptr && game != nullptr && selected >= 0 && static_cast<size_t>(selected) < row_slots.size()) {
		const int id = game->inventory.get_all()[static_cast<size_t>(row_slots[static_cast<size_t>(selected)])].id;
		// Selecting the worn piece, or having no valid selection, shows only the current total.
		if (id != worn_id()) {
			second_value->set_text(comparison_text(current, stats ? total_with(*stats, type, id) : 0));
			return;
		}
	}
	second_value->set_text(std::to_string(current));
}

void Equipment_Page::update()
{
	if (list != nullptr) {
		maybe_show_third_button_help();
		const int row = list->pressed();
		velk::Globals::Instance *game = saved_game();
		if (row >= 0 && static_cast<size_t>(row) < row_slots.size() && game != nullptr) {
			wear(game->inventory.get_all()[static_cast<size_t>(row_slots[static_cast<size_t>(row)])].id);
		}
	}
	// Runs every frame, so moving the selection updates the comparison at once.
	show_comparison();
	Menu_GUI::update();
}
