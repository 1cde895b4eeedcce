// The paged menu frame: page slides and character swaps on the game clock, the bottom bar, back and settings.
#include "menus/menu/menu_gui.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

#include "core/general.h"
#include "core/globals.h"
#include "menus/menu_palette.h"
#include "sprock/audio.h"
#include "sprock/font.h"
#include "sprock/gfx.h"
#include "sprock/image.h"
#include "sprock/input.h"
#include "sprock/mml.h"
#include "sprock/pixel_font.h"
#include "sprock/primitives.h"
#include "sprock/shader.h"
#include "sprock/sprock.h"
#include "velk/globals.h"
#include "velk/instance.h"
#include "velk/stats.h"
#include "wulx3/wulx3.h"

using tav::util::Point;
using tav::util::Rectangle;
using tav::util::Size;

namespace {

// Palette indices for the top and bottom colours of the gradient that draw fills the screen with.
constexpr int menu_gradient_top = 17;
constexpr int menu_gradient_bottom = 19;
// The brightness set on the darkening shader for the page that is leaving or the card that sits
// behind.
constexpr float darkened_brightness = 0.5f;

// Does nothing when the darkening shader is absent, so the page is then drawn at full brightness.
void use_darkened_shader()
{
	tav::gfx::Shader *shader = general_resources().darken_both_shader;
	if (shader == nullptr) {
		return;
	}
	use_shader(shader);
	shader->set_float("brightness", darkened_brightness);
}

// Switches back to the default shader only when the darkening one exists, so it resets the shader
// only when use_darkened_shader could have changed it.
void use_plain_shader()
{
	if (general_resources().darken_both_shader != nullptr) {
		use_default_shader();
	}
}

// Queues a synthetic, non-repeated key press on SDL's queue. It arrives later through the normal
// event path, so a bar click acts exactly as the bound key does.
void push_key_down(int code)
{
	SDL_Event press{};
	press.type = SDL_KEYDOWN;
	press.key.state = SDL_PRESSED;
	press.key.repeat = 0;
	press.key.keysym.sym = code;
	SDL_PushEvent(&press);
}

bool is_mouse_kind(int type)
{
	return type == WULX_MOUSE_DOWN || type == WULX_MOUSE_UP || type == WULX_MOUSE_AXIS;
}

} // namespace

// Right-aligns the caption at 95% of the screen width less 5 pixels, 5% down. Example: on a
// 320×180 screen a 60-pixel caption gets x = 304 - 60 - 5 = 239 and y = 9. Returns an empty box
// when no bold font is loaded.
Rectangle<int> menu_caption_box(const std::string &caption)
{
	tav::gfx::Font *bold = velk::globals ? velk::globals->bold_font.get() : nullptr;
	if (bold == nullptr) {
		return {};
	}
	const Size<int> screen = tav::sprock::screen_size;
	const int w = bold->get_text_width(caption, true);
	return {static_cast<int>(0.95f * screen.w - w - 5), static_cast<int>(0.05f * screen.h), w, bold->get_height()};
}

// A start later than now counts as no time elapsed, so the result is never negative. Example: 125
// ms elapsed gives 0.5 and 300 ms gives 1.2.
float menu_change_progress(velk::Ticks start, velk::Ticks now)
{
	velk::Ticks elapsed = now >= start ? now - start : 0;
	return static_cast<float>(elapsed) / static_cast<float>(Menu_GUI::change_ms);
}

// stats stays null when the globals or the instance are missing or the index is outside the party,
// so pages must check it before use.
Menu_GUI::Menu_GUI(int character) : character(character)
{
	if (velk::globals != nullptr && velk::globals->instance != nullptr && character >= 0 &&
		static_cast<size_t>(character) < velk::globals->instance->players.size()) {
		stats = &velk::globals->instance->players[static_cast<size_t>(character)];
	}
}

// The pages deleted here were never pushed. update clears its pointer when it pushes one, so a
// pushed page is not deleted twice.
Menu_GUI::~Menu_GUI()
{
	delete next_gui;
	delete next_character_gui;
}

