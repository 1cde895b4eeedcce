// A gallery screen of the game's widgets in a real window, driven through SDL's event queue:
// the platform converts and delivers each event to the top screen, then the engine sees it, as
// in the main loop. The game clock and the platform clock are the tests'; sounds are recorded.
#pragma once

#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "core/general.h"
#include "data_folder.h"
#include "fake_clock.h"
#include "gl_window.h"
#include "menus/widgets/button.h"
#include "menus/widgets/checkbox.h"
#include "menus/widgets/list.h"
#include "menus/widgets/quantity_list.h"
#include "menus/widgets/row_lists.h"
#include "menus/widgets/slider.h"
#include "menus/widgets/widget.h"
#include "platform_clock.h"
#include "recording_globals.h"
#include "sound_recorder.h"
#include "sprock/gui.h"
#include "sprock/image.h"
#include "sprock/sprock.h"

namespace gallery {

// The window is four times the 144 x 81 view.
constexpr int window_scale = 4;
// The test font: every glyph 5 pixels high, 3 wide, advancing 4.
constexpr int row_height = 5;
constexpr int glyph_advance = 4;

// The screen: a framed window holding a label, two buttons (the second disabled), a slider of
// five stops, a check box and a list of twelve rows of which four show.
class Gallery_GUI : public tav::gui::GUI {
public:
	Gallery_GUI();
	bool is_fullscreen() override { return true; }

	Widget_Window *root;
	Widget_Label *label;
	Widget_Text_Button *ok;
	Widget_Text_Button *off;
	Widget_Slider *slider;
	Widget_Checkbox *check;
	Widget_List *list;
};

// A screen holding just one widget at (x, y) of the view.
class Single_GUI : public tav::gui::GUI {
public:
	Single_GUI(WULX_Widget *widget, int x, int y);
	bool is_fullscreen() override { return true; }
};

class Widget_Test : public ::testing::Test {
protected:
	void SetUp() override;
	void TearDown() override;

	// Pushes the screen onto the stack (owned by it from then on).
	template <class T> T *push(T *screen)
	{
		tav::sprock::guis.push_back(screen);
		return screen;
	}

	// Events into SDL's queue, then delivered as the main loop delivers them.
	void key(SDL_Keycode key, bool down, bool repeat = false);
	void tap_key(SDL_Keycode key);
	// Pointer events at a point of the view (virtual-screen pixels).
	void mouse_down(int x, int y, int button = SDL_BUTTON_LEFT);
	void mouse_up(int x, int y, int button = SDL_BUTTON_LEFT);
	void mouse_move(int x, int y);
	void click(int x, int y);
	void wheel(int amount);
	void finger(Uint32 type, int x, int y);
	void tick();
	void pump();

	// Draws the top screen on black and reads a pixel of the view.
	void draw_frame();
	test_support::RGBA view_pixel(int x, int y) const;

	int button_sounds() const;
	int widget_sounds() const;

	test::Fake_Clock clock{0};
	test::Fake_Platform_Clock platform_clock{1000};
	std::unique_ptr<test_support::Data_Folder> data;
	std::unique_ptr<test_support::GL_Window> window;
	std::unique_ptr<test::Sound_Recorder> sounds;
	std::unique_ptr<test::Globals_Scope> globals;
	General_Resources resources;
	std::vector<std::unique_ptr<tav::gfx::Image>> images;
	bool started = false;
};

// A solid image of the colour for fixtures (arrows, portraits).
std::unique_ptr<tav::gfx::Image> solid_image(tav::util::Size<int> size, SDL_Color colour);

} // namespace gallery
