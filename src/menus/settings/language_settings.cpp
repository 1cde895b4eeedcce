// The language settings screen.
#include "menus/settings/language_settings.h"

#include <algorithm>
#include <vector>

#include "core/settings.h"
#include "menus/dialogs.h"
#include "menus/settings/settings_gui.h"
#include "menus/title_gui.h"
#include "menus/widgets/list.h"
#include "sprock/sprock.h"
#include "sprock/util.h"
#include "velk/globals.h"

namespace {


// When the notice is dismissed: every screen below it leaves, except the title, which takes the
// new texts.
void close_settings_screens(void *)
{
	// Works on a copy, so screens leaving during the loop cannot disturb it.
	std::vector<tav::gui::GUI *> screens = tav::sprock::guis;
	if (screens.empty()) {
		return;
	}
	// The last entry is dropped: the notice being dismissed, which update pushed on top.
	screens.pop_back();
	// From the top of the stack down.
	for (auto it = screens.rbegin(); it != screens.rend(); ++it) {
		if (auto *title = dynamic_cast<Title_GUI *>(*it)) {
			title->reload_text();
		} else {
			(*it)->exit();
		}
	}
}

} // namespace

// The array order is the list's row order; language_row maps a setting back to its index.
const Language_Row language_rows[4] = {
	{5040, "English"},
	{5041, "Brazilian"},
	{5042, "French"},
	{5043, "Spanish"},
};

int language_row(const std::string &value)
{
	for (int row = 0; row < 4; row++) {
		if (value == language_rows[row].value) {
			return row;
		}
	}
	return 0;
}

bool change_language(const std::string &value)
{
	velk::Globals *g = velk::globals;
	if (g == nullptr) {
		return false;
	}
	// Kept so that a failed load can put the old language back.
	const std::string previous = g->language;
	g->language = supported_language(value);
	if (!g->load_translation()) {
		tav::util::errormsg("The texts of %s could not be loaded; the language stays %s.\n", g->language.c_str(),
			previous.c_str());
		g->language = previous;
		return false;
	}
	// The setting and config.ini change only after the texts loaded.
	settings().language = g->language;
	save_settings();
	return true;
}

Language_Settings_GUI::Language_Settings_GUI()
	: Settings_Screen(Settings_GUI::row_name(Settings_GUI::LANGUAGE))
{
	build_list_tree(new Widget_List(0.9f, 0));
	set_text();
}

Language_Settings_GUI::~Language_Settings_GUI() = default;

void Language_Settings_GUI::set_text()
{
	std::vector<std::string> rows;
	for (const Language_Row &row : language_rows) {
		rows.push_back(velk::translate(row.text_id));
	}
	list->set_items(rows);
	// With no engine globals the English row is selected.
	const int selected = language_row(velk::globals != nullptr ? velk::globals->language : "English");
	list->set_selected(selected);
	const int visible = list->visible_rows();
	const int count = list->get_size();
	if (count > visible) {
		// Centres the selection where the list scrolls. Example: 4 rows, 3 visible, row 3 selected
		// gives max(0, 3 - 1) = 2, then min(2, 4 - 3) = 1.
		list->set_top(std::min(std::max(0, selected - visible / 2), count - visible));
	} else {
		list->set_top(0);
	}
}

void Language_Settings_GUI::update()
{
	if (in_transition()) {
		return;
	}
	const int row = list->pressed();
	if (row < 0 || row >= 4 || velk::globals == nullptr) {
		return;
	}
	const std::string value = language_rows[row].value;
	// Pressing the language already in force does nothing.
	if (value == velk::globals->language) {
		return;
	}
	if (!change_language(value)) {
		return;
	}
	tav::sprock::guis.push_back(
		new Notification_GUI(velk::translate(closing_notice_text), close_settings_screens, nullptr, true));
}
