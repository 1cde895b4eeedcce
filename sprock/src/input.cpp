// Input devices: game controllers, repeats of held inputs, rumble and focus events.
#include "sprock/input.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "links.h"
#include "sprock/sprock.h"
#include "sprock/util.h"
#include "wulx3/wulx3_sdl.h"

namespace tav::input {

namespace {

// One held controller input: a button, a hat or a stick axis.
struct Joy_Repeat {
	// Controllers are opened through SDL's game-controller layer and kept in joysticks, which is
	// rebuilt whenever the device count or instance ids change. handle_event adds a Joy_Repeat for
	// each newly pressed button and a Mouse_Button_Repeat for each pressed mouse button or finger,
	// and drops them on release; update runs repeat_due on each record and pushes repeat events.
	// convert_to_focus_event turns direction keys, stick axes and hats into Focus_Event values
	// that keep the original event, so convert_focus_to_original can restore it. For axes and hats
	// it also makes the repeat record, and repeat_sent lets axis repeats through while filtering
	// the plain motion stream.
	bool is_button = false;
	bool is_hat = false;
	int button = -1;
	int axis = -1;
	int hat_x = 0, hat_y = 0;
	int direction = 0; // the side of a held stick axis, -1 or +1
	Uint32 start = 0;
	// Starting true makes repeat_due skip the window right after the delay, so the first repeat
	// comes one period later.
	bool fired = true;
	bool repeat_sent = false; // a repeat was pushed and its focus event not yet made
};

struct Joystick {
	SDL_JoystickID id = -1;
	SDL_Joystick *joystick = nullptr; // owned by controller
	// Opened separately from the controller and closed in close_joysticks.
	SDL_Haptic *haptic = nullptr;
	SDL_GameController *controller = nullptr;
	std::vector<Joy_Repeat> repeats;
};

// One held mouse button or touching finger.
struct Mouse_Button_Repeat {
	bool is_touch = false;
	int button = -1;
	int64_t finger = 0;
	float x = 0.0f, y = 0.0f; // where it was pressed, in virtual-screen pixels
	Uint32 start = 0;
	bool fired = true;
};

std::vector<Joystick> joysticks;
int num_joysticks = 0;
// Instance ids of every device SDL listed when the list was built: a pad pulled
// and another plugged in within one tick leaves the count alone but not these.
std::vector<SDL_JoystickID> device_ids;
std::vector<Mouse_Button_Repeat> mouse_repeats;
// The last direction a hat reported, for turning diagonals into the side not held before.
int hat_x = 0, hat_y = 0;

Joystick *find_joystick(int id)
{
	for (Joystick &j : joysticks) {
		if (j.id == id) {
			return &j;
		}
	}
	return nullptr;
}

void close_joysticks()
{
	for (Joystick &j : joysticks) {
		if (j.haptic != nullptr) {
			SDL_HapticClose(j.haptic);
		}
		if (j.controller != nullptr) {
			SDL_GameControllerClose(j.controller);
		}
	}
	joysticks.clear();
}

std::vector<SDL_JoystickID> current_device_ids(int count)
{
	std::vector<SDL_JoystickID> ids;
	for (int i = 0; i < count; i++) {
		ids.push_back(SDL_JoystickGetDeviceInstanceID(i));
	}
	return ids;
}

SDL_Haptic *open_haptic(SDL_Joystick *joystick)
{
	if (SDL_JoystickIsHaptic(joystick) != 1) {
		util::infomsg("Joystick does not have haptics\n");
		return nullptr;
	}
	util::infomsg("Joystick has haptics.\n");
	SDL_Haptic *haptic = SDL_HapticOpenFromJoystick(joystick);
	if (haptic == nullptr) {
		util::infomsg("Haptic init failed: %s.\n", SDL_GetError());
		return nullptr;
	}
	if (SDL_HapticRumbleInit(haptic) != 0) {
		util::infomsg("Can't init rumble effect: %s\n", SDL_GetError());
	}
	if (SDL_HapticSetGain(haptic, 100) != 0) {
		util::infomsg("Can't set haptic gain: %s\n", SDL_GetError());
	}
	return haptic;
}

void check_joysticks()
{
	int count = SDL_NumJoysticks();
	// A negative count is an SDL error and is treated as no devices.
	if (count < 0) {
		count = 0;
	}
	std::vector<SDL_JoystickID> ids = current_device_ids(count);
	// Unchanged devices keep their open handles and held repeats.
	if (count == num_joysticks && ids == device_ids) {
		return;
	}
	num_joysticks = count;
	device_ids = ids;
	// Any change closes and reopens every device, which drops all controller repeat records.
	close_joysticks();
	for (int i = 0; i < count; i++) {
		SDL_GameController *controller = SDL_GameControllerOpen(i);
		if (controller == nullptr) {
			continue;
		}
		SDL_Joystick *joystick = SDL_GameControllerGetJoystick(controller);
		// Controllers with fewer than five buttons are closed and skipped.
		if (joystick == nullptr || SDL_JoystickNumButtons(joystick) < 5) {
			SDL_GameControllerClose(controller);
			continue;
		}
		Joystick j;
		j.id = SDL_JoystickInstanceID(joystick);
		j.joystick = joystick;
		j.controller = controller;
		j.haptic = open_haptic(joystick);
		joysticks.push_back(std::move(j));
	}
	// The mouse cursor is shown only while no controller is open.
	sprock::links::show_mouse_cursor(joysticks.empty());
}

void push_repeat(const Joystick &j, const Joy_Repeat &r)
{
	WULX_Event e;
	e.joystick.id = j.id;
	e.joystick.button = -1;
	e.joystick.axis = -1;
	e.joystick.is_repeat = true;
	if (r.is_button) {
		e.type = WULX_JOY_DOWN;
		e.joystick.button = r.button;
	} else if (r.is_hat) {
		e.type = WULX_JOY_HAT;
		e.joystick.hat_x = r.hat_x;
		e.joystick.hat_y = r.hat_y;
	} else {
		e.type = WULX_JOY_AXIS;
		e.joystick.axis = r.axis;
		// A repeat reports full deflection on the held side.
		e.joystick.value = r.direction < 0 ? -1.0f : 1.0f;
	}
	sprock::push_event(e);
}

void push_repeat(const Mouse_Button_Repeat &r)
{
	WULX_Event e;
	e.type = WULX_MOUSE_DOWN;
	e.mouse.button = r.button;
	e.mouse.finger = r.finger;
	e.mouse.is_touch = r.is_touch;
	// Back into window pixels: the core's scaling brings it to the press position again.
	e.mouse.x = static_cast<float>(sprock::screen_offset.x) + r.x * sprock::scale;
	e.mouse.y = static_cast<float>(sprock::screen_offset.y) + r.y * sprock::scale;
	e.mouse.normalised = false;
	e.mouse.is_repeat = true;
	sprock::push_event(e);
}

bool same_pointer(const Mouse_Button_Repeat &r, const WULX_Event &e)
{
	if (r.is_touch != e.mouse.is_touch) {
		return false;
	}
	// Touches match by finger, mouse presses by button.
	return r.is_touch ? r.finger == e.mouse.finger : r.button == e.mouse.button;
}

std::vector<Mouse_Button_Repeat>::iterator find_pointer(const WULX_Event &e)
{
	for (auto it = mouse_repeats.begin(); it != mouse_repeats.end(); ++it) {
		if (same_pointer(*it, e)) {
			return it;
		}
	}
	return mouse_repeats.end();
}

void handle_joystick_event(Joystick &j, WULX_Event *e)
{
	if (e->type == WULX_JOY_DOWN) {
		// Repeats pushed by update come back through here and must not start a new record.
		if (e->joystick.is_repeat) {
			return;
		}
		// A second down for a button already held is ignored.
		for (const Joy_Repeat &r : j.repeats) {
			if (r.is_button && r.button == e->joystick.button) {
				return;
			}
		}
		Joy_Repeat r;
		r.is_button = true;
		r.button = e->joystick.button;
		r.start = sprock::get_ticks();
		j.repeats.push_back(r);
	} else if (e->type == WULX_JOY_UP) {
		// Removes every record for that button.
		std::erase_if(j.repeats, [e](const Joy_Repeat &r) { return r.is_button && r.button == e->joystick.button; });
	}
}

void handle_pointer_event(WULX_Event *e)
{
	auto it = find_pointer(*e);
	if (e->type == WULX_MOUSE_UP) {
		if (it != mouse_repeats.end()) {
			mouse_repeats.erase(it);
		}
	} else if (e->type == WULX_MOUSE_DOWN) {
		// Only a real press that has no record yet starts one.
		if (!e->mouse.is_repeat && it == mouse_repeats.end()) {
			Mouse_Button_Repeat r;
			r.is_touch = e->mouse.is_touch;
			r.button = e->mouse.button;
			r.finger = e->mouse.finger;
			r.x = e->mouse.x;
			r.y = e->mouse.y;
			r.start = sprock::get_ticks();
			mouse_repeats.push_back(r);
		}
	} else if (it != mouse_repeats.end()) {
		// Motion beyond the slack on either axis cancels the pointer's repeat: a max movement of 4
		// at scale 2 allows 8.
		float slack = static_cast<float>(sprock::mouse_button_repeat_max_movement) * sprock::scale;
		if (std::fabs(e->mouse.x - it->x) > slack || std::fabs(e->mouse.y - it->y) > slack) {
			mouse_repeats.erase(it);
		}
	}
}

void make_focus_event(WULX_Event *e, Focus_Event *f, int direction)
{
	f->type = WULX_FOCUS;
	f->focus.type = direction;
	f->orig_type = e->type;
	// Keys keep their keyboard data; axes and hats keep the joystick data.
	if (e->type == WULX_KEY_DOWN) {
		f->orig_keyboard = e->keyboard;
	} else {
		f->orig_joystick = e->joystick;
	}
}

bool convert_key(WULX_Event *e, Focus_Event *f)
{
	int code = e->keyboard.code;
	int direction = WULX_FOCUS_NONE;
	if (code == sprock::key_l) {
		direction = WULX_FOCUS_LEFT;
	} else if (code == sprock::key_r) {
		direction = WULX_FOCUS_RIGHT;
	} else if (code == sprock::key_u) {
		direction = WULX_FOCUS_UP;
	} else if (code == sprock::key_d) {
		direction = WULX_FOCUS_DOWN;
	}
	if (direction == WULX_FOCUS_NONE) {
		return false;
	}
	make_focus_event(e, f, direction);
	return true;
}

bool convert_axis(WULX_Event *e, Focus_Event *f)
{
	int axis = e->joystick.axis;
	Joystick *j = find_joystick(e->joystick.id);
	// Only axes 0 and 1 steer focus.
	if (j == nullptr || (axis != 0 && axis != 1)) {
		return false;
	}
	float v = e->joystick.value;
	// The other axis is read live from the device.
	float other = wulx_sdl_axis_value(SDL_JoystickGetAxis(j->joystick, 1 - axis));
	// With the defaults, a push counts only above 0.8 while the other axis stays under 0.75, so
	// diagonals give nothing.
	bool active = std::fabs(v) > sprock::joystick_activate_threshold &&
	              std::fabs(other) < sprock::joystick_deactivate_threshold;
	auto record = std::find_if(j->repeats.begin(), j->repeats.end(),
		[axis](const Joy_Repeat &r) { return !r.is_button && !r.is_hat && r.axis == axis; });

	if (!active) {
		// Between the two thresholds the record stays, which keeps a stick resting near 0.8 from
		// flickering on and off.
		if (record != j->repeats.end() && std::fabs(v) < sprock::joystick_deactivate_threshold) {
			j->repeats.erase(record);
		}
		return false;
	}
	if (record == j->repeats.end()) {
		// Repeat events never create records.
		if (!e->joystick.is_repeat) {
			Joy_Repeat r;
			r.axis = axis;
			r.direction = v < 0.0f ? -1 : 1;
			r.start = sprock::get_ticks();
			j->repeats.push_back(r);
		}
	} else if (record->repeat_sent) {
		record->repeat_sent = false;
	} else {
		// The stream of motion events while the stick is held.
		return false;
	}
	int direction;
	if (axis == 0) {
		direction = v < 0.0f ? WULX_FOCUS_LEFT : WULX_FOCUS_RIGHT;
	} else {
		direction = v < 0.0f ? WULX_FOCUS_UP : WULX_FOCUS_DOWN;
	}
	make_focus_event(e, f, direction);
	return true;
}

int hat_direction(int x, int y)
{
	// A horizontal hat direction wins over a vertical one.
	if (x < 0) {
		return WULX_FOCUS_LEFT;
	}
	if (x > 0) {
		return WULX_FOCUS_RIGHT;
	}
	if (y < 0) {
		return WULX_FOCUS_UP;
	}
	if (y > 0) {
		return WULX_FOCUS_DOWN;
	}
	return WULX_FOCUS_NONE;
}

bool convert_hat(WULX_Event *e, Focus_Event *f)
{
	Joystick *j = find_joystick(e->joystick.id);
	if (j == nullptr) {
		return false;
	}
	int x = e->joystick.hat_x;
	int y = e->joystick.hat_y;
	// A joystick keeps at most one hat record.
	auto record = std::find_if(j->repeats.begin(), j->repeats.end(), [](const Joy_Repeat &r) { return r.is_hat; });
	bool centred = x == 0 && y == 0;
	if (record == j->repeats.end()) {
		if (centred) {
			hat_x = hat_y = 0;
			return false;
		}
		if (!e->joystick.is_repeat) {
			Joy_Repeat r;
			r.is_hat = true;
			r.hat_x = x;
			r.hat_y = y;
			r.start = sprock::get_ticks();
			j->repeats.push_back(r);
		}
	} else {
		if (centred) {
			j->repeats.erase(record);
			hat_x = hat_y = 0;
			return false;
		}
		// Changing direction while held restarts the repeat delay.
		if (record->hat_x != x || record->hat_y != y) {
			record->hat_x = x;
			record->hat_y = y;
			record->start = sprock::get_ticks();
		}
	}
	if (x != 0 && y != 0) {
		if (sprock::ignore_hat_diagonals) {
			return false;
		}
		// A diagonal reports the side that was not held before.
		if (hat_x != 0) {
			// Holding right (1,0) and then adding down gives (1,1); hat_x is 1, so down is
			// reported.
			x = 0;
		} else if (hat_y != 0) {
			y = 0;
		} else {
			// A diagonal reached straight from centre reports nothing.
			return false;
		}
	}
	// The direction sent becomes the one a later diagonal is compared with.
	hat_x = x;
	hat_y = y;
	make_focus_event(e, f, hat_direction(x, y));
	return true;
}

} // namespace

Focus_Event::Focus_Event() : orig_joystick{}
{
	type = WULX_FOCUS;
}

Focus_Event::~Focus_Event() = default;

namespace internal {

// Worked example with a delay of 500 and a period of 100: at 510 the window is 10 and fired is
// still true, so nothing; at 560 the window is 60, which resets fired; at 605 the window is 5 and
// a repeat fires, then one every 100.
bool repeat_due(unsigned held_ms, bool &fired)
{
	if (held_ms <= repeat_delay) {
		return false;
	}
	// The first half of each period may fire once; the second half rearms fired.
	unsigned window = (held_ms - repeat_delay) % repeat_period;
	if (window >= repeat_period / 2) {
		fired = false;
		return false;
	}
	if (fired) {
		return false;
	}
	fired = true;
	return true;
}

} // namespace internal

bool start()
{
	sprock::joystick_activate_threshold =
		util::float_arg(0.8f, sprock::argc, sprock::argv, "+joystick-activate-threshold");
	sprock::joystick_deactivate_threshold =
		util::float_arg(0.75f, sprock::argc, sprock::argv, "+joystick-deactivate-threshold");
	sprock::joy_index = util::int_arg(0, sprock::argc, sprock::argv, "+joy-index");
	reset();
	// Presses held when input last ended are no presses of this run.
	mouse_repeats.clear();
	check_joysticks();
	return true;
}

void end()
{
	reset();
}

void reset()
{
	close_joysticks();
	num_joysticks = 0;
	device_ids.clear();
}

void update()
{
	// The device list is checked on every update, so hot-plugging is noticed within one tick.
	check_joysticks();
	Uint32 now = sprock::get_ticks();
	for (Joystick &j : joysticks) {
		for (Joy_Repeat &r : j.repeats) {
			if (internal::repeat_due(now - r.start, r.fired)) {
				// Lets convert_axis pass the repeat's axis event on as a focus event.
				r.repeat_sent = true;
				push_repeat(j, r);
			}
		}
	}
	// Mouse records are still tracked when mouse repeats are off; only the pushing is skipped.
	if (sprock::mouse_button_repeats) {
		for (Mouse_Button_Repeat &r : mouse_repeats) {
			if (internal::repeat_due(now - r.start, r.fired)) {
				push_repeat(r);
			}
		}
	}
}

void handle_event(WULX_Event *event)
{
	switch (event->type) {
	case WULX_JOY_DOWN:
	case WULX_JOY_UP:
	case WULX_JOY_AXIS:
	case WULX_JOY_HAT: {
		Joystick *j = find_joystick(event->joystick.id);
		if (j == nullptr) {
			// Events from an unopened joystick are turned into WULX_UNKNOWN so that later handlers
			// ignore them.
			event->type = WULX_UNKNOWN;
			return;
		}
		handle_joystick_event(*j, event);
		break;
	}
	case WULX_MOUSE_DOWN:
	case WULX_MOUSE_UP:
	case WULX_MOUSE_AXIS:
		handle_pointer_event(event);
		break;
	default:
		break;
	}
}

bool convert_to_focus_event(WULX_Event *e, Focus_Event *f)
{
	switch (e->type) {
	case WULX_KEY_DOWN:
		return convert_key(e, f);
	case WULX_JOY_AXIS:
		return convert_axis(e, f);
	case WULX_JOY_HAT:
		return convert_hat(e, f);
	default:
		return false;
	}
}

void convert_focus_to_original(WULX_Event *event)
{
	if (event == nullptr || event->type != WULX_FOCUS) {
		return;
	}
	// An event typed WULX_FOCUS that is not a Focus_Event is left as it is.
	auto *f = dynamic_cast<Focus_Event *>(event);
	if (f == nullptr) {
		return;
	}
	event->type = f->orig_type;
	if (f->orig_type == WULX_KEY_DOWN) {
		// For keys, only the code and the repeat flag are restored.
		WULX_Event::Keyboard k = f->orig_keyboard;
		event->keyboard.code = k.code;
		event->keyboard.is_repeat = k.is_repeat;
	} else {
		WULX_Event::Joystick j = f->orig_joystick;
		event->joystick = j;
	}
}

void rumble(unsigned ms)
{
	for (Joystick &j : joysticks) {
		SDL_GameControllerRumble(j.controller, rumble_strength, rumble_strength, ms);
	}
}

bool is_joystick_connected()
{
	return !joysticks.empty();
}

std::string joystick_button_to_name(int button)
{
	static const char *const names[] = {"A", "B", "X", "Y", "LB", "RB"};
	// Buttons 0 to 5 have names; any other becomes "BUTTON n".
	if (button >= 0 && button < 6) {
		return names[button];
	}
	return "BUTTON " + util::itos(button);
}

void drop_repeats(bool controllers, bool mouse)
{
	if (controllers) {
		for (Joystick &j : joysticks) {
			j.repeats.clear();
		}
	}
	if (mouse) {
		mouse_repeats.clear();
	}
}

} // namespace tav::input