// Falls back to the general resources' key when the game's globals are not available.
int Menu_GUI::settings_key()
{
	if (Ferrowyn_Globals *g = game_globals()) {
		return g->key_b4;
	}
	return general_resources().key_settings;
}

// The bar row sits one font height plus 5% of the screen height above the bottom edge. Example:
// with screen height 180 and font height 8, y = 180 - (9 + 8) = 163.
int Menu_GUI::bar_line_y()
{
	const Size<int> screen = tav::sprock::screen_size;
	const int fh = tav::sprock::font ? tav::sprock::font->get_height() : 0;
	return static_cast<int>(screen.h - (screen.h * 0.05f + fh));
}

// Replaces any swap already queued, deleting that page, and restarts the clock, so the 250 ms run
// from this call.
void Menu_GUI::set_next_character_gui(Menu_GUI *gui, bool left)
{
	if (tav::sprock::widget_mml != nullptr) {
		tav::sprock::widget_mml->play(false);
	}
	delete next_character_gui;
	next_character_gui = gui;
	next_character_left = left;
	next_character_start = velk::Globals::get_ticks();
}

// Works the same way for slides. While a swap is also queued, update does not finish the slide.
void Menu_GUI::set_next_gui(Menu_GUI *gui, bool left)
{
	if (tav::sprock::widget_mml != nullptr) {
		tav::sprock::widget_mml->play(false);
	}
	delete next_gui;
	next_gui = gui;
	next_gui_left = left;
	next_gui_start = velk::Globals::get_ticks();
}

// Centres the tree on the screen. With no tree, the offset is half the screen.
Point<float> Menu_GUI::get_offset() const
{
	const Size<int> screen = tav::sprock::screen_size;
	const int gw = gui ? gui->get_width() : 0;
	const int gh = gui ? gui->get_height() : 0;
	return {(screen.w - gw) * 0.5f, (screen.h - gh) * 0.5f};
}

// Returns the pad button's name when a joystick is connected, otherwise the key's name. The
// trailing space keeps it apart from the portraits drawn after it.
std::string Menu_GUI::get_char_swap_text() const
{
	if (velk::globals == nullptr) {
		return " ";
	}
	if (tav::input::is_joystick_connected()) {
		return get_joystick_button_name(velk::globals->joy_switch) + " ";
	}
	return get_key_name(velk::globals->key_switch) + " ";
}

// The tree always gets 90% of the screen in each direction, whatever size is passed in. get_offset
// then centres it.
void Menu_GUI::resize(Size<int>)
{
	if (gui != nullptr) {
		const Size<int> screen = tav::sprock::screen_size;
		gui->resize(static_cast<int>(screen.w * 0.9f), static_cast<int>(screen.h * 0.9f));
	}
}

// Ignored while a slide or swap runs, so back never cuts a change short. The exit itself happens
// in update.
void Menu_GUI::request_back()
{
	if (!change_pending()) {
		exit_requested = true;
	}
}

// The hit row lies 1.5 font heights plus 5% of the screen height above the bottom and is one font
// height tall. It is split into thirds: left sends the left key, middle the swap key, right the
// right key. Example: on a 320-wide screen, x = 100 sends key_l, 150 sends key_switch and 250
// sends key_r.
bool Menu_GUI::click_on_bar(WULX_Event *event)
{
	const Size<int> screen = tav::sprock::screen_size;
	const int fh = tav::sprock::font ? tav::sprock::font->get_height() : 0;
	const int yb = static_cast<int>(screen.h - (screen.h * 0.05f + 1.5f * fh));
	const float y = event->mouse.y;
	if (y < yb || y >= yb + fh) {
		return false;
	}
	const float x = event->mouse.x;
	int code = velk::globals->key_r;
	if (x < screen.w / 3) {
		code = velk::globals->key_l;
	}
	else if (x < 2 * screen.w / 3) {
		code = velk::globals->key_switch;
	}
	push_key_down(code);
	return true;
}

