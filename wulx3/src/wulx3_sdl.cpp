// Conversion of SDL events into widget events.
#include "wulx3/wulx3_sdl.h"

namespace {

// Clears touch, normalised and repeat flags so a mouse event carries no leftovers; finger is not
// written.
void set_pointer(WULX_Event &e, int type, int button, float x, float y)
{
	e.type = type;
	e.mouse.button = button;
	e.mouse.x = x;
	e.mouse.y = y;
	e.mouse.normalised = false;
	e.mouse.is_touch = false;
	e.mouse.is_repeat = false;
}

// Hat and value start at zero; callers fill whichever one applies.
void set_joystick(WULX_Event &e, int type, SDL_JoystickID id, int button, int axis)
{
	e.type = type;
	e.joystick.id = id;
	e.joystick.button = button;
	e.joystick.axis = axis;
	e.joystick.hat_x = 0;
	e.joystick.hat_y = 0;
	e.joystick.value = 0.0f;
	e.joystick.is_repeat = false;
}

} // namespace

// Maps SDL's -32768..32767 range onto -1..1: -32768 gives 0/65535*2-1 = -1 and 32767 gives 1,
// while 0 gives about 0.00003.
float wulx_sdl_axis_value(int raw)
{
	return ((static_cast<float>(raw) + 32768.0f) / 65535.0f) * 2.0f - 1.0f;
}

// Negative y means up. An unrecognised value yields (0,0) and false, and null pointers are simply
// not written.
bool wulx_sdl_hat_direction(int hat_value, int *x, int *y)
{
	int hx = 0;
	int hy = 0;
	bool known = true;
	switch (hat_value) {
	case SDL_HAT_CENTERED:
		break;
	case SDL_HAT_UP:
		hy = -1;
		break;
	case SDL_HAT_RIGHT:
		hx = 1;
		break;
	case SDL_HAT_RIGHTUP:
		hx = 1, hy = -1;
		break;
	case SDL_HAT_DOWN:
		hy = 1;
		break;
	case SDL_HAT_RIGHTDOWN:
		hx = 1, hy = 1;
		break;
	case SDL_HAT_LEFT:
		hx = -1;
		break;
	case SDL_HAT_LEFTUP:
		hx = -1, hy = -1;
		break;
	case SDL_HAT_LEFTDOWN:
		hx = -1, hy = 1;
		break;
	default:
		known = false;
		break;
	}
	if (x != nullptr) {
		*x = hx;
	}
	if (y != nullptr) {
		*y = hy;
	}
	return known;
}

WULX_Event wulx_sdl_convert_event(SDL_Event *event)
{
	// A null event or an unhandled SDL type returns e as default-constructed.
	WULX_Event e;
	if (event == nullptr) {
		return e;
	}
	switch (event->type) {
	case SDL_QUIT:
		e.type = WULX_QUIT;
		break;
	case SDL_KEYDOWN:
	case SDL_KEYUP:
		e.type = event->type == SDL_KEYDOWN ? WULX_KEY_DOWN : WULX_KEY_UP;
		e.keyboard.code = event->key.keysym.sym;
		e.keyboard.is_repeat = event->key.repeat != 0;
		break;
	case SDL_MOUSEMOTION:
		// Mouse events synthesised from touch are dropped, since finger events below already
		// produce pointer events.
		if (event->motion.which != SDL_TOUCH_MOUSEID) {
			set_pointer(e, WULX_MOUSE_AXIS, -1, static_cast<float>(event->motion.x),
			            static_cast<float>(event->motion.y));
		}
		break;
	case SDL_MOUSEBUTTONDOWN:
	case SDL_MOUSEBUTTONUP:
		if (event->button.which != SDL_TOUCH_MOUSEID) {
			set_pointer(e, event->type == SDL_MOUSEBUTTONDOWN ? WULX_MOUSE_DOWN : WULX_MOUSE_UP,
			            event->button.button, static_cast<float>(event->button.x),
			            static_cast<float>(event->button.y));
		}
		break;
	case SDL_MOUSEWHEEL:
		e.type = WULX_MOUSE_WHEEL;
		e.mouse.button = -1;
		// x and y hold scroll amounts here, not a position.
		e.mouse.x = static_cast<float>(event->wheel.x);
		e.mouse.y = static_cast<float>(event->wheel.y);
		e.mouse.normalised = false;
		break;
	case SDL_FINGERDOWN:
	case SDL_FINGERUP:
	case SDL_FINGERMOTION: {
		int type = WULX_MOUSE_AXIS;
		int button = -1;
		if (event->type == SDL_FINGERDOWN) {
			type = WULX_MOUSE_DOWN;
			button = 1;
		} else if (event->type == SDL_FINGERUP) {
			type = WULX_MOUSE_UP;
			button = 1;
		}
		// Finger coordinates stay in SDL's normalised 0..1 range, which the normalised flag
		// records; touch down and up act as button 1.
		set_pointer(e, type, button, event->tfinger.x, event->tfinger.y);
		e.mouse.normalised = true;
		e.mouse.is_touch = true;
		e.mouse.finger = event->tfinger.fingerId;
		break;
	}
	case SDL_JOYAXISMOTION:
		set_joystick(e, WULX_JOY_AXIS, event->jaxis.which, -1, event->jaxis.axis);
		e.joystick.value = wulx_sdl_axis_value(event->jaxis.value);
		break;
	case SDL_JOYHATMOTION:
		set_joystick(e, WULX_JOY_HAT, event->jhat.which, -1, -1);
		// The known flag is ignored; an unrecognised hat value leaves hat_x and hat_y at 0.
		wulx_sdl_hat_direction(event->jhat.value, &e.joystick.hat_x, &e.joystick.hat_y);
		break;
	case SDL_JOYBUTTONDOWN:
	case SDL_JOYBUTTONUP:
		set_joystick(e, event->type == SDL_JOYBUTTONDOWN ? WULX_JOY_DOWN : WULX_JOY_UP, event->jbutton.which,
		             event->jbutton.button, -1);
		break;
	default:
		break;
	}
	return e;
}
