// The on-screen controller for touch screens: a d-pad and up to four buttons drawn over the game,
// whose touches become key presses and releases of the globals' bindings.
#pragma once

#include <SDL.h>

#include <functional>
#include <optional>
#include <vector>

#include "sprock/geometry.h"
#include "velk/clock.h"

namespace velk {

// What a finger holds.
enum Onscreen_Button {
	ONSCREEN_BLOCKED = 0, // the finger's button is held by another finger
	ONSCREEN_NOTHING = 1,
	ONSCREEN_UP = 2,
	ONSCREEN_RIGHT = 3,
	ONSCREEN_DOWN = 4,
	ONSCREEN_LEFT = 5,
	ONSCREEN_BUTTON1 = 6,
	ONSCREEN_BUTTON2 = 7,
	ONSCREEN_BUTTON3 = 8,
	ONSCREEN_BUTTON4 = 9,
};

struct Finger {
	SDL_FingerID id = 0;
	Onscreen_Button button = ONSCREEN_NOTHING;
	bool repeated = true;
	Ticks time = 0; // game clock of the press, or of the last move onto another part
};

// The controller's state and touch rules, apart from the platform: where the parts lie, which key
// each sends and how a key reaches the game come from outside.
class Onscreen_Pad {
public:
	enum Touch { TOUCH_DOWN, TOUCH_UP, TOUCH_MOTION };

	// A part's box in virtual-screen pixels (position and size); none when it cannot be hit.
	using Box_Source = std::function<std::optional<tav::util::Rectangle<int>>(Onscreen_Button part)>;
	// The key a part sends (-1 for none) from the current bindings.
	using Binding_Source = std::function<int(Onscreen_Button part)>;
	using Key_Sink = std::function<void(int key, bool down, bool repeat)>;

	Onscreen_Pad(Box_Source boxes, Binding_Source bindings, Key_Sink send_key);

	// Button 2 shown, 3 and 4 hidden, off, no fingers (no releases sent).
	void restart(bool generate_repeats);
	// Switching off releases every finger's key. True when it was switched on from off.
	bool enable(bool on);
	bool is_enabled() const { return enabled; }

	void set_b2_enabled(bool on) { b2_enabled = on; }
	bool get_b2_enabled() const { return b2_enabled; }
	void set_b3(bool on, int key) { b3_key = on ? key : -1; }
	void set_b4(bool on, int key) { b4_key = on ? key : -1; }
	bool get_b3_enabled() const { return b3_key >= 0; }
	bool get_b4_enabled() const { return b4_key >= 0; }

	// A touch in virtual-screen pixels; always used up.
	void touch(Touch kind, SDL_FingerID id, float x, float y, Ticks now);
	// Once per logic tick: repeats of held parts and clean-up of blocked fingers.
	void update(Ticks now);

	// The first part hit in the order up, right, down, left, buttons 1 to 4; else nothing.
	Onscreen_Button which_button(float x, float y) const;
	// The key a part sends now, -1 for none.
	int key_of(Onscreen_Button part) const;

	const std::vector<Finger> &get_fingers() const { return fingers; }

private:
	void press(Onscreen_Button part, bool down, bool repeat);
	bool held_by_other(Onscreen_Button part, SDL_FingerID id) const;

	Box_Source boxes;
	Binding_Source bindings;
	Key_Sink send_key;

	bool enabled = false;
	std::vector<Finger> fingers;
	bool b2_enabled = true;
	int b3_key = -1;
	int b4_key = -1;
	bool generate_repeats = false;
};

// ---- the engine's one controller ----

// Button 2 shown, 3 and 4 hidden, off, no fingers; the engine start passes false.
void start_onscreen_controller(bool generate_repeats);
// Switching on drops the held-button repeats of controllers and mice; switching off releases
// every finger's key.
void enable_onscreen_controller(bool on);
bool is_onscreen_controller_enabled();
void set_onscreen_controller_b2_enabled(bool on);
// Button 3 (4) sends key while shown; hiding it forgets the key.
void set_onscreen_controller_b3_enabled(bool on, int key);
void set_onscreen_controller_b4_enabled(bool on, int key);
bool get_onscreen_controller_b3_enabled();
bool get_onscreen_controller_b4_enabled();
// Takes touch events; true when the event was used up. The touch's position is rewritten to
// virtual-screen pixels.
bool handle_onscreen_controller(SDL_Event *event);
// Once per logic tick while on.
void update_onscreen_controller();
void draw_onscreen_controller();

} // namespace velk
