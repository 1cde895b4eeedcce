// The widget gallery driven like a player: keys, mouse, wheel and touch through SDL's queue.
// Buttons press on release and report once; the slider and check box follow keys and pointer;
// the focus moves with the direction keys; every press sounds as it should.
#include "widget_gallery.h"

#include "sprock/audio.h"
#include "sprock/mml.h"

using gallery::Gallery_GUI;
using gallery::Widget_Test;

namespace {

// Mixes a second of sound, so that a score started before has ended.
void play_out_sounds()
{
	std::vector<float> out(44100);
	tav::audio::internal::audio_callback(nullptr, reinterpret_cast<Uint8 *>(out.data()),
		static_cast<int>(out.size() * sizeof(float)));
}

} // namespace

class Widget_Gallery_GL : public Widget_Test {
protected:
	void SetUp() override
	{
		Widget_Test::SetUp();
		if (!IsSkipped() && !HasFatalFailure()) {
			screen = push(new Gallery_GUI());
		}
	}
	// The middle of a widget on the view.
	int mid_x(WULX_Widget *w) const { return w->get_x() + w->get_width() / 2; }
	int mid_y(WULX_Widget *w) const { return w->get_y() + w->get_height() / 2; }

	Gallery_GUI *screen = nullptr;
};

TEST_F(Widget_Gallery_GL, the_action_key_presses_a_button_once_on_release)
{
	struct Step {
		SDL_Keycode key;
		bool down, repeat;
	};
	struct Case {
		const char *name;
		std::vector<Step> steps;
		bool pressed;
		int sounds;
	};
	const SDL_Keycode action = SDLK_RETURN;
	const Case cases[] = {
		{"press and release", {{action, true, false}, {action, false, false}}, true, 1},
		{"held, not yet released", {{action, true, false}}, false, 0},
		{"a second press before the first was read",
			{{action, true, false}, {action, false, false}, {action, true, false}, {action, false, false}}, true, 1},
		{"only a repeat, then the release", {{action, true, true}, {action, false, false}}, false, 0},
		{"released after another key went down",
			{{action, true, false}, {SDLK_a, true, false}, {action, false, false}}, false, 0},
		{"another key", {{SDLK_SPACE, true, false}, {SDLK_SPACE, false, false}}, false, 0},
	};
	for (const Case &c : cases) {
		key(action, false); // a clean start: nothing held, ready
		screen->ok->pressed();
		sounds->played.clear();
		for (const Step &s : c.steps) {
			key(s.key, s.down, s.repeat);
		}
		EXPECT_EQ(screen->ok->pressed(), c.pressed) << c.name;
		EXPECT_FALSE(screen->ok->pressed()) << c.name << ": reported twice";
		EXPECT_EQ(button_sounds(), c.sounds) << c.name;
	}
	// After it was read, the next press counts again.
	tap_key(action);
	EXPECT_TRUE(screen->ok->pressed());
}

TEST_F(Widget_Gallery_GL, the_mouse_and_a_finger_press_a_button_only_when_press_and_release_are_on_it)
{
	Widget_Text_Button *ok = screen->ok;
	const int bx = mid_x(ok), by = mid_y(ok);
	const int sx = mid_x(screen->slider), sy = mid_y(screen->slider);

	click(bx, by);
	EXPECT_TRUE(ok->pressed());
	EXPECT_EQ(button_sounds(), 1);

	// Pressed elsewhere, released over the button.
	mouse_down(sx, sy);
	mouse_up(bx, by);
	EXPECT_FALSE(ok->pressed());

	// Pressed on it, released elsewhere.
	mouse_down(bx, by);
	mouse_move(sx, sy);
	mouse_up(sx, sy);
	EXPECT_FALSE(ok->pressed());

	// The right button never presses.
	mouse_down(bx, by, SDL_BUTTON_RIGHT);
	mouse_up(bx, by, SDL_BUTTON_RIGHT);
	EXPECT_FALSE(ok->pressed());

	finger(SDL_FINGERDOWN, bx, by);
	finger(SDL_FINGERUP, bx, by);
	EXPECT_TRUE(ok->pressed());
	EXPECT_EQ(button_sounds(), 2);
}

