// Buttons: press on release, the framed text or image button and the main-menu buttons.
#include "menus/widgets/button.h"

#include "core/general.h"
#include "sprock/image.h"
#include "sprock/primitives.h"
#include "sprock/sprock.h"

using tav::util::Point;
using tav::util::Size;

// Widget_Button turns pointer, key and pad events into presses that complete on release:
// handle_event keeps hover and held up to date, complete_press raises pressed_flag, and pressed()
// reports it once. ready links the two sides. It drops when a press completes and returns on the
// owner's next pressed() call, and a hold can only begin while it is set. Widget_Text_Button adds
// a colour table indexed by Colour and fits its fixed size to the text or image plus padding. It
// draws a framed box that pulses when focused or hovered; the main-menu classes only load another
// table.
Widget_Button::Widget_Button(int w, int h) : Widget(w, h) { set_accepts_focus(true); }
Widget_Button::Widget_Button(float w, float h) : Widget(w, h) { set_accepts_focus(true); }
Widget_Button::Widget_Button(int w, float h) : Widget(w, h) { set_accepts_focus(true); }
Widget_Button::Widget_Button(float w, int h) : Widget(w, h) { set_accepts_focus(true); }

Point<int> Widget_Button::origin() const
{
	if (use_relative_position) {
		return {relative_x, relative_y};
	}
	return {get_x(), get_y()};
}

void Widget_Button::complete_press()
{
	pressed_flag = true;
	// Clearing ready stops a new hold from starting until the owner has taken this press with
	// pressed().
	ready = false;
	if (sound_enabled) {
		widget_input::play_button_sound();
	}
}

void Widget_Button::handle_event(WULX_Event *e)
{
	const Point<int> b = origin();
	const bool inside =
		b.x <= e->mouse.x && e->mouse.x < b.x + get_width() && b.y <= e->mouse.y && e->mouse.y < b.y + get_height();
	if (e->type == WULX_MOUSE_AXIS) {
		hover = inside;
	}

	// Only events the GUI gives to this button can press it. For any other event, a release drops
	// the hold, so a press cannot complete after the pointer or focus went elsewhere, and a
	// non-repeat pointer press or move clears hover.
	const bool owned = accepts_focus && gui != nullptr && gui->get_event_owner(e) == this;
	if (!owned) {
		switch (e->type) {
		case WULX_KEY_UP:
		case WULX_JOY_UP:
			held = hover = false;
			break;
		case WULX_MOUSE_UP:
			if (!e->mouse.is_repeat) {
				held = hover = false;
			}
			break;
		case WULX_MOUSE_DOWN:
		case WULX_MOUSE_AXIS:
			if (!e->mouse.is_repeat) {
				hover = false;
			}
			break;
		default:
			break;
		}
		return;
	}

	switch (e->type) {
	case WULX_KEY_DOWN:
		if (e->keyboard.is_repeat) {
			break;
		}
		if (widget_input::is_action_key(e)) {
			// An existing hold is kept; a new one starts only while ready.
			held = held || ready;
			hover = true;
		}
		else {
			held = hover = false;
		}
		break;
	case WULX_JOY_DOWN:
		if (e->joystick.is_repeat) {
			break;
		}
		if (widget_input::is_action_button(e)) {
			held = held || ready;
			hover = true;
		}
		else {
			held = hover = false;
		}
		break;
	case WULX_MOUSE_DOWN:
		if (e->mouse.is_repeat) {
			break;
		}
		// Only mouse button 1 starts or keeps a hold; any other button drops it.
		if (e->mouse.button == 1) {
			held = held || ready;
		}
		else {
			held = false;
		}
		hover = true;
		break;
	case WULX_KEY_UP:
		if (e->keyboard.is_repeat) {
			break;
		}
		// A release completes only an action hold, and any other release cancels. A matching
		// release while not ready leaves held and hover as they are.
		if (!held || !widget_input::is_action_key(e)) {
			held = hover = false;
		}
		else if (ready) {
			hover = false;
			complete_press();
		}
		break;
	case WULX_JOY_UP:
		if (e->joystick.is_repeat) {
			break;
		}
		if (!held || !widget_input::is_action_button(e)) {
			held = hover = false;
		}
		else if (ready) {
			hover = false;
			complete_press();
		}
		break;
	case WULX_MOUSE_UP:
		if (e->mouse.is_repeat) {
			break;
		}
		if (held && e->mouse.button == 1 && ready) {
			complete_press();
		}
		// A completed press leaves held set until pressed() clears it; held drops here only when
		// there was no hold or another button was released.
		if (!held || e->mouse.button != 1) {
			held = false;
		}
		break;
	default:
		break;
	}
}

bool Widget_Button::pressed()
{
	// Calling this each tick is what re-arms the button: ready comes back on every call, and a
	// reported press also ends its hold.
	bool was = pressed_flag;
	if (was) {
		held = false;
		pressed_flag = false;
	}
	ready = true;
	return was;
}

Widget_Text_Button::Widget_Text_Button(std::string text) : Widget_Button(0, 0), text(std::move(text))
{
	use_text_button_colours();
	set_size();
}

Widget_Text_Button::Widget_Text_Button(tav::gfx::Image *image, bool owns_image)
	: Widget_Button(0, 0), image(image), owns_image(owns_image)
{
	use_text_button_colours();
	set_size();
}

