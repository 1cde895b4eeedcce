// A game controller for tests: one of SDL's virtual joysticks, opened by SDL as a
// game controller, whose rumble requests are recorded.
#pragma once

#include <SDL.h>

#include <vector>

namespace test {

class Virtual_Pad {
public:
	struct Rumble {
		Uint16 low, high;
	};

	// SDL's joystick and game-controller subsystems must be running.
	explicit Virtual_Pad(int buttons = 15, int axes = 6, int hats = 1);
	~Virtual_Pad();
	Virtual_Pad(const Virtual_Pad &) = delete;
	Virtual_Pad &operator=(const Virtual_Pad &) = delete;

	// SDL's instance id, as carried by the pad's events.
	SDL_JoystickID id() const { return instance_id; }
	// Sets a stick axis as the platform reads it live (-32768 to 32767).
	void set_axis(int axis, Sint16 value);
	const std::vector<Rumble> &rumbles() const { return rumble_log; }

private:
	static int on_rumble(void *userdata, Uint16 low, Uint16 high);

	int device_index = -1;
	SDL_JoystickID instance_id = -1;
	SDL_Joystick *joystick = nullptr; // our own handle, for setting values
	std::vector<Rumble> rumble_log;
};

} // namespace test
