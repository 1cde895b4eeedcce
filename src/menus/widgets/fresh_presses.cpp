// Which presses of keys and game-pad inputs began while a screen watched.
#include "menus/widgets/fresh_presses.h"

#include <algorithm>

#include "sprock/input.h"

// Keeps the inputs whose press began while watched. A non-repeat down adds its input once, an up
// removes it, and a repeat passes only if its input is listed; other event types pass.
bool Fresh_Presses::take(const WULX_Event *event)
{
	if (event == nullptr) {
		return true;
	}
	int type = event->type;
	WULX_Event::Keyboard keyboard = event->keyboard;
	WULX_Event::Joystick joystick = event->joystick;
	const bool focus = type == WULX_FOCUS;
	// A focus event is judged by the key or pad event it was made from; one that is no Focus_Event
	// passes.
	if (focus) {
		const auto *made = dynamic_cast<const tav::input::Focus_Event *>(event);
		if (made == nullptr) {
			return true;
		}
		type = made->orig_type;
		if (type == WULX_KEY_DOWN) {
			keyboard = made->orig_keyboard;
		}
		else {
			joystick = made->orig_joystick;
		}
	}
	Input input{type, 0, 0};
	bool repeat = joystick.is_repeat;
	switch (type) {
	case WULX_KEY_DOWN:
	case WULX_KEY_UP:
		// Downs and ups share one Input kind, so an up finds the entry its down added.
		input = {WULX_KEY_DOWN, 0, keyboard.code};
		repeat = keyboard.is_repeat;
		break;
	case WULX_JOY_DOWN:
	case WULX_JOY_UP:
		input = {WULX_JOY_DOWN, joystick.id, joystick.button};
		break;
	case WULX_JOY_AXIS:
		// A stick moves all the time; its press begins when it first turns into a direction.
		if (!focus) {
			return true;
		}
		input = {WULX_JOY_AXIS, joystick.id, joystick.axis};
		break;
	case WULX_JOY_HAT:
		input = {WULX_JOY_HAT, joystick.id, 0};
		break;
	default:
		return true;
	}
	const auto seen = std::find(begun.begin(), begun.end(), input);
	if (type == WULX_KEY_UP || type == WULX_JOY_UP) {
		if (seen != begun.end()) {
			begun.erase(seen);
		}
		return true;
	}
	if (!repeat) {
		if (seen == begun.end()) {
			begun.push_back(input);
		}
		return true;
	}
	return seen != begun.end();
}
