// A virtual game controller for tests.
#include "virtual_pad.h"

#include <stdexcept>
#include <string>

namespace test {

Virtual_Pad::Virtual_Pad(int buttons, int axes, int hats)
{
	SDL_VirtualJoystickDesc desc;
	SDL_zero(desc);
	desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
	desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
	desc.nbuttons = static_cast<Uint16>(buttons);
	desc.naxes = static_cast<Uint16>(axes);
	desc.nhats = static_cast<Uint16>(hats);
	desc.userdata = this;
	desc.Rumble = on_rumble;
	device_index = SDL_JoystickAttachVirtualEx(&desc);
	if (device_index < 0) {
		throw std::runtime_error(std::string("virtual joystick: ") + SDL_GetError());
	}
	instance_id = SDL_JoystickGetDeviceInstanceID(device_index);
	joystick = SDL_JoystickOpen(device_index);
}

Virtual_Pad::~Virtual_Pad()
{
	if (joystick != nullptr) {
		SDL_JoystickClose(joystick);
	}
	// Detaching by index: find where the pad is now, as others may have gone before it.
	for (int i = 0; i < SDL_NumJoysticks(); i++) {
		if (SDL_JoystickGetDeviceInstanceID(i) == instance_id) {
			SDL_JoystickDetachVirtual(i);
			break;
		}
	}
}

void Virtual_Pad::set_axis(int axis, Sint16 value)
{
	SDL_JoystickSetVirtualAxis(joystick, axis, value);
	SDL_JoystickUpdate();
	// The state is what the test is after; the motion events are not.
	SDL_FlushEvent(SDL_JOYAXISMOTION);
	SDL_FlushEvent(SDL_CONTROLLERAXISMOTION);
}

int Virtual_Pad::on_rumble(void *userdata, Uint16 low, Uint16 high)
{
	static_cast<Virtual_Pad *>(userdata)->rumble_log.push_back({low, high});
	return 0;
}

} // namespace test
