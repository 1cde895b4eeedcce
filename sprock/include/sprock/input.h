// Input devices: the list of game controllers, repeats of held buttons, hats,
// sticks, mouse buttons and fingers, rumble, and focus events made from directions.
#pragma once

#include <string>

#include "wulx3/event.h"

namespace tav::input {

// A WULX_FOCUS event that remembers the key or controller event it was made from.
class Focus_Event : public WULX_Event {
public:
	int orig_type = WULX_UNKNOWN;
	union {
		WULX_Event::Keyboard orig_keyboard;
		WULX_Event::Joystick orig_joystick;
	};

	Focus_Event();
	Focus_Event(const Focus_Event &) = default;
	Focus_Event &operator=(const Focus_Event &) = default;
	~Focus_Event() override;
};

// A held input repeats once it has been held this long, then once per period.
constexpr unsigned repeat_delay = 500;
constexpr unsigned repeat_period = 50;
// Strength of both rumble motors.
constexpr int rumble_strength = 30583;

// Reads the stick thresholds and "+joy-index" from the switches and builds the
// controller list.
bool start();
void end();
// Closes every controller and forgets every controller repeat.
void reset();
// Once per logic tick: follows controllers plugged in or out and pushes the
// repeats that are due onto the platform's queue of pushed events.
void update();
// Keeps the repeat records up to date. An event of a controller that is not in
// the list becomes WULX_UNKNOWN.
void handle_event(WULX_Event *event);
// When e is a direction (an arrow key, the left stick, the hat), fills f and
// returns true; otherwise returns false and leaves f alone.
bool convert_to_focus_event(WULX_Event *e, Focus_Event *f);
// Turns a Focus_Event back, in place, into the event it was made from; any
// other event is left as it is.
void convert_focus_to_original(WULX_Event *event);
void rumble(unsigned ms);
bool is_joystick_connected();
// "A", "B", "X", "Y", "LB", "RB", else "BUTTON " and the number.
std::string joystick_button_to_name(int button);
void drop_repeats(bool controllers, bool mouse);

namespace internal {
// Pure repeat timing: given the milliseconds a record has been held and its
// "fired" flag, says whether a repeat is due now and updates the flag.
bool repeat_due(unsigned held_ms, bool &fired);
} // namespace internal

} // namespace tav::input