void Menu_GUI::handle_event(WULX_Event *event)
{
	if (velk::globals == nullptr) {
		return;
	}
	// Shifts pointer coordinates into the tree's frame before anything reads them. This changes
	// the caller's event, so the base handler and click_on_bar both see page coordinates.
	if (is_mouse_kind(event->type)) {
		const Point<float> offset = get_offset();
		event->mouse.x -= offset.x;
		event->mouse.y -= offset.y;
	}
	// A bar click is consumed here. The key it queued comes back later as an event of its own.
	if (event->type == WULX_MOUSE_DOWN && click_on_bar(event)) {
		return;
	}
	if (event->type == WULX_KEY_DOWN) {
		// Auto-repeat of the back binding is ignored, while the settings key is acted on even when
		// repeated.
		if (event->keyboard.code == velk::globals->key_b2 && !event->keyboard.is_repeat) {
			request_back();
			return;
		}
		if (event->keyboard.code == settings_key()) {
			show_settings();
			return;
		}
	}
	else if (event->type == WULX_JOY_DOWN) {
		if (event->joystick.button == velk::globals->joy_b2 && !event->joystick.is_repeat) {
			request_back();
			return;
		}
		if (event->joystick.button == velk::globals->joy_b4) {
			show_settings();
			return;
		}
	}
	// Anything not claimed above goes to the page's widgets.
	tav::gui::GUI::handle_event(event);
}

// A swap takes precedence: while one is queued, a finished slide is not pushed. The successor goes
// onto the GUI stack and this page exits, with handed_over telling the owner that the menu
// continues.
void Menu_GUI::update()
{
	const velk::Ticks now = velk::Globals::get_ticks();
	Menu_GUI *successor = nullptr;
	if (next_character_gui != nullptr && menu_change_progress(next_character_start, now) >= 1.0f) {
		successor = next_character_gui;
		next_character_gui = nullptr;
	}
	else if (next_character_gui == nullptr && next_gui != nullptr &&
			 menu_change_progress(next_gui_start, now) >= 1.0f) {
		successor = next_gui;
		next_gui = nullptr;
	}
	// Ownership passes to the GUI stack here. The pointer was cleared above, so the destructor
	// will not delete the page.
	if (successor != nullptr) {
		tav::sprock::guis.push_back(successor);
		handed_over = true;
		exit();
		return;
	}
	// On back, any queued page is deleted before the exit. request_back sets the flag only when
	// nothing is queued, so the pages deleted here were queued after that.
	if (exit_requested) {
		delete next_gui;
		next_gui = nullptr;
		delete next_character_gui;
		next_character_gui = nullptr;
		exit();
	}
}

// ---- drawing ----

void Menu_GUI::draw_tree(tav::gui::GUI *page, float x, float y, float scale, bool darkened)
{
	// Pages without a built tree are skipped.
	if (page == nullptr || page->gui == nullptr) {
		return;
	}
	// Saves the current matrices, translates and scales for this tree, then restores them so later
	// drawing is unaffected. Font batches are flushed before the shader and matrices change back,
	// so queued text is drawn with this transform.
	glm::mat4 modelview, projection;
	tav::gfx::get_matrices(modelview, projection);
	glm::mat4 moved = glm::translate(modelview, glm::vec3(x, y, 0.0f));
	moved = glm::scale(moved, glm::vec3(scale, scale, 1.0f));
	tav::gfx::set_matrices(moved, projection);
	tav::gfx::update_projection();
	if (darkened) {
		use_darkened_shader();
	}
	page->gui->draw();
	tav::gfx::Font::end_batches();
	if (darkened) {
		use_plain_shader();
	}
	tav::gfx::set_matrices(modelview, projection);
	tav::gfx::update_projection();
}

