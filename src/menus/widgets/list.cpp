// The game's scrolling list of text rows.
#include "menus/widgets/list.h"

#include <algorithm>
#include <cstdlib>

#include <glm/gtc/matrix_transform.hpp>

#include "core/general.h"
#include "sprock/gfx.h"
#include "sprock/image.h"
#include "sprock/primitives.h"
#include "sprock/sprock.h"
#include "velk/general.h"
#include "velk/globals.h"

using tav::util::Point;
using tav::util::Size;

// Widget_List shows items as rows one font height apart, with top as the first visible row and
// selected as the current one, plus a scrollbar when it is on and not all rows fit. Keys and focus
// moves go through up and down. Pointer presses go to the scrollbar or the rows, and moves drag
// the content or the thumb. A tap or an action release on the selected row sets activated, which
// pressed() hands over once. start copies each colour from these statics, so lists made before
// static_start get all-zero colours.
SDL_Color Widget_List::default_focussed_bar_colour;
SDL_Color Widget_List::default_bar_colour;
SDL_Color Widget_List::default_normal_text_colour;
SDL_Color Widget_List::default_selected_text_colour;
SDL_Color Widget_List::default_highlight_text_colour;
SDL_Color Widget_List::default_disabled_text_colour;
SDL_Color Widget_List::default_text_shadow_colour;
SDL_Color Widget_List::default_selected_text_shadow_colour;
SDL_Color Widget_List::default_unfocussed_selected_text_shadow_colour;
SDL_Color Widget_List::default_highlight_text_shadow_colour;
SDL_Color Widget_List::default_disabled_text_shadow_colour;

void Widget_List::static_start()
{
	default_focussed_bar_colour = {0, 255, 255, 255};
	default_bar_colour = {0, 0, 255, 255};
	default_normal_text_colour = {192, 192, 192, 255};
	default_selected_text_colour = {255, 255, 255, 255};
	default_highlight_text_colour = {255, 255, 0, 255};
	default_disabled_text_colour = {255, 0, 0, 255};
	default_text_shadow_colour = {0, 0, 0, 0};
	default_selected_text_shadow_colour = {0, 0, 0, 0};
	default_unfocussed_selected_text_shadow_colour = {0, 0, 0, 0};
	default_highlight_text_shadow_colour = {0, 0, 0, 0};
	default_disabled_text_shadow_colour = {0, 0, 0, 0};
}

Widget_List::Widget_List(int w, int h) : Widget(w, h) { start(); }
Widget_List::Widget_List(float w, float h) : Widget(w, h) { start(); }
Widget_List::Widget_List(int w, float h) : Widget(w, h) { start(); }
Widget_List::Widget_List(float w, int h) : Widget(w, h) { start(); }

void Widget_List::start()
{
	set_accepts_focus(true);
	// Four pixels beyond the rows: visible_rows takes them off again, and rows are drawn two
	// pixels down.
	fixed_height += 4;
	top = 0;
	selected = -1;
	// A list without a font still has rows one pixel high, so that no count divides by zero.
	row_height = std::max(1, tav::sprock::font != nullptr ? tav::sprock::font->get_height() : 1);
	activated = -1;
	pointer_down = thumb_dragging = tap = false;
	focussed_bar_colour = default_focussed_bar_colour;
	bar_colour = default_bar_colour;
	normal_text_colour = default_normal_text_colour;
	selected_text_colour = default_selected_text_colour;
	highlight_text_colour = default_highlight_text_colour;
	disabled_text_colour = default_disabled_text_colour;
	text_shadow_colour = default_text_shadow_colour;
	selected_text_shadow_colour = default_selected_text_shadow_colour;
	unfocussed_selected_text_shadow_colour = default_unfocussed_selected_text_shadow_colour;
	highlight_text_shadow_colour = default_highlight_text_shadow_colour;
	disabled_text_shadow_colour = default_disabled_text_shadow_colour;
	scrollbar_width = 5;
	arrow_height = 3;
	arrow_colour = tav::sprock::white;
	arrow_shadow_colour = tav::sprock::palette[24];
	show_scrollbar = true;
	action_press_row = -1;
	reserved_size = -1;
	selection_time = now();
}

