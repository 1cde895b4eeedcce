// Conversion of SDL events into widget events, built from SDL_Event records without a window.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "wulx3/wulx3_sdl.h"

namespace {

SDL_Event sdl_event(Uint32 type)
{
	// Zeroing the whole union leaves every field a case does not set at 0, so repeat, which and
	// values start clear.
	SDL_Event e;
	std::memset(&e, 0, sizeof e);
	e.type = type;
	return e;
}

// Compares every field, so a case also fails when the conversion fills something that should stay
// at its default.
void expect_same(const WULX_Event &got, const WULX_Event &want)
{
	EXPECT_EQ(got.type, want.type);
	EXPECT_EQ(got.keyboard.code, want.keyboard.code);
	EXPECT_EQ(got.keyboard.is_repeat, want.keyboard.is_repeat);
	EXPECT_EQ(got.mouse.button, want.mouse.button);
	EXPECT_FLOAT_EQ(got.mouse.x, want.mouse.x);
	EXPECT_FLOAT_EQ(got.mouse.y, want.mouse.y);
	EXPECT_EQ(got.mouse.normalised, want.mouse.normalised);
	EXPECT_EQ(got.mouse.is_touch, want.mouse.is_touch);
	EXPECT_EQ(got.mouse.finger, want.mouse.finger);
	EXPECT_EQ(got.mouse.is_repeat, want.mouse.is_repeat);
	EXPECT_EQ(got.joystick.id, want.joystick.id);
	EXPECT_EQ(got.joystick.button, want.joystick.button);
	EXPECT_EQ(got.joystick.axis, want.joystick.axis);
	EXPECT_EQ(got.joystick.hat_x, want.joystick.hat_x);
	EXPECT_EQ(got.joystick.hat_y, want.joystick.hat_y);
	EXPECT_EQ(got.joystick.value, want.joystick.value);
	EXPECT_EQ(got.joystick.is_repeat, want.joystick.is_repeat);
	EXPECT_EQ(got.focus.type, want.focus.type);
}

struct Conversion_Case {
	std::string name;
	SDL_Event in;
	std::function<void(WULX_Event &)> expect; // fills what differs from an empty event
};

// Each block edits one SDL_Event and add copies it at that moment, so later edits do not touch
// cases already added.
std::vector<Conversion_Case> conversion_cases()
{
	std::vector<Conversion_Case> cases;
	auto add = [&](std::string name, SDL_Event in, std::function<void(WULX_Event &)> expect) {
		cases.push_back({std::move(name), in, std::move(expect)});
	};

	add("quit", sdl_event(SDL_QUIT), [](WULX_Event &w) { w.type = WULX_QUIT; });
	{
		SDL_Event e = sdl_event(SDL_KEYDOWN);
		e.key.keysym.sym = SDLK_RETURN;
		add("key down", e, [](WULX_Event &w) {
			w.type = WULX_KEY_DOWN;
			w.keyboard.code = SDLK_RETURN;
		});
		// Any nonzero repeat count is expected to become is_repeat true.
		e.key.repeat = 3;
		add("key down repeated", e, [](WULX_Event &w) {
			w.type = WULX_KEY_DOWN;
			w.keyboard.code = SDLK_RETURN;
			w.keyboard.is_repeat = true;
		});
		e.type = SDL_KEYUP;
		e.key.repeat = 0;
		e.key.keysym.sym = SDLK_ESCAPE;
		add("key up", e, [](WULX_Event &w) {
			w.type = WULX_KEY_UP;
			w.keyboard.code = 27;
		});
	}
	{
		SDL_Event e = sdl_event(SDL_MOUSEMOTION);
		e.motion.which = 0;
		e.motion.x = 120;
		e.motion.y = 45;
		add("mouse motion", e, [](WULX_Event &w) {
			w.type = WULX_MOUSE_AXIS;
			// Motion carries no button, which the event expresses as -1.
			w.mouse.button = -1;
			w.mouse.x = 120;
			w.mouse.y = 45;
		});
		// Mouse events that SDL made from a touch are expected to come out empty, since the finger
		// event already reports the touch.
		e.motion.which = SDL_TOUCH_MOUSEID;
		add("mouse motion made from a touch", e, [](WULX_Event &) {});
	}
	{
		SDL_Event e = sdl_event(SDL_MOUSEBUTTONDOWN);
		e.button.which = 0;
		e.button.button = SDL_BUTTON_RIGHT;
		e.button.x = 7;
		e.button.y = 9;
		add("mouse button down", e, [](WULX_Event &w) {
			w.type = WULX_MOUSE_DOWN;
			// SDL's button number passes through: the right button is expected as 3, the left
			// below as 1.
			w.mouse.button = 3;
			w.mouse.x = 7;
			w.mouse.y = 9;
		});
		e.type = SDL_MOUSEBUTTONUP;
		e.button.button = SDL_BUTTON_LEFT;
		add("mouse button up", e, [](WULX_Event &w) {
			w.type = WULX_MOUSE_UP;
			w.mouse.button = 1;
			w.mouse.x = 7;
			w.mouse.y = 9;
		});
		e.button.which = SDL_TOUCH_MOUSEID;
		add("mouse button made from a touch", e, [](WULX_Event &) {});
	}
	{
		SDL_Event e = sdl_event(SDL_MOUSEWHEEL);
		e.wheel.which = SDL_TOUCH_MOUSEID; // not tested for wheels
		e.wheel.x = -1;
		e.wheel.y = 2;
		add("mouse wheel", e, [](WULX_Event &w) {
			w.type = WULX_MOUSE_WHEEL;
			w.mouse.button = -1;
			w.mouse.x = -1;
			w.mouse.y = 2;
		});
	}
	{
		SDL_Event e = sdl_event(SDL_FINGERDOWN);
		e.tfinger.touchId = 5;
		// A finger id wider than 32 bits checks that the id is not truncated.
		e.tfinger.fingerId = 0x123456789LL;
		e.tfinger.x = 0.25f;
		e.tfinger.y = 0.75f;
		// Finger coordinates stay as SDL's 0..1 values, marked normalised; press and release use
		// button 1, motion -1, and touchId is not carried over.
		auto touch = [](int type, int button) {
			return [type, button](WULX_Event &w) {
				w.type = type;
				w.mouse.button = button;
				w.mouse.x = 0.25f;
				w.mouse.y = 0.75f;
				w.mouse.normalised = true;
				w.mouse.is_touch = true;
				w.mouse.finger = 0x123456789LL;
			};
		};
		add("finger down", e, touch(WULX_MOUSE_DOWN, 1));
		e.type = SDL_FINGERUP;
		add("finger up", e, touch(WULX_MOUSE_UP, 1));
		e.type = SDL_FINGERMOTION;
		add("finger motion", e, touch(WULX_MOUSE_AXIS, -1));
	}
	{
		SDL_Event e = sdl_event(SDL_JOYAXISMOTION);
		e.jaxis.which = 4;
		e.jaxis.axis = 1;
		auto axis = [](float value) {
			return [value](WULX_Event &w) {
				w.type = WULX_JOY_AXIS;
				w.joystick.id = 4;
				w.joystick.button = -1;
				w.joystick.axis = 1;
				w.joystick.value = value;
			};
		};
		e.jaxis.value = -32768;
		add("axis at its lowest", e, axis(-1.0f));
		e.jaxis.value = 32767;
		add("axis at its highest", e, axis(1.0f));
		e.jaxis.value = 0;
		// (raw + 32768) / 65535 x 2 - 1: -32768 gives -1, 32767 gives 1, and 0 gives 1 / 65535,
		// just above 0.
		add("axis at rest", e, axis(((0 + 32768) / 65535.0f) * 2 - 1));
	}
	{
		SDL_Event e = sdl_event(SDL_JOYBUTTONDOWN);
		e.jbutton.which = 2;
		e.jbutton.button = 5;
		auto button = [](int type) {
			return [type](WULX_Event &w) {
				w.type = type;
				w.joystick.id = 2;
				w.joystick.button = 5;
				// Button events carry no axis, expressed as -1.
				w.joystick.axis = -1;
			};
		};
		add("pad button down", e, button(WULX_JOY_DOWN));
		e.type = SDL_JOYBUTTONUP;
		add("pad button up", e, button(WULX_JOY_UP));
	}
	{
		SDL_Event e = sdl_event(SDL_JOYHATMOTION);
		e.jhat.which = 1;
		e.jhat.value = SDL_HAT_RIGHTUP;
		add("hat", e, [](WULX_Event &w) {
			w.type = WULX_JOY_HAT;
			w.joystick.id = 1;
			w.joystick.button = -1;
			w.joystick.axis = -1;
			w.joystick.hat_x = 1;
			// Up is negative y, so right-up is (1, -1).
			w.joystick.hat_y = -1;
		});
	}
	// Event types with no widget counterpart convert to an empty event.
	add("window event", sdl_event(SDL_WINDOWEVENT), [](WULX_Event &) {});
	add("controller button", sdl_event(SDL_CONTROLLERBUTTONDOWN), [](WULX_Event &) {});
	add("user event", sdl_event(SDL_USEREVENT), [](WULX_Event &) {});
	return cases;
}

class Sdl_Conversion : public testing::TestWithParam<Conversion_Case> {};

TEST_P(Sdl_Conversion, GivesTheWidgetEvent)
{
	Conversion_Case c = GetParam();
	SCOPED_TRACE(c.name);
	// Starts from a default event; the case's expect fills only the fields that differ.
	WULX_Event want;
	c.expect(want);
	expect_same(wulx_sdl_convert_event(&c.in), want);
}

INSTANTIATE_TEST_SUITE_P(Events, Sdl_Conversion, testing::ValuesIn(conversion_cases()),
                         [](const testing::TestParamInfo<Conversion_Case> &info) {
	                         return "case_" + std::to_string(info.index);
                         });

TEST(Sdl_Conversion_Hat, EveryHatValueGivesItsDirection)
{
	struct Hat {
		int value, x, y;
	};
	const Hat table[] = {{SDL_HAT_CENTERED, 0, 0},
	                     {SDL_HAT_UP, 0, -1},
	                     {SDL_HAT_RIGHT, 1, 0},
	                     {SDL_HAT_RIGHTUP, 1, -1},
	                     {SDL_HAT_DOWN, 0, 1},
	                     {SDL_HAT_RIGHTDOWN, 1, 1},
	                     {SDL_HAT_LEFT, -1, 0},
	                     {SDL_HAT_LEFTUP, -1, -1},
	                     {SDL_HAT_LEFTDOWN, -1, 1},
	                     // Up and down, or left and right, at once are no positions.
	                     {5, 0, 0},
	                     {10, 0, 0},
	                     {15, 0, 0},
	                     {7, 0, 0},
	                     {255, 0, 0}};
	for (const Hat &h : table) {
		SDL_Event e = sdl_event(SDL_JOYHATMOTION);
		// jhat.value is a Uint8, hence the cast from the int table values.
		e.jhat.value = static_cast<Uint8>(h.value);
		WULX_Event w = wulx_sdl_convert_event(&e);
		EXPECT_EQ(w.type, WULX_JOY_HAT) << h.value;
		EXPECT_EQ(w.joystick.hat_x, h.x) << h.value;
		EXPECT_EQ(w.joystick.hat_y, h.y) << h.value;
	}
	int x = 9, y = 9;
	// An invalid value returns false and still overwrites both outputs with 0.
	EXPECT_FALSE(wulx_sdl_hat_direction(5, &x, &y));
	EXPECT_EQ(x, 0);
	EXPECT_EQ(y, 0);
	EXPECT_TRUE(wulx_sdl_hat_direction(SDL_HAT_LEFTDOWN, &x, &y));
}

TEST(Sdl_Conversion_Axis, ScalesMonotonicallyOntoMinusOneToOne)
{
	// -2 is below every valid value, so the first comparison always passes.
	float previous = -2.0f;
	// Steps of 7 cover the whole Sint16 range; each value must lie in [-1, 1], be strictly greater
	// than the last, and match wulx_sdl_axis_value for the same raw input.
	for (int raw = -32768; raw <= 32767; raw += 7) {
		SDL_Event e = sdl_event(SDL_JOYAXISMOTION);
		e.jaxis.value = static_cast<Sint16>(raw);
		float v = wulx_sdl_convert_event(&e).joystick.value;
		ASSERT_GE(v, -1.0f) << raw;
		ASSERT_LE(v, 1.0f) << raw;
		ASSERT_GT(v, previous) << raw;
		ASSERT_EQ(v, wulx_sdl_axis_value(raw)) << raw;
		previous = v;
	}
}

TEST(Sdl_Conversion_Touch, ATouchArrivesOnceAsAFingerEvent)
{
	// SDL reports a touch twice: as the finger event and as a synthesised mouse event.
	SDL_Event finger = sdl_event(SDL_FINGERDOWN);
	finger.tfinger.fingerId = 1;
	finger.tfinger.x = 0.5f;
	finger.tfinger.y = 0.5f;
	SDL_Event mouse = sdl_event(SDL_MOUSEBUTTONDOWN);
	mouse.button.which = SDL_TOUCH_MOUSEID;
	mouse.button.button = SDL_BUTTON_LEFT;
	mouse.button.x = 400;
	mouse.button.y = 300;

	std::vector<WULX_Event> delivered;
	for (SDL_Event *e : {&finger, &mouse}) {
		WULX_Event w = wulx_sdl_convert_event(e);
		// Filtering out WULX_UNKNOWN drops the synthesised mouse press and leaves only the finger.
		if (w.type != WULX_UNKNOWN) {
			delivered.push_back(w);
		}
	}
	ASSERT_EQ(delivered.size(), 1u);
	EXPECT_EQ(delivered[0].type, WULX_MOUSE_DOWN);
	EXPECT_TRUE(delivered[0].mouse.normalised);
	EXPECT_TRUE(delivered[0].mouse.is_touch);
	// The normalised (0.5, 0.5) finger is delivered, not the mouse event's pixel (400, 300).
	EXPECT_EQ(delivered[0].mouse.finger, 1);
}

TEST(Sdl_Conversion_Null, NoEventGivesAnEmptyOne)
{
	// A null pointer is expected to give a default WULX_Event.
	expect_same(wulx_sdl_convert_event(nullptr), WULX_Event());
}

} // namespace
