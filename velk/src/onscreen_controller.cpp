// The engine's on-screen controller: touches in, key events out, the pad drawn over the game.
#include "velk/onscreen_controller.h"

#include "sprock/gfx.h"
#include "sprock/image.h"
#include "sprock/input.h"
#include "sprock/sprite.h"
#include "sprock/sprock.h"
#include "velk/globals.h"
#include "wulx3/event.h"

namespace velk {

namespace {

// The pad's sprite from globals. It is null before globals exist or when there are no pad images.
tav::gfx::Sprite *pad_sprite()
{
	return globals ? globals->dpad_sprite.get() : nullptr;
}

// The part's box: its position from the game, its size from the pad's images. None without them.
std::optional<tav::util::Rectangle<int>> part_box(Onscreen_Button part)
{
	tav::gfx::Sprite *sprite = pad_sprite();
	if (!sprite) {
		return std::nullopt;
	}
	// Parts from ONSCREEN_BUTTON1 on use the button image, and the four directions share the dpad
	// image. Calling this changes the sprite's current animation.
	bool button = part >= ONSCREEN_BUTTON1;
	if (!sprite->set_animation(button ? "button1" : "dpad", nullptr, nullptr)) {
		return std::nullopt;
	}
	tav::gfx::Image *image = sprite->get_current_image();
	if (!image) {
		return std::nullopt;
	}
	// Each direction's box is a third of the dpad image on each axis: a 96x96 image gives 32x32
	// boxes.
	tav::util::Size<int> size = image->size;
	if (!button) {
		size = {size.w / 3, size.h / 3};
	}
	// The position is truncated to whole pixels.
	tav::util::Point<float> position = globals->get_onscreen_button_position(part);
	return tav::util::Rectangle<int>(static_cast<int>(position.x), static_cast<int>(position.y), size.w, size.h);
}

// Gives the key code for each part from the game's settings. -1 means no key, and the pad then
// sends nothing. Buttons 3 and 4 get -1 here because the pad keeps their keys itself.
int binding(Onscreen_Button part)
{
	if (!globals) {
		return -1;
	}
	switch (part) {
	case ONSCREEN_UP:
		return globals->key_u;
	case ONSCREEN_RIGHT:
		return globals->key_r;
	case ONSCREEN_DOWN:
		return globals->key_d;
	case ONSCREEN_LEFT:
		return globals->key_l;
	case ONSCREEN_BUTTON1:
		return globals->key_b1;
	case ONSCREEN_BUTTON2:
		return globals->key_b2;
	default:
		return -1;
	}
}

// Posts a made-up key event. repeat marks presses made by the pad's repeat timer.
void push_key(int key, bool down, bool repeat)
{
	WULX_Event event;
	event.type = down ? WULX_KEY_DOWN : WULX_KEY_UP;
	event.keyboard.code = key;
	event.keyboard.is_repeat = repeat;
	tav::sprock::push_event(event);
}

// The program's single pad, wired to this file's box, binding and key functions.
Onscreen_Pad pad(part_box, binding, push_key);

} // namespace

// Puts the pad back to its starting state and sets whether held parts repeat.
void start_onscreen_controller(bool generate_repeats)
{
	pad.restart(generate_repeats);
}

// Only a switch from off to on tells input to drop repeats. sprock's flag follows the pad's real
// state, which stays off when there is no sprite.
void enable_onscreen_controller(bool on)
{
	// Without the pad's images there is nothing to show or touch.
	on = on && pad_sprite();
	if (pad.enable(on)) {
		tav::input::drop_repeats(true, true);
	}
	tav::sprock::dpad_enabled = pad.is_enabled();
}

bool is_onscreen_controller_enabled()
{
	return pad.is_enabled();
}

void set_onscreen_controller_b2_enabled(bool on)
{
	pad.set_b2_enabled(on);
}

void set_onscreen_controller_b3_enabled(bool on, int key)
{
	pad.set_b3(on, key);
}

void set_onscreen_controller_b4_enabled(bool on, int key)
{
	pad.set_b4(on, key);
}

bool get_onscreen_controller_b3_enabled()
{
	return pad.get_b3_enabled();
}

bool get_onscreen_controller_b4_enabled()
{
	return pad.get_b4_enabled();
}

// Takes finger events only and returns false for any other event, leaving it to the caller. The
// touch is converted from a window fraction to game pixels and written back into the event.
bool handle_onscreen_controller(SDL_Event *event)
{
	Onscreen_Pad::Touch kind;
	switch (event->type) {
	case SDL_FINGERDOWN:
		kind = Onscreen_Pad::TOUCH_DOWN;
		break;
	case SDL_FINGERUP:
		kind = Onscreen_Pad::TOUCH_UP;
		break;
	case SDL_FINGERMOTION:
		kind = Onscreen_Pad::TOUCH_MOTION;
		break;
	default:
		return false;
	}
	// Example: x 0.5 in a 1280-wide window with offset 40 and scale 2 gives (640 - 40) / 2 = 300.
	float x = (event->tfinger.x * tav::sprock::real_screen_size.w - tav::sprock::screen_offset.x) / tav::sprock::scale;
	float y = (event->tfinger.y * tav::sprock::real_screen_size.h - tav::sprock::screen_offset.y) / tav::sprock::scale;
	event->tfinger.x = x;
	event->tfinger.y = y;
	// With the pad below the game, touches at or past the screen height are moved up by half a
	// screen to match the button positions. Touches in the lower half of the game area are
	// consumed without reaching the pad. With h = 240, y 250 becomes 130, y 150 is swallowed and y
	// 100 passes unchanged.
	if (tav::sprock::dpad_below) {
		int h = tav::sprock::screen_size.h;
		if (y >= h) {
			y -= h / 2;
		}
		else if (y >= h / 2) {
			return true;
		}
	}
	pad.touch(kind, event->tfinger.fingerId, x, y, Globals::get_ticks());
	return true;
}

void update_onscreen_controller()
{
	pad.update(Globals::get_ticks());
}

void draw_onscreen_controller()
{
	tav::gfx::Sprite *sprite = pad_sprite();
	if (!sprite) {
		return;
	}
	// Only the last finger found on a direction lights the dpad. pressed is indexed by a button's
	// offset from ONSCREEN_BUTTON1.
	Onscreen_Button direction = ONSCREEN_NOTHING;
	bool pressed[4] = {false, false, false, false};
	for (const Finger &finger : pad.get_fingers()) {
		if (finger.button >= ONSCREEN_UP && finger.button <= ONSCREEN_LEFT) {
			direction = finger.button;
		}
		if (finger.button >= ONSCREEN_BUTTON1) {
			pressed[finger.button - ONSCREEN_BUTTON1] = true;
		}
	}
	bool below = tav::sprock::dpad_below;
	// In the below layout the pad lies outside the game view, so the scissor covers the whole
	// window while the pad is drawn.
	if (below && tav::sprock::opengl) {
		tav::gfx::set_scissor(0, 0, tav::sprock::real_screen_size.w, tav::sprock::real_screen_size.h);
	}
	SDL_Color tint = tav::sprock::white;
	float lower = 0;
	// Below the game the pad is drawn opaque and moved down by half the game height. Over the
	// game, all four channels are scaled by the configured alpha.
	if (below) {
		lower = static_cast<float>(tav::sprock::screen_size.h / 2);
	}
	else {
		float a = globals->onscreen_controller_alpha;
		tint = {static_cast<Uint8>(tint.r * a), static_cast<Uint8>(tint.g * a), static_cast<Uint8>(tint.b * a),
			static_cast<Uint8>(tint.a * a)};
	}

	if (sprite->set_animation("dpad", nullptr, nullptr)) {
		// Frame 0 is the idle pad and frames 1 to 4 are the directions from ONSCREEN_UP on. A
		// frame the sprite lacks draws nothing.
		int frame = direction == ONSCREEN_NOTHING ? 0 : direction - ONSCREEN_UP + 1;
		if (frame < sprite->get_num_frames()) {
			tav::util::Point<float> left = globals->get_onscreen_button_position(ONSCREEN_LEFT);
			tav::util::Point<float> up = globals->get_onscreen_button_position(ONSCREEN_UP);
			sprite->get_image(frame)->draw_tinted(tint, {static_cast<float>(static_cast<int>(left.x)),
															static_cast<float>(static_cast<int>(up.y)) + lower});
		}
	}
	const char *names[4] = {"button1", "button2", "button3", "button4"};
	// Button 1 is always shown and the others follow the pad's settings. Frame 1 is the pressed
	// look.
	bool shown[4] = {true, pad.get_b2_enabled(), pad.get_b3_enabled(), pad.get_b4_enabled()};
	for (int i = 0; i < 4; i++) {
		if (!shown[i] || !sprite->set_animation(names[i], nullptr, nullptr)) {
			continue;
		}
		int frame = pressed[i] ? 1 : 0;
		if (frame < sprite->get_num_frames()) {
			tav::util::Point<float> at = globals->get_onscreen_button_position(
				static_cast<Onscreen_Button>(ONSCREEN_BUTTON1 + i));
			sprite->get_image(frame)->draw_tinted(tint, {at.x, at.y + lower});
		}
	}
	if (below) {
		tav::gfx::unset_scissor();
	}
}

} // namespace velk