velk::Ticks Widget_List::now()
{
	return velk::Globals::get_ticks();
}

int Widget_List::up_arrow_width() const
{
	tav::gfx::Image *arrow = general_resources().up_arrow;
	return arrow != nullptr ? arrow->size.w : scrollbar_width;
}

int Widget_List::up_arrow_height() const
{
	tav::gfx::Image *arrow = general_resources().up_arrow;
	return arrow != nullptr ? arrow->size.h : arrow_height;
}

int Widget_List::down_arrow_height() const
{
	tav::gfx::Image *arrow = general_resources().down_arrow;
	return arrow != nullptr ? arrow->size.h : arrow_height;
}

int Widget_List::visible_rows() const
{
	// Height 44 with rows 8 high gives 5 rows.
	return (get_height() - 4) / row_height;
}

bool Widget_List::is_scrollable() const
{
	return show_scrollbar && visible_rows() < get_size();
}

int Widget_List::rows_right() const
{
	return is_scrollable() ? get_x() + get_width() - scrollbar_width - 2 : get_x() + get_width();
}

void Widget_List::set_items(std::vector<std::string> new_items)
{
	items = std::move(new_items);
	// An empty list takes no focus and hands the GUI's focus on; a first non-empty list selects
	// row 0, and an existing selection is kept.
	set_accepts_focus(!items.empty());
	if (items.empty()) {
		selected = -1;
		if (gui != nullptr && gui->get_focus() == this) {
			gui->focus_something();
		}
		return;
	}
	if (selected < 0) {
		selected = 0;
		selection_time = now();
	}
}

void Widget_List::set_selected(int row)
{
	selected = row;
	selection_time = now();
}

int Widget_List::pressed()
{
	// Each activation is reported once; -1 when there was none.
	int row = activated;
	activated = -1;
	return row;
}

void Widget_List::set_disabled(int row, bool on)
{
	// Removing first keeps each row in the list at most once.
	disabled.erase(std::remove(disabled.begin(), disabled.end(), row), disabled.end());
	if (on) {
		disabled.push_back(row);
	}
}

void Widget_List::set_highlight(int row, bool on)
{
	highlighted.erase(std::remove(highlighted.begin(), highlighted.end(), row), highlighted.end());
	if (on) {
		highlighted.push_back(row);
	}
}

bool Widget_List::is_disabled(int row) const
{
	return std::find(disabled.begin(), disabled.end(), row) != disabled.end();
}

bool Widget_List::is_highlighted(int row) const
{
	return std::find(highlighted.begin(), highlighted.end(), row) != highlighted.end();
}

int Widget_List::get_click_row(int y) const
{
	// top 3 and y 30 on a list at 10 with rows 8 high give row 5, then kept within the items.
	int row = top + (y - get_y()) / row_height;
	return std::clamp(row, 0, std::max(0, get_size() - 1));
}

void Widget_List::up()
{
	if (selected <= 0) {
		return;
	}
	widget_input::play_widget_sound();
	selected--;
	// The list scrolls one row when the selection leaves the top of the window.
	if (selected < top) {
		top--;
	}
	selection_time = now();
}

void Widget_List::down()
{
	if (selected >= get_size() - 1) {
		return;
	}
	widget_input::play_widget_sound();
	selected++;
	if (selected >= top + visible_rows()) {
		top++;
	}
	selection_time = now();
}

void Widget_List::keep_selection_visible()
{
	const int n = get_size();
	const int visible = visible_rows();
	if (selected < top) {
		selected = top;
		selection_time = now();
	}
	else if (selected >= top + visible) {
		// A selection below the window moves to its last visible row, or to the last item when the
		// window runs past the end: top 10, 5 rows and 12 items give 11.
		selected = top + visible <= n ? top + visible - 1 : n - 1;
		selection_time = now();
	}
}

