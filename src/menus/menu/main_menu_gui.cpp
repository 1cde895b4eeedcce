// The in-game menu's page order, hotkeys, captions, neighbours, swap, settings button and on-screen buttons.
#include "menus/menu/main_menu_gui.h"

#include <array>

#include "core/general.h"
#include "core/globals.h"
#include "core/instance.h"
#include "menus/widgets/widget.h"
#include "sprock/cd.h"
#include "sprock/font.h"
#include "sprock/image.h"
#include "sprock/input.h"
#include "sprock/pixel_font.h"
#include "sprock/sprite.h"
#include "sprock/sprock.h"
#include "velk/globals.h"
#include "velk/instance.h"
#include "velk/onscreen_controller.h"
#include "velk/stats.h"
#include "wulx3/wulx3.h"

using tav::util::Point;
using tav::util::Size;

namespace {

// One row of the page table: the page's name, the text id of its caption and its hotkey letter
// before any translation.
struct Page_Row {
	const char *name;
	int caption;
	int hotkey;
};

// Indexed by Menu_Page, so the rows must stay in the enum's order; menu_name, menu_caption_id and
// menu_hotkey read it only after valid_page has checked the index.
constexpr std::array<Page_Row, NUM_MENU_PAGES> menu_pages = {{
	{"Map", 1739, 'm'},
	{"Progress", 1458, 'p'},
	{"Stats", 1459, 't'},
	{"Items", 1460, 'i'},
	{"Spells", 1461, 's'},
	{"Weapons", 1462, 'w'},
	{"Armour", 1463, 'a'},
	{"Vampires", 1464, 'v'},
	{"Discard", 1465, 'd'},
}};

// The order in which a pressed key is tried against the pages' hotkeys.
constexpr std::array<int, NUM_MENU_PAGES> hotkey_order = {PAGE_PROGRESS, PAGE_MAP, PAGE_STATS, PAGE_ITEMS, PAGE_SPELLS,
	PAGE_WEAPONS, PAGE_ARMOUR, PAGE_VAMPIRES, PAGE_DISCARD};

// One language's replacement of one hotkey letter; translated_hotkey takes the first row whose
// language and letter both match.
struct Hotkey_Swap {
	const char *language;
	int from, to;
};

// A letter with no row for the language keeps its own value, so every language missing here uses
// the letters of the page table as they are.
constexpr Hotkey_Swap hotkey_swaps[] = {
	{"French", 'd', 'j'},
	{"French", 'i', 'o'},
	{"French", 'm', 'c'},
	{"French", 'w', 'm'},
	{"Spanish", 'a', 'u'},
	{"Spanish", 'i', 'o'},
	{"Spanish", 's', 'g'},
	{"Spanish", 'w', 'r'},
	{"Brazilian", 'w', 'r'},
};

constexpr int caption_colour = 20;
// The milestone that records that the third-button message has been shown; setting it is what
// limits the message to once per saved game.
constexpr int third_button_milestone = 21;
constexpr int text_help_before = 1024;
constexpr int text_help_after = 1467;
constexpr int text_help_onscreen = 1468;

bool valid_page(int page)
{
	return page >= 0 && page < NUM_MENU_PAGES;
}

// The settings key and button need the game globals, the button not hidden in them, and
// can_show_settings to agree; any one failing keeps button 4 off.
bool settings_key_allowed()
{
	Ferrowyn_Globals *g = game_globals();
	return g != nullptr && !g->hide_onscreen_settings_button && can_show_settings(false, false, false, false);
}

// Prefers the game's button-4 key and falls back to the general resources' settings key when there
// are no game globals.
int settings_binding()
{
	Ferrowyn_Globals *g = game_globals();
	return g ? g->key_b4 : general_resources().key_settings;
}

// Switches the shared d-pad sprite to its "button4" animation and returns that frame; a null
// result makes settings_button_box empty and draw_settings_button draw nothing.
tav::gfx::Image *settings_button_image()
{
	if (velk::globals == nullptr || velk::globals->dpad_sprite == nullptr) {
		return nullptr;
	}
	velk::globals->dpad_sprite->set_animation("button4");
	return velk::globals->dpad_sprite->get_current_image();
}

// The on-screen controller's position for button 4, truncated to whole pixels; (0, 0) without the
// globals.
Point<int> settings_button_position()
{
	if (velk::globals == nullptr) {
		return {0, 0};
	}
	Point<float> p = velk::globals->get_onscreen_button_position(velk::ONSCREEN_BUTTON4);
	return {static_cast<int>(p.x), static_cast<int>(p.y)};
}

} // namespace

// ---- the tables ----