// Card swap, eased with q = p². While q ≤ 0.5, l rises from 0 to 1 and the incoming page is drawn
// shrunken and darkened behind this one. After that l falls back to 0, and this page is the
// darkened one behind. Example: p = 0.5 gives q = 0.25, l = 0.5, scale o = 0.75 and margin m =
// 0.125, with each card 26% of the screen width to the side. Past p = 1 both are at rest.
void Menu_GUI::draw_swap(velk::Ticks now, float ox, float oy)
{
	const Size<int> screen = tav::sprock::screen_size;
	const float p = menu_change_progress(next_character_start, now);
	const float q = p * p;
	float l;
	bool other_behind;
	if (p > 1.0f) {
		l = 0.0f;
		other_behind = false;
	}
	else if (q <= 0.5f) {
		l = 2.0f * q;
		other_behind = true;
	}
	else {
		l = 1.0f - 2.0f * (q - 0.5f);
		other_behind = false;
	}
	// o scales the back card between 50% and 100% and m centres it. a is the sideways spread, up
	// to 52% of the screen width, with its sign set by the direction.
	const float o = 0.5f + 0.5f * l;
	const float m = (1.0f - o) * 0.5f;
	const float a = (next_character_left ? l : -l) * (static_cast<float>(screen.w * 52) / 100.0f);
	if (other_behind) {
		draw_tree(next_character_gui, screen.w * m + a, screen.h * m, o, true);
		draw_tree(this, ox - a, oy, 1.0f, false);
	}
	else {
		draw_tree(this, screen.w * m - a, screen.h * m, o, true);
		draw_tree(next_character_gui, ox + a, oy, 1.0f, false);
	}
}

// Slide: both pages move together by q·w, eased by squaring and capped at one screen width, and
// the outgoing page is darkened. When left is false the new page comes in from the right. Example:
// p = 0.5 moves them a quarter of a screen.
void Menu_GUI::draw_slide(velk::Ticks now, float ox, float oy)
{
	const float w = static_cast<float>(tav::sprock::screen_size.w);
	const float p = menu_change_progress(next_gui_start, now);
	const float q = p > 1.0f ? 1.0f : p * p;
	if (!next_gui_left) {
		draw_tree(this, ox - q * w, oy, 1.0f, true);
		draw_tree(next_gui, ox + w - q * w, oy, 1.0f, false);
	}
	else {
		draw_tree(this, ox + q * w, oy, 1.0f, true);
		draw_tree(next_gui, ox + q * w - w, oy, 1.0f, false);
	}
}

// Fills the whole screen with the gradient first. A pending swap is then drawn in preference to a
// slide, in the same order that update finishes them.
void Menu_GUI::draw()
{
	const Size<int> screen = tav::sprock::screen_size;
	const SDL_Color *palette = tav::sprock::palette;
	SDL_Color *corners =
		start_bander(num_bands(screen.h), palette[menu_gradient_top], palette[menu_gradient_bottom], 1.0f);
	tav::gfx::draw_filled_rectangle(corners, {0.0f, 0.0f}, Size<float>(screen));
	end_bander();

	const Point<float> offset = get_offset();
	const velk::Ticks now = velk::Globals::get_ticks();
	if (next_character_gui != nullptr) {
		draw_swap(now, offset.x, offset.y);
	}
	else if (next_gui != nullptr) {
		draw_slide(now, offset.x, offset.y);
	}
	else {
		draw_tree(this, offset.x, offset.y, 1.0f, false);
	}
}

// The arrows are centred on 1/8 and 7/8 of the screen width and vertically on a bold-font line at
// the bar row. Example: on a 320-wide screen an 8-pixel arrow gets x = 36 on the left and 276 on
// the right.
Rectangle<int> Menu_GUI::arrow_box(bool left)
{
	Ferrowyn_Globals *g = game_globals();
	tav::gfx::Image *arrow = g ? g->selection_arrow.get() : nullptr;
	if (arrow == nullptr) {
		return {};
	}
	const int w = tav::sprock::screen_size.w;
	const int bold_h = velk::globals->bold_font ? velk::globals->bold_font->get_height() : 0;
	const int x = -(arrow->size.w / 2) + (left ? w / 8 : 7 * w / 8);
	const int y = bar_line_y() - (arrow->size.h - bold_h) / 2;
	return {x, y, arrow->size.w, arrow->size.h};
}

