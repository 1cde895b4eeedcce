// The one input record of the widget library: keys, pointer, game pads, focus moves and ticks.
#pragma once

#include <cstdint>

// Event types, stored in WULX_Event::type.
enum WULX_Event_Type {
	WULX_UNKNOWN = 0,
	WULX_KEY_DOWN = 1,
	WULX_KEY_UP = 2,
	WULX_MOUSE_DOWN = 3,
	WULX_MOUSE_UP = 4,
	WULX_MOUSE_AXIS = 5,
	WULX_JOY_DOWN = 6,
	WULX_JOY_UP = 7,
	WULX_JOY_AXIS = 8,
	WULX_JOY_HAT = 9,
	WULX_FOCUS = 10,
	WULX_MOUSE_WHEEL = 11,
	WULX_TICK = 12,
	WULX_QUIT = 13
};

// Directions of a WULX_FOCUS event, stored in WULX_Event::focus.type; 0 is none.
enum WULX_Focus_Type {
	WULX_FOCUS_NONE = 0,
	WULX_FOCUS_LEFT = 1,
	WULX_FOCUS_RIGHT = 2,
	WULX_FOCUS_UP = 3,
	WULX_FOCUS_DOWN = 4
};

class WULX_Event {
public:
	// The field groups are plain records so that derived events can keep copies of them
	// (in unions, too); WULX_Event's constructor zeroes them.
	struct Keyboard {
		int code;       // SDL key symbol
		bool is_repeat; // auto-repeat of a held key
	};
	struct Mouse {
		int button;      // -1 for motion and wheel, 1 for a finger press or release
		float x, y;      // position, or wheel amounts for a wheel event
		bool normalised; // x and y are fractions 0..1 of the window (touch)
		bool is_touch;
		int64_t finger; // SDL finger id
		bool is_repeat; // synthesised while held
	};
	struct Joystick {
		int id;           // SDL joystick instance id
		int button;       // -1 when none
		int axis;         // -1 when none
		int hat_x, hat_y; // -1, 0 or 1 each; y down is +1
		float value;      // axis position, -1 to 1
		bool is_repeat;   // synthesised while held
	};
	struct Focus {
		int type; // a WULX_Focus_Type
	};

	int type;
	Keyboard keyboard;
	Mouse mouse;
	Joystick joystick;
	Focus focus;

	WULX_Event();
	WULX_Event(const WULX_Event &) = default;
	WULX_Event &operator=(const WULX_Event &) = default;
	virtual ~WULX_Event();
};