void Widget_List::change_top(int delta)
{
	const int old = top;
	top += delta;
	// When all rows fit, top stays 0; otherwise it is kept within 0 to max_top, and the sound
	// plays only when it moved.
	if (top < 0 || get_size() <= visible_rows()) {
		top = 0;
	}
	else if (top > max_top()) {
		top = max_top();
	}
	keep_selection_visible();
	if (top != old) {
		widget_input::play_widget_sound();
	}
}

void Widget_List::set_reserved_size(int size)
{
	reserved_size = size;
	resize();
}

void Widget_List::resize()
{
	if (reserved_size >= 0) {
		// Rows fill the screen height minus the reserved size: screen 180, reserved 40 and rows 8
		// high give 17 rows, 140 pixels.
		calculated_height = ((tav::sprock::screen_size.h - reserved_size - 4) / row_height) * row_height + 4;
	}
	if (items.empty()) {
		top = 0;
		selected = 0;
		selection_time = now();
		return;
	}
	if (reserved_size < 0) {
		return;
	}
	// Without a reserved size the scroll is left alone. With one, the selection is brought onto
	// the last visible row, the window may not run past the end, and top is never negative.
	const int visible = visible_rows();
	if (selected >= top + visible) {
		top = selected - visible + 1;
	}
	if (get_size() < top + visible) {
		top = get_size() - visible;
	}
	if (top < 0) {
		top = 0;
	}
}

int Widget_List::scrollbar_height() const
{
	const int n = get_size();
	const int track = get_height() - up_arrow_height() - down_arrow_height() - 3;
	// The thumb gets the share of the track that the visible rows are of all rows: track 100, 20
	// items and 5 visible give 25.
	return static_cast<int>(track * (1 - (n - visible_rows()) / static_cast<float>(n)));
}

int Widget_List::scrollbar_pos() const
{
	const int track = get_height() - up_arrow_height() - down_arrow_height() - 3;
	// The thumb moves over the rest of the track in step with top: top 5 of at most 15 with a
	// 25-pixel thumb gives 5/15 of 75, so 25.
	return static_cast<int>(top / static_cast<float>(get_size() - visible_rows()) * (track - scrollbar_height()));
}

void Widget_List::draw()
{
	const int n = get_size();
	const int visible = visible_rows();
	const bool scrollable = is_scrollable();
	const bool focussed = is_focussed();
	const SDL_Color *palette = tav::sprock::palette;
	tav::gfx::Font *font = tav::sprock::font;

	// Only rows in the window are drawn, each at its window position.
	for (int i = top; i < n && i < top + visible; i++) {
		const int ry = get_y() + (i - top) * row_height;
		// The bar sits behind the selected row's text and pulses when the list is focused.
		if (i == selected) {
			if (focussed) {
				start_pulse_brighten(0.25f, true, false, 500);
			}
			const SDL_Color colour = focussed ? focussed_bar_colour : bar_colour;
			const tav::util::Rectangle<int> bar = bar_box();
			const Point<float> at(bar.x, bar.y);
			tav::gfx::draw_filled_rectangle(colour, at, Size<float>(bar.w, bar.h));
			tav::gfx::draw_rectangle(palette[16], at, Size<float>(bar.w, bar.h), 1);
			tav::gfx::draw_rectangle(palette[15], Point<float>(bar.x + 1, bar.y + 1), Size<float>(bar.w - 2, bar.h - 2), 1);
			if (focussed) {
				end_pulse_brighten();
			}
		}
		SDL_Color colour, shadow;
		// Disabled wins over highlighted, highlighted over selected.
		if (is_disabled(i)) {
			colour = disabled_text_colour;
			shadow = disabled_text_shadow_colour;
		}
		else if (is_highlighted(i)) {
			colour = highlight_text_colour;
			shadow = highlight_text_shadow_colour;
		}
		else if (i == selected) {
			colour = selected_text_colour;
			shadow = focussed ? selected_text_shadow_colour : unfocussed_selected_text_shadow_colour;
		}
		else {
			colour = normal_text_colour;
			shadow = text_shadow_colour;
		}
		// An all-zero shadow colour means no shadow, which is what the default colours give.
		const bool shadowed = shadow.r != 0 || shadow.g != 0 || shadow.b != 0 || shadow.a != 0;
		if (shadowed && font != nullptr) {
			font->enable_shadow(shadow, tav::gfx::Font::DROP_SHADOW);
		}
		draw_row(i, colour, shadow, ry + 2);
		if (shadowed && font != nullptr) {
			font->disable_shadow();
		}
	}
	if (scrollable) {
		draw_scrollbar();
	}
}

