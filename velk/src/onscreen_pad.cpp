// The on-screen controller's touch rules: fingers, parts, repeats.
#include "velk/onscreen_controller.h"

#include <algorithm>

namespace velk {

namespace {

// Repeats start once a part has been held over 500 ticks, and then come once per 50-tick period.
constexpr Ticks repeat_delay = 500;
constexpr Ticks repeat_period = 50;
// A blocked finger that is never lifted is forgotten after this long.
constexpr Ticks blocked_finger_lifetime = 300000;

// The order parts are tested in which_button. Where boxes overlap the earlier part wins, so
// directions beat buttons.
const Onscreen_Button hit_order[] = {ONSCREEN_UP, ONSCREEN_RIGHT, ONSCREEN_DOWN, ONSCREEN_LEFT, ONSCREEN_BUTTON1,
	ONSCREEN_BUTTON2, ONSCREEN_BUTTON3, ONSCREEN_BUTTON4};

// Real parts come after ONSCREEN_NOTHING in the enumeration.
bool is_real_part(Onscreen_Button part)
{
	return part > ONSCREEN_NOTHING;
}

} // namespace

Onscreen_Pad::Onscreen_Pad(Box_Source boxes, Binding_Source bindings, Key_Sink send_key)
	: boxes(std::move(boxes)), bindings(std::move(bindings)), send_key(std::move(send_key))
{
}

// Turns button 2 back on, leaves buttons 3 and 4 without keys, switches the pad off and forgets
// all fingers. Keys still held are not released here.
void Onscreen_Pad::restart(bool repeats)
{
	b2_enabled = true;
	b3_key = -1;
	b4_key = -1;
	enabled = false;
	fingers.clear();
	generate_repeats = repeats;
}

// Turning the pad off releases every held part's key before forgetting the fingers, so no key
// stays down. Returns true only on a switch from off to on.
bool Onscreen_Pad::enable(bool on)
{
	bool switched_on = on && !enabled;
	enabled = on;
	if (!on) {
		for (const Finger &finger : fingers) {
			press(finger.button, false, false);
		}
		fingers.clear();
	}
	return switched_on;
}

// Buttons 3 and 4 use keys set on the pad. Button 2 has no key while disabled, so touching it
// sends nothing.
int Onscreen_Pad::key_of(Onscreen_Button part) const
{
	switch (part) {
	case ONSCREEN_UP:
	case ONSCREEN_RIGHT:
	case ONSCREEN_DOWN:
	case ONSCREEN_LEFT:
	case ONSCREEN_BUTTON1:
		return bindings(part);
	case ONSCREEN_BUTTON2:
		return b2_enabled ? bindings(part) : -1;
	case ONSCREEN_BUTTON3:
		return b3_key;
	case ONSCREEN_BUTTON4:
		return b4_key;
	default:
		return -1;
	}
}

void Onscreen_Pad::press(Onscreen_Button part, bool down, bool repeat)
{
	int key = key_of(part);
	if (key >= 0) {
		send_key(key, down, repeat);
	}
}

// Right and bottom box edges are inclusive: a touch at (9.6, 4.2) covers x 9 to 10, so a box
// starting at x 10 is hit.
Onscreen_Button Onscreen_Pad::which_button(float x, float y) const
{
	// The touch is a two-pixel box from its truncated corner; touching edges count.
	int left = static_cast<int>(x);
	int top = static_cast<int>(y);
	int right = static_cast<int>(x + 1);
	int bottom = static_cast<int>(y + 1);
	for (Onscreen_Button part : hit_order) {
		std::optional<tav::util::Rectangle<int>> box = boxes(part);
		if (!box) {
			continue;
		}
		int box_right = box->x + box->w - 1;
		int box_bottom = box->y + box->h - 1;
		if (left <= box_right && right >= box->x && top <= box_bottom && bottom >= box->y) {
			return part;
		}
	}
	return ONSCREEN_NOTHING;
}

// A part is held by one finger at a time, which keeps its key downs and ups paired.
bool Onscreen_Pad::held_by_other(Onscreen_Button part, SDL_FingerID id) const
{
	return std::any_of(fingers.begin(), fingers.end(),
		[&](const Finger &f) { return f.id != id && f.button == part; });
}

// A down registers the finger on its part, or blocked if another finger holds that part. An up
// releases it. A motion onto another part releases the old part and presses the new one. Ups and
// motions from unknown fingers are ignored.
void Onscreen_Pad::touch(Touch kind, SDL_FingerID id, float x, float y, Ticks now)
{
	auto known = std::find_if(fingers.begin(), fingers.end(), [&](const Finger &f) { return f.id == id; });

	if (kind == TOUCH_DOWN) {
		// A press of an id still held means its release was lost: let go of the old one first.
		if (known != fingers.end()) {
			press(known->button, false, false);
			fingers.erase(known);
		}
		Onscreen_Button part = which_button(x, y);
		if (is_real_part(part) && held_by_other(part, id)) {
			part = ONSCREEN_BLOCKED;
		}
		fingers.push_back({id, part, true, now});
		press(part, true, false);
		return;
	}
	if (known == fingers.end()) {
		return;
	}
	if (kind == TOUCH_UP) {
		press(known->button, false, false);
		fingers.erase(known);
		return;
	}

	Onscreen_Button part = which_button(x, y);
	if (part == known->button) {
		return;
	}
	press(known->button, false, false);
	// Sliding onto a part another finger holds blocks this finger. A blocked finger stays blocked
	// and presses nothing until it is lifted.
	if (is_real_part(part) && held_by_other(part, id)) {
		known->button = ONSCREEN_BLOCKED;
	}
	else if (known->button != ONSCREEN_BLOCKED) {
		press(part, true, false);
		known->button = part;
	}
	// Restarts the repeat clock, so a slide waits the full delay again.
	known->repeated = true;
	known->time = now;
}

// The repeated flag set on touch means the first period only clears it. With a touch at 0, the
// flag clears at 525 (phase 25 > 24) and the first repeat down and up go out at 550, then every 50
// ticks.
void Onscreen_Pad::update(Ticks now)
{
	for (Finger &finger : fingers) {
		if (!generate_repeats || !is_real_part(finger.button)) {
			continue;
		}
		Ticks held = now - finger.time;
		if (held <= repeat_delay) {
			continue;
		}
		Ticks phase = (held - repeat_delay) % repeat_period;
		if (phase > repeat_period / 2 - 1) {
			finger.repeated = false;
		}
		else if (!finger.repeated) {
			finger.repeated = true;
			press(finger.button, true, true);
			press(finger.button, false, true);
		}
	}
	// Blocked fingers past their lifetime are dropped even while still on the screen.
	std::erase_if(fingers, [&](const Finger &f) {
		return f.button == ONSCREEN_BLOCKED && now - f.time > blocked_finger_lifetime;
	});
}

} // namespace velk
