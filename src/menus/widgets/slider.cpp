// A slider of a few stops.
#include "menus/widgets/slider.h"

#include <algorithm>

#include "core/general.h"
#include "sprock/primitives.h"
#include "sprock/sprock.h"

using tav::util::Point;
using tav::util::Size;

// The height is fixed at 6 pixels. Taking focus matters because handle_event ignores every event
// except a release unless the slider is focused, so without it the left and right steps would
// never reach the slider.
Widget_Slider::Widget_Slider(int width, int stops, int value) : Widget(width, 6), stops(stops), value(value)
{
	set_accepts_focus(true);
}

void Widget_Slider::draw()
{
	const float x = get_x(), y = get_y();
	const int w = get_width();
	const SDL_Color *palette = tav::sprock::palette;
	if (is_focussed()) {
		// The black track and its outline are drawn inside one brighten pair, so only the focused
		// slider pulses.
		start_pulse_brighten(0.25f, true, false, 500);
		tav::gfx::draw_filled_rectangle(tav::sprock::black, {x, y}, Size<float>(w, 6));
		tav::gfx::draw_rectangle(palette[14], {x - 1, y - 1}, Size<float>(w + 2, 8), 1);
		end_pulse_brighten();
	}
	else {
		tav::gfx::draw_filled_rectangle(tav::sprock::black, {x, y}, Size<float>(w, 6));
	}
	// The bar scales from empty to the full inner width w - 2. For example, w 50, 5 stops and
	// value 2 give 2 / 4 × 48 = 24 pixels. A slider of one stop (or none) gets 0, which avoids
	// dividing by zero.
	const int filled = stops > 1 ? static_cast<int>(value / static_cast<float>(stops - 1) * (w - 2)) : 0;
	// At value 0 only the empty track shows.
	if (filled == 0) {
		return;
	}
	const Point<int> o = get_little_bander_offset();
	SDL_Color *colours = start_bander(3, palette[13], palette[16], 1.0f);
	// The bar starts one pixel inside the track and is 4 pixels high, widened by o on each side.
	tav::gfx::draw_filled_rectangle(colours, {x + 1 - o.x, y + 1 - o.y}, Size<float>(filled + 2 * o.x, 4 + 2 * o.y));
	end_bander();
}

void Widget_Slider::follow_pointer(float px)
{
	// Clamping to 0.999 keeps stops × r below stops, so the right end gives the last stop and
	// never stops. A pointer left of the slider gives 0.
	const float r = std::clamp((px - get_x()) / get_width(), 0.0f, 0.999f);
	// Each stop covers an equal share of the width. For example, with width 50 and 5 stops, a
	// pointer 12 pixels in gives r 0.24 and value 1.
	const int new_value = static_cast<int>(stops * r);
	// The sound plays only on an actual change, so moving inside one stop stays silent.
	if (new_value != value) {
		value = new_value;
		widget_input::play_widget_sound();
	}
}

void Widget_Slider::handle_event(WULX_Event *e)
{
	if (!is_focussed()) {
		// A release is still noticed while unfocused, so a drag that lost focus does not stay
		// latched. A latched drag would make the next press skip the hit test.
		if (e->type == WULX_MOUSE_UP && !e->mouse.is_repeat) {
			dragging = false;
		}
		return;
	}
	switch (e->type) {
	case WULX_FOCUS:
		// Stepping stops at both ends without wrapping, and no sound plays there.
		if (e->focus.type == WULX_FOCUS_LEFT && value > 0) {
			widget_input::play_widget_sound();
			value--;
		}
		else if (e->focus.type == WULX_FOCUS_RIGHT && value < stops - 1) {
			widget_input::play_widget_sound();
			value++;
		}
		break;
	case WULX_MOUSE_DOWN:
		if (e->mouse.is_repeat) {
			break;
		}
		if (dragging) {
			follow_pointer(e->mouse.x);
		}
		else if (wulx_get_relative_event(this, e).mouse.x >= 0) {
			dragging = true;
			follow_pointer(e->mouse.x);
		}
		break;
	case WULX_MOUSE_AXIS:
		if (dragging) {
			follow_pointer(e->mouse.x);
		}
		break;
	case WULX_MOUSE_UP:
		if (!e->mouse.is_repeat) {
			dragging = false;
		}
		break;
	default:
		break;
	}
}
