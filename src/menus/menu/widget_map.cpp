// The Map page's picture widget: exits pulsing under the walls and party, the legend on activation.
#include "menus/menu/widget_map.h"

#include "core/general.h"
#include "menus/dialogs.h"
#include "sprock/image.h"
#include "sprock/primitives.h"
#include "sprock/sprock.h"
#include "velk/globals.h"

using tav::util::Point;
using tav::util::Size;

namespace {

constexpr int text_legend = 1740;
constexpr int focus_colour = 14;

} // namespace

// A triangle wave over each second. ms 1250 gives t = 0.25 and strength 0.5, and ms 1750 gives t =
// 0.75 and 1 - 2 * 0.25 = 0.5.
float map_exits_strength(unsigned long long ms)
{
	const float t = static_cast<float>(ms % 1000) / 1000.0f;
	return t < 0.5f ? 2.0f * t : 1.0f - 2.0f * (t - 0.5f);
}

std::string map_legend_text()
{
	// Three parts separated by "$", each preceded by its own "|" code: translated text 0, text 1
	// and the legend.
	return "|0a" + velk::translate(0) + "$" + "|0d" + velk::translate(1) + "$" + "|00" + velk::translate(text_legend);
}

Widget_Map::Widget_Map() : Widget()
{
	fixed_width = 1;
	fixed_height = 1;
}

void Widget_Map::set_images(tav::gfx::Image *map, tav::gfx::Image *overlay)
{
	map_image = map;
	overlay_image = overlay;
}

void Widget_Map::draw()
{
	if (map_image == nullptr) {
		return;
	}
	const Size<int> size = map_image->size;
	// q is the top-left corner that centres the picture on (x, y). A 100-wide picture at x = 160
	// starts at x = 110.
	const Point<float> q{static_cast<float>(x - size.w / 2), static_cast<float>(y - size.h / 2)};
	// The black fill, the pulsing overlay and the map are drawn only when an overlay is set; the
	// focus frame below is drawn either way.
	if (overlay_image != nullptr) {
		tav::gfx::draw_filled_rectangle(tav::sprock::black, q, Size<float>(size));
		const float f = map_exits_strength(static_cast<unsigned long long>(velk::Globals::get_ticks()));
		const SDL_Color w = tav::sprock::white;
		// Every channel of white, alpha included, is scaled by f, so at f = 0 the overlay draws
		// fully transparent.
		const SDL_Color tint = {static_cast<Uint8>(w.r * f), static_cast<Uint8>(w.g * f), static_cast<Uint8>(w.b * f),
			static_cast<Uint8>(w.a * f)};
		overlay_image->draw_tinted(tint, q, 0);
		map_image->draw(q, 0);
	}
	if (is_focussed()) {
		start_pulse_brighten(0.25f, true, false, 500);
		// The frame lies one pixel outside the picture on every side.
		tav::gfx::draw_rectangle(tav::sprock::palette[focus_colour], {q.x - 1, q.y - 1},
			{static_cast<float>(size.w + 2), static_cast<float>(size.h + 2)}, 1.0f);
		end_pulse_brighten();
	}
}

bool Widget_Map::press_on_picture(const WULX_Event *e) const
{
	const int w = map_image ? map_image->size.w : 0;
	const int h = map_image ? map_image->size.h : 0;
	const float px = static_cast<float>(x), py = static_cast<float>(y);
	// The bounds are half-open around the centre and use integer halves. A 100-wide picture at x =
	// 160 takes presses from 110 up to, but not including, 210.
	return px - w / 2 <= e->mouse.x && e->mouse.x < px + w / 2 && py - h / 2 <= e->mouse.y &&
		   e->mouse.y < py + h / 2;
}

void Widget_Map::handle_event(WULX_Event *e)
{
	// Only three events open the legend: a mouse press on the picture, the action key and the
	// action button. Every other event is ignored.
	bool activated = false;
	if (e->type == WULX_MOUSE_DOWN) {
		activated = press_on_picture(e);
	}
	else if (e->type == WULX_KEY_DOWN) {
		activated = widget_input::is_action_key(e);
	}
	else if (e->type == WULX_JOY_DOWN) {
		activated = widget_input::is_action_button(e);
	}
	if (activated) {
		show_legend();
	}
}

void Widget_Map::show_legend()
{
	widget_input::play_button_sound();
	// The sound plays before the notification is pushed on top of the GUI stack.
	tav::sprock::guis.push_back(new Notification_GUI(map_legend_text(), nullptr, nullptr, true));
}