std::string menu_name(int page)
{
	// Out-of-range pages, PAGE_NONE included, get "" here, -1 as a caption id and 0 as a hotkey.
	return valid_page(page) ? menu_pages[static_cast<size_t>(page)].name : "";
}

int menu_caption_id(int page)
{
	return valid_page(page) ? menu_pages[static_cast<size_t>(page)].caption : -1;
}

int menu_hotkey(int page)
{
	return valid_page(page) ? menu_pages[static_cast<size_t>(page)].hotkey : 0;
}

int translated_hotkey(const std::string &language, int letter)
{
	for (const Hotkey_Swap &swap : hotkey_swaps) {
		if (language == swap.language && letter == swap.from) {
			return swap.to;
		}
	}
	return letter;
}

// Only Spells and Vampires depend on the live game; every other valid page is always available,
// and an invalid one never is.
bool menu_page_available(int page, bool party_has_spells, bool has_vampires)
{
	if (page == PAGE_SPELLS) {
		return party_has_spells;
	}
	if (page == PAGE_VAMPIRES) {
		return has_vampires;
	}
	return valid_page(page);
}

// Walks one page at a time until it reaches an available page. For example, Items (3) moving right
// with no spells in the party skips Spells (4) and returns Weapons (5); Map moving left returns
// PAGE_NONE.
int menu_neighbour(int page, bool left, bool party_has_spells, bool has_vampires)
{
	if (!valid_page(page)) {
		return PAGE_NONE;
	}
	const int step = left ? -1 : 1;
	for (int next = page + step; valid_page(next); next += step) {
		if (menu_page_available(next, party_has_spells, has_vampires)) {
			return next;
		}
	}
	return PAGE_NONE;
}

bool menu_page_swaps(int page)
{
	return page == PAGE_STATS || page == PAGE_ITEMS || page == PAGE_SPELLS || page == PAGE_WEAPONS ||
		   page == PAGE_ARMOUR;
}

// Adds up the spells of every party member, so one member knowing a spell opens the Spells page
// for both.
bool party_has_spells()
{
	if (velk::globals == nullptr || velk::globals->instance == nullptr) {
		return false;
	}
	int total = 0;
	for (const velk::Player_Stats &member : velk::globals->instance->players) {
		total += member.base.num_spells();
	}
	return total > 0;
}

bool instance_has_vampires()
{
	Ferrowyn_Globals *g = game_globals();
	Ferrowyn_Globals::Instance *instance = g ? g->game_instance() : nullptr;
	return instance != nullptr && instance->num_vampires() >= 1;
}

// ---- the page base ----

Main_Menu_GUI::Main_Menu_GUI(int character, int page) : Menu_GUI(character), page(page)
{
	// Button 3 is the swap button only on a swappable page with two or more members; on any other
	// page it is turned off. Button 4 is only ever turned on here, never off.
	if (menu_page_swaps(page) && party_size() > 1) {
		velk::set_onscreen_controller_b3_enabled(true, velk::globals->key_switch);
	}
	else {
		velk::set_onscreen_controller_b3_enabled(false, -1);
	}
	if (settings_key_allowed()) {
		velk::set_onscreen_controller_b4_enabled(true, settings_binding());
	}
}

Main_Menu_GUI::~Main_Menu_GUI()
{
	// A page replaced by another leaves the buttons as the new page set them.
	if (change_pending() || was_handed_over()) {
		// The buttons now belong to the page taking over, so turning them off here would hide them
		// under it.
		return;
	}
	if (menu_page_swaps(page)) {
		velk::set_onscreen_controller_b3_enabled(false, -1);
	}
	velk::set_onscreen_controller_b4_enabled(false, -1);
}

bool Main_Menu_GUI::shows_swap_hint() const
{
	return page != PAGE_PROGRESS && page != PAGE_DISCARD && page != PAGE_VAMPIRES && page != PAGE_MAP;
}

Main_Menu_GUI *Main_Menu_GUI::make_swap_page()
{
	// 1 - character turns member 0 into 1 and 1 into 0.
	return make_menu_page(page, 1 - character);
}

Widget_Window *Main_Menu_GUI::make_page_window()
{
	const Size<int> screen = tav::sprock::screen_size;
	// Truncated to whole pixels: a 320 by 180 screen gives a 300 by 169 window.
	auto *window = new Widget_Window(static_cast<int>(screen.w * 0.94f), static_cast<int>(screen.h * 0.94f));
	window->set_centre_x(true);
	window->set_centre_y(true);
	return window;
}

void Main_Menu_GUI::finish_layout(Widget_Window *window)
{
	// The layout is made at the window's fixed size, so the window must be complete before this is
	// called.
	gui = new WULX(window, window->fixed_width, window->fixed_height);
}

