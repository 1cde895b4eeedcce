// The Spells page: rows, the target choice and the cast.
#include "menus/menu/spells_gui.h"

#include <memory>
#include <vector>

#include "core/general.h"
#include "menus/battle_lists.h"
#include "menus/dialogs.h"
#include "menus/menu/page_rows.h"
#include "menus/widgets/quantity_list.h"
#include "menus/widgets/row_lists.h"
#include "sprock/sprock.h"
#include "velk/globals.h"
#include "velk/instance.h"
#include "velk/spells.h"
#include "velk/stats.h"

namespace {

constexpr int text_not_enough_mp = 1488;
constexpr int text_everyone = 1489;
constexpr int text_cast_on = 1490;
constexpr int text_no_spells = 1491;
constexpr int target_list_height = 100;
constexpr int target_rows = 3;
constexpr int target_min_width = 150;
constexpr float target_margin = 0.03f;

velk::Spell_Interface *spell_rules()
{
	return velk::globals ? velk::globals->spell_interface.get() : nullptr;
}

std::vector<velk::Player_Stats> *party()
{
	return velk::globals && velk::globals->instance ? &velk::globals->instance->players : nullptr;
}

} // namespace

// top and selected restore the list's scroll and selection, so a rebuilt page keeps its place,
// whether it is the other member's version or the page after a cast.
Spells_GUI::Spells_GUI(int character, int top, int selected) : List_Page(character, PAGE_SPELLS)
{
	make_hp_mp_page(header_list_rows);
	set_text(top, selected);
}

// Builds the other member's version of this page with the same list position.
Main_Menu_GUI *Spells_GUI::make_page_for(int other, int top, int selected)
{
	return new Spells_GUI(other, top, selected);
}

void Spells_GUI::set_text(int top, int selected)
{
	set_status();
	set_hp_mp();
	// Status and HP/MP are refreshed even when there is no list.
	if (list == nullptr) {
		return;
	}
	velk::Spell_Interface *rules = spell_rules();
	const velk::Base_Stats *base = member_base();
	// With no spell rules or member stats, the list is empty and shows the no-spells text.
	const std::vector<Spell_Row> rows =
		rules && base ? spell_page_rows(*base, *rules) : std::vector<Spell_Row>{};
	std::vector<std::pair<int, std::string>> items;
	std::vector<bool> disabled;
	for (const Spell_Row &row : rows) {
		items.emplace_back(row.cost, translate_name(row.name));
		disabled.push_back(row.disabled);
	}
	// Each pair is the cost, shown as the quantity, and the translated name. Rows keep the
	// member's stored spell order, so a pressed row index maps back to base->spell.
	static_cast<Widget_Quantity_List *>(list)->set_items(std::move(items));
	mark_rows(disabled, {}, text_no_spells);
	restore_position(top, selected);
}

void Spells_GUI::update()
{
	velk::Base_Stats *base = member_base();
	velk::Spell_Interface *rules = spell_rules();
	if (list != nullptr && base != nullptr && rules != nullptr) {
		const int row = list->pressed();
		// The MP check is repeated here. When MP falls short, a notice opens instead of the target
		// box.
		if (row >= 0 && row < base->num_spells()) {
			const std::string spell = base->spell(row);
			if (base->mp < rules->get_cost(spell)) {
				tav::sprock::guis.push_back(
					new Notification_GUI(velk::translate(text_not_enough_mp), nullptr, nullptr, true));
			}
			else {
				choose_target(spell);
			}
		}
	}
	// Always reached, so page changes and back are still handled.
	Menu_GUI::update();
}

void Spells_GUI::choose_target(const std::string &spell)
{
	std::vector<velk::Player_Stats> *members = party();
	velk::Spell_Interface *rules = spell_rules();
	if (members == nullptr || rules == nullptr) {
		return;
	}
	// Choices 0 to n-1 are the party members in order. If the spell may hit several targets, an
	// Everyone entry takes index n.
	std::vector<std::string> choices;
	for (const velk::Player_Stats &member : *members) {
		choices.push_back(translate_name(member.name));
	}
	if (rules->can_multi(spell)) {
		choices.push_back(velk::translate(text_everyone));
	}
	// The record carries the spell, the caster and this page to the callback. The box takes
	// ownership of it, so it is freed with the box.
	auto data = std::make_unique<Spell_Cast_Data>(Spell_Cast_Data{spell, member_base(), this});
	auto *targets = new Widget_Spell_Target_List(1.0f, target_list_height);
	// Back closes the box without an answer; the box owns the record, so nothing is left behind.
	auto *box = new Positioned_Multiple_Choice_GUI(true, velk::translate(text_cast_on), choices, -2, 0, 0, 0, 0, 0, 0,
		target_margin, target_margin, spells_callback, data.get(), target_rows, target_min_width, true, 0.0f, targets);
	box->own_callback_data(std::move(data));
	box->resize(tav::sprock::screen_size);
	tav::sprock::guis.push_back(box);
}

// A negative choice, meaning no answer, does nothing. An index below the party size targets that
// member, and any higher one (the Everyone entry) targets all of them. The effect and sound are
// applied, the cost is taken from the caster's MP, and the page is rebuilt with -1, -1.
void Spells_GUI::spells_callback(void *record)
{
	const auto *result = static_cast<const Choice_Result *>(record);
	const auto *data = static_cast<const Spell_Cast_Data *>(result->callback_data);
	std::vector<velk::Player_Stats> *members = party();
	velk::Spell_Interface *rules = spell_rules();
	if (result->choice < 0 || data == nullptr || members == nullptr || rules == nullptr || data->caster == nullptr) {
		return;
	}
	std::vector<velk::Base_Stats *> targets;
	if (static_cast<size_t>(result->choice) < members->size()) {
		targets.push_back(&(*members)[static_cast<size_t>(result->choice)].base);
	}
	else {
		for (velk::Player_Stats &member : *members) {
			targets.push_back(&member.base);
		}
	}
	rules->use(data->spell, targets, 1.0f);
	rules->play_sound(data->spell);
	data->caster->mp -= rules->get_cost(data->spell);
	data->page->set_text(-1, -1);
}