tav::util::Rectangle<int> Widget_List::bar_box() const
{
	tav::gfx::Font *font = tav::sprock::font;
	if (font == nullptr || selected < top || selected >= top + visible_rows() || selected >= get_size()) {
		return {};
	}
	// The bar lies behind the selected row's glyphs only: rows are one font height apart, so a
	// taller bar would reach into the glyphs of the rows above and below.
	const int ry = get_y() + (selected - top) * row_height;
	// Scrollable, the bar stops before the arrow column; otherwise an s of -2 makes it as wide as
	// the list.
	const int s = is_scrollable() ? up_arrow_width() : -2;
	const int y = static_cast<int>(font->line_top(Point<float>(get_x() + 3, ry + 2)));
	return {get_x(), y, get_width() - s - 2, font->get_height()};
}

void Widget_List::draw_scrollbar()
{
	const int x = get_x(), y = get_y(), w = get_width(), h = get_height();
	const int uw = up_arrow_width(), uh = up_arrow_height(), dh = down_arrow_height();
	const float ax = x + w - uw - 1;
	tav::gfx::Image *up_image = general_resources().up_arrow;
	tav::gfx::Image *down_image = general_resources().down_arrow;
	const Point<float> thumb(x + w - uw, y + scrollbar_pos() + uh + 1);
	// With a visible shadow colour the arrows are drawn shadowed, and the thumb gets a shadow one
	// pixel wider and taller behind it.
	if (arrow_shadow_colour.a != 0) {
		draw_tinted_shadowed_image(arrow_colour, arrow_shadow_colour, up_image, {ax, static_cast<float>(y)},
			tav::gfx::Font::DROP_SHADOW);
		draw_tinted_shadowed_image(arrow_colour, arrow_shadow_colour, down_image,
			{ax, static_cast<float>(y + h - 1 - dh)}, tav::gfx::Font::DROP_SHADOW);
		tav::gfx::draw_filled_rectangle(arrow_shadow_colour, thumb, Size<float>(uw - 1, scrollbar_height() + 1));
	}
	else {
		if (up_image != nullptr) {
			up_image->draw_tinted(arrow_colour, {ax, static_cast<float>(y)}, 0);
		}
		if (down_image != nullptr) {
			down_image->draw_tinted(arrow_colour, {ax, static_cast<float>(y + h - 1 - dh)}, 0);
		}
	}
	tav::gfx::draw_filled_rectangle(arrow_colour, thumb, Size<float>(uw - 2, scrollbar_height()));
}

void Widget_List::draw_row(int index, SDL_Color text_colour, SDL_Color, int y)
{
	int room = get_width() - 8;
	// Rows lose scrollbar_width of room whenever not all rows fit.
	if (visible_rows() < get_size()) {
		room -= scrollbar_width;
	}
	draw_scrolling_text(index, items[index], text_colour, get_x() + 3, y, room);
}

