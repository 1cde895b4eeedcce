// A check box with its text before it.
#include "menus/widgets/checkbox.h"

#include <algorithm>

#include "core/general.h"
#include "menus/dialogs.h"
#include "sprock/primitives.h"
#include "sprock/sprock.h"

using tav::util::Point;
using tav::util::Size;

// Widget_Checkbox is its text followed by a 6-pixel box. The constructor sizes it to the text
// width plus 12 and at least 6 high. draw places the text, the box five pixels after the text and,
// when checked, a banded fill. handle_event does nothing while accepts_focus is off. Otherwise it
// toggles on a pointer release inside after an armed press or move, or on a focused release of the
// action key or button.
Widget_Checkbox::Widget_Checkbox(std::string text, bool checked)
	: Widget(dialogs::text_width(text) + 12, std::max(dialogs::font_height(), 6)), text(std::move(text)),
	  checked(checked)
{
	set_accepts_focus(true);
}

tav::util::Rectangle<int> Widget_Checkbox::focus_frame() const
{
	// Two pixels out on each side: 40 by 8 at 10,20 gives 8,18 and 44 by 12.
	return {get_x() - 2, get_y() - 2, fixed_width + 4, fixed_height + 4};
}

void Widget_Checkbox::draw()
{
	const float x = get_x(), y = get_y();
	const int fh = dialogs::font_height();
	// Integer halves centre the text: fixed height 10 and font height 7 give y + 2.
	const float ty = y + fixed_height / 2 - fh / 2;
	tav::gfx::Font *font = tav::sprock::font;
	if (font != nullptr) {
		if (accepts_focus) {
			// The glyphs' cells start at the box's line, so an accent stays inside the box.
			const float cell_shift = ty - font->line_top({x + 1, ty});
			font->enable_shadow(tav::sprock::black, tav::gfx::Font::DROP_SHADOW);
			font->draw(tav::sprock::white, text, {x + 1, ty + cell_shift}, true, false);
			font->disable_shadow();
		}
		else {
			// A disabled box draws its text black and one pixel lower, without shadow.
			font->draw(tav::sprock::black, text, {x + 1, ty + 1}, true, false);
		}
	}
	const SDL_Color *palette = tav::sprock::palette;
	const float bx = x + 5 + dialogs::text_width(text);
	const float by = y + fixed_height * 0.5f - 3;
	if (is_focussed()) {
		start_pulse_brighten(0.25f, true, false, 500);
		tav::gfx::draw_filled_rectangle(tav::sprock::black, {bx, by}, Size<float>(6, 6));
		const tav::util::Rectangle<int> frame = focus_frame();
		tav::gfx::draw_rectangle(palette[14], Point<float>(frame.pos()), Size<float>(frame.size()), 1);
		end_pulse_brighten();
	}
	else {
		tav::gfx::draw_filled_rectangle(tav::sprock::black, {bx, by}, Size<float>(6, 6));
	}
	if (checked) {
		const Point<int> o = get_little_bander_offset();
		SDL_Color *colours = start_bander(3, palette[13], palette[16], 1.0f);
		// The check is a 4-pixel square one pixel inside the 6-pixel box.
		tav::gfx::draw_filled_rectangle(colours, {bx + 1 - o.x, by + 1 - o.y}, Size<float>(4 + 2 * o.x, 4 + 2 * o.y));
		end_bander();
	}
}

void Widget_Checkbox::toggle()
{
	checked = !checked;
	widget_input::play_button_sound();
}

void Widget_Checkbox::handle_event(WULX_Event *e)
{
	if (!accepts_focus) {
		return;
	}
	const float x = get_x(), y = get_y();
	const bool inside = x <= e->mouse.x && e->mouse.x < x + get_width() && y <= e->mouse.y && e->mouse.y < y + get_height();
	switch (e->type) {
	case WULX_MOUSE_DOWN:
	case WULX_MOUSE_AXIS:
		if (!e->mouse.is_repeat) {
			// armed follows the last non-repeat press or move; a release toggles only if that was
			// inside.
			armed = inside;
		}
		break;
	case WULX_MOUSE_UP:
		if (!e->mouse.is_repeat && inside && armed) {
			armed = false;
			toggle();
		}
		break;
	case WULX_KEY_UP:
		if (is_focussed() && widget_input::is_action_key(e)) {
			toggle();
		}
		break;
	case WULX_JOY_UP:
		if (is_focussed() && widget_input::is_action_button(e)) {
			toggle();
		}
		break;
	default:
		break;
	}
}
