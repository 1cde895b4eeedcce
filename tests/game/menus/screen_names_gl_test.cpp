// The names a driver knows the game's screens by: every class of screen the game puts on the
// screen stack has its own, the one the playthrough's route and the program tests wait for; a
// subclass the game does not name does not take its base's name.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/globals.h"
#include "menus/battle_lists.h"
#include "menus/dialogs.h"
#include "menus/menu/main_menu_gui.h"
#include "menus/save_slot_gui.h"
#include "menus/screen_names.h"
#include "menus/settings/audio_settings.h"
#include "menus/settings/controls_settings.h"
#include "menus/settings/language_settings.h"
#include "menus/settings/other_settings.h"
#include "menus/settings/settings_gui.h"
#include "menus/settings/video_settings.h"
#include "menus/shop.h"
#include "menus/title_gui.h"
#include "settings/screens_window.h"
#include "velk/globals.h"
#include "velk/instance.h"
#include "velk/inventory.h"

namespace {

// Callback handed to every screen constructor below that takes one; it ignores the pointer it
// gets.
void answer_nothing(void *) {}

// A name the driver should know a screen by, paired with a maker that builds a fresh screen on the
// heap; the loop below takes ownership of what make returns.
struct Named_Screen_Case {
	std::string name;
	std::function<tav::gui::GUI *()> make;
};

class Screen_Names_GL : public settings_test::Screens_Window {
protected:
	// Returns early when the base fixture skipped or failed fatally, so a game instance and party
	// are made only once the window is up.
	void SetUp() override
	{
		Screens_Window::SetUp();
		if (IsSkipped() || HasFatalFailure())
			return;
		// A party of two, for the menu's pages and the battle's boxes.
		velk::globals->instance = std::make_unique<Ferrowyn_Globals::Instance>();
		// Copies the first member's stats (at throws on an empty party) and renames the copy,
		// giving a party of two.
		velk::Player_Stats second = velk::globals->instance->players.at(0);
		second.name = "Brann";
		velk::globals->instance->players.push_back(second);
	}
};

// A class of screen the game never shows, so never names: a subclass of the title.
class Title_Subclass : public Title_GUI {};

TEST_F(Screen_Names_GL, EveryScreenTheGameShowsIsNamedAsTheDriversKnowIt)
{
	// Outlives the lambdas that capture it by reference, which only run inside the loop below
	// while rows is still in scope.
	const std::vector<std::string> rows = {"One", "Two"};
	std::vector<Named_Screen_Case> cases = {
		{"Title_GUI", [] { return new Title_GUI(); }},
		{"Save_Slot_GUI", [] { return new Save_Slot_GUI(false, 0, answer_nothing, nullptr, false); }},
		{"Settings_GUI", [] { return new Settings_GUI(false, Settings_GUI::LANGUAGE, 0); }},
		{"Language_Settings_GUI", [] { return new Language_Settings_GUI(); }},
		{"Video_Settings_GUI", [] { return new Video_Settings_GUI(); }},
		{"Audio_Settings_GUI", [] { return new Audio_Settings_GUI(); }},
		{"Controls_Settings_GUI", [] { return new Controls_Settings_GUI(true); }},
		{"Other_Settings_GUI", [] { return new Other_Settings_GUI(); }},
		{"Shop_GUI", [] { return new Shop_GUI(0, -1, -1, false, velk::OBJECT_ITEM, {}); }},
		{"Positioned_Multiple_Choice_GUI",
			[&] {
				return new Positioned_Multiple_Choice_GUI(true, "Which?", rows, -1, 0, 0, 0, 0, 0, 0, 0.03f, 0.03f,
					answer_nothing, nullptr, 2, 150, true, 0.0f, nullptr);
			}},
		{"Yes_No_GUI", [] { return new Yes_No_GUI("Sure?", true, nullptr, nullptr, true); }},
		{"Notification_GUI", [] { return new Notification_GUI("Done.", nullptr, nullptr, true); }},
		{"Get_Number_GUI", [] { return new Get_Number_GUI("How many?", 10, 0, answer_nothing, nullptr); }},
		{"Battle_Multiple_Choice_GUI", [&] { return new Battle_Multiple_Choice_GUI("", rows, -1, answer_nothing, nullptr); }},
		{"Battle_List_GUI", [] { return new Battle_List_GUI({{3, "Herb"}}, 0, answer_nothing, nullptr); }},
		{"Battle_Vampire_List_GUI", [] { return new Battle_Vampire_List_GUI({{"5", "Bite"}}, 0, answer_nothing, nullptr); }},
		{"Player_Stats_GUI", [] { return new Player_Stats_GUI(0, answer_nothing, nullptr); }},
		{"Button_GUI", [] { return new Button_GUI("Cast", 0, 1, 0, 0, 0, 2, 0.0f, 0.0f, answer_nothing, nullptr); }},
	};
	// Each menu page number with the name expected of the screen make_menu_page builds for it; the
	// nine cases are appended to the list above.
	const std::pair<int, const char *> pages[] = {
		{PAGE_MAP, "Map_GUI"}, {PAGE_PROGRESS, "Progress_GUI"}, {PAGE_STATS, "Stats_GUI"},
		{PAGE_ITEMS, "Items_GUI"}, {PAGE_SPELLS, "Spells_GUI"}, {PAGE_WEAPONS, "Weapons_GUI"},
		{PAGE_ARMOUR, "Armour_GUI"}, {PAGE_VAMPIRES, "Vampires_GUI"}, {PAGE_DISCARD, "Discard_GUI"},
	};
	// The init-capture copies the page number into each lambda, so every maker keeps its own page
	// after the loop moves on.
	for (const auto &[page, name] : pages)
		cases.push_back({name, [page = page] { return make_menu_page(page, 0); }});
	for (const Named_Screen_Case &c : cases) {
		// Labels any failure in this iteration with the case's expected name, so one failing
		// screen is identifiable among the rest.
		SCOPED_TRACE(c.name);
		// The unique_ptr deletes the screen even when an assertion below ends the test early.
		std::unique_ptr<tav::gui::GUI> screen(c.make());
		// Stops the test on a null screen before screen_name dereferences it.
		ASSERT_NE(screen, nullptr);
		EXPECT_EQ(screen_name(*screen), c.name);
	}
}

TEST_F(Screen_Names_GL, ASubclassTheGameDoesNotNameHasNoName)
{
	// A subclass of the title made directly on the stack; screen_name is expected to give it an
	// empty name rather than its base's.
	Title_Subclass screen;
	EXPECT_EQ(screen_name(screen), "");
}

} // namespace
