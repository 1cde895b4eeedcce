// Screens: the widget sound on focus moves, and the zoom factors of the transitions.
#include <gtest/gtest.h>

#include "core_fixture.h"
#include "sprock/audio.h"
#include "sprock/mml.h"

namespace {

namespace audio = tav::audio;
namespace gui = tav::gui;
namespace sprock = tav::sprock;

class GUI_Sound_Test : public Core_Test {
protected:
	void SetUp() override
	{
		Core_Test::SetUp();
		SDL_AudioSpec spec{};
		spec.freq = 44100;
		spec.format = AUDIO_F32LSB;
		spec.channels = 1;
		spec.samples = 1024;
		ASSERT_TRUE(audio::internal::start_without_device(spec));
		std::string path = home / "widget.mml";
		test_support::write_file(path, "A @TYPE3 o6 c16\n");
		delete sprock::widget_mml; // whatever start found in the data
		sprock::widget_mml = new audio::MML(path, true);
		sprock::convert_directions_to_focus_events = true;
	}

	void TearDown() override
	{
		Core_Test::TearDown(); // deletes the widget sound
		audio::end();
	}

	void press(SDL_Keycode key)
	{
		SDL_Event e{};
		e.type = SDL_KEYDOWN;
		e.key.keysym.sym = key;
		sprock::handle_event(&e);
	}
};

TEST_F(GUI_Sound_Test, a_focus_move_plays_the_widget_sound_once_and_a_move_nowhere_plays_nothing)
{
	Recording_Screen *screen = push_screen();
	std::vector<WULX_Widget *> buttons = screen->make_buttons();
	screen->gui->set_focus(buttons[0]);

	press(SDLK_RIGHT);
	EXPECT_EQ(screen->gui->get_focus(), buttons[1]);
	EXPECT_TRUE(sprock::widget_mml->is_playing());
	// Not looping: a second of sound later it has ended.
	std::vector<float> out(44100);
	audio::internal::audio_callback(nullptr, reinterpret_cast<Uint8 *>(out.data()),
		static_cast<int>(out.size() * sizeof(float)));
	EXPECT_FALSE(sprock::widget_mml->is_playing());

	// A key that is no direction moves nothing and sounds nothing.
	press(SDLK_a);
	EXPECT_FALSE(sprock::widget_mml->is_playing());

	// A screen with one button: every direction leaves the focus where it was.
	Recording_Screen *single = push_screen();
	auto *main = new WULX_Widget(1.0f, 1.0f);
	auto *only = new WULX_Widget(10, 10);
	only->set_accepts_focus(true);
	only->set_parent(main);
	single->gui = new WULX(main, 144, 81);
	single->gui->set_focus(only);
	for (SDL_Keycode key : {SDLK_LEFT, SDLK_RIGHT, SDLK_UP, SDLK_DOWN}) {
		press(key);
		EXPECT_EQ(single->gui->get_focus(), only);
		EXPECT_FALSE(sprock::widget_mml->is_playing()) << key;
	}
}

TEST(GUI_Transition_Zoom, opening_and_closing_factors)
{
	struct Case {
		bool enlarge, opening;
		float progress, zoom;
	};
	const Case cases[] = {
		{true, true, 0.0f, 10.0f},
		{true, true, 0.5f, 5.5f},
		{true, true, 1.0f, 1.0f},
		{true, false, 0.0f, 1.0f},
		{true, false, 0.5f, 5.5f},
		{false, true, 0.5f, 0.5f},
		{false, false, 0.25f, 0.75f},
	};
	for (const Case &c : cases) {
		EXPECT_FLOAT_EQ(gui::transition_zoom(c.enlarge, c.opening, c.progress), c.zoom)
			<< c.enlarge << c.opening << c.progress;
	}
}

} // namespace