void Widget_List::draw_scrolling_text(int index, const std::string &text, SDL_Color colour, int tx, int y, int room)
{
	tav::gfx::Font *font = tav::sprock::font;
	if (font == nullptr) {
		return;
	}
	const int tw = font->get_text_width(text, true);
	if (tw <= room) {
		font->draw(colour, text, Point<float>(tx, y), true, false);
		return;
	}
	const int over = tw - room;
	// A text 10 pixels too wide gives a run of 2400 and a 4400 cycle. The selected row stands
	// still for a second, slides left 12 pixels over 2.4 seconds and holds until the cycle ends;
	// other rows never move.
	const velk::Ticks run = static_cast<velk::Ticks>(over + 2) * 200;
	const velk::Ticks cycle = run + 2000;
	// The double remainder keeps t in range even if now is behind selection_time.
	const velk::Ticks t = ((now() - selection_time) % cycle + cycle) % cycle;
	float offset = 0;
	if (index == selected && t > 999) {
		offset = t > run + 999 ? -(over + 2) : -(over + 2) * static_cast<float>(t - 1000) / run;
	}
	// Cut at the right of the room: find where the drawing origin is on the window.
	tav::gfx::Font::end_batches();
	glm::mat4 modelview, projection;
	tav::gfx::get_matrices(modelview, projection);
	const glm::vec4 viewport(0, 0, tav::sprock::real_screen_size.w, tav::sprock::real_screen_size.h);
	const glm::vec3 origin = glm::project(glm::vec3(0, 0, 0), modelview, projection, viewport);
	// The projected origin is turned from window pixels into screen pixels by the screen offset
	// and scale.
	const int sx = static_cast<int>((origin.x - tav::sprock::screen_offset.x) / tav::sprock::scale + tx);
	tav::gfx::set_scissor(sx, 0, room, tav::sprock::screen_size.h - 1);
	font->draw(colour, text, Point<float>(tx + offset, y), true, false);
	tav::gfx::Font::end_batches();
	tav::gfx::unset_scissor();
}

void Widget_List::press_in_scrollbar(const WULX_Event *e)
{
	const int y = get_y(), h = get_height();
	const int uh = up_arrow_height(), dh = down_arrow_height();
	const float ey = e->mouse.y;
	const int thumb_top = y + scrollbar_pos() + uh + 1;
	// Checked in order: the up-arrow zone, the down-arrow zone, the thumb, then the track above
	// the thumb for a page up and below it for a page down.
	if (ey <= y + arrow_height && top > 0) {
		change_top(-1);
	}
	else if (y + h - 1 - arrow_height <= ey && ey <= y + h - 1 && top < max_top()) {
		change_top(+1);
	}
	else if (thumb_top <= ey && ey < thumb_top + scrollbar_height()) {
		thumb_dragging = true;
		down_point = {static_cast<int>(e->mouse.x), static_cast<int>(e->mouse.y)};
		// The drag then moves the thumb by the pointer's travel from where it was grabbed.
		thumb_grab_y = y + scrollbar_pos() + arrow_height + 1;
	}
	else if (y + uh <= ey && ey <= y + scrollbar_pos() + arrow_height) {
		change_top(-visible_rows());
	}
	else if (ey < y + h - dh) {
		change_top(+visible_rows());
	}
}

void Widget_List::press_on_rows(const WULX_Event *e)
{
	// A press below the last item picks the last item, and a row outside the window is ignored.
	// The selection moves at once, and the press counts as a tap until the pointer travels a row.
	const int row = std::min(top + static_cast<int>((e->mouse.y - get_y()) / row_height), get_size() - 1);
	if (row < top || row >= top + visible_rows()) {
		return;
	}
	selected = row;
	selection_time = now();
	pointer_down = tap = true;
	down_point = {static_cast<int>(e->mouse.x), static_cast<int>(e->mouse.y)};
	down_row = row;
}

void Widget_List::drag(const WULX_Event *e)
{
	if (pointer_down) {
		// A pointer moved up 17 with rows 8 high scrolls 2 rows down and moves down_point by 16,
		// so the leftover pixel carries into the next move.
		if (std::abs(e->mouse.y - down_point.y) >= row_height) {
			tap = false;
		}
		if (!tap) {
			// Dragging the content: the pointer moving up a row scrolls one row down.
			const int k = static_cast<int>((down_point.y - e->mouse.y) / row_height);
			if (k != 0) {
				change_top(k);
				down_point.y -= k * row_height;
			}
		}
	}
	if (thumb_dragging) {
		const int old = top;
		const int mt = max_top();
		const float grabbed = thumb_grab_y + (e->mouse.y - down_point.y);
		const int track = get_height() - 3 - 2 * arrow_height - scrollbar_height();
		int new_top = 0;
		if (track > 0 && mt > 0) {
			// The thumb's offset on the track is scaled to top: a thumb 30 along a 60-pixel track
			// with max_top 10 gives top 5.
			const int along = static_cast<int>(grabbed - 0.5f / mt - (get_y() + arrow_height + 1));
			new_top = static_cast<int>(along / static_cast<float>(track) * mt);
		}
		top = std::clamp(new_top, 0, std::max(0, mt));
		keep_selection_visible();
		if (top != old) {
			widget_input::play_widget_sound();
		}
	}
}

