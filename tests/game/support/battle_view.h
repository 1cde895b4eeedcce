// The battle view for battle tests that run without the game's start: the platform's sizes as the
// battle screen has them, and a window that shows the view.
#pragma once

#include "gl_window.h"
#include "sprock/geometry.h"
#include "sprock/sprock.h"

namespace game_test {

// While one lives the view is the game's 144 x 81 pixels, a tile 12 pixels and a second 60 logic
// ticks; the sizes before come back after it.
class Battle_View_Sizes {
public:
	Battle_View_Sizes()
	    : kept_screen(tav::sprock::screen_size), kept_tile(tav::sprock::tile_size),
	      kept_rate(tav::sprock::logic_rate)
	{
		tav::sprock::screen_size = {144, 81};
		tav::sprock::tile_size = 12;
		tav::sprock::logic_rate = 60;
	}
	~Battle_View_Sizes()
	{
		tav::sprock::screen_size = kept_screen;
		tav::sprock::tile_size = kept_tile;
		tav::sprock::logic_rate = kept_rate;
	}
	Battle_View_Sizes(const Battle_View_Sizes &) = delete;
	Battle_View_Sizes &operator=(const Battle_View_Sizes &) = delete;

private:
	tav::util::Size<int> kept_screen;
	int kept_tile;
	int kept_rate;
};

// A window of the view's own size (a window pixel a view pixel; the battle's 144 x 81 unless a
// test asks for another screen) that reads its data from the working folder, where a test's data
// folder is.
class Battle_View_Window : public test_support::GL_Window {
public:
	explicit Battle_View_Window(tav::util::Size<int> view = {144, 81})
	    : GL_Window(view, view, {}, [] { tav::sprock::use_cwd = true; })
	{
	}

	// Pixels in a rectangle of the current target that are not the black a frame is cleared to.
	int painted(int x, int y, int w, int h) const
	{
		return test_support::Read_Frame(x, y, w, h).count_differing(test_support::black);
	}
};

} // namespace game_test
