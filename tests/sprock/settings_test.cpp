// The platform's settings block before and after its defaults are set.
#include <gtest/gtest.h>

#include "sprock/sprock.h"

namespace {

namespace sprock = tav::sprock;

// Read during static initialisation, before any test sets the defaults.
struct Before_Defaults {
	// Each field folds one group of settings into a single flag. The namespace-scope const below
	// fixes them at startup, so later tests that change the settings cannot alter what is checked.
	bool empty_guis = sprock::guis.empty();
	bool null_pointers = !sprock::font && !sprock::qva && !sprock::music && !sprock::widget_mml &&
	                     !sprock::default_shader && !sprock::current_shader && !sprock::model_shader &&
	                     !sprock::argv && !sprock::user_render;
	bool zero_numbers = sprock::argc == 0 && sprock::logic_rate == 0 && sprock::error_level == 0 &&
	                    sprock::timer_event_id == 0 && sprock::music_volume == 0.0f;
	bool false_flags = !sprock::log_tags && !sprock::mouse_button_repeats && !sprock::logging;
	bool empty_names = sprock::game_name.empty() && sprock::organization_name.empty();
};
const Before_Defaults before_defaults;

// SDL_Color has no equality operator, so the four channels are compared one by one.
bool same_colour(SDL_Color a, SDL_Color b)
{
	return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

TEST(Settings, before_the_defaults_everything_is_zero)
{
	EXPECT_TRUE(before_defaults.empty_guis);
	EXPECT_TRUE(before_defaults.null_pointers);
	EXPECT_TRUE(before_defaults.zero_numbers);
	EXPECT_TRUE(before_defaults.false_flags);
	EXPECT_TRUE(before_defaults.empty_names);
}

TEST(Settings, defaults)
{
	// These values are changed first, so the checks show that set_default_settings overwrites
	// them. logic_rate goes from 30 to 60, and game_name goes back to empty.
	sprock::logic_rate = 30;
	sprock::game_name = "changed";
	sprock::joystick_activate_threshold = 0.5f;
	sprock::set_default_settings();
	EXPECT_EQ(sprock::logic_rate, 60);
	EXPECT_EQ(sprock::error_level, 1);
	EXPECT_TRUE(sprock::log_tags);
	EXPECT_FALSE(sprock::logging);
	EXPECT_TRUE(sprock::mouse_button_repeats);
	EXPECT_EQ(sprock::mouse_button_repeat_max_movement, 1);
	EXPECT_EQ(sprock::game_name, "");
	EXPECT_TRUE(same_colour(sprock::black, {0, 0, 0, 255}));
	EXPECT_TRUE(same_colour(sprock::white, {255, 255, 255, 255}));
	EXPECT_TRUE(same_colour(sprock::magenta, {255, 0, 255, 255}));
	EXPECT_TRUE(same_colour(sprock::transparent, {0, 0, 0, 0}));
	EXPECT_EQ(sprock::key_l, SDLK_LEFT);
	EXPECT_EQ(sprock::key_d, SDLK_DOWN);
	EXPECT_EQ(sprock::xbox_l, 11);
	EXPECT_EQ(sprock::xbox_d, 14);
	EXPECT_EQ(sprock::music_volume, 1.0f);
	EXPECT_EQ(sprock::notification_duration, 3000);
	EXPECT_EQ(sprock::notification_fade_duration, 500);
	// -1 after the defaults, unlike the 0 recorded before them.
	EXPECT_EQ(sprock::timer_event_id, -1);
	EXPECT_EQ(sprock::qva, nullptr);
	// Members the input start sets are not touched by the defaults.
	EXPECT_EQ(sprock::joystick_activate_threshold, 0.5f);
}

} // namespace