Widget_Text_Button::~Widget_Text_Button()
{
	if (owns_image) {
		delete image;
	}
}

void Widget_Text_Button::use_text_button_colours()
{
	const SDL_Color *p = tav::sprock::palette;
	const SDL_Color table[NUM_COLOURS] = {p[14], p[23], p[24], p[22], p[15], p[16], p[24], p[27],
		tav::sprock::black, tav::sprock::white, tav::sprock::white, p[15], p[24]};
	std::copy(std::begin(table), std::end(table), colours);
}

void Widget_Text_Button::use_main_menu_colours()
{
	const SDL_Color *p = tav::sprock::palette;
	const SDL_Color k = tav::sprock::black;
	const SDL_Color table[NUM_COLOURS] = {p[25], k, k, k, p[20], k, p[9], k, k, p[20], p[9],
		tav::sprock::transparent, tav::sprock::transparent};
	std::copy(std::begin(table), std::end(table), colours);
}

void Widget_Text_Button::set_size()
{
	tav::gfx::Font *font = tav::sprock::font;
	const int fh = font != nullptr ? font->get_height() : 0;
	if (image != nullptr) {
		fixed_width = image->size.w + 2 * padding;
	}
	else {
		// Text 40 pixels wide with the padding of 3 gives 47; an image 16 wide gives 22, without
		// the extra pixel.
		fixed_width = (font != nullptr ? font->get_text_width(text, true) : 0) + 2 * padding + 1;
	}
	fixed_height = fh + 2 * padding;
}

void Widget_Text_Button::set_enabled(bool on)
{
	enabled = on;
	// A disabled button takes no focus, so handle_event treats every event as not its own and it
	// cannot be pressed; draw shows its content in DISABLED_CONTENT.
	set_accepts_focus(on);
}

void Widget_Text_Button::set_text(std::string new_text)
{
	text = std::move(new_text);
	set_size();
}

void Widget_Text_Button::draw()
{
	const bool focussed = is_focussed();
	// Focused, held and under the pointer, the whole button is drawn one pixel down and to the
	// right.
	const int d = (focussed && held && hover) ? 1 : 0;
	const Point<int> b = origin();
	const Point<float> q(b.x + d, b.y + d);
	const int w = get_width(), h = get_height();

	if (focussed || hover) {
		const SDL_Color fill = focussed ? colours[FOCUS_FILL] : colours[HOVER_FILL];
		const SDL_Color inner = focussed ? colours[FOCUS_INNER] : colours[INNER];
		const SDL_Color outer = focussed ? colours[FOCUS_OUTER] : colours[OUTER];
		start_pulse_brighten(0.25f, true, false, 500);
		tav::gfx::draw_filled_rectangle(fill, q, Size<float>(w, h));
		end_pulse_brighten();
		start_pulse_brighten(0.25f, true, false, 500);
		tav::gfx::draw_rectangle(inner, {q.x + 1, q.y + 1}, Size<float>(w - 2, h - 2), 1);
		tav::gfx::draw_rectangle(outer, q, Size<float>(w, h), 1);
		end_pulse_brighten();
	}
	else {
		const Point<int> o = get_little_bander_offset();
		// Unfocused, a banded gradient fills the inside two pixels in from the edge, widened on
		// each side by the bander offset, under the two frames.
		SDL_Color *band = start_bander(num_bands(h - 4), colours[GRADIENT_TOP], colours[GRADIENT_BOTTOM], 1.0f);
		tav::gfx::draw_filled_rectangle(band, {q.x + 2 - o.x, q.y + 2 - o.y},
			Size<float>(w - 4 + 2 * o.x, h - 4 + 2 * o.y));
		end_bander();
		tav::gfx::draw_rectangle(colours[INNER], {q.x + 1, q.y + 1}, Size<float>(w - 2, h - 2), 1);
		tav::gfx::draw_rectangle(colours[OUTER], q, Size<float>(w, h), 1);
	}

	const SDL_Color content = !enabled ? colours[DISABLED_CONTENT] : focussed ? colours[FOCUS_CONTENT] : colours[CONTENT];
	tav::gfx::Font *font = tav::sprock::font;
	if (image != nullptr) {
		const int fh = font != nullptr ? font->get_height() : 0;
		// The image is centred on a font-height line: font height 8 and image height 6 put it one
		// pixel below the padding.
		image->draw_tinted(content, {q.x + padding, q.y + padding + (fh - image->size.h) / 2}, 0);
	}
	else if (font != nullptr) {
		font->enable_shadow(focussed ? colours[FOCUS_SHADOW] : colours[SHADOW], tav::gfx::Font::DROP_SHADOW);
		font->draw(content, text, {q.x + padding, q.y + padding}, true, false);
		font->disable_shadow();
	}
}

Widget_Main_Menu_Text_Button::Widget_Main_Menu_Text_Button(std::string text) : Widget_Text_Button(std::move(text))
{
	use_main_menu_colours();
	// The pixel is taken from the size set_size gave; a later set_text refits and brings it back.
	fixed_width -= 1;
}

Widget_Main_Menu_Icon_Button::Widget_Main_Menu_Icon_Button(tav::gfx::Image *image, bool owns_image)
	: Widget_Text_Button(image, owns_image)
{
	use_main_menu_colours();
}