int Main_Menu_GUI::get_translated_hotkey(int letter)
{
	// Without the globals the hotkeys are those of "English", which has no swaps.
	return translated_hotkey(velk::globals ? velk::globals->language : "English", letter);
}

std::string Main_Menu_GUI::add_hotkey(std::string text, int key)
{
	if (is_mapped_key(key)) {
		return text;
	}
	const std::string name = get_key_name(key);
	if (name.empty()) {
		return text;
	}
	// Marks only the first occurrence, and the match is case-sensitive. For example, a key named
	// "S" on "Spells" gives "|14" + "" + "|0E" + "S" + "|14" + "pells".
	const size_t pos = text.find(name[0]);
	if (pos == std::string::npos) {
		return text;
	}
	return "|14" + text.substr(0, pos) + "|0E" + text.substr(pos, 1) + "|14" + text.substr(pos + 1);
}

bool Main_Menu_GUI::is_key(int key, int hotkey)
{
	return !is_mapped_key(hotkey) && key == hotkey;
}

bool Main_Menu_GUI::is_left(const Main_Menu_GUI *from, const Main_Menu_GUI *to)
{
	// A missing page counts as PAGE_NONE (-1). For example, moving from Items (3) to Map (0) goes
	// left, and leaving Map (0) for a screen that is no page also goes left, because -1 < 0.
	const int a = from ? from->page : PAGE_NONE;
	const int b = to ? to->page : PAGE_NONE;
	return b < a;
}

std::string Main_Menu_GUI::get_caption() const
{
	if (!valid_page(page)) {
		return "";
	}
	return add_hotkey(velk::translate(menu_caption_id(page)), get_translated_hotkey(menu_hotkey(page)));
}

bool Main_Menu_GUI::settings_button_shown()
{
	return velk::globals != nullptr && settings_key_allowed() && !velk::globals->use_onscreen_controller;
}

tav::util::Rectangle<int> Main_Menu_GUI::settings_button_box()
{
	tav::gfx::Image *image = settings_button_image();
	if (image == nullptr) {
		return {};
	}
	return {settings_button_position(), image->size};
}

bool Main_Menu_GUI::settings_button_hit(float x, float y)
{
	const tav::util::Rectangle<int> box = settings_button_box();
	// An empty box means the button has no image, so nothing can be hit.
	if (box.w == 0) {
		return false;
	}
	const Point<int> p{static_cast<int>(x), static_cast<int>(y)};
	// The pointer is truncated first, and the +1 lets a pointer one pixel left of or above the box
	// still count. For example, with box.x 10, x 9.5 becomes 9 and 9 + 1 >= 10 passes.
	return p.x + 1 >= box.x && p.x < box.x + box.w && p.y + 1 >= box.y && p.y < box.y + box.h;
}

std::string Main_Menu_GUI::third_button_help_text()
{
	// A connected pad takes precedence over the on-screen controller, which takes precedence over
	// the keyboard; each names the binding of button 3 in that way of playing.
	if (tav::input::is_joystick_connected()) {
		return velk::translate(text_help_before) + " " + get_joystick_button_name(velk::globals->joy_b3) + " " +
			   velk::translate(text_help_after);
	}
	if (velk::globals->use_onscreen_controller) {
		return velk::translate(text_help_onscreen);
	}
	return velk::translate(text_help_before) + " " + get_key_name(velk::globals->key_b3) + " " +
		   velk::translate(text_help_after);
}

void Main_Menu_GUI::maybe_show_third_button_help()
{
	Ferrowyn_Globals *g = game_globals();
	// A pending change means this page is about to be replaced, so the message waits for a page
	// that will stay.
	if (g == nullptr || g->instance == nullptr || change_pending() ||
		g->instance->is_milestone_complete(third_button_milestone)) {
		return;
	}
	// The milestone is marked before the dialogue opens, so the message never appears a second
	// time, even if this is called again while it is still open.
	g->instance->set_milestone_complete(third_button_milestone, true);
	g->set_darken_screen_on_next_dialogue(true);
	g->do_dialogue("", third_button_help_text(), velk::DIALOGUE_MESSAGE, velk::DIALOGUE_BOTTOM, nullptr);
}

// ---- events ----

bool Main_Menu_GUI::handle_swap(WULX_Event *event)
{
	// The swap key falls through to the other handlers on pages without a swap and in a one-member
	// party.
	if (!menu_page_swaps(page) || party_size() < 2) {
		return false;
	}
	const bool swap_key = event->type == WULX_KEY_DOWN && event->keyboard.code == velk::globals->key_switch;
	const bool swap_button = event->type == WULX_JOY_DOWN && event->joystick.button == velk::globals->joy_switch;
	if (!swap_key && !swap_button) {
		return false;
	}
	// The key is still consumed while a change is pending, so a second press can't queue another
	// page.
	if (!change_pending()) {
		set_next_character_gui(make_swap_page(), false);
	}
	return true;
}

