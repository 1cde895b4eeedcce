// A list of objects with their quantities and descriptions on request.
#include "menus/widgets/quantity_list.h"

#include "core/general.h"

#include <cmath>

#include "sprock/sprock.h"
#include "sprock/util.h"
#include "velk/globals.h"

using tav::util::Point;

Widget_Quantity_List::Description_Shower Widget_Quantity_List::description_shower = nullptr;

// Each row's quantity and name go into parallel vectors, and the widest quantity text sets the
// column that both draw_row and the names' start depend on. The rows are taken by value, so their
// names are moved out.
void Widget_Quantity_List::set_items(std::vector<std::pair<int, std::string>> rows)
{
	quantities.clear();
	std::vector<std::string> names;
	int widest = 0;
	for (auto &[quantity, name] : rows) {
		quantities.push_back(quantity);
		if (tav::sprock::font != nullptr) {
			// Without a font, widest stays 0 and the column is 1 pixel. With quantities 5 and 120,
			// the width of "120" wins.
			widest = std::max(widest, tav::sprock::font->get_text_width(tav::util::itos(quantity), true));
		}
		names.push_back(std::move(name));
	}
	quantity_width = widest + 1;
	Widget_List::set_items(std::move(names));
}

void Widget_Quantity_List::show_description()
{
	// Descriptions are matched to rows by index. A row with no description, or no selection, gives
	// neither a sound nor a description.
	if (selected < 0 || selected >= static_cast<int>(descriptions.size())) {
		return;
	}
	widget_input::play_button_sound();
	if (description_shower != nullptr) {
		description_shower(translate_name(descriptions[selected]));
	}
}

bool Widget_Quantity_List::owns_event(WULX_Event *e)
{
	return gui != nullptr && gui->get_event_owner(e) == this;
}

bool Widget_Quantity_List::long_press_expired()
{
	velk::Ticks start;
	// A pointer hold takes priority over a held action key or button, which the base list records
	// in action_press_row and action_press_time.
	if (long_press_pending) {
		start = long_press_time;
	}
	else if (action_press_row >= 0) {
		start = action_press_time;
	}
	else {
		return false;
	}
	// Anything over 999 ticks counts as a long press. With a start of 1000, a now() of 1999 still
	// waits, while 2000 fires.
	if (now() - start <= 999) {
		return false;
	}
	// Both pending states are cleared before showing, so one hold gives one description.
	action_press_row = -1;
	long_press_pending = false;
	show_description();
	// Far to the right and released: the pending tap can no longer activate a row.
	WULX_Event away;
	away.type = WULX_MOUSE_AXIS;
	away.mouse.x = 1000000;
	away.mouse.y = long_press_point.y;
	// The move and release go straight to the base list, bypassing this class's own release
	// handling.
	Widget_List::handle_event(&away);
	WULX_Event up = away;
	up.type = WULX_MOUSE_UP;
	up.mouse.button = 1;
	Widget_List::handle_event(&up);
	return true;
}

void Widget_Quantity_List::handle_event(WULX_Event *e)
{
	const velk::Globals *g = velk::globals;
	switch (e->type) {
	case WULX_KEY_UP:
		if (g != nullptr && e->keyboard.code == g->key_b3) {
			show_description();
			return;
		}
		break;
	case WULX_JOY_UP:
		if (g != nullptr && e->joystick.button == g->joy_b3) {
			show_description();
			return;
		}
		break;
	case WULX_MOUSE_DOWN:
		// Only presses in the rows, left of the scroll bar column, start a long press. The press
		// still reaches the base list below.
		if (!e->mouse.is_repeat && owns_event(e) && e->mouse.x < rows_right()) {
			long_press_pending = true;
			long_press_time = now();
			long_press_point = {static_cast<int>(e->mouse.x), static_cast<int>(e->mouse.y)};
		}
		break;
	case WULX_MOUSE_AXIS:
		if (long_press_pending) {
			// The hold is cancelled once the pointer strays more than 5 pixels. A move of (3, 4)
			// is exactly 5 and keeps it; a move of (4, 4), about 5.66, cancels it.
			const float dx = static_cast<int>(e->mouse.x) - long_press_point.x;
			const float dy = static_cast<int>(e->mouse.y) - long_press_point.y;
			if (std::sqrt(dx * dx + dy * dy) > 5) {
				long_press_pending = false;
			}
		}
		break;
	case WULX_MOUSE_UP:
		if (!e->mouse.is_repeat && long_press_pending) {
			// A short tap on a disabled row shows its description, and the release still goes on
			// to the base list.
			if (owns_event(e) && e->mouse.x < rows_right() && selected >= 0 && is_disabled(selected)) {
				show_description();
			}
			long_press_pending = false;
		}
		break;
	case WULX_TICK:
		// Returning skips the base list's tick on the tick the description appears.
		if (long_press_expired()) {
			return;
		}
		break;
	case WULX_KEY_DOWN:
		// The action on a disabled row shows the description and never reaches the base list, so
		// the row is not activated.
		if (!e->keyboard.is_repeat && widget_input::is_action_key(e) && is_disabled(selected)) {
			show_description();
			return;
		}
		break;
	case WULX_JOY_DOWN:
		if (!e->joystick.is_repeat && widget_input::is_action_button(e) && is_disabled(selected)) {
			show_description();
			return;
		}
		break;
	default:
		break;
	}
	Widget_List::handle_event(e);
}

void Widget_Quantity_List::draw_row(int index, SDL_Color text_colour, SDL_Color, int y)
{
	tav::gfx::Font *font = tav::sprock::font;
	if (font == nullptr) {
		return;
	}
	const int x = get_x();
	const std::string quantity = index < static_cast<int>(quantities.size()) ? tav::util::itos(quantities[index]) : "";
	// The quantity is right-aligned in its column. With quantity_width 20 and text 8 wide, it
	// starts at x + 14.
	font->draw(text_colour, quantity, Point<float>(x + 2 + quantity_width - font->get_text_width(quantity, true), y),
		true, false);
	// The name starts at x + 7 + quantity_width. It can slide within what is left of the width,
	// which shrinks by the scroll bar while rows are hidden.
	int room = get_width() - quantity_width - 12;
	if (visible_rows() < get_size()) {
		room -= scrollbar_width;
	}
	draw_scrolling_text(index, items[index], text_colour, x + 7 + quantity_width, y, room);
}
