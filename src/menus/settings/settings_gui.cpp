// The settings menu.
#include "menus/settings/settings_gui.h"

#include <SDL.h>
#include <sys/stat.h>

#include <memory>

#include "core/globals.h"
#include "core/settings.h"
#include "menus/dialogs.h"
#include "menus/settings/audio_settings.h"
#include "menus/settings/controls_settings.h"
#include "menus/settings/language_settings.h"
#include "menus/settings/other_settings.h"
#include "menus/settings/settings_screen.h"
#include "menus/settings/video_settings.h"
#include "menus/title_gui.h"
#include "menus/widgets/list.h"
#include "menus/widgets/widget.h"
#include "sprock/font.h"
#include "sprock/pixel_font.h"
#include "sprock/notifications.h"
#include "sprock/sprock.h"
#include "sprock/util.h"
#include "velk/globals.h"
#include "velk/instance.h"
#include "velk/onscreen_controller.h"
#include "wulx3/wulx3.h"

namespace {

// Text ids for the row names, indexed by Setting. They must be listed one per row in the enum's
// order, because the constructor and row_name both index this array by the row number.
constexpr int row_texts[Settings_GUI::NUM_SETTINGS] = {1518, 1519, 1328, 1506, 1376, 1377, 1524};
constexpr int settings_caption_text = 1517;
// File name that notices_page_path joins onto the program folder.
const char *const notices_page = "3rd_party.html";
constexpr int missing_notices_text = 5044;

// Play time counts only while a game runs on the map, not while the main menu is open.
bool play_clock_running()
{
	// Each pointer in the chain is tested before the next one is read, so this returns false,
	// rather than reading through null, when there is no game or instance. It also returns false
	// while menu_game is set.
	return velk::globals != nullptr && velk::globals->area_game != nullptr && velk::globals->menu_game == nullptr &&
		velk::globals->instance != nullptr;
}

bool is_regular_file(const std::string &path)
{
	// Zero-initialised, so nothing is read uninitialised when stat fails. S_ISREG rejects a
	// directory or any other non-regular entry with the same name.
	struct stat info {};
	return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Read by open_notices_page only while notices_folder_overridden is true. After
// set_notices_folder(false, ...) any string left here is ignored.
std::string notices_folder_override;
bool notices_folder_overridden = false;

} // namespace

std::string program_folder()
{
	// SDL_GetBasePath returns a heap string that must be released with SDL_free, or null on
	// failure. The unique_ptr frees it on every return path.
	std::unique_ptr<char, decltype(&SDL_free)> base(SDL_GetBasePath(), &SDL_free);
	// A null result becomes "", which open_notices_page reports as an unknown folder.
	return base ? std::string(base.get()) : std::string();
}

void set_notices_folder(bool active, const std::string &folder)
{
	notices_folder_overridden = active;
	notices_folder_override = folder;
}

// These are class-wide rather than per menu. The constructor that records and hides the buttons
// and the destructor that shows them again may belong to different Settings_GUI objects.
bool Settings_GUI::unset_b3_b4 = false;
bool Settings_GUI::b3_enabled = false;
bool Settings_GUI::b4_enabled = false;

// Clears the shared record, so a leftover unset_b3_b4 cannot make a later destructor re-enable the
// buttons.
void Settings_GUI::static_start()
{
	unset_b3_b4 = false;
	b3_enabled = false;
	b4_enabled = false;
}

std::string Settings_GUI::row_name(Setting setting)
{
	// Indexes row_texts directly, so setting must be a real row below NUM_SETTINGS.
	return velk::translate(row_texts[setting]);
}

Settings_GUI::Settings_GUI(bool slide_in, Setting selected, int top)
{
	// The states are recorded and the buttons hidden only when settings_active() is false. While
	// it reports true, a state recorded earlier is not overwritten by the already-hidden (false)
	// state.
	if (!settings_active()) {
		unset_b3_b4 = true;
		b3_enabled = velk::get_onscreen_controller_b3_enabled();
		b4_enabled = velk::get_onscreen_controller_b4_enabled();
		// The key is -1 when disabling. The destructor passes the real keys when it enables the
		// buttons again.
		velk::set_onscreen_controller_b3_enabled(false, -1);
		velk::set_onscreen_controller_b4_enabled(false, -1);
	}
	// Banks the play time counted so far and flags this menu, so restart_play_clock later starts
	// the clock again from the moment the menu is left.
	if (play_clock_running()) {
		velk::globals->instance->bank_play_time();
		counts_play_time = true;
	}

	set_fading(slide_in, false);
	set_caption(velk::translate(settings_caption_text));

	auto *root = new Widget(1.0f, 1.0f);
	root->set_background_colour({0, 0, 0, 0});
	// The list is five platform-font lines high and is a child of the transparent full-screen
	// root. The WULX manager made below works on that root.
	list = new Widget_List(0.9f, 5 * dialogs::font_height());
	dress_settings_list(list);
	list->set_disabled_text_colour(tav::sprock::palette[23]);
	list->set_disabled_text_shadow_colour(tav::sprock::transparent);
	list->set_parent(root);

	std::vector<std::string> rows;
	for (int row = 0; row < NUM_SETTINGS; row++) {
		rows.push_back(row_name(static_cast<Setting>(row)));
	}
	list->set_items(rows);
	// The Setting value doubles as a row index, which works because the rows were pushed in enum
	// order.
	list->set_selected(selected);
	list->set_top(top);
	// open_row repeats this same test before it opens the language screen.
	if (velk::globals != nullptr && velk::globals->area_game != nullptr) {
		list->set_disabled(LANGUAGE, true);
	}
	gui = new WULX(root, tav::sprock::screen_size.w, tav::sprock::screen_size.h);
	gui->set_focus(list);
}

Settings_GUI::~Settings_GUI()
{
	// The play clock is restarted first, on every path, including when a sub screen was opened.
	restart_play_clock();
	// There is nothing to restore when no menu hid the buttons. After a sub screen was opened, the
	// buttons stay hidden and the shared record stays set.
	if (!unset_b3_b4 || opened_sub_screen) {
		return;
	}
	// Cleared before re-enabling, so a second destructor does not restore the buttons again.
	unset_b3_b4 = false;
	if (b3_enabled && velk::globals != nullptr) {
		velk::set_onscreen_controller_b3_enabled(true, velk::globals->key_switch);
	}
	Ferrowyn_Globals *g = game_globals();
	// The game's flag decides when game globals exist; otherwise the saved settings decide whether
	// button 4 stays hidden.
	const bool hide_b4 = g != nullptr ? g->hide_onscreen_settings_button : settings().hide_onscreen_settings_button;
	if (b4_enabled && !hide_b4) {
		velk::set_onscreen_controller_b4_enabled(true, general_resources().key_settings);
	}
}

void Settings_GUI::restart_play_clock()
{
	// counts_play_time makes this run only once. Both the back path in handle_event and the
	// destructor call it, and the second call returns here.
	if (!counts_play_time) {
		return;
	}
	counts_play_time = false;
	// The pointers are tested again here, and play_start is reset only when the clock would be
	// running now.
	if (play_clock_running()) {
		velk::globals->instance->play_start = velk::Globals::get_ticks();
	}
}

void Settings_GUI::handle_event(WULX_Event *event)
{
	// takes_presses() gates all input, the back binding included.
	if (!takes_presses()) {
		return;
	}
	// The back binding slides the menu away and restarts the play clock at once, rather than
	// waiting for the destructor. Every other event goes to the base GUI.
	if (dialogs::is_back(event, true)) {
		widget_input::play_button_sound();
		start_sliding_out();
		restart_play_clock();
		return;
	}
	tav::gui::GUI::handle_event(event);
}

void Settings_GUI::update()
{
	// The base update moves the slide first. Row presses are ignored until the menu is at rest.
	Sliding_Menu_GUI::update();
	if (is_sliding()) {
		return;
	}
	// A negative value means no row was pressed.
	const int row = list->pressed();
	if (row >= 0) {
		open_row(row);
	}
}

void Settings_GUI::open_row(int row)
{
	tav::gui::GUI *screen = nullptr;
	// Each screen made here is pushed above this menu. The LANGUAGE row during a game, the NOTICES
	// row and unknown rows all return before opened_sub_screen is set.
	switch (row) {
	case LANGUAGE:
		if (velk::globals != nullptr && velk::globals->area_game != nullptr) {
			return; // the language changes only from the title
		}
		screen = new Language_Settings_GUI();
		break;
	case VIDEO:
		screen = new Video_Settings_GUI();
		break;
	case AUDIO:
		screen = new Audio_Settings_GUI();
		break;
	case OTHER:
		screen = new Other_Settings_GUI();
		break;
	case KEYBOARD:
		screen = new Controls_Settings_GUI(true);
		break;
	case GAME_PAD:
		screen = new Controls_Settings_GUI(false);
		break;
	case NOTICES:
		open_notices_page();
		return;
	default:
		return;
	}
	tav::sprock::guis.push_back(screen);
	// Tells the destructor to leave the buttons hidden.
	opened_sub_screen = true;
}

std::string notices_page_path(const std::string &program_folder)
{
	// For example, "dir/" gives "dir/3rd_party.html" and "dir" gets a slash added. An empty folder
	// yields the bare file name.
	if (program_folder.empty() || program_folder.back() == '/') {
		return program_folder + notices_page;
	}
	return program_folder + "/" + notices_page;
}

bool open_notices_page()
{
	// An override is used exactly as given; an empty one takes the same unknown-folder path.
	const std::string folder = notices_folder_overridden ? notices_folder_override : program_folder();
	if (folder.empty()) {
		tav::util::errormsg("The program's folder is unknown: %s\n", SDL_GetError());
		return false;
	}
	const std::string path = notices_page_path(folder);
	// Only a missing page is shown to the player as a notification. The other failures are only
	// logged.
	if (!is_regular_file(path)) {
		tav::util::errormsg("The notices page is missing: %s\n", path.c_str());
		tav::gfx::add_notification(velk::translate(missing_notices_text));
		return false;
	}
	// open_with_system reports failure with a negative result.
	if (tav::util::open_with_system(path) < 0) {
		tav::util::errormsg("Could not start the desktop's opener for %s\n", path.c_str());
		return false;
	}
	return true;
}

void push_settings_menu()
{
	// Slides in with the first row selected and the list scrolled to its top.
	tav::sprock::guis.push_back(new Settings_GUI(true, Settings_GUI::LANGUAGE, 0));
}

void install_settings_menu()
{
	// Both openers get the same function, so the gear and the settings key build identical menus.
	set_settings_maker(push_settings_menu);
	set_title_settings_opener(push_settings_menu);
}