bool Main_Menu_GUI::handle_move(WULX_Event *event)
{
	if (event->type != WULX_FOCUS ||
		(event->focus.type != WULX_FOCUS_LEFT && event->focus.type != WULX_FOCUS_RIGHT)) {
		return false;
	}
	// Left and right are swallowed while a page change is pending, and also at either end of the
	// order, so the frame never turns them into focus moves.
	if (change_pending()) {
		return true;
	}
	const bool left = event->focus.type == WULX_FOCUS_LEFT;
	const int next = menu_neighbour(page, left, party_has_spells(), instance_has_vampires());
	if (next != PAGE_NONE) {
		set_next_gui(make_menu_page(next, character), left);
	}
	return true;
}

bool Main_Menu_GUI::handle_hotkey(WULX_Event *event)
{
	// Only a pressed key: the platform reuses one event record, so ticks and releases still carry
	// the code of the last key.
	if (event->type != WULX_KEY_DOWN || change_pending()) {
		return false;
	}
	// The first page in hotkey_order whose translated letter matches wins, which settles any
	// letter that two pages share after translation.
	for (int candidate : hotkey_order) {
		if (!is_key(event->keyboard.code, get_translated_hotkey(menu_hotkey(candidate)))) {
			continue;
		}
		// Pressing the current page's key, or the key of a page that is unavailable, still
		// consumes the key but changes nothing.
		if (candidate != page && menu_page_available(candidate, party_has_spells(), instance_has_vampires())) {
			Main_Menu_GUI *next = make_menu_page(candidate, character);
			set_next_gui(next, is_left(this, next));
		}
		return true;
	}
	return false;
}

void Main_Menu_GUI::handle_event(WULX_Event *event)
{
	// While a dialogue is open every event is dropped, even the frame's own keys.
	if (velk::globals == nullptr || velk::globals->dialogue_active(velk::globals->menu_game, false)) {
		return;
	}
	// The order decides which handler gets a key bound to more than one action: the swap first,
	// then the moves, then the page hotkeys.
	if (handle_swap(event) || handle_move(event) || handle_hotkey(event)) {
		return;
	}
	if (event->type == WULX_MOUSE_DOWN && settings_button_shown() && !change_pending() &&
		settings_button_hit(event->mouse.x, event->mouse.y)) {
		show_settings();
		return;
	}
	Menu_GUI::handle_event(event);
}

void Main_Menu_GUI::update_background()
{
	// Two phases: first wait to see the settings become active, then, once they are no longer
	// active, reset and turn button 4 back on if it is still allowed.
	if (!settings_seen) {
		settings_seen = settings_active();
		return;
	}
	if (settings_active()) {
		return;
	}
	settings_seen = false;
	if (settings_key_allowed()) {
		velk::set_onscreen_controller_b4_enabled(true, settings_binding());
	}
}

// ---- drawing ----

void Main_Menu_GUI::draw_caption()
{
	tav::gfx::Font *bold = velk::globals->bold_font.get();
	if (bold == nullptr) {
		return;
	}
	const std::string caption = get_caption();
	// menu_caption_box places the caption from its text, which includes the colour codes that
	// add_hotkey added.
	const tav::util::Rectangle<int> box = menu_caption_box(caption);
	bold->enable_shadow(tav::sprock::black, tav::gfx::Font::FULL_SHADOW);
	bold->draw(tav::sprock::palette[caption_colour], caption,
		{static_cast<float>(box.x), static_cast<float>(box.y)}, true, false);
	bold->disable_shadow();
}

void Main_Menu_GUI::draw_settings_button()
{
	tav::gfx::Image *image = settings_button_image();
	if (image == nullptr) {
		return;
	}
	const float alpha = velk::globals->onscreen_controller_alpha;
	const SDL_Color w = tav::sprock::white;
	// The white is scaled by the controller's alpha in every channel. For example, alpha 0.5 gives
	// 127 each, since 127.5 is truncated.
	const SDL_Color tint = {static_cast<Uint8>(w.r * alpha), static_cast<Uint8>(w.g * alpha),
		static_cast<Uint8>(w.b * alpha), static_cast<Uint8>(w.a * alpha)};
	const Point<int> p = settings_button_position();
	image->draw_tinted(tint, {static_cast<float>(p.x), static_cast<float>(p.y)}, 0);
}

void Main_Menu_GUI::draw_fore()
{
	// The frame is drawn first, so the caption and the settings button lie on top of it.
	Menu_GUI::draw_fore();
	if (velk::globals == nullptr) {
		return;
	}
	draw_caption();
	if (settings_button_shown()) {
		draw_settings_button();
	}
}