void Menu_GUI::draw_arrows()
{
	Ferrowyn_Globals *g = game_globals();
	tav::gfx::Image *arrow = g ? g->selection_arrow.get() : nullptr;
	// Blinks: the arrows are drawn only during the first 250 ms of every 500 ms on the game clock.
	if (arrow == nullptr || (velk::Globals::get_ticks() % 500) > 249) {
		return;
	}
	// The image points left, to the page before; flipped left to right, to the page after.
	arrow->start_batch(false);
	if (left_arrow) {
		const Rectangle<int> box = arrow_box(true);
		arrow->draw({static_cast<float>(box.x), static_cast<float>(box.y)}, 0);
	}
	if (right_arrow) {
		const Rectangle<int> box = arrow_box(false);
		arrow->draw({static_cast<float>(box.x), static_cast<float>(box.y)}, 1);
	}
	arrow->end_batch();
}

// Returns an empty box when there is no font, either mini portrait is missing, the party has fewer
// than two members or the page hides the hint. draw_swap_hint reads a zero width as "draw
// nothing". The box holds the text, both portraits and a 1-pixel gap, centred. Example: text 20,
// portraits 10 and 12 give width 43 and x0 = 160 - 21 = 139 on a 320-wide screen.
Rectangle<int> Menu_GUI::swap_hint_box() const
{
	const General_Resources &r = general_resources();
	tav::gfx::Font *font = tav::sprock::font;
	if (font == nullptr || r.mini_wren == nullptr || r.mini_brann == nullptr || party_size() < 2 ||
		!shows_swap_hint()) {
		return {};
	}
	const int tw = font->get_text_width(get_char_swap_text(), true);
	const int w1 = r.mini_wren->size.w;
	const int w2 = r.mini_brann->size.w;
	const int x0 = -((tw + w1 + w2 + 1) / 2) + tav::sprock::screen_size.w / 2;
	const int h = std::max(font->get_height(), 2 + std::max(r.mini_wren->size.h, r.mini_brann->size.h));
	return {x0, bar_line_y(), tw + w1 + w2 + 1, h};
}

// Draws the text first, then the first portrait right after it and the second one after a 1-pixel
// gap. Both portraits sit 2 pixels down and have a drop shadow.
void Menu_GUI::draw_swap_hint()
{
	const General_Resources &r = general_resources();
	tav::gfx::Font *font = tav::sprock::font;
	const Rectangle<int> box = swap_hint_box();
	if (box.w == 0) {
		return;
	}
	const std::string text = get_char_swap_text();
	const int tw = font->get_text_width(text, true);
	const int x0 = box.x, y = box.y;
	const int w1 = r.mini_wren->size.w;
	font->draw(tav::sprock::palette[hint_colour], text, {static_cast<float>(x0), y + 0.5f}, true, false);
	const SDL_Color shadow = tav::sprock::palette[portrait_shadow];
	draw_shadowed_image(shadow, r.mini_wren, {static_cast<float>(x0 + tw), static_cast<float>(y + 2)},
		tav::gfx::Font::DROP_SHADOW);
	draw_shadowed_image(shadow, r.mini_brann, {static_cast<float>(x0 + tw + w1 + 1), static_cast<float>(y + 2)},
		tav::gfx::Font::DROP_SHADOW);
}

// The base foreground is drawn first. The outline shadow is enabled only around the hint and
// turned off afterwards, so the arrows and later text are drawn without it.
void Menu_GUI::draw_fore()
{
	tav::gui::GUI::draw_fore();
	if (velk::globals == nullptr) {
		return;
	}
	draw_arrows();
	if (party_size() > 1 && tav::sprock::font != nullptr) {
		tav::sprock::font->enable_shadow(tav::sprock::palette[hint_outline], tav::gfx::Font::FULL_SHADOW);
		if (shows_swap_hint()) {
			draw_swap_hint();
		}
		tav::sprock::font->disable_shadow();
	}
}