void Widget_List::release(const WULX_Event *e)
{
	const int x = get_x(), y = get_y();
	const bool inside = x <= e->mouse.x && e->mouse.x < x + get_width() && y <= e->mouse.y && e->mouse.y < y + get_height();
	// A tap activates only when released inside the list on the row it began on, and only if the
	// selection is enabled.
	if (pointer_down && tap && inside) {
		const int row = std::clamp(top + static_cast<int>((e->mouse.y - y) / row_height), 0, get_size() - 1);
		if (row == down_row && !is_disabled(selected)) {
			activated = selected;
			widget_input::play_button_sound();
		}
	}
	pointer_down = false;
	thumb_dragging = false;
}

void Widget_List::handle_event(WULX_Event *e)
{
	if (is_focussed()) {
		switch (e->type) {
		case WULX_FOCUS:
			if (e->focus.type == WULX_FOCUS_UP && selected > 0) {
				up();
			}
			else if (e->focus.type == WULX_FOCUS_DOWN) {
				down();
			}
			break;
		case WULX_KEY_DOWN:
		case WULX_JOY_DOWN: {
			const bool repeat = e->type == WULX_KEY_DOWN ? e->keyboard.is_repeat : e->joystick.is_repeat;
			const bool action = e->type == WULX_KEY_DOWN ? widget_input::is_action_key(e) : widget_input::is_action_button(e);
			if (!repeat && action) {
				// The row the action press began on; a release activates only that same row, so a
				// release whose press went elsewhere does nothing.
				action_press_row = selected;
				action_press_time = now();
			}
			break;
		}
		case WULX_KEY_UP:
		case WULX_JOY_UP: {
			const bool repeat = e->type == WULX_KEY_UP ? e->keyboard.is_repeat : e->joystick.is_repeat;
			const bool action = e->type == WULX_KEY_UP ? widget_input::is_action_key(e) : widget_input::is_action_button(e);
			// A release while a disabled row is selected is ignored.
			if (!repeat && action && !is_disabled(selected)) {
				if (action_press_row == selected && selected >= 0) {
					activated = selected;
					widget_input::play_button_sound();
				}
				// Any action release that was not ignored ends the pending press.
				action_press_row = -1;
			}
			break;
		}
		default:
			break;
		}
	}

	const int x = get_x(), y = get_y();
	switch (e->type) {
	case WULX_MOUSE_DOWN:
		if (e->mouse.is_repeat || items.empty()) {
			break;
		}
		// Presses right of the rows belong to the scrollbar, and the rest of the box to the rows.
		if (is_scrollable() && rows_right() <= e->mouse.x && e->mouse.x < x + get_width() && y <= e->mouse.y &&
			e->mouse.y < y + get_height()) {
			press_in_scrollbar(e);
		}
		else if (x <= e->mouse.x && e->mouse.x < rows_right() && y <= e->mouse.y && e->mouse.y < y + get_height()) {
			press_on_rows(e);
		}
		break;
	case WULX_MOUSE_AXIS:
		drag(e);
		break;
	case WULX_MOUSE_UP:
		if (!e->mouse.is_repeat) {
			release(e);
		}
		break;
	case WULX_MOUSE_WHEEL: {
		// The wheel tests the current pointer position, not the event's; mouse.y carries the wheel
		// amount, and a positive one scrolls up.
		const Point<int> m = velk::get_mouse_position();
		if (x <= m.x && m.x < x + get_width() && y <= m.y && m.y < y + get_height() - 1) {
			change_top(-static_cast<int>(e->mouse.y));
		}
		break;
	}
	default:
		break;
	}
}