TEST_F(Widget_Gallery_GL, a_disabled_button_takes_no_focus_and_no_press)
{
	Widget_Text_Button *off = screen->off;
	click(mid_x(off), mid_y(off));
	EXPECT_NE(screen->gui->get_focus(), off);
	EXPECT_FALSE(off->pressed());
	EXPECT_EQ(button_sounds(), 0);
	off->set_enabled(true);
	click(mid_x(off), mid_y(off));
	EXPECT_EQ(screen->gui->get_focus(), off);
	EXPECT_TRUE(off->pressed());
}

TEST_F(Widget_Gallery_GL, direction_keys_move_the_focus_and_step_the_slider_with_the_widget_sound)
{
	Widget_Slider *slider = screen->slider;
	tap_key(SDLK_DOWN);
	ASSERT_EQ(screen->gui->get_focus(), slider);
	// The focus moved: the screen played the widget sound itself.
	EXPECT_TRUE(tav::sprock::widget_mml->is_playing());
	play_out_sounds();
	ASSERT_FALSE(tav::sprock::widget_mml->is_playing());
	sounds->played.clear();

	tap_key(SDLK_LEFT); // already at 0: no step, no sound
	EXPECT_EQ(slider->get_value(), 0);
	EXPECT_EQ(widget_sounds(), 0);
	tap_key(SDLK_RIGHT);
	tap_key(SDLK_RIGHT);
	EXPECT_EQ(slider->get_value(), 2);
	EXPECT_EQ(widget_sounds(), 2);
	for (int i = 0; i < 5; i++) {
		tap_key(SDLK_RIGHT);
	}
	EXPECT_EQ(slider->get_value(), 4); // five stops: 0 to 4
	EXPECT_EQ(widget_sounds(), 4);
	EXPECT_FALSE(tav::sprock::widget_mml->is_playing()); // the focus stayed: no second sound

	tap_key(SDLK_DOWN);
	EXPECT_EQ(screen->gui->get_focus(), screen->list);
}

TEST_F(Widget_Gallery_GL, a_slider_follows_a_press_and_a_drag_but_never_reaches_its_stop_count)
{
	Widget_Slider *slider = screen->slider;
	const int x = slider->get_x(), y = mid_y(slider);
	mouse_down(x + 10, y); // 10 / 40 of the way: stop 1
	EXPECT_EQ(slider->get_value(), 1);
	EXPECT_EQ(screen->gui->get_focus(), slider);
	mouse_move(x + 30, y);
	EXPECT_EQ(slider->get_value(), 3);
	mouse_move(143, y); // the right edge of the view, far past the slider's end
	EXPECT_EQ(slider->get_value(), 4);
	mouse_up(143, y);
	mouse_move(x, y); // released: no longer follows
	EXPECT_EQ(slider->get_value(), 4);
	EXPECT_EQ(widget_sounds(), 3);
}

TEST_F(Widget_Gallery_GL, a_check_box_toggles_on_release_of_the_pointer_or_the_action_key)
{
	Widget_Checkbox *check = screen->check;
	const int x = mid_x(check), y = mid_y(check);
	mouse_down(x, y);
	EXPECT_FALSE(check->is_checked());
	mouse_up(x, y);
	EXPECT_TRUE(check->is_checked());
	EXPECT_EQ(button_sounds(), 1);

	ASSERT_EQ(screen->gui->get_focus(), check);
	key(SDLK_RETURN, true);
	EXPECT_TRUE(check->is_checked());
	key(SDLK_RETURN, false);
	EXPECT_FALSE(check->is_checked());

	check->set_disabled(true);
	click(x, y);
	EXPECT_FALSE(check->is_checked());
	EXPECT_EQ(button_sounds(), 2);
}
