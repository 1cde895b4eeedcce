// The game's screens by name.
#include "menus/screen_names.h"

#include <typeinfo>

#include "menus/battle_lists.h"
#include "menus/dialogs.h"
#include "menus/menu/armour_gui.h"
#include "menus/menu/discard_gui.h"
#include "menus/menu/items_gui.h"
#include "menus/menu/map_gui.h"
#include "menus/menu/progress_gui.h"
#include "menus/menu/spells_gui.h"
#include "menus/menu/stats_gui.h"
#include "menus/menu/vampires_gui.h"
#include "menus/menu/weapons_gui.h"
#include "menus/save_slot_gui.h"
#include "menus/settings/audio_settings.h"
#include "menus/settings/controls_settings.h"
#include "menus/settings/language_settings.h"
#include "menus/settings/other_settings.h"
#include "menus/settings/settings_gui.h"
#include "menus/settings/video_settings.h"
#include "menus/shop.h"
#include "menus/title_gui.h"

namespace {

// One row of the lookup table: a screen class's runtime type and the fixed name it is known by.
struct Named_Screen {
	// A reference is enough because the objects typeid yields last for the whole program.
	const std::type_info &type;
	std::string_view name;
};

// Searched front to back, and each class appears once, so the order only changes how long a lookup
// takes. A new screen class needs a row here, or it gets the empty name.
const Named_Screen named_screens[] = {
	{typeid(Title_GUI), "Title_GUI"},
	{typeid(Save_Slot_GUI), "Save_Slot_GUI"},
	// The settings.
	{typeid(Settings_GUI), "Settings_GUI"},
	{typeid(Language_Settings_GUI), "Language_Settings_GUI"},
	{typeid(Video_Settings_GUI), "Video_Settings_GUI"},
	{typeid(Audio_Settings_GUI), "Audio_Settings_GUI"},
	{typeid(Controls_Settings_GUI), "Controls_Settings_GUI"},
	{typeid(Other_Settings_GUI), "Other_Settings_GUI"},
	// The menu's pages.
	{typeid(Stats_GUI), "Stats_GUI"},
	{typeid(Progress_GUI), "Progress_GUI"},
	{typeid(Map_GUI), "Map_GUI"},
	{typeid(Items_GUI), "Items_GUI"},
	{typeid(Spells_GUI), "Spells_GUI"},
	{typeid(Vampires_GUI), "Vampires_GUI"},
	{typeid(Weapons_GUI), "Weapons_GUI"},
	{typeid(Armour_GUI), "Armour_GUI"},
	{typeid(Discard_GUI), "Discard_GUI"},
	{typeid(Shop_GUI), "Shop_GUI"},
	// The boxes and questions.
	{typeid(Positioned_Multiple_Choice_GUI), "Positioned_Multiple_Choice_GUI"},
	{typeid(Yes_No_GUI), "Yes_No_GUI"},
	{typeid(Notification_GUI), "Notification_GUI"},
	{typeid(Get_Number_GUI), "Get_Number_GUI"},
	// The battle's.
	{typeid(Battle_Multiple_Choice_GUI), "Battle_Multiple_Choice_GUI"},
	{typeid(Battle_List_GUI), "Battle_List_GUI"},
	{typeid(Battle_Vampire_List_GUI), "Battle_Vampire_List_GUI"},
	{typeid(Player_Stats_GUI), "Player_Stats_GUI"},
	{typeid(Button_GUI), "Button_GUI"},
};

} // namespace

std::string_view screen_name(const tav::gui::GUI &screen)
{
	// typeid on a reference to the polymorphic GUI gives the most-derived class. A subclass
	// therefore matches only its own row, never its base's.
	for (const Named_Screen &named : named_screens)
		if (typeid(screen) == named.type)
			return named.name;
	// An empty view for any class without a row.
	return {};
}
